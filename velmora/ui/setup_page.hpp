#pragma once
// The setup page (tsVelmPage2): the CM2 folder (an edit that shows lower
// case and a folder tree whose current folder is copied into it), the
// folders saved last, the name format with its seven examples, the eight
// options as two-state buttons, Save and Cancel. The page edits copies:
// the settings change only when Save's folder check accepts the folder.
//
// The folder tree is the system's file-system model from "/"; where the
// folder is not a game folder the tree shows the user's home folder.

#include <QMessageBox>
#include <QObject>
#include <QString>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "model/settings.hpp"
#include "model/setup.hpp"

class QAbstractFileIconProvider;
class QComboBox;
class QFileSystemModel;
class QGroupBox;
class QLineEdit;
class QTreeView;
class QWidget;

namespace velmora {

class TExtendedButton;
class TTwoStateButton;

class TSetupPage : public QObject {
    Q_OBJECT
public:
    using MessageShower = std::function<void(QMessageBox::Icon icon, const QString& title, const QString& text)>;
    // Checks a folder as the CM2 folder (the window's checkFolder).
    using FolderCheck = std::function<bool(const std::string& folder)>;

    // Builds the controls on `page` (its header is there already). The
    // settings and the store outlive the page.
    TSetupPage(TSettings& settings, SettingsStore& store, QWidget* page, FolderCheck checkFolder);
    // Waits, at most `bound`, until the folder tree has read the folder that
    // holds the one it shows (it reads folders in the background), for a
    // picture of the page.
    void waitForFolderTree(std::chrono::milliseconds bound);
    // The folder model goes before the icons it asks for.
    ~TSetupPage() override;

    void setMessageShower(MessageShower shower) { showMessage_ = std::move(shower); }
    // Brings page 1..7 of the window to the front.
    void setPageShower(std::function<void(int)> shower) { showPage_ = std::move(shower); }

    // bnSetupClick: fills the controls from the settings, the folder from
    // the one in use when one was accepted (the caller shows the page).
    void enter();
    void bnSetupSaveClick();
    void bnSetupCancelClick();

    // The window's folder check ran: shows the accepted folder, or clears
    // the edit and shows the home folder.
    void folderChecked(bool valid, const QString& folder);

    // The choice the controls hold now.
    [[nodiscard]] SetupChoice choice() const;
    // How the last Save stored the settings (empty before one).
    [[nodiscard]] const SettingsResult& lastSave() const { return lastSave_; }

    QLineEdit* edSetupFolderPath = nullptr;
    QTreeView* lbxSetupFolderPath = nullptr;
    QComboBox* cbSetupRecentFolders = nullptr;
    QComboBox* cbSetupNameFormat = nullptr;
    std::array<TTwoStateButton*, kSetupOptionCount> options{};  // in the order of setupOptions()
    TExtendedButton* bnSetupSave = nullptr;
    TExtendedButton* bnSetupCancel = nullptr;

private:
    void showFolderInTree(const QString& folder);
    void lbxSetupFolderPathChange();
    void showRecentFolders();

    TSettings& settings_;
    SettingsStore& store_;
    FolderCheck checkFolder_;
    MessageShower showMessage_;
    std::function<void(int)> showPage_;
    SettingsResult lastSave_;
    std::string folderInUse_;  // the game folder accepted for this run
    std::unique_ptr<QAbstractFileIconProvider> folderIcons_;
    QFileSystemModel* folders_ = nullptr;
    QString shownFolder_;        // the folder the tree shows
    QString shownFolderParent_;  // the folder holding it
    bool shownFolderParentRead_ = false;
    QGroupBox* gbSetupFolderPath = nullptr;
};

}  // namespace velmora
