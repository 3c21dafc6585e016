// velmora-cli demo DIR [--slots K] [--players N] [--teams M] [--seed S]:
// writes a synthetic game folder (see model/demo_folder.hpp) and prints one
// line saying what it wrote.

#include <limits>

#include "cli/cli.hpp"
#include "model/output_tree.hpp"
#include "model/demo_folder.hpp"

namespace velmora::cli {

int runDemo(CommandContext& ctx) {
    DemoOptions options;
    std::optional<std::string> folder;
    const auto& args = ctx.args;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto number = [&](unsigned long long max) {
            if (i + 1 >= args.size()) throw UsageError(arg + " needs a number");
            const auto value = parseNumber(args[++i], max);
            if (!value) throw UsageError("'" + args[i] + "' is not a number for " + arg);
            return *value;
        };
        if (arg == "--slots") options.Slots = static_cast<int>(number(1000000));
        else if (arg == "--players") options.Players = static_cast<int>(number(1000000));
        else if (arg == "--teams") options.Teams = static_cast<int>(number(1000000));
        else if (arg == "--seed") options.Seed = number(std::numeric_limits<std::uint64_t>::max());
        else if (arg.size() > 1 && arg[0] == '-') throw UsageError("unknown demo option '" + arg + "'");
        else if (!folder) folder = arg;
        else throw UsageError("demo takes one folder");
    }
    if (!folder) throw UsageError("demo needs a folder");
    if (const std::string error = demoOptionsError(options); !error.empty()) throw UsageError(error);
    const DemoResult result = writeDemoFolder(*folder, options);
    if (!result) throw CommandFailure(result.Message);
    ctx.out << "wrote " << options.Slots << (options.Slots == 1 ? " slot" : " slots") << " of " << options.Players
            << " players and " << options.Teams << " teams to " << escapeControls(*folder) << '\n';
    return 0;
}

}  // namespace velmora::cli
