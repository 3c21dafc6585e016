/*
 * Checks which file names count as character files, what a folder lists as files and as subfolders
 * and in which order, and how a folder path is split into its ancestors or joined to a file name.
 * The listings run on real entries in a temporary folder, the name and path checks mostly on
 * literal strings.
 */
#include "core/folder_listing.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "temp_dir.hpp"

namespace quillet {
namespace {

using testsupport::TempDir;
using testsupport::writeFile;
using Names = std::vector<std::string>;

TEST(CharacterFileName, MatchesTheExtensionInAnyCase) {
    for (const char* name : {"A.GCD", "hero.gcd", "Mixed.Gcd", "two.dots.GCD", "x.gCd"}) {
        EXPECT_TRUE(isCharacterFileName(name)) << name;
    }
    // ".GCD" is refused although it ends in the extension: something must stand before the dot.
    for (const char* name : {"GCD", ".GCD", "HERO.GCD.BAK", "HERO.GC", "HEROGCD", "HERO.GCDX", "", "HERO.SAV"}) {
        EXPECT_FALSE(isCharacterFileName(name)) << name;
    }
}

TEST(FolderListing, ListsCharacterFilesAndSubfoldersSortedWithoutCase) {
    TempDir dir;
    for (const char* name : {"zed.gcd", "Alpha.GCD", "beta.Gcd", "notes.txt", "HERO.GCD.BAK", ".hidden.gcd"}) {
        writeFile(dir / name, testsupport::patternedBytes(40));
    }
    std::filesystem::create_directory(dir / "Saves.GCD");  // a folder, not a file
    std::filesystem::create_directory(dir / "music");
    std::filesystem::create_directory(dir / ".cache");
    // A link counts as what it points to: Linked.GCD as a file, Tunes as a folder. Broken.GCD
    // points to nothing and appears in neither list.
    std::filesystem::create_symlink(dir / "zed.gcd", dir / "Linked.GCD");
    std::filesystem::create_symlink(dir / "music", dir / "Tunes");
    std::filesystem::create_symlink(dir / "missing.gcd", dir / "Broken.GCD");

    EXPECT_EQ(characterFileNames(dir.path().string()), (Names{"Alpha.GCD", "beta.Gcd", "Linked.GCD", "zed.gcd"}));
    EXPECT_EQ(subfolderNames(dir.path().string()), (Names{"music", "Saves.GCD", "Tunes"}));
    // A missing folder, or a path that is a file, gives an empty list.
    EXPECT_TRUE(characterFileNames((dir / "absent").string()).empty());
    EXPECT_TRUE(subfolderNames((dir / "notes.txt").string()).empty());
}

TEST(FolderChain, RunsFromTheRootToTheFolder) {
    EXPECT_EQ(folderChain("/"), (Names{"/"}));
    EXPECT_EQ(folderChain("/home/me/"), (Names{"/", "/home", "/home/me"}));
    // The dots are resolved before the chain is built: the path becomes /a/c/d, so b never
    // appears.
    EXPECT_EQ(folderChain("/a/b/../c/./d"), (Names{"/", "/a", "/a/c", "/a/c/d"}));
    const Names relative = folderChain("somewhere");
    ASSERT_FALSE(relative.empty());
    EXPECT_EQ(relative.front(), "/");
    EXPECT_EQ(relative.back(), (std::filesystem::current_path() / "somewhere").string());
}

TEST(JoinPath, UsesOneSeparator) {
    EXPECT_EQ(joinPath("/", "A.GCD"), "/A.GCD");
    EXPECT_EQ(joinPath("/games/fallout", "A.GCD"), "/games/fallout/A.GCD");
    EXPECT_EQ(joinPath("/games/fallout/", "A.GCD"), "/games/fallout/A.GCD");
}

}  // namespace
}  // namespace quillet
