// Opening the slot named by --game and --slot for the commands that work on
// its records (search, recruit).

#include <memory>

#include "cli/cli.hpp"

namespace velmora::cli {

std::unique_ptr<Session> openSlotSession(const CommandContext& ctx, TSettings& settings) {
    const GameFolder folder = requireGameFolder(ctx);
    const int slot = requireSlot(ctx, folder);
    auto session = std::make_unique<Session>(settings, folder.GamePath);
    if (!session->loadSlot(slot)) throw CommandFailure(replaceLineBreaks(unableToOpenText()));
    return session;
}

std::string replaceLineBreaks(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c == '\r') c = '\n';
    }
    return out;
}

}  // namespace velmora::cli
