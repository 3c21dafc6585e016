#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <cstdlib>
#include <tuple>

#include "backup_checks.hpp"
#include "common/file_backups.hpp"
#include "common/transaction.hpp"
#include "gui/about_window.hpp"
#include "gui/artwork.hpp"
#include "gui/main_window.hpp"
#include "gui/settings.hpp"
#include "temp_dir.hpp"
#include "unit_table_fixture.hpp"

namespace brevant {
namespace {

using testsupport::Bytes;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;
using namespace brevant::testing;

QString q(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

// The setting held in memory, counting what the window stores.
class MemorySettings : public SettingsStore {
public:
    explicit MemorySettings(QString path) : path_(std::move(path)) {}
    QString unitTablePath() const override { return path_; }
    void setUnitTablePath(const QString& path) override {
        path_ = path;
        stored << path;
    }
    QStringList stored;

private:
    QString path_;
};

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value) : name_(name), had_(qEnvironmentVariableIsSet(name)) {
        old_ = qgetenv(name);
        qputenv(name, value);
    }
    ~ScopedEnv() {
        if (had_) qputenv(name_, old_);
        else qunsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

// What the window asked and showed through its seams.
struct Recorder {
    QStringList startFolders, filters, messages, tableProblems;
    QList<QMessageBox::Icon> icons;  // of the messages
    QStringList answers;  // given by the file chooser in turn; empty = cancel
};

void wire(MainWindow& window, Recorder& rec) {
    window.setFileChooser([&rec](const QString& start, const QString& filter) {
        rec.startFolders << start;
        rec.filters << filter;
        return rec.answers.isEmpty() ? QString() : rec.answers.takeFirst();
    });
    window.setMessageShower([&rec](QMessageBox::Icon icon, const QString& caption, const QString& text) {
        rec.icons << icon;
        rec.messages << caption + "|" + text;
    });
    window.setTableProblemShower([&rec](const QString& text) {
        rec.tableProblems << text;
        return false;
    });
}

// A table giving gold at 10, a unit at 20/30/40, and the bytes it leaves.
void makeTable(const std::filesystem::path& path) {
    makeUnitTable(path, {{10LL}, {std::string("Unit"), 0LL, 20LL, 30LL, 40LL}});
}
Bytes maximised(Bytes b) {
    b[10] = b[11] = 0xFF;
    b[20] = b[21] = 0x20;
    for (int i = 30; i < 39; ++i) b[i] = 0x0A;
    for (int i = 40; i < 49; ++i) b[i] = 0x0A;
    return b;
}

TEST(BrevantWindow, LoadsWithItsControlsCentredAcrossTheWindow) {
    TempDir dir;
    makeTable(dir / "units.db");
    MemorySettings settings(q(dir / "units.db"));
    MainWindow window(settings);
    Recorder rec;
    wire(window, rec);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    EXPECT_EQ(window.windowTitle(), "Brevant");
    EXPECT_FALSE(window.windowIcon().isNull());
    EXPECT_EQ(window.size(), QSize(454, 263));
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    EXPECT_TRUE(window.unitTableOpen());
    EXPECT_TRUE(rec.tableProblems.isEmpty());

    const int outer = window.frameGeometry().width();
    struct Expect {
        QWidget* control;
        QString text;
        bool centred;
        QRect place;  // left used only when not centred
    };
    for (const Expect& e : {Expect{window.label(0), "Dark Omen", true, {112, 96, 241, 49}},
                            Expect{window.label(1), "Unit / Gold Maximizer", true, {72, 168, 321, 41}},
                            Expect{window.button(0), "&BREVANT OUT!", true, {176, 224, 81, 33}},
                            Expect{window.button(1), "&About", false, {8, 224, 81, 33}},
                            Expect{window.button(2), "&Quit", false, {368, 224, 81, 33}}}) {
        const QString text = qobject_cast<QLabel*>(e.control) ? qobject_cast<QLabel*>(e.control)->text()
                                                              : qobject_cast<QPushButton*>(e.control)->text();
        EXPECT_EQ(text, e.text);
        EXPECT_EQ(e.control->size(), e.place.size()) << text.toStdString();
        EXPECT_EQ(e.control->y(), e.place.y()) << text.toStdString();
        EXPECT_EQ(e.control->x(), e.centred ? (outer - e.place.width()) / 2 : e.place.x()) << text.toStdString();
    }
    EXPECT_TRUE(window.button(0)->isDefault());
    EXPECT_GE(window.label(0)->font().pointSizeF(), 6.0);
}

TEST(BrevantWindow, FirstClickAsksUntilAFileIsChosenLaterClicksReuseIt) {
    TempDir dir;
    makeTable(dir / "units.db");
    const Bytes before = testsupport::patternedBytes(100);
    writeFile(dir / "DARKOMEN.SAV", before);
    MemorySettings settings(q(dir / "units.db"));
    MainWindow window(settings);
    Recorder rec;
    wire(window, rec);
    window.show();

    // Cancelled twice: the dialog comes back each time.
    rec.answers = {QString(), QString(), q(dir / "DARKOMEN.SAV")};
    QTest::mouseClick(window.button(0), Qt::LeftButton);
    EXPECT_EQ(rec.filters.size(), 3);
    EXPECT_EQ(window.chosenFileName(), q(dir / "DARKOMEN.SAV"));
    EXPECT_EQ(readFile(dir / "DARKOMEN.SAV"), maximised(before));

    // The game wrote the file again: the next click walks it without asking.
    writeFile(dir / "DARKOMEN.SAV", before);
    QTest::mouseClick(window.button(0), Qt::LeftButton);
    EXPECT_EQ(rec.filters.size(), 3);
    EXPECT_EQ(readFile(dir / "DARKOMEN.SAV"), maximised(before));
    EXPECT_TRUE(rec.messages.isEmpty());
}

// Backups beside the folder of the file, as the program hands them to the
// window.
datafile::BackupPolicy backupsIn(const std::filesystem::path& root) {
    return datafile::programBackups(datafile::BackupWhen::OncePerRun, root, "brevant");
}

TEST(BrevantWindow, TheFirstWalkOverASavedGameInARunBacksItUp) {
    TempDir dir;
    TempDir store;
    makeTable(dir / "units.db");
    const Bytes before = testsupport::patternedBytes(100);
    writeFile(dir / "DARKOMEN.SAV", before);
    MemorySettings settings(q(dir / "units.db"));
    MainWindow window(settings);
    Recorder rec;
    wire(window, rec);
    window.setBackups(backupsIn(store / "backups"));
    rec.answers = {q(dir / "DARKOMEN.SAV")};
    QTest::mouseClick(window.button(0), Qt::LeftButton);
    writeFile(dir / "DARKOMEN.SAV", before);
    QTest::mouseClick(window.button(0), Qt::LeftButton);
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join("\n").toStdString();
    EXPECT_EQ(readFile(dir / "DARKOMEN.SAV"), maximised(before));

    const auto held = testsupport::heldBackups(backupsIn(store / "backups"), dir / "DARKOMEN.SAV");
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].change, "brevant DARKOMEN.SAV (4 edits)");
    EXPECT_EQ(held[0].bytes, before);
}

TEST(BrevantWindow, AWalkWhoseBackupCannotBeMadeIsShownAndChangesNothing) {
    TempDir dir;
    TempDir store;
    makeTable(dir / "units.db");
    const Bytes before = testsupport::patternedBytes(100);
    writeFile(dir / "DARKOMEN.SAV", before);
    writeFile(store / "backups", Bytes{1});  // a file where the folder would be made
    MemorySettings settings(q(dir / "units.db"));
    MainWindow window(settings);
    Recorder rec;
    wire(window, rec);
    window.setBackups(backupsIn(store / "backups"));
    rec.answers = {q(dir / "DARKOMEN.SAV")};
    QTest::mouseClick(window.button(0), Qt::LeftButton);
    ASSERT_EQ(rec.messages.size(), 1);
    EXPECT_EQ(rec.icons, QList<QMessageBox::Icon>({QMessageBox::Warning}));
    EXPECT_TRUE(rec.messages[0].startsWith("Brevant|No backup of the saved game " + q(dir / "DARKOMEN.SAV")))
        << rec.messages[0].toStdString();
    EXPECT_TRUE(rec.messages[0].endsWith("The saved game was not changed.")) << rec.messages[0].toStdString();
    EXPECT_EQ(readFile(dir / "DARKOMEN.SAV"), before);
}

TEST(BrevantWindow, AnInterruptedWalkUndoneFirstIsSaidInAnInformationBox) {
    TempDir dir;
    makeTable(dir / "units.db");
    const Bytes before = testsupport::patternedBytes(100);
    writeFile(dir / "DARKOMEN.SAV", before);
    {
        // A walk killed after its gold was written.
        datafile::Transaction change(dir.path().string(), "DARKOMEN.SAV-journal");
        change.add("DARKOMEN.SAV", 10, {}, {0xFF, 0xFF});
        ASSERT_TRUE(change.begin().ok());
        ASSERT_TRUE(change.write(0).ok());
    }
    MemorySettings settings(q(dir / "units.db"));
    MainWindow window(settings);
    Recorder rec;
    wire(window, rec);
    window.show();
    rec.answers = {q(dir / "DARKOMEN.SAV")};
    QTest::mouseClick(window.button(0), Qt::LeftButton);
    EXPECT_EQ(rec.messages, QStringList({"Brevant|An interrupted change to DARKOMEN.SAV was undone: 1 block put back."}));
    EXPECT_EQ(rec.icons, QList<QMessageBox::Icon>({QMessageBox::Information}));
    EXPECT_EQ(readFile(dir / "DARKOMEN.SAV"), maximised(before));
    EXPECT_FALSE(std::filesystem::exists(dir / "DARKOMEN.SAV-journal"));
}

TEST(BrevantWindow, DialogStartsInTheWineSaveGameFolderElseAtHome) {
    TempDir dir;
    makeTable(dir / "units.db");
    writeFile(dir / "DARKOMEN.SAV", testsupport::patternedBytes(100));
    const auto saveGames = dir / "prefix/drive_c/Program Files/Dark Omen/SaveGame";
    std::filesystem::create_directories(saveGames);
    std::filesystem::create_directories(dir / "home");

    MemorySettings settings(q(dir / "units.db"));
    Recorder rec;
    {
        ScopedEnv prefix("WINEPREFIX", QFile::encodeName(q(dir / "prefix")));
        MainWindow window(settings);
        wire(window, rec);
        rec.answers = {q(dir / "DARKOMEN.SAV")};
        QTest::mouseClick(window.button(0), Qt::LeftButton);
    }
    {
        ScopedEnv prefix("WINEPREFIX", QFile::encodeName(q(dir / "noprefix")));
        ScopedEnv home("HOME", QFile::encodeName(q(dir / "home")));
        MainWindow window(settings);
        wire(window, rec);
        rec.answers = {q(dir / "DARKOMEN.SAV")};
        QTest::mouseClick(window.button(0), Qt::LeftButton);
    }
    EXPECT_EQ(rec.startFolders, QStringList({q(saveGames), q(dir / "home")}));
    EXPECT_EQ(rec.filters.first(), MainWindow::saveGameFilter());
}

TEST(BrevantWindow, FilterOffersWarhammerSavefilesInAnyCase) {
    const QString filter = MainWindow::saveGameFilter();
    ASSERT_TRUE(filter.startsWith("Warhammer Savefiles ("));
    const QString pattern = filter.section('(', 1).chopped(1);
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern));
    for (const char* name : {"darkomen.sav", "DARKOMEN.001", "DarkOmen.SaV"}) EXPECT_TRUE(re.match(name).hasMatch()) << name;
    for (const char* name : {"darkomen.sa", "darkomen.save", "mydarkomen.sav", "darkomen", "omen.sav"})
        EXPECT_FALSE(re.match(name).hasMatch()) << name;
}

