// velmora-cli --game DIR slots: one line per usable slot,
// "N<TAB>caption<TAB>date text"; the date text is empty when the slot's
// general data file cannot be read.

#include <algorithm>

#include "cli/cli.hpp"
#include "model/output_tree.hpp"

namespace velmora::cli {

int runSlots(CommandContext& ctx) {
    if (!ctx.args.empty()) throw UsageError("slots takes no arguments");
    const GameFolder folder = requireGameFolder(ctx);
    const int slots = std::min(folder.SlotCount, kSlotButtonCount);
    for (int n = 1; n <= slots; ++n) {
        const auto date = readGameDate(folder.GamePath, n);
        ctx.out << n << '\t' << terminalText(folder.Captions[static_cast<std::size_t>(n - 1)]) << '\t'
                << (date ? gameDateText(*date) : std::string()) << '\n';
    }
    return 0;
}

}  // namespace velmora::cli
