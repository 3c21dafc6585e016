// velmora-cli --game DIR --slot N backups
// velmora-cli --game DIR --slot N backups restore ID
//
// Lists the slot's backups newest first, "ID<TAB>date and time<TAB>what it
// was taken for", or puts backup ID back into the slot as one change (see
// model/backups.hpp): the slot as it is is backed up first (not with
// --no-backup), and an interrupted change of the slot is undone before.
// The slot need not open: a slot whose files were damaged is put back too.

#include "cli/cli.hpp"
#include "model/output_tree.hpp"

namespace velmora::cli {

namespace {

void listBackups(const CommandContext& ctx, const GameFolder& folder, int slot) {
    const SlotBackups backups(ctx.backups.Root, folder.GamePath, slot);
    if (!backups.refusal().empty()) throw CommandFailure("cannot list the backups: " + backups.refusal());
    const datafile::BackupListing listing = backups.list();
    if (!listing.ok()) throw CommandFailure(listing.problem);
    for (const datafile::BackupSummary& backup : listing.backups)
        ctx.out << backup.id << '\t' << backup.when << '\t' << escapeControls(backup.change) << '\n';
}

void restore(const CommandContext& ctx, const GameFolder& folder, int slot, const std::string& id) {
    TSettings settings = storedSettings();
    Session session(settings, folder.GamePath);
    session.CurrentSlot = slot;
    session.Backups = ctx.backups;
    const RestoreOutcome outcome = restoreBackup(session, slot, id);
    if (!outcome.RecoveryNotice.empty()) ctx.err << outcome.RecoveryNotice << '\n';
    if (!outcome.Restored) throw CommandFailure(outcome.Problem);
    if (outcome.Files.empty()) {
        ctx.out << "slot " << slot << " holds backup " << id << " already; nothing was written\n";
        return;
    }
    ctx.out << "restored backup " << id << " to slot " << slot << ":";
    for (std::size_t i = 0; i < outcome.Files.size(); ++i)
        ctx.out << (i == 0 ? " " : ", ") << escapeControls(outcome.Files[i]);
    ctx.out << '\n';
    if (!outcome.SavedId.empty()) ctx.out << "slot " << slot << " as it was is backup " << outcome.SavedId << '\n';
}

}  // namespace

int runBackups(CommandContext& ctx) {
    const bool restoring = !ctx.args.empty() && ctx.args[0] == "restore";
    if (restoring && ctx.args.size() != 2) throw UsageError("backups restore needs one backup ID");
    if (!restoring && !ctx.args.empty()) throw UsageError("unknown backups argument '" + ctx.args[0] + "'");
    const GameFolder folder = requireGameFolder(ctx);
    const int slot = requireSlot(ctx, folder);
    if (restoring) restore(ctx, folder, slot, ctx.args[1]);
    else listBackups(ctx, folder, slot);
    return 0;
}

}  // namespace velmora::cli
