#include "core/value_hold.hpp"

#include <gtest/gtest.h>

#include <bit>

#include "core/value_table.hpp"
#include "recording_services.hpp"

namespace tarnique {
namespace {

using testing::RecordingServices;
using Write = RecordingServices::Write;

Entry entryAt(std::uint32_t address, std::uint8_t typeCode, std::size_t slot = 0) {
    return Entry{slot, "Row " + std::to_string(slot), address, typeCode};
}

void put(RecordingServices& services, std::uint64_t address, std::uint32_t value, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) services.memory[address + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Rows: 0 code 2 at 100, 1 code 4 at 200, 2 code 6 (float) at 300, 3 code 5
// at 400.
ConfigBlock processBlock(std::uint32_t mode = kProcessModeWord) {
    ConfigBlock block;
    const std::uint8_t codes[] = {2, 4, 6, 5};
    for (std::size_t i = 0; i < std::size(codes); ++i) {
        block.setDescription(i, "Row " + std::to_string(i));
        block.setAddress(i, static_cast<std::uint32_t>(100 * (i + 1)));
        block.setTypeCode(i, codes[i]);
    }
    block.setTargetModeWord(mode);
    block.setRefreshOption(kPauseRefreshWord);
    return block;
}

// Only values the game changed are written back, each with one write of
// the row's width; a float is held at its exact bytes, not at the whole
// number the table shows.
TEST(TarniqueValueHold, WritesBackOnlyWhatTheGameChanged) {
    RecordingServices services;
    put(services, 100, 7, 1);
    put(services, 200, 5000, 2);
    put(services, 300, std::bit_cast<std::uint32_t>(2.5f), 4);
    auto process = services.open(42);
    ValueHold hold({entryAt(100, 2, 0), entryAt(200, 4, 1), entryAt(300, 6, 2)});
    EXPECT_EQ(hold.hold(0, 9), "");
    EXPECT_EQ(hold.hold(1, 5000), "");
    EXPECT_EQ(hold.hold(2, std::bit_cast<std::uint32_t>(2.5f)), "");
    EXPECT_NE(hold.hold(3, 1), "");  // no such row

    // The first pass puts row 0 at its value; the rest agree.
    HoldPass pass = hold.pass(*process, 42, true);
    EXPECT_EQ(pass.writes, 1u);
    EXPECT_EQ(services.writes, (std::vector<Write>{{100, {9}}}));
    EXPECT_EQ(pass.texts, (std::vector<std::optional<std::string>>{"9", "5000", "2"}));

    struct Round {
        const char* what;
        std::uint64_t address;
        std::uint32_t gameValue;
        std::size_t width;
        std::vector<Write> writes;
    };
    const Round rounds[] = {
        {"nothing changed", 0, 0, 0, {}},
        {"gold spent", 200, 4321, 2, {{200, {0x88, 0x13}}}},
        {"speed 2.5 became 2.0, shown alike", 300, std::bit_cast<std::uint32_t>(2.0f), 4,
         {{300, {0x00, 0x00, 0x20, 0x40}}}},
        {"lives lost", 100, 8, 1, {{100, {9}}}},
    };
    for (const Round& r : rounds) {
        services.writes.clear();
        if (r.width != 0) put(services, r.address, r.gameValue, r.width);
        pass = hold.pass(*process, 42, false);
        EXPECT_EQ(services.writes, r.writes) << r.what;
        EXPECT_EQ(pass.writes, r.writes.size()) << r.what;
        EXPECT_TRUE(pass.released.empty()) << r.what;
        // Reading only the held rows.
        EXPECT_EQ(pass.texts, (std::vector<std::optional<std::string>>{"9", "5000", "2"})) << r.what;
    }
    EXPECT_EQ(hold.writes(), 4u);
}

// A value that cannot be read nor written back (nothing is mapped there) is
// released with the reason; the other rows stay held.
TEST(TarniqueValueHold, AValueThatCannotBeWrittenBackIsReleasedWithTheReason) {
    struct Refusing : RecordingServices {
        std::unique_ptr<OpenedProcess> open(std::uint32_t id) override {
            struct Opened : OpenedProcess {
                std::unique_ptr<OpenedProcess> inner;
                bool read(std::uint64_t a, std::span<std::uint8_t> out) override { return inner->read(a, out); }
                bool write(std::uint64_t a, std::span<const std::uint8_t> b) override { return inner->write(a, b); }
                bool writeData(std::uint64_t a, std::span<const std::uint8_t> b) override {
                    return a == 200 && inner->write(a, b);  // only row 1 is in writable data
                }
            };
            auto opened = std::make_unique<Opened>();
            opened->inner = RecordingServices::open(id);
            if (!opened->inner) return nullptr;
            return opened;
        }
    } services;
    put(services, 100, 1, 1);
    put(services, 200, 1, 2);
    auto process = services.open(42);
    ValueHold hold({entryAt(100, 2, 0), entryAt(200, 4, 1), entryAt(0x5000, 2, 2)});
    ASSERT_EQ(hold.hold(0, 9), "");
    ASSERT_EQ(hold.hold(1, 9), "");
    ASSERT_EQ(hold.hold(2, 9), "");
    const HoldPass pass = hold.pass(*process, 42, true);
    ASSERT_EQ(pass.released.size(), 2u);
    EXPECT_EQ(pass.released[0].row, 0u);
    EXPECT_NE(pass.released[0].reason.find("0x64 cannot be written (the game's memory there is read-only)"),
              std::string::npos)
        << pass.released[0].reason;
    EXPECT_EQ(pass.released[1].row, 2u);
    EXPECT_NE(pass.released[1].reason.find("0x5000 cannot be written (nothing is there)"), std::string::npos);
    EXPECT_FALSE(pass.ended);
    EXPECT_EQ(pass.writes, 1u);
    EXPECT_FALSE(hold.isHeld(0));
    EXPECT_TRUE(hold.isHeld(1));
    EXPECT_EQ(pass.texts[0], "1");  // what the game holds
}

TEST(TarniqueValueHold, OnlyAProcessTargetHoldsAndTheTableSaysWhyNot) {
    RecordingServices services;
    struct Case {
        std::uint32_t mode;
        std::uint32_t chosen;
        const char* refusal;
    };
    const Case cases[] = {
        {kFileModeWord, 0, "a file does not change by itself"},
        {0, 0, "no target to hold a value in"},
        {kProcessModeWord, 0, "choose the game's process with OPEN first"},
        {kProcessModeWord, 77, "process 77"},
    };
    for (const Case& c : cases) {
        Target target(targetModeOf(processBlock(c.mode)), services);
        target.chooseProcessId(c.chosen);
        ValueTable table(processBlock(c.mode), target);
        EXPECT_NE(table.holdRow(0).find(c.refusal), std::string::npos) << table.holdRow(0);
        EXPECT_FALSE(table.isHeld(0));
    }
}

// In the window's table: a held row keeps the value it had when it was
// held, or the value typed into it later; the refresh goes on for held
// rows while an inactive window pauses the others; choosing another
// process lets every row go.
TEST(TarniqueValueHold, TheTableHoldsTypedValuesAndPausesOnlyTheRowsNotHeld) {
    RecordingServices services;
    put(services, 100, 50, 1);
    put(services, 200, 600, 2);
    Target target(TargetMode::ProcessMode, services);
    target.chooseProcessId(42);
    ValueTable table(processBlock(), target);
    table.windowActivated();
    ASSERT_EQ(table.holdRow(0), "");
    EXPECT_TRUE(table.isHeld(0));
    table.setSelectedRow(0);
    (void)table.editTextChanged("70", 2, 2);
    const int opens = services.opens;
    put(services, 100, 1, 1);
    put(services, 200, 1, 2);
    services.writes.clear();
    table.windowDeactivated();
    EXPECT_TRUE(table.timerRunning());  // the block pauses, but a row is held
    table.timerTick();
    EXPECT_EQ(services.writes, (std::vector<Write>{{100, {70}}}));
    EXPECT_EQ(table.rows()[0].value, "70");
    EXPECT_EQ(table.rows()[1].value, "600");  // paused: shown at activation
    table.windowActivated();
    EXPECT_EQ(table.rows()[1].value, "1");
    // The process opened for the hold serves every refresh meanwhile.
    EXPECT_EQ(services.opens, opens);

    table.releaseRow(0);
    table.windowDeactivated();
    EXPECT_FALSE(table.timerRunning());

    ASSERT_EQ(table.holdRow(1), "");
    target.chooseProcessId(43);
    table.windowActivated();
    const auto released = table.takeReleased();
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0].row, 1u);
    EXPECT_NE(released[0].reason.find("another process was chosen"), std::string::npos);
    EXPECT_FALSE(table.isHeld(1));
}

}  // namespace
}  // namespace tarnique
