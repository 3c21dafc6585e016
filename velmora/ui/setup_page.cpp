#include "ui/setup_page.hpp"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QTreeView>

#include "controls/extended_button.hpp"
#include "controls/pictures.hpp"
#include "model/game_folder.hpp"
#include "model/message_text.hpp"
#include "model/player_model.hpp"
#include "ui/page_controls.hpp"

namespace velmora {

namespace {

// Places on the page (656 x 416) and inside the groups.
constexpr QRect kFolderGroup(16, 56, 300, 185);
constexpr QRect kFolderEdit(12, 20, 276, 22);
constexpr QRect kFolderTree(12, 48, 276, 125);
constexpr QRect kRecentGroup(16, 248, 300, 54);
constexpr QRect kRecentCombo(12, 20, 276, 22);
constexpr QRect kFormatGroup(16, 308, 300, 54);
constexpr QRect kFormatLabel(12, 20, 64, 22);
constexpr QRect kFormatCombo(80, 20, 208, 22);
constexpr QRect kEditorGroup(328, 56, 312, 142);
constexpr QRect kRecruitGroup(328, 206, 312, 142);
constexpr int kOptionLeft = 12, kOptionTop = 22, kOptionPitch = 28, kOptionWidth = 288, kOptionHeight = 22;
constexpr QRect kSavePlace(328, 368, 150, 26);
constexpr QRect kCancelPlace(490, 368, 150, 26);

// The example names of the name formats.
constexpr const char* kExampleFirstName = "John";
constexpr const char* kExampleSurname = "Doe";

QGroupBox* makeGroup(QWidget* parent, const char* name, const QString& title, const QRect& rect) {
    auto* group = place(new QGroupBox(title, parent), QLatin1String(name), rect);
    return group;
}

QString editText(const QString& folder) { return fromStd(setupEditText(folder.toStdString())); }

// The folder tree shows folders by name only. The model asks for the type
// and the icon of every entry of each folder it reads, files included, and
// for a file both mean reading its content type; the tree never shows
// either for a file, nor the type column, so neither is looked up.
class FolderIcons final : public QAbstractFileIconProvider {
public:
    QIcon icon(const QFileInfo& info) const override {
        return info.isDir() ? QAbstractFileIconProvider::icon(info) : QIcon();
    }
    QString type(const QFileInfo& info) const override {
        return info.isDir() ? QAbstractFileIconProvider::type(info) : QString();
    }
    using QAbstractFileIconProvider::icon;
};

}  // namespace

TSetupPage::TSetupPage(TSettings& settings, SettingsStore& store, QWidget* page, FolderCheck checkFolder)
    : QObject(page), settings_(settings), store_(store), checkFolder_(std::move(checkFolder)) {
    showMessage_ = [page](QMessageBox::Icon icon, const QString& title, const QString& text) {
        QMessageBox box(icon, title, text, QMessageBox::Ok, page->window());
        box.exec();
    };

    // The CM2 folder.
    gbSetupFolderPath = makeGroup(page, "gbSetupFolderPath", QStringLiteral("CM2 Folder &Path"), kFolderGroup);
    edSetupFolderPath = place(new QLineEdit(gbSetupFolderPath), QStringLiteral("edSetupFolderPath"), kFolderEdit);
    // The edit shows lower case: what is typed is lowered at once.
    connect(edSetupFolderPath, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString lowered = editText(text);
        if (lowered == text) return;
        const int cursor = edSetupFolderPath->cursorPosition();
        edSetupFolderPath->setText(lowered);
        edSetupFolderPath->setCursorPosition(cursor);
    });
    folderIcons_ = std::make_unique<FolderIcons>();
    folders_ = new QFileSystemModel(this);
    folders_->setIconProvider(folderIcons_.get());
    folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    folders_->setRootPath(QDir::rootPath());
    // The folders are read in the background: each one read on the way to
    // the folder shown brings that folder back into the middle of the tree,
    // unless another one has been chosen meanwhile.
    connect(folders_, &QFileSystemModel::directoryLoaded, this, [this](const QString& path) {
        if (shownFolder_.isEmpty() || !shownFolder_.startsWith(path)) return;
        if (path == shownFolderParent_) shownFolderParentRead_ = true;
        // After the model has sorted what it read.
        QTimer::singleShot(0, this, [this] {
            const QModelIndex current = lbxSetupFolderPath->currentIndex();
            if (current.isValid() && folders_->filePath(current) != shownFolder_) return;
            showFolderInTree(shownFolder_);
        });
    });
    lbxSetupFolderPath = place(new QTreeView(gbSetupFolderPath), QStringLiteral("lbxSetupFolderPath"), kFolderTree);
    lbxSetupFolderPath->setModel(folders_);
    for (int column = 1; column < folders_->columnCount(); ++column) lbxSetupFolderPath->hideColumn(column);
    lbxSetupFolderPath->setHeaderHidden(true);
    lbxSetupFolderPath->setUniformRowHeights(true);
    connect(lbxSetupFolderPath->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TSetupPage::lbxSetupFolderPathChange);
    gbSetupFolderPath->setFocusProxy(edSetupFolderPath);

