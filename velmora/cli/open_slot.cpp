// Opening the slot named by --game and --slot with settings the command
// changed first (recruit's options).

#include <memory>

#include "cli/cli.hpp"

namespace velmora::cli {

std::unique_ptr<Session> openSlotSession(const CommandContext& ctx, TSettings& settings) {
    const GameFolder folder = requireGameFolder(ctx);
    const int slot = requireSlot(ctx, folder);
    auto session = std::make_unique<Session>(settings, folder.GamePath);
    session->Backups = ctx.backups;
    loadSlotOrFail(ctx, *session, slot);
    return session;
}

}  // namespace velmora::cli
