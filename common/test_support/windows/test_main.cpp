// The main of the test programs on Windows. The cases below are about what
// Windows does not have (POSIX permission bits, symbolic links to /proc and
// /dev, file names that differ only in case, POSIX paths, a removed file's
// name gone at once under Wine): each is skipped,
// with its reason, before its body runs. Every other case runs unchanged.
#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

const std::map<std::string, std::string>& posixOnlyCases() {
    static const std::map<std::string, std::string> cases = {
        {"Patch.AFileThatCannotBeOpenedForWritingIsAnOpenFailure",
         "links to /proc/self/exe, a running program's file"},
        {"Backup.ReplacesTheOldBackupWholeKeepingItsPermissions", "Windows files have no POSIX permission bits"},
        {"FolderListing.ListsCharacterFilesAndSubfoldersSortedWithoutCase",
         "makes symbolic links, which Wine cannot make"},
        {"FolderChain.RunsFromTheRootToTheFolder", "about POSIX paths, which start at / instead of a drive"},
        {"UnopenableFiles.AreOpenFailuresThatCreateAndChangeNothing",
         "links to /proc/self/exe and /dev/null, and makes a FIFO"},
        {"QuilletCli.AFileThatCannotBeWrittenIsShownButNotSet", "links to /proc/self/exe, a running program's file"},
        {"SaveFaults.ASaveGoesOnlyToTheFileTheSlotOpened",
         "Wine keeps a removed file's name until the last program that has it open closes it"},
        {"GameFolder.SlotFileNamesResolveInTheFolder",
         "needs two files whose names differ only in case, which Windows keeps as one"},
    };
    return cases;
}

class PosixOnlySkipper : public ::testing::EmptyTestEventListener {
    // The case is the running one here, so a skip recorded now keeps its
    // body from running.
    void OnTestStart(const ::testing::TestInfo& test) override {
        const auto found = posixOnlyCases().find(std::string(test.test_suite_name()) + "." + test.name());
        if (found == posixOnlyCases().end()) return;
        GTEST_MESSAGE_AT_(__FILE__, __LINE__, ("not on Windows: " + found->second).c_str(),
                          ::testing::TestPartResult::kSkip);
    }
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new PosixOnlySkipper);
    return RUN_ALL_TESTS();
}