TEST(BrevantWindow, AWalkThatIsRefusedIsShownAndChangesNothing) {
    TempDir dir;
    makeTable(dir / "units.db");
    const Bytes shortSave = testsupport::patternedBytes(40);
    writeFile(dir / "DARKOMEN.SAV", shortSave);
    MemorySettings settings(q(dir / "units.db"));
    MainWindow window(settings);
    Recorder rec;
    wire(window, rec);
    rec.answers = {q(dir / "DARKOMEN.SAV")};
    QTest::mouseClick(window.button(0), Qt::LeftButton);
    ASSERT_EQ(rec.messages.size(), 1);
    EXPECT_TRUE(rec.messages[0].startsWith("Brevant|The saved game")) << rec.messages[0].toStdString();
    EXPECT_TRUE(rec.messages[0].contains("holds 40 bytes"));
    EXPECT_EQ(readFile(dir / "DARKOMEN.SAV"), shortSave);
}

TEST(BrevantWindow, EnterPressesTheMainButtonAndEscapeQuits) {
    TempDir dir;
    makeTable(dir / "units.db");
    writeFile(dir / "DARKOMEN.SAV", testsupport::patternedBytes(100));
    MemorySettings settings(q(dir / "units.db"));
    MainWindow window(settings);
    Recorder rec;
    wire(window, rec);
    int aboutShown = 0;
    window.setAboutShower([&](QWidget* owner) {
        EXPECT_EQ(owner, &window);
        ++aboutShown;
    });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    rec.answers = {q(dir / "DARKOMEN.SAV")};
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_EQ(rec.filters.size(), 1);
    EXPECT_EQ(readFile(dir / "DARKOMEN.SAV"), maximised(testsupport::patternedBytes(100)));

    QTest::mouseClick(window.button(1), Qt::LeftButton);
    EXPECT_EQ(aboutShown, 1);

    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.unitTableOpen());
}

