/*
 * Exercises DataFile on real files in temporary folders: what it agrees to open, how it creates
 * files, how a failed block write is undone, and how it tells that a path has come to mean another
 * file. Every test makes its own TempDir, sets up files with plain helpers and then acts through a
 * DataFile. The tests that write read the result back by path, so the bytes on disk are judged
 * apart from the handle's own answers. Failure messages are compared word for word, so a change of
 * wording breaks these tests.
 */
#include "records/data_file.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cstring>

#include "file_faults.hpp"
#include "temp_dir.hpp"

namespace velmora {
namespace {

using testsupport::Bytes;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

// A listening Unix socket at `path`, closed with the object.
class SocketFile {
public:
    explicit SocketFile(const std::filesystem::path& path) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The address starts zeroed and at most one byte less than the array is copied, so the
        // path always ends in a NUL; a longer path would be cut.
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("cannot make a socket file");
    }
    ~SocketFile() { ::close(fd_); }
    SocketFile(const SocketFile&) = delete;
    SocketFile& operator=(const SocketFile&) = delete;

private:
    int fd_;
};

TEST(DataFile, OnlyRegularFilesOpenAndNothingWaits) {
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here, so an open
    // that waits would hang the test.
    const testsupport::HangGuard guard;
    TempDir dir;
    writeFile(dir / "plain.S16", Bytes{1, 2, 3});
    std::filesystem::create_symlink(dir / "plain.S16", dir / "link.S16");
    testsupport::makeFifo(dir / "fifo.S16");
    std::filesystem::create_symlink(dir / "fifo.S16", dir / "fifolink.S16");
    std::filesystem::create_directory(dir / "folder.S16");
    const SocketFile socket(dir / "socket.S16");

    for (const auto access : {DataFile::Access::Read, DataFile::Access::ReadWrite}) {
        for (const char* name : {"plain.S16", "link.S16"}) {
            std::string why;
            const DataFile file = DataFile::open(dir / name, access, &why);
            ASSERT_TRUE(file.isOpen()) << name << ": " << why;
            Bytes bytes(3);
            EXPECT_TRUE(file.readExactly(0, bytes));
            EXPECT_EQ(bytes, (Bytes{1, 2, 3}));
        }
        struct Refused {
            std::filesystem::path Path;
            std::string Says;
        };
        // A message names the path that was asked for, by its last part alone: fifolink.S16
        // appears under its own name and not its target's, and /dev/null appears as null.
        const Refused refused[] = {
            {dir / "fifo.S16", "fifo.S16 is not a regular file"},
            {dir / "fifolink.S16", "fifolink.S16 is not a regular file"},
            {dir / "folder.S16", "folder.S16 is not a regular file"},
            {dir / "socket.S16", "socket.S16 is not a regular file"},
            {"/dev/null", "null is not a regular file"},
            {dir / "missing.S16", "cannot open missing.S16: No such file or directory"},
        };
        for (const Refused& r : refused) {
            std::string why;
            EXPECT_FALSE(DataFile::open(r.Path, access, &why).isOpen()) << r.Path;
            EXPECT_EQ(why, r.Says);
        }
    }
}

TEST(DataFile, CreatingNeverOpensAFileThatIsThere) {
    TempDir dir;
    const Bytes kept = testsupport::patternedBytes(100);
    writeFile(dir / "CM2E16.EXE", kept);
    testsupport::makeFifo(dir / "fifo");
    for (const char* name : {"CM2E16.EXE", "fifo"}) {
        std::string why;
        EXPECT_FALSE(DataFile::open(dir / name, DataFile::Access::CreateNew, &why).isOpen()) << name;
        EXPECT_EQ(why, std::string("cannot create ") + name + ": File exists");
    }
    EXPECT_EQ(readFile(dir / "CM2E16.EXE"), kept);

    DataFile made = DataFile::open(dir / "new", DataFile::Access::CreateNew);
    ASSERT_TRUE(made.isOpen());
    // Nothing is written before offset 2, so this two-byte write makes a four-byte file whose
    // first two bytes read as zero.
    EXPECT_TRUE(made.writeAt(2, Bytes{7, 8}).ok());
    EXPECT_EQ(made.close(), "");
    EXPECT_EQ(readFile(dir / "new"), (Bytes{0, 0, 7, 8}));
}

// A block write that the system stops part way is undone: the bytes that
// reached the file are written back, so the file is as it was.
TEST(DataFile, ABlockWriteCutShortIsPutBack) {
    TempDir dir;
    const Bytes before = testsupport::patternedBytes(1000);
    writeFile(dir / "PLDATA1.S16", before);
    DataFile file = DataFile::open(dir / "PLDATA1.S16", DataFile::Access::ReadWrite);
    ASSERT_TRUE(file.isOpen());
    const Bytes block(340, 0xEE);
    const Bytes previous(before.begin() + 400, before.begin() + 740);

    struct Case {
        std::uint64_t Limit;  // writes stop at this offset
        std::int64_t Offset;
    };
    // The block covers offsets 400 to 739. A limit of 500 lets 100 of its 340 bytes through and
    // 739 lets 339 through, one short; at 400 and 100 nothing gets in. Bytes that did get in lie
    // below the limit, so the old ones can be written back while it still holds.
    for (const Case c : {Case{500, 400}, Case{739, 400}, Case{400, 400}, Case{100, 400}}) {
        BlockWrite written;
        {
            const testsupport::WriteLimit limit(c.Limit);
            written = replaceBlock(file, c.Offset, block, previous);
        }
        EXPECT_FALSE(written) << c.Limit;
        EXPECT_EQ(written.LeftWritten, 0u);
        EXPECT_EQ(written.Reason, "File too large");
        EXPECT_EQ(readFile(dir / "PLDATA1.S16"), before) << c.Limit;
        EXPECT_EQ(describeFailedWrite("PLDATA1.S16", c.Offset, block.size(), written),
                  "cannot write PLDATA1.S16 (File too large); the file was left as it was");
    }
    // With the limit gone, the same handle must still write the whole block after the four
    // failures.
    ASSERT_TRUE(replaceBlock(file, 400, block, previous));
    Bytes after = before;
    std::copy(block.begin(), block.end(), after.begin() + 400);
    EXPECT_EQ(readFile(dir / "PLDATA1.S16"), after);
}

TEST(DataFile, KnowsWhenItsNameNoLongerLeadsToIt) {
    TempDir dir;
    writeFile(dir / "TMDATA1.S16", Bytes{1});
    const DataFile file = DataFile::open(dir / "TMDATA1.S16", DataFile::Access::ReadWrite);
    ASSERT_TRUE(file.isOpen());
    EXPECT_TRUE(file.isAt(dir / "TMDATA1.S16"));
    writeFile(dir / "copy", Bytes{1});
    // The new file holds the same single byte, so only the file's identity, not its content, can
    // show that the name now leads elsewhere.
    std::filesystem::rename(dir / "copy", dir / "TMDATA1.S16");
    EXPECT_FALSE(file.isAt(dir / "TMDATA1.S16"));
    std::filesystem::remove(dir / "TMDATA1.S16");
    EXPECT_FALSE(file.isAt(dir / "TMDATA1.S16"));
}

}  // namespace
}  // namespace velmora