    // The folders saved last: choosing one puts it into the edit and the tree.
    auto* recent = makeGroup(page, "gbSetupRecentFolders", QStringLiteral("Recent &Folders"), kRecentGroup);
    cbSetupRecentFolders = place(new QComboBox(recent), QStringLiteral("cbSetupRecentFolders"), kRecentCombo);
    recent->setFocusProxy(cbSetupRecentFolders);
    connect(cbSetupRecentFolders, &QComboBox::activated, this, [this](int index) {
        const QString folder = cbSetupRecentFolders->itemData(index).toString();
        if (folder.isEmpty()) return;
        showFolderInTree(folder);
        edSetupFolderPath->setText(editText(folder));
    });

    // The name format.
    auto* format = makeGroup(page, "gbSetupNameFormat", QStringLiteral("Name Format"), kFormatGroup);
    auto* formatLabel = place(new QLabel(QStringLiteral("&Example:"), format), QStringLiteral("lbSetupNameFormat"),
                              kFormatLabel);
    cbSetupNameFormat = place(new QComboBox(format), QStringLiteral("cbSetupNameFormat"), kFormatCombo);
    cbSetupNameFormat->setMaxVisibleItems(4);
    // Styles that drop a combo box down as a menu show every row whatever
    // the count; as a list it shows four, with a scroll bar.
    cbSetupNameFormat->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    cbSetupNameFormat->setFont(QApplication::font(cbSetupNameFormat));
    for (int i = 0; i <= kFormatNameMax; ++i)
        cbSetupNameFormat->addItem(fromRecordText(formatName(kExampleFirstName, kExampleSurname, i)));
    formatLabel->setBuddy(cbSetupNameFormat);

    // The eight options, four in each group, in the order of their numbers.
    auto* editor = makeGroup(page, "gbSetupEditorSetting", QStringLiteral("Edit&or Setting"), kEditorGroup);
    auto* recruit = makeGroup(page, "gbSetupPlayerRecruit", QStringLiteral("Player &Recruitment"), kRecruitGroup);
    static constexpr const char* kOptionNames[kSetupOptionCount] = {
        "ckSetupConfirmPlayer",  "ckSetupConfirmTeam",  "ckSetupRemPlayer",     "ckSetupRemTeam",
        "ckSetupConfirmRecruit", "ckSetupUpdatePlayer", "ckSetupUpdateManager", "ckSetupWarnNegotiation"};
    const auto table = setupOptions();
    for (std::size_t i = 0; i < kSetupOptionCount && i < table.size(); ++i) {
        QGroupBox* group = i < 4 ? editor : recruit;
        const int row = static_cast<int>(i % 4);
        auto* button = place(new TTwoStateButton(group), QLatin1String(kOptionNames[i]),
                             QRect(kOptionLeft, kOptionTop + kOptionPitch * row, kOptionWidth, kOptionHeight));
        button->setButtonStyle(ButtonStyle::bsNoBorder);
        button->setButtonLayout(ButtonLayout::blLeft);
        button->setBitmap(twoStateStrip(), 8);
        button->setSpacing(6);
        button->setMargin(0);
        button->setCaption(fromStd(table[i].Caption));
        options[i] = button;
    }
    editor->setFocusProxy(options[0]);
    recruit->setFocusProxy(options[4]);

    bnSetupSave = makeButton(page, QStringLiteral("bnSetupSave"), QStringLiteral("&Save"), kSavePlace);
    bnSetupSave->setDefault(true);
    bnSetupCancel = makeButton(page, QStringLiteral("bnSetupCancel"), QStringLiteral("&Cancel"), kCancelPlace);
    bnSetupCancel->setCancel(true);
    connect(bnSetupSave, &TExtendedButton::clicked, this, &TSetupPage::bnSetupSaveClick);
    connect(bnSetupCancel, &TExtendedButton::clicked, this, &TSetupPage::bnSetupCancelClick);
}

