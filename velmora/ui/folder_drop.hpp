#pragma once
// A game folder, or any file inside it, dropped on the window: the window
// decides whether a drop is taken now and what becomes of the folder.

#include <QObject>

#include <functional>
#include <string>

namespace velmora {

class FolderDrop : public QObject {
public:
    // Watches `window` for dropped files and folders. `taken` says whether
    // a drop is taken now; `dropped` gets the folder the dropped path names
    // (ending in the separator).
    FolderDrop(QWidget* window, std::function<bool()> taken, std::function<void(const std::string&)> dropped);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<bool()> taken_;
    std::function<void(const std::string&)> dropped_;
};

}  // namespace velmora