TEST(BrevantWindow, AMissingTableIsExplainedAndAnotherCanBeChosen) {
    TempDir dir;
    MemorySettings settings(q(dir / "missing.db"));
    MainWindow window(settings);
    Recorder rec;
    wire(window, rec);
    QStringList tableChoices;
    QString tableAnswer;
    window.setTableChooser([&](const QString& current) {
        tableChoices << current;
        return tableAnswer;
    });
    window.show();
    QTest::qWait(20);
    EXPECT_FALSE(window.unitTableOpen());
    ASSERT_EQ(rec.tableProblems.size(), 1);
    EXPECT_TRUE(rec.tableProblems[0].contains(q(dir / "missing.db")));
    // How to build a table is said once, with the missing file's own path.
    EXPECT_EQ(rec.tableProblems[0].count("import-units"), 1) << rec.tableProblems[0].toStdString();
    EXPECT_TRUE(rec.tableProblems[0].contains("import-units UNITS.csv " + q(dir / "missing.db")));

    // Without a table the main button explains again and asks for no saved game.
    QTest::mouseClick(window.button(0), Qt::LeftButton);
    EXPECT_EQ(rec.tableProblems.size(), 2);
    EXPECT_TRUE(rec.filters.isEmpty());

    // Now the user takes up the offer and picks a table; the walk goes on.
    makeTable(dir / "units.db");
    writeFile(dir / "DARKOMEN.SAV", testsupport::patternedBytes(100));
    window.setTableProblemShower([&](const QString& text) {
        rec.tableProblems << text;
        return true;
    });
    tableAnswer = q(dir / "units.db");
    rec.answers = {q(dir / "DARKOMEN.SAV")};
    QTest::mouseClick(window.button(0), Qt::LeftButton);
    EXPECT_TRUE(window.unitTableOpen());
    EXPECT_EQ(settings.stored, QStringList({q(dir / "units.db")}));
    EXPECT_EQ(tableChoices, QStringList({q(dir.path())}));
    EXPECT_EQ(readFile(dir / "DARKOMEN.SAV"), maximised(testsupport::patternedBytes(100)));
}

