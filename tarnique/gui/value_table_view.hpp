#pragma once
// The value table's view: a list in report view with the columns
// Description, Value and Range, one selected row at most. A click on its
// empty part clears the selection; the end of every click is reported.

#include <QTreeWidget>

namespace tarnique {

// The value table's look: blue text on black, and a selection that stays as
// visible while the list does not have the focus. The Find window's list
// wears it too.
void dressAsValueTable(QTreeWidget& list);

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
};

}  // namespace tarnique
