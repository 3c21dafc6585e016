/*
 * Checks the conversion between position masks, sets of position flags and readable text. Two
 * tables drive it: one decodes masks into text and flags, the other parses flag lists, encodes
 * them and looks at the flags again, because encoding also rewrites the flag set it is given. The
 * two directions are not inverses, so a few masks are followed through decode and encode together.
 * The last test covers how a mask sits in a player's data block and which flag lists the parser
 * accepts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/positions.hpp"
#include "records/record_types.hpp"

namespace {

using namespace velmora;

TPositionFlags flagsOf(const std::string& list) {
    const auto f = parsePositionFlags(list);
    EXPECT_TRUE(f.has_value()) << list;
    // EXPECT_TRUE does not stop the test, so an unparsable list falls back to an empty flag set
    // instead of dereferencing an empty optional.
    return f.value_or(TPositionFlags{});
}

TEST(Positions, DecodingTable) {
    struct Case {
        std::uint32_t mask;
        const char* text;
        const char* flags;
    };
    // A mask is a sum of single bits: 0x20A20 is 0x20000 (left) + 0x800 (support) + 0x200
    // (midfielder) + 0x20 (defender). Support reads as "Attacking Midfielder" beside the
    // midfielder bit and as "Forward" without it.
    const std::vector<Case> cases = {
        {0x2, "Goalkeeper", "Goalkeeper"},
        {0x20002, "Goalkeeper", "Goalkeeper"},  // goalkeepers carry no side
        {0x8, "Sweeper", "Sweeper"},
        {0x80008, "Sweeper (Center)", "Sweeper,CentralSide"},
        {0x208, "Sweeper/Midfielder", "Sweeper,Midfielder"},
        {0x20A20, "Defender/Attacking Midfielder (Left)", "Defender,Midfielder,Support,LeftSide"},
        {0x2A28, "Sweeper/Defender/Attacking Midfielder/Forward", "Sweeper,Defender,Midfielder,Support,Attacker"},
        {0x820, "Defender/Forward", "Defender,Support"},
        {0x2020, "Defender", "Defender"},  // an attacker bit needs midfielder and support here
        {0xA2000, "Forward (Left/Center)", "Support,LeftSide,CentralSide"},
        {0x8A000, "Forward (Right/Center)", "Support,RightSide,CentralSide"},
        {0x2080, "Defensive Midfielder/Forward", "Anchor,Support"},
        {0x88, "Sweeper/Defensive Midfielder", "Sweeper,Anchor"},
        {0x2A00, "Attacking Midfielder/Forward", "Midfielder,Support,Attacker"},
        {0x2200, "Midfielder", "Midfielder"},
        {0x808, "Sweeper/Forward", "Sweeper,Support"},
        {0xA8800, "Forward (Left/Right/Center)", "Support,LeftSide,RightSide,CentralSide"},
        {0x2000, "Striker", "Attacker"},
        {0x82000, "Striker (Center)", "Attacker,CentralSide"},
        {0x2008, "Striker", "Attacker"},  // rule 1 declines; the striker takes no sweeper prefix
        {0x22008, "Sweeper/Forward (Left)", "Sweeper,Support,LeftSide"},
        {0xA, "Please report this bug", ""},  // goalkeeper bit removed, nothing left
        {0, "Please report this bug", ""},
        {0xA0000, "Please report this bug", ""},  // sides alone add nothing
        {0xFF000001, "Please report this bug", ""},  // only the listed bits count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        const DecodedPositions d = decodePositions(c.mask);
        EXPECT_EQ(d.Text, c.text);
        EXPECT_EQ(positionFlagList(d.Flags), c.flags);
    }
}

TEST(Positions, EncodingTable) {
    struct Case {
        const char* flags;
        std::uint32_t mask;
        // The flags left after encoding. They can hold more than the mask does: a goalkeeper keeps
        // LeftSide here although no side bit is written.
        const char* normalised;
    };
    const std::vector<Case> cases = {
        {"Goalkeeper,LeftSide", 0x2, "Goalkeeper,LeftSide"},  // no side bits for a goalkeeper
        {"Goalkeeper,Defender,Attacker", 0x2, "Goalkeeper"},
        {"Sweeper", 0x8, "Sweeper"},
        {"Defender,Anchor", 0x20, "Defender"},
        {"Defender,Midfielder,Support,LeftSide", 0x20A20, "Defender,Midfielder,Support,LeftSide"},
        {"Sweeper,Defender,Anchor,Midfielder,Support,Attacker,CentralSide", 0x82A28,
         "Sweeper,Defender,Midfielder,Support,Attacker,CentralSide"},
        {"Anchor,Midfielder,Attacker", 0x2080, "Anchor,Attacker"},
        {"Anchor,Support", 0x880, "Anchor,Support"},
        {"Midfielder,Sweeper,RightSide", 0x8208, "Sweeper,Midfielder,RightSide"},
        {"Support,LeftSide,CentralSide", 0xA0800, "Support,LeftSide,CentralSide"},
        {"Support,Attacker,LeftSide,RightSide", 0x2A800, "Support,Attacker,LeftSide,RightSide"},
        {"Attacker,LeftSide,CentralSide", 0xA0800, "Support,LeftSide,CentralSide"},
        {"Attacker,CentralSide", 0x82000, "Attacker,CentralSide"},
        {"Attacker,Sweeper", 0x2008, "Sweeper,Attacker"},
        // An attacker kept beside a defender takes a wing only with support.
        {"Defender,Attacker,LeftSide,CentralSide", 0x82020, "Defender,Attacker,LeftSide,CentralSide"},
        {"", 0x82000, "Attacker,CentralSide"},
        {"LeftSide,RightSide", 0x82000, "Attacker,CentralSide"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        // Must be a modifiable variable, since encodePositions normalises the flags in place. The
        // list has to be checked after the call, not before.
        TPositionFlags f = flagsOf(c.flags);
        EXPECT_EQ(encodePositions(f), c.mask);
        EXPECT_EQ(positionFlagList(f), c.normalised);
    }
    // Edge rules worked through a decode: the attacker with a wing comes back
    // as a forward; no flags come back as a central striker.
    TPositionFlags none;
    EXPECT_EQ(decodePositions(encodePositions(none)).Text, "Striker (Center)");
    TPositionFlags wing = decodePositions(0xA2000).Flags;
    // 0xA2000 holds the attacker bit with left and centre, but decodes to Support. Encoding
    // therefore writes 0x800 + 0x20000 + 0x80000 = 0xA0800, not the mask it started from.
    EXPECT_EQ(encodePositions(wing), 0xA0800u);
    TPositionFlags anchor = decodePositions(0x2080).Flags;
    EXPECT_EQ(encodePositions(anchor), 0x880u);
}

TEST(Positions, MaskBytesAndFlagNames) {
    PlayerData data{};
    data[22] = 0x11;
    data[26] = 0x22;
    // The mask is stored low byte first in bytes 23 to 25: 00, 08, FA. The top 0x0F is dropped,
    // and the marks in bytes 22 and 26 show that the neighbours are neither overwritten nor read
    // back.
    writePositionMask(data, 0xFFA0800);  // only 24 bits are stored
    EXPECT_EQ(data[23], 0x00);
    EXPECT_EQ(data[24], 0x08);
    EXPECT_EQ(data[25], 0xFA);
    EXPECT_EQ(data[22], 0x11);
    EXPECT_EQ(data[26], 0x22);
    EXPECT_EQ(readPositionMask(data), 0xFA0800u);

    // Spaces around a name and letter case are ignored, and the sides have short forms.
    const auto parsed = parsePositionFlags(" defender , Midfielder,left,Right,centre");
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(positionFlagList(*parsed), "Defender,Midfielder,LeftSide,RightSide,CentralSide");
    EXPECT_FALSE(parsePositionFlags("Defender,Winger").has_value());
    // A trailing comma leaves an empty item, which rejects the whole list, whereas a wholly empty
    // list is accepted as no flags.
    EXPECT_FALSE(parsePositionFlags("Defender,").has_value());
}

}  // namespace
