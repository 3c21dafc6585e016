/*
 * Builds the shared popup menu from the table of entries and turns a chosen item into a mouse
 * press on the cell it was opened for. preparePopup must run before the menu opens: it stores the
 * target and sets which items are enabled. The click slots all end in pressTarget, which calls the
 * target's handler.
 */
#include "ui/cell_popup_menu.hpp"

#include <QAction>
#include <QString>

#include <utility>

namespace velmora {

namespace {

QString latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The enum value is the index into items_, so the values must stay within its five places.
std::size_t indexOf(MenuItem item) { return static_cast<std::size_t>(item); }

}  // namespace

TCellPopupMenu::TCellPopupMenu(QWidget* parent) : QMenu(parent) {
    setObjectName(latin1(kPopupMenuName));
    for (const PopupMenuEntry& entry : popupMenuEntries()) {
        // An entry without an item becomes a separator and gets no place in items_. The others
        // start disabled, as there is no target yet.
        QAction* action = entry.Item ? addAction(latin1(entry.Caption)) : addSeparator();
        action->setObjectName(latin1(entry.Name));
        if (entry.Item) {
            items_[indexOf(*entry.Item)] = action;
            action->setEnabled(false);
        }
    }
    // Needs the loop above to have filled items_ for these four. Help has no connection.
    connect(item(MenuItem::Increment), &QAction::triggered, this, &TCellPopupMenu::miIncrementClick);
    connect(item(MenuItem::Decrement), &QAction::triggered, this, &TCellPopupMenu::miDecrementClick);
    connect(item(MenuItem::Edit), &QAction::triggered, this, &TCellPopupMenu::miEditClick);
    connect(item(MenuItem::Restore), &QAction::triggered, this, &TCellPopupMenu::miResetClick);
}

void TCellPopupMenu::preparePopup(const PopupItems& items, PopupTarget target) {
    target_ = std::move(target);
    for (MenuItem each : {MenuItem::Increment, MenuItem::Decrement, MenuItem::Edit, MenuItem::Restore, MenuItem::Help})
        item(each)->setEnabled(items.enabled(each));
}

QAction* TCellPopupMenu::item(MenuItem item) const { return items_[indexOf(item)]; }

PopupItems TCellPopupMenu::enabledItems() const {
    return PopupItems{item(MenuItem::Increment)->isEnabled(), item(MenuItem::Decrement)->isEnabled(),
                      item(MenuItem::Edit)->isEnabled(), item(MenuItem::Restore)->isEnabled()};
}

void TCellPopupMenu::miIncrementClick() { pressTarget(MenuItem::Increment); }
void TCellPopupMenu::miDecrementClick() { pressTarget(MenuItem::Decrement); }
void TCellPopupMenu::miEditClick() { pressTarget(MenuItem::Edit); }
void TCellPopupMenu::miResetClick() { pressTarget(MenuItem::Restore); }

void TCellPopupMenu::pressTarget(MenuItem menuItem) {
    const auto command = menuCommand(menuItem);
    // The control is held by a QPointer, which turns null when the cell is destroyed, so a late
    // click does nothing. The enabled check also covers direct calls of the click methods.
    if (!command || !item(menuItem)->isEnabled() || !target_.Handler || target_.Control == nullptr) return;
    // The item's gesture, sent as a left press at the edge of the half it
    // aims at; y is 0. The handler may prepare the menu again (an inert
    // cell does on every press), so it runs from a copy of the target.
    const PopupTarget target = target_;
    const Gesture gesture = commandGesture(*command);
    // For a control 40 pixels wide, Increment is sent at x = 40 and Decrement at x = 0.
    const int x = gesture.Half == CellHalf::Increase ? target.Control->width() : 0;
    target.Handler(Qt::LeftButton, gesture.State, QPoint(x, 0));
}

}  // namespace velmora
