// The README's examples of the command line, run as written: in a folder of
// the test's own that is also the home folder (the examples use ~), with
// the command line built here, so that the examples cannot go stale.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_command.hpp"
#include "temp_dir.hpp"

namespace {

using testsupport::runCommand;
using testsupport::splitLines;
using testsupport::TempDir;

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

TEST(VelmoraCliReadme, ExamplesRunAsWritten) {
    const std::string readme = testsupport::slurp(std::string(SUITE_SOURCE_DIR) + "/README.md");
    const std::string opening = "```sh\nbuild/velmora/velmora-cli demo";
    const std::size_t start = readme.find(opening);
    ASSERT_NE(start, std::string::npos);
    const std::size_t end = readme.find("```", start + opening.size());
    const auto lines = splitLines(readme.substr(start + 6, end - start - 6));

    TempDir home;
    std::vector<std::string> outputs;
    for (const std::string& line : lines) {
        if (line.empty() || line[0] == '#') continue;
        if (line.rfind("build/velmora/velmora ", 0) == 0) continue;  // the window
        const std::string command = replaced(line, "build/velmora/velmora-cli", VELMORA_CLI);
        const auto r = runCommand("env", {"HOME=" + home.path().string(),
                                          "VELMORA_SETTINGS=" + (home / "settings.ini").string(),
                                          "VELMORA_BACKUP_DIR=" + (home / "backups").string(), "sh", "-c",
                                          "cd \"$HOME\" && " + command});
        EXPECT_EQ(r.exitCode, 0) << line << "\n" << r.err;
        outputs.push_back(r.out);
    }
    // The scouting query prints its ten players under a header and a rule;
    // the import reports its change.
    bool sawTen = false, sawImport = false;
    for (const std::string& out : outputs) {
        sawTen = sawTen || (out.rfind("Number", 0) == 0 && splitLines(out).size() == 12);
        sawImport = sawImport || out.find("1 player written\n") != std::string::npos;
    }
    EXPECT_TRUE(sawTen);
    EXPECT_TRUE(sawImport);
}

}  // namespace
