// velmora-cli positions MASK: the position text, then each of the ten flags
// as "Name<TAB>0|1".
// velmora-cli positions --encode FLAGS: the mask as six hex digits, then the
// normalised flags, comma-separated.

#include <cstdio>

#include "cli/cli.hpp"
#include "records/positions.hpp"

namespace velmora::cli {

namespace {

std::string hexMask(std::uint32_t mask) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%06X", mask);
    return text;
}

}  // namespace

int runPositions(CommandContext& ctx) {
    const auto& args = ctx.args;
    if (args.size() == 2 && args[0] == "--encode") {
        auto flags = parsePositionFlags(args[1]);
        if (!flags)
            throw UsageError("unknown flag in '" + args[1] +
                             "' (use Goalkeeper, Sweeper, Defender, Anchor, Midfielder, Support, Attacker, "
                             "Left, Right, Central)");
        const std::uint32_t mask = encodePositions(*flags);
        ctx.out << hexMask(mask) << '\n' << positionFlagList(*flags) << '\n';
        return 0;
    }
    if (args.size() != 1 || args[0] == "--encode")
        throw UsageError("positions needs MASK, or --encode FLAGS");
    const auto mask = parseNumber(args[0], 0xFFFFFF);
    if (!mask) throw UsageError("'" + args[0] + "' is not a 24-bit mask in decimal or 0x-hex");
    const DecodedPositions decoded = decodePositions(static_cast<std::uint32_t>(*mask));
    ctx.out << decoded.Text << '\n';
    for (std::size_t i = 0; i < kPositionFlagCount; ++i)
        ctx.out << positionFlagName(i) << '\t' << (positionFlag(decoded.Flags, i) ? 1 : 0) << '\n';
    return 0;
}

}  // namespace velmora::cli
