#include "open_win.hpp"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QStorageInfo>
#include <QStyle>
#include <algorithm>

#include "core/folder_listing.hpp"
#include "twips.hpp"

namespace quillet {

namespace {

// Role of a folder item's full path.
constexpr int kPathRole = Qt::UserRole;

bool isInside(const QString& folder, const QString& root) {
    if (root == QLatin1String("/")) return folder.startsWith(QLatin1Char('/'));
    return folder == root || folder.startsWith(root + QLatin1Char('/'));
}

QString lastPart(const QString& path) {
    if (path == QLatin1String("/")) return path;
    return path.section(QLatin1Char('/'), -1);
}

}  // namespace

QList<OpenWin::Drive> OpenWin::mountedDrives() {
    QList<Drive> drives{{QStringLiteral("/"), QStringLiteral("/")}};
    QList<QStorageInfo> volumes = QStorageInfo::mountedVolumes();
    std::sort(volumes.begin(), volumes.end(),
              [](const QStorageInfo& a, const QStorageInfo& b) { return a.rootPath() < b.rootPath(); });
    for (const QStorageInfo& volume : volumes) {
        const QString root = volume.rootPath();
        // Files bound into place (as containers do) are not volumes to browse.
        if (!volume.isValid() || !QFileInfo(root).isDir()) continue;
        const bool known = std::any_of(drives.begin(), drives.end(), [&root](const Drive& d) { return d.rootPath == root; });
        if (known) continue;
        const QString name = volume.name();
        drives.push_back({name.isEmpty() ? root : root + QStringLiteral(" [") + name + QLatin1Char(']'), root});
    }
    return drives;
}

QSize OpenWin::clientSize() { return twipSize(4215, 3585); }

OpenWin::OpenWin(QWidget* owner, const QString& startFolder, const QList<Drive>& drives, MessageShower showMessage)
    : QWidget(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      drives_(drives),
      showMessage_(std::move(showMessage)) {
    setObjectName(QStringLiteral("OpenWin"));
    setWindowTitle(QStringLiteral("Open a Fallout *.GCD file"));
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(clientSize());
    setFont(formFont(8));

    file1_ = new QListWidget(this);
    file1_->setObjectName(QStringLiteral("File1"));
    file1_->setGeometry(twipRect(120, 120, 1935, 2205));
    file1_->setSelectionMode(QAbstractItemView::SingleSelection);

    dir1_ = new QListWidget(this);
    dir1_->setObjectName(QStringLiteral("Dir1"));
    dir1_->setGeometry(twipRect(2160, 120, 1935, 2730));
    dir1_->setSelectionMode(QAbstractItemView::SingleSelection);

    drive1_ = new QComboBox(this);
    drive1_->setObjectName(QStringLiteral("Drive1"));
    drive1_->setGeometry(twipRect(120, 2520, 1935, 315));
    for (const Drive& drive : drives_) drive1_->addItem(drive.label, drive.rootPath);

    load_ = new QPushButton(QStringLiteral("Hack me!"), this);
    load_->setObjectName(QStringLiteral("Load"));
    load_->setGeometry(twipRect(120, 3000, 3975, 495));
    load_->setFont(formFont(12));
    load_->setEnabled(false);

    connect(file1_, &QListWidget::itemSelectionChanged, this,
            [this] { load_->setEnabled(!file1_->selectedItems().isEmpty()); });
    connect(dir1_, &QListWidget::itemActivated, this, &OpenWin::folderActivated);
    connect(drive1_, &QComboBox::activated, this, &OpenWin::driveChosen);
    connect(load_, &QPushButton::clicked, this, &OpenWin::loadClicked);

    setFolder(startFolder);
}

QString OpenWin::selectedFileName() const {
    const QList<QListWidgetItem*> selected = file1_->selectedItems();
    return selected.isEmpty() ? QString() : selected.front()->text();
}

void OpenWin::setFolder(const QString& folder) {
    const std::vector<std::string> chain = folderChain(QDir::fromNativeSeparators(folder).toStdString());
    folder_ = chain.empty() ? QStringLiteral("/") : QString::fromStdString(chain.back());
    selectDriveOf(folder_);
    if (currentDrive_ >= 0) driveFolders_[drives_[currentDrive_].rootPath] = folder_;
    fillFolderList();
    fillFileList();
    load_->setEnabled(false);
}

void OpenWin::selectDriveOf(const QString& folder) {
    // The drive of a folder is the volume with the longest root that holds it.
    int best = -1;
    for (int i = 0; i < drives_.size(); ++i) {
        if (isInside(folder, drives_[i].rootPath) &&
            (best < 0 || drives_[i].rootPath.size() > drives_[best].rootPath.size())) {
            best = i;
        }
    }
    currentDrive_ = best;
    drive1_->setCurrentIndex(best);
}

void OpenWin::driveChosen(int index) {
    if (index < 0 || index >= drives_.size() || index == currentDrive_) return;
    const Drive& drive = drives_[index];
    const QFileInfo root(drive.rootPath);
    if (!root.isDir() || !root.isReadable()) {
        drive1_->setCurrentIndex(currentDrive_);
        showMessage_(QMessageBox::Warning, programTitle(),
                     QStringLiteral("The drive %1 is not ready.").arg(drive.label));
        return;
    }
    QString folder = driveFolders_.value(drive.rootPath, drive.rootPath);
    if (!QFileInfo(folder).isDir()) folder = drive.rootPath;
    setFolder(folder);
    // A folder on a volume mounted inside this one still belongs to the
    // chosen drive.
    currentDrive_ = index;
    drive1_->setCurrentIndex(index);
}

void OpenWin::folderActivated(QListWidgetItem* item) {
    if (item == nullptr) return;
    setFolder(item->data(kPathRole).toString());
}

void OpenWin::fillFolderList() {
    dir1_->clear();
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    const std::vector<std::string> chain = folderChain(folder_.toStdString());
    int depth = 0;
    for (const std::string& path : chain) {
        const QString full = QString::fromStdString(path);
        auto* item = new QListWidgetItem(open, QString(depth * 2, QLatin1Char(' ')) + lastPart(full), dir1_);
        item->setData(kPathRole, full);
        ++depth;
    }
    dir1_->setCurrentRow(dir1_->count() - 1);
    for (const std::string& name : subfolderNames(folder_.toStdString())) {
        auto* item = new QListWidgetItem(closed, QString(depth * 2, QLatin1Char(' ')) + QString::fromStdString(name), dir1_);
        item->setData(kPathRole, QString::fromStdString(joinPath(folder_.toStdString(), name)));
    }
}

void OpenWin::fillFileList() {
    file1_->clear();
    for (const std::string& name : characterFileNames(folder_.toStdString())) {
        file1_->addItem(QString::fromStdString(name));
    }
}

void OpenWin::loadClicked() {
    const QString name = selectedFileName();
    if (name.isEmpty()) return;
    emit loadRequested(QString::fromStdString(joinPath(folder_.toStdString(), name.toStdString())));
}

void OpenWin::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Centred once, when the chooser is first shown; later showings keep the
    // place it was left at.
    if (!centred_) {
        centred_ = true;
        centreOnScreen(this);
    }
}

void OpenWin::closeEvent(QCloseEvent* event) {
    // The close box unloads the chooser (WA_DeleteOnClose); the next File >
    // Open starts afresh.
    event->accept();
}

}  // namespace quillet