TEST(BrevantWindow, ChoosingABadTableKeepsTheOpenOne) {
    TempDir dir;
    makeTable(dir / "units.db");
    writeFile(dir / "not-a-table.db", Bytes(4096, 'x'));
    MemorySettings settings(q(dir / "units.db"));
    MainWindow window(settings, q(dir / "units.db"));
    Recorder rec;
    wire(window, rec);
    window.setTableChooser([&](const QString&) { return q(dir / "not-a-table.db"); });
    window.chooseTableAction()->trigger();
    ASSERT_EQ(rec.tableProblems.size(), 1);
    EXPECT_TRUE(rec.tableProblems[0].contains("not-a-table.db"));
    EXPECT_EQ(rec.tableProblems[0].count("import-units"), 1) << rec.tableProblems[0].toStdString();
    EXPECT_TRUE(window.unitTableOpen());
    EXPECT_EQ(window.unitTablePath(), q(dir / "units.db"));
    EXPECT_TRUE(settings.stored.isEmpty());
}

TEST(BrevantWindow, ChoosingATableStartsInTheNearestFolderThatExists) {
    TempDir dir;
    std::filesystem::create_directories(dir / "tables");
    std::filesystem::create_directories(dir / "home");
    ScopedEnv home("HOME", QFile::encodeName(q(dir / "home")));
    const std::tuple<const char*, std::filesystem::path, std::filesystem::path> table[] = {
        // (user's data folder, current table file, folder to start in)
        {"data", dir / "tables" / "units.db", dir / "tables"},
        {"data", dir / "tables" / "gone.db", dir / "tables"},
        {"data", dir / "data" / "Brevant" / "units.db", dir / "data"},
        {"nodata", dir / "nodata" / "Brevant" / "units.db", dir / "home"},
    };
    std::filesystem::create_directories(dir / "data");
    makeTable(dir / "tables" / "units.db");
    for (const auto& [data, current, start] : table) {
        ScopedEnv dataHome("XDG_DATA_HOME", QFile::encodeName(q(dir / data)));
        EXPECT_EQ(MainWindow::unitTableStartFolder(q(current)), q(start)) << current;
    }
}

