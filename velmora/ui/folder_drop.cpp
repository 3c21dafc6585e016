/*
 * Lets a window take a dropped folder or file by filtering its events. While something is dragged
 * over the window, the filter shows whether it would be accepted; on the drop it checks again and
 * passes the folder on.
 */
#include "ui/folder_drop.hpp"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include "model/setup.hpp"

namespace velmora {

namespace {

// The one local path a drop carries; empty for anything else.
QString droppedPath(const QMimeData* data) {
    // Two files dropped together are refused, as is a web address.
    if (data == nullptr || !data->hasUrls() || data->urls().size() != 1) return {};
    const QUrl url = data->urls().front();
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

}  // namespace

// The window becomes the parent and so deletes this filter with itself.
FolderDrop::FolderDrop(QWidget* window, std::function<bool()> taken, std::function<void(const std::string&)> dropped)
    : QObject(window), taken_(std::move(taken)), dropped_(std::move(dropped)) {
    window->setAcceptDrops(true);
    window->installEventFilter(this);
}

bool FolderDrop::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        auto* drag = static_cast<QDropEvent*>(event);
        if (taken_() && !droppedPath(drag->mimeData()).isEmpty()) {
            drag->acceptProposedAction();
        } else {
            drag->ignore();
        }
        // Returning true keeps the event from the window's own handlers, for refused drags too.
        return true;
    }
    if (event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        const QString path = droppedPath(drop->mimeData());
        // Asked anew, since the answer may have changed since the last move.
        if (!taken_() || path.isEmpty()) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        dropped_(droppedFolder(path.toStdString()));
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace velmora
