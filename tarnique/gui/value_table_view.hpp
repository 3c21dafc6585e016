#pragma once
// The value table's view: a list in report view with the columns Hold (a
// check box per row), Description, Value and Range, one selected row at
// most. A click on its empty part clears the selection; the end of every
// click is reported. Space toggles the Hold check box of the current row,
// whichever of its cells has the focus.

#include <QTreeWidget>

namespace tarnique {

// The value table's look: blue text on black, and a selection that stays as
// visible while the list does not have the focus. The Find window's list
// wears it too.
void dressAsValueTable(QTreeWidget& list);

// The columns of the main window's table.
enum ValueTableColumn : int { HoldColumn = 0, DescriptionColumn = 1, ValueColumn = 2, RangeColumn = 3 };

class ValueTableView : public QTreeWidget {
    Q_OBJECT
public:
    explicit ValueTableView(QWidget* parent);

    // The selected row, or -1.
    [[nodiscard]] int selectedRow() const;

signals:
    void clickEnded();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace tarnique