TEST(BrevantSettings, KeepTheUnitTableFileOrGiveTheDefault) {
    TempDir dir;
    ScopedEnv data("XDG_DATA_HOME", QFile::encodeName(q(dir / "data")));
    const QString ini = q(dir / "config" / "Brevant.ini");
    {
        QtSettingsStore settings(ini);
        EXPECT_EQ(settings.unitTablePath(), q(dir / "data" / "Brevant" / "units.db"));
        settings.setUnitTablePath("/games/units.db");
    }
    QtSettingsStore again(ini);
    EXPECT_EQ(again.unitTablePath(), "/games/units.db");
    EXPECT_TRUE(std::filesystem::exists(dir / "config" / "Brevant.ini"));
}

// The pixels of `widget` drawn in the lettering colour, or near it.
int letteringPixels(QWidget& widget) {
    const QImage image = widget.grab().toImage();
    const QColor ink = letteringColour();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - ink.red()) + std::abs(c.green() - ink.green()) + std::abs(c.blue() - ink.blue()) < 90) {
                ++count;
            }
        }
    }
    return count;
}

TEST(BrevantAbout, TheTitleShowsBoldWhateverFaceItGets) {
    AboutWindow about;
    about.show();
    QLabel regular(about.label()->text(), &about);
    regular.setGeometry(about.label()->geometry().translated(0, 100));
    QFont font = about.label()->font();
    font.setBold(false);
    regular.setFont(font);
    regular.setPalette(about.label()->palette());
    regular.show();
    const int bold = letteringPixels(*about.label());
    const int plain = letteringPixels(regular);
    EXPECT_GT(bold, plain + plain / 5) << "bold " << bold << ", regular " << plain;
}

TEST(BrevantAbout, ShowsItsLineAndClosesOnOkEnterAndEscape) {
    AboutWindow about;
    EXPECT_EQ(about.windowTitle(), "Brevant");
    EXPECT_EQ(about.size(), QSize(321, 223));
    EXPECT_EQ(about.label()->text(), "Brevant - Version 1.0");
    EXPECT_EQ(about.label()->geometry(), QRect(8, 8, 249, 25));
    EXPECT_TRUE(about.label()->font().bold());
    EXPECT_EQ(about.okButton()->text(), "OK");
    EXPECT_EQ(about.okButton()->geometry(), QRect(264, 64, 49, 25));

    for (const auto& press : std::vector<std::function<void()>>{
             [&] { QTest::mouseClick(about.okButton(), Qt::LeftButton); },
             [&] { QTest::keyClick(&about, Qt::Key_Return); },
             [&] { QTest::keyClick(&about, Qt::Key_Escape); }}) {
        about.show();
        ASSERT_TRUE(about.isVisible());
        press();
        EXPECT_FALSE(about.isVisible());
    }
}

}  // namespace
}  // namespace brevant
