#pragma once
// OpenWin, the file chooser: a drive list, a folder list, a list of the
// character files (*.GCD) of the chosen folder, and the "Hack me!" button
// that asks the main window to load the selected file.
//
// Loading only hides the chooser, so it shows again as it was left; its
// close box destroys it.

#include <QList>
#include <QMap>
#include <QString>
#include <QWidget>

#include "window_support.hpp"

class QComboBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace quillet {

class OpenWin : public QWidget {
    Q_OBJECT
public:
    // One entry of the drive list: what it shows and the folder it stands
    // for. On this system the drives are the root and the mounted volumes.
    struct Drive {
        QString label;
        QString rootPath;
    };

    // The root and every mounted volume, the root first.
    static QList<Drive> mountedDrives();

    // A chooser over `owner` that starts in `startFolder` on the drive that
    // holds it. Message boxes (a drive that is not ready) go to `showMessage`.
    OpenWin(QWidget* owner, const QString& startFolder, const QList<Drive>& drives, MessageShower showMessage);

    // Dir1's folder and File1's selected name (empty when none).
    [[nodiscard]] QString folder() const { return folder_; }
    [[nodiscard]] QString selectedFileName() const;

    // Sets Dir1's folder, as a double click on it does.
    void setFolder(const QString& folder);

    // The client size: 4215 x 3585 twips.
    static QSize clientSize();

signals:
    // "Hack me!" was clicked: the full path of the selected file.
    void loadRequested(const QString& path);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void driveChosen(int index);
    void folderActivated(QListWidgetItem* item);
    void fillFolderList();
    void fillFileList();
    void selectDriveOf(const QString& folder);
    void loadClicked();

    QComboBox* drive1_ = nullptr;
    QListWidget* dir1_ = nullptr;
    QListWidget* file1_ = nullptr;
    QPushButton* load_ = nullptr;

    QList<Drive> drives_;
    int currentDrive_ = -1;
    // The last folder shown on each drive: the drive's current folder.
    QMap<QString, QString> driveFolders_;
    QString folder_;
    MessageShower showMessage_;
    bool centred_ = false;
};

}  // namespace quillet