TSetupPage::~TSetupPage() { delete folders_; }

void TSetupPage::waitForFolderTree(std::chrono::milliseconds bound) {
    QElapsedTimer waited;
    waited.start();
    while (!shownFolderParentRead_ && !shownFolderParent_.isEmpty() && waited.elapsed() < bound.count())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The rows read are sorted and laid out, and the folder put back into
    // the middle of them.
    QCoreApplication::processEvents();
    const QModelIndex current = lbxSetupFolderPath->currentIndex();
    if (!shownFolder_.isEmpty() && (!current.isValid() || folders_->filePath(current) == shownFolder_))
        showFolderInTree(shownFolder_);
    QCoreApplication::processEvents();
}

void TSetupPage::enter() {
    const SetupChoice stored = setupChoiceOf(settings_, folderInUse_);
    QString folder = fromStd(stored.Folder);
    // No game folder chosen yet (the stored default "." is none): the edit
    // and the tree start at the user's home, where a search for it begins.
    if (folderInUse_.empty() && (stored.Folder.empty() || stored.Folder == ".")) folder = QDir::homePath();
    // A stored folder that does not exist (any more) shows the home folder.
    showFolderInTree(QDir(folder).exists() ? folder : QDir::homePath());
    edSetupFolderPath->setText(editText(folder));
    cbSetupNameFormat->setCurrentIndex(stored.FormatName);
    for (std::size_t i = 0; i < kSetupOptionCount; ++i) options[i]->setChecked(stored.Options[i]);
    showRecentFolders();
}

SetupChoice TSetupPage::choice() const {
    SetupChoice choice;
    choice.Folder = setupFolder(edSetupFolderPath->text().toStdString());
    choice.FormatName = cbSetupNameFormat->currentIndex();
    for (std::size_t i = 0; i < kSetupOptionCount; ++i) choice.Options[i] = options[i]->isChecked();
    return choice;
}

void TSetupPage::bnSetupSaveClick() {
    const SetupChoice chosen = choice();
    if (!checkFolder_(chosen.Folder)) {
        showMessage_(QMessageBox::Warning, fromStd(kInvalidFolderTitle),
                     messageText(fillText(kInvalidFolderText, kInvalidFolderDetail)));
        edSetupFolderPath->setFocus(Qt::OtherFocusReason);
        return;
    }
    applySetup(settings_, chosen);
    lastSave_ = saveSetup(store_, settings_);
    if (!lastSave_.Ok) {
        // The settings hold the choice for this run; the store said why it
        // could not keep it.
        showMessage_(QMessageBox::Warning, QStringLiteral("Settings"),
                     QStringLiteral("The setup could not be stored.\n") + fromStd(lastSave_.Message));
    }
    if (showPage_) showPage_(1);
}

void TSetupPage::bnSetupCancelClick() {
    if (showPage_) showPage_(1);
}

void TSetupPage::folderChecked(bool valid, const QString& folder) {
    gbSetupFolderPath->setEnabled(true);
    folderInUse_ = valid ? folder.toStdString() : std::string();
    if (valid) {
        edSetupFolderPath->setText(editText(folder));
        showFolderInTree(folder);
        return;
    }
    // The tree shows the home folder; the edit stays empty until a folder is chosen.
    showFolderInTree(QDir::homePath());
    edSetupFolderPath->clear();
}

void TSetupPage::showFolderInTree(const QString& folder) {
    const QModelIndex index = folders_->index(QDir::cleanPath(folder));
    if (!index.isValid()) return;
    shownFolder_ = folders_->filePath(index);
    const QString parent = folders_->filePath(index.parent());
    if (parent != shownFolderParent_) {
        shownFolderParent_ = parent;
        shownFolderParentRead_ = false;
    }
    lbxSetupFolderPath->setCurrentIndex(index);
    lbxSetupFolderPath->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void TSetupPage::lbxSetupFolderPathChange() {
    const QModelIndex index = lbxSetupFolderPath->currentIndex();
    if (!index.isValid()) return;
    edSetupFolderPath->setText(editText(fromStd(normaliseFolder(folders_->filePath(index).toStdString()))));
}

void TSetupPage::showRecentFolders() {
    cbSetupRecentFolders->clear();
    for (const std::string& folder : settings_.RecentFolders)
        cbSetupRecentFolders->addItem(fromStd(folder), fromStd(folder));
    cbSetupRecentFolders->setEnabled(cbSetupRecentFolders->count() > 0);
    cbSetupRecentFolders->setCurrentIndex(-1);
}

}  // namespace velmora
