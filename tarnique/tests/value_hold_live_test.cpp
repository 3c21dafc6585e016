// Holding values in live child processes: one that changes its value at
// random moments, one that ends, one whose value lies on a read-only page.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <random>

#include "child_process.hpp"
#include "core/value_hold.hpp"
#include "core/value_table.hpp"
#include "scan_child.hpp"

namespace tarnique {
namespace {

Entry entryAt(std::uint32_t address, std::uint8_t typeCode, std::size_t slot = 0) {
    return Entry{slot, "Row " + std::to_string(slot), address, typeCode};
}

// A child that changes its own value at random moments: after every
// refresh its memory holds the held value, and each refresh made exactly one
// write when the child had changed it, none otherwise. The child is stopped
// (SIGSTOP) around each refresh, so that what it holds is known.
TEST(TarniqueValueHoldLive, AChildChangingItsValueAtRandomMomentsIsKeptAtTheHeldValue) {
    testing::ScanChild child(1);
    const auto address = static_cast<std::uint32_t>(child.address());
    child.put(0, 1000, 4);
    const pid_t changer = ::fork();
    ASSERT_GE(changer, 0);
    if (changer == 0) {
        // The child's own changes come through its pipe of requests, at
        // random moments, as a game changes its gold.
        std::mt19937 random(::getpid());
        for (;;) {
            ::usleep(static_cast<useconds_t>(random() % 3000));
            child.put(0, random() % 100000, 4);
        }
    }
    ConfigBlock block;
    block.setTargetModeWord(kProcessModeWord);
    block.setDescription(0, "Gold");
    block.setAddress(0, address);
    block.setTypeCode(0, 5);
    auto services = systemProcessServices();
    Target target(TargetMode::ProcessMode, *services);
    target.chooseProcessId(child.pid());
    ValueTable table(block, target);
    ASSERT_EQ(table.holdRow(0), "");
    table.setSelectedRow(0);
    (void)table.editTextChanged("4242", 4, 4);

    std::mt19937 random(7);
    std::size_t changedRounds = 0;
    for (int round = 0; round < 200; ++round) {
        ::usleep(static_cast<useconds_t>(random() % 4000));
        ::kill(static_cast<pid_t>(child.pid()), SIGSTOP);
        siginfo_t info{};
        ::waitid(P_PID, child.pid(), &info, WSTOPPED | WNOWAIT);
        const std::size_t before = table.hold().writes();
        const std::string was = ValueTexts(*target.readValues(table.entryList()))[0];
        ASSERT_TRUE(table.refresh());
        EXPECT_EQ(table.rows()[0].value, "4242");
        EXPECT_EQ(ValueTexts(*target.readValues(table.entryList()))[0], "4242") << "round " << round;
        EXPECT_EQ(table.hold().writes() - before, was == "4242" ? 0u : 1u) << "round " << round;
        changedRounds += was == "4242" ? 0 : 1;
        ::kill(static_cast<pid_t>(child.pid()), SIGCONT);
    }
    ::kill(changer, SIGKILL);
    ::waitpid(changer, nullptr, 0);
    EXPECT_GT(changedRounds, 20u);
    EXPECT_TRUE(table.takeReleased().empty());
}

// A child that ends: the hold ends with the reason, whether or not its
// parent has reaped it yet, and nothing is written.
TEST(TarniqueValueHoldLive, AChildThatEndsEndsTheHoldWithItsReason) {
    for (const bool reaped : {false, true}) {
        testing::ScanChild child(1);
        const auto address = static_cast<std::uint32_t>(child.address());
        auto services = systemProcessServices();
        auto process = services->open(child.pid());
        ASSERT_TRUE(process);
        ValueHold hold({entryAt(address, 5, 0), entryAt(address + 8, 2, 1)});
        ASSERT_EQ(hold.hold(0, 5), "");
        ASSERT_EQ(hold.hold(1, 0), "");
        EXPECT_EQ(hold.pass(*process, child.pid(), false).writes, 2u);
        const std::uint32_t pid = child.pid();
        if (reaped) {
            child.stop();
        } else {
            child.endUnreaped();
        }
        const HoldPass pass = hold.pass(*process, pid, false);
        EXPECT_TRUE(pass.ended) << reaped;
        EXPECT_EQ(pass.writes, 0u);
        EXPECT_EQ(pass.endReason, endedHoldReason(pid));
        EXPECT_EQ(pass.released, (std::vector<HoldRelease>{{0, pass.endReason}, {1, pass.endReason}}));
        EXPECT_TRUE(hold.empty());
    }
}

// A value on a read-only page of the child cannot be held: the game could
// not change it, and a hold never writes into its code or constants.
TEST(TarniqueValueHoldLive, AValueOnAReadOnlyPageIsReleasedWithTheReason) {
    testing::ChildProcess child;
    const std::uint32_t ro = child.address() + 4096;
    auto services = systemProcessServices();
    auto process = services->open(child.pid());
    ASSERT_TRUE(process);
    const auto before = child.peek(ro, 2);
    ValueHold hold({entryAt(ro, 4, 0), entryAt(child.address(), 4, 1)});
    ASSERT_EQ(hold.hold(0, 0xBEEF), "");
    ASSERT_EQ(hold.hold(1, 0xBEEF), "");
    const HoldPass pass = hold.pass(*process, child.pid(), true);
    ASSERT_EQ(pass.released.size(), 1u);
    EXPECT_EQ(pass.released[0].row, 0u);
    EXPECT_NE(pass.released[0].reason.find("read-only"), std::string::npos) << pass.released[0].reason;
    EXPECT_EQ(child.peek(ro, 2), before);
    EXPECT_EQ(child.peek(child.address(), 2), (std::vector<std::uint8_t>{0xEF, 0xBE}));
    EXPECT_FALSE(hold.isHeld(0));
    EXPECT_TRUE(hold.isHeld(1));
}

}  // namespace
}  // namespace tarnique
