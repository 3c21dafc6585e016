#include "controls/checked_list_box.hpp"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>

#include <algorithm>

#include "controls/pictures.hpp"

namespace velmora {

namespace {

// Left of the check box, and between it and the text.
constexpr int kBoxIndent = 2;
constexpr int kTextIndent = 3;

Qt::CheckState checkStateOf(std::uint8_t state) {
    if (state & csGrey) return Qt::PartiallyChecked;
    return (state & csChecked) ? Qt::Checked : Qt::Unchecked;
}

// Draws an item: its check box image at the left, then the text, which
// alone shows the selection.
class CheckItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const bool enabled = (option.state & QStyle::State_Enabled) != 0;
        const QPalette& pal = option.palette;
        const auto state = static_cast<std::uint8_t>(index.data(TCheckedListBox::kStateRole).toUInt());
        const QRect r = option.rect;
        painter->save();
        painter->fillRect(r, enabled ? pal.color(QPalette::Active, QPalette::Base)
                                     : pal.color(QPalette::Active, QPalette::Button));

        // A grey (third-state) item, or any item of a disabled list, draws its
        // box in the disabled colours.
        const QPalette::ColorGroup group = (enabled && !(state & csGrey)) ? QPalette::Active : QPalette::Disabled;
        const QPixmap strip = checkBoxStrip(pal, group);
        const QRect box(r.left() + kBoxIndent, r.top() + (r.height() - kCheckBoxSize) / 2, kCheckBoxSize, kCheckBoxSize);
        painter->drawPixmap(box.topLeft(), strip,
                            QRect(checkImageIndex(state) * kCheckBoxSize, 0, kCheckBoxSize, kCheckBoxSize));

        const QString text = index.data(Qt::DisplayRole).toString();
        const QFontMetrics metrics(option.font);
        QRect textRect(box.right() + 1 + kTextIndent, r.top(), metrics.horizontalAdvance(text) + 4, r.height());
        textRect = textRect.intersected(r);
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        QColor textColour = pal.color(QPalette::Active, QPalette::Text);
        if (!enabled) {
            textColour = pal.color(QPalette::Disabled, QPalette::Text);
        } else if (selected) {
            painter->fillRect(textRect, pal.color(QPalette::Active, QPalette::Highlight));
            textColour = pal.color(QPalette::Active, QPalette::HighlightedText);
        }
        painter->setFont(option.font);
        painter->setPen(textColour);
        painter->drawText(textRect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        if ((option.state & QStyle::State_HasFocus) && enabled) drawFocusFrame(*painter, textRect, textColour);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QFontMetrics metrics(option.font);
        const QString text = index.data(Qt::DisplayRole).toString();
        return {kBoxIndent + kCheckBoxSize + kTextIndent + metrics.horizontalAdvance(text) + 6,
                std::max(metrics.height() + 2, kCheckBoxSize + 2)};
    }

    // The list decides about toggling itself; the standard check handling
    // of items is not used.
    bool editorEvent(QEvent*, QAbstractItemModel*, const QStyleOptionViewItem&, const QModelIndex&) override {
        return false;
    }
};

}  // namespace

std::uint8_t toggledState(std::uint8_t state) {
    if (state & csGrey) return static_cast<std::uint8_t>((state & ~csGrey) | csChecked);
    return static_cast<std::uint8_t>(state ^ csChecked);
}

int checkImageIndex(std::uint8_t state) {
    if (!(state & csChecked)) return 0;
    if (state & csImage2) return 2;
    if (state & csImage3) return 3;
    return 1;
}

TCheckedListBox::TCheckedListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new CheckItemDelegate(this));
    setUniformItemSizes(true);
    updateDisabledColours();
}

void TCheckedListBox::setItemState(int index, std::uint8_t state) {
    QListWidgetItem* entry = item(index);
    if (entry == nullptr) return;
    entry->setData(kStateRole, static_cast<uint>(state));
    entry->setData(Qt::CheckStateRole, checkStateOf(state));
}

std::uint8_t TCheckedListBox::itemState(int index) const {
    const QListWidgetItem* entry = item(index);
    if (entry == nullptr) return 0;
    return static_cast<std::uint8_t>(entry->data(kStateRole).toUInt());
}

QRect TCheckedListBox::checkBoxRect(int index) const {
    const QListWidgetItem* entry = item(index);
    if (entry == nullptr) return {};
    const QRect r = visualItemRect(entry);
    return {r.left() + kBoxIndent, r.top() + (r.height() - kCheckBoxSize) / 2, kCheckBoxSize, kCheckBoxSize};
}

void TCheckedListBox::toggle(int index) {
    setItemState(index, toggledState(itemState(index)));
    update(visualItemRect(item(index)));
    emit stateChange(index);
}

void TCheckedListBox::press(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const ShiftState state = shiftStateOf(*event);
    const QListWidgetItem* entry = itemAt(pos);
    const int index = entry != nullptr ? row(entry) : -1;
    const bool wasSelected = entry != nullptr && entry->isSelected() && index == currentRow();
    // The check box column: the box and the small gap around it.
    const bool onBox = entry != nullptr && pos.x() < checkBoxRect(index).right() + 1 + kTextIndent;
    const bool plainLeft = event->button() == Qt::LeftButton &&
                           !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier));

    const QPointer<TCheckedListBox> self(this);
    if (event->type() == QEvent::MouseButtonDblClick) QListWidget::mouseDoubleClickEvent(event);
    else QListWidget::mousePressEvent(event);
    if (self == nullptr) return;

    if (plainLeft && index >= 0 && (entry->flags() & Qt::ItemIsEnabled) && (wasSelected || onBox)) toggle(index);
    if (self != nullptr) emit mouseDown(event->button(), state, pos);
}

void TCheckedListBox::mousePressEvent(QMouseEvent* event) { press(event); }

void TCheckedListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click toggles as a press does; the list
    // still reports the double click.
    press(event);
}

void TCheckedListBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        const int index = currentRow();
        const QListWidgetItem* entry = item(index);
        if (!event->isAutoRepeat() && entry != nullptr && entry->isSelected() && (entry->flags() & Qt::ItemIsEnabled))
            toggle(index);
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void TCheckedListBox::changeEvent(QEvent* event) {
    QListWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) updateDisabledColours();
}

void TCheckedListBox::updateDisabledColours() {
    // A disabled list shows the button face behind its items.
    const QColor face = palette().color(QPalette::Active, QPalette::Button);
    if (palette().color(QPalette::Disabled, QPalette::Base) == face) return;
    QPalette colours = palette();
    colours.setColor(QPalette::Disabled, QPalette::Base, face);
    setPalette(colours);
}

QItemSelectionModel::SelectionFlags TCheckedListBox::selectionCommand(const QModelIndex& index,
                                                                       const QEvent* event) const {
    // A press with Ctrl selects like any other press: in a single-select list
    // it never clears the selection.
    QItemSelectionModel::SelectionFlags flags = QListWidget::selectionCommand(index, event);
    if (flags & QItemSelectionModel::Deselect) flags = QItemSelectionModel::ClearAndSelect;
    return flags;
}

}  // namespace velmora
