// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

#include "solver/grid_file.h"
#include "solver/grid_text.h"

namespace fs = std::filesystem;

namespace {

// Runs the grid file reader and writer against real files, devices, a pipe and a symbolic link.
// Each test starts with its own TempDir, works on paths inside it, and loses the whole folder when
// the destructor runs, even after a failed ASSERT. The folder name holds only the process id, so
// two TempDir objects alive at once in one process would share a folder, and the first to go would
// empty it for both.
struct TempDir {
    fs::path path = fs::temp_directory_path() / ("vantrel-grid-" + std::to_string(getpid()));
    TempDir() { fs::create_directories(path); }
    ~TempDir() { fs::remove_all(path); }
};

} // namespace

TEST(GridFile, ReadsNoMoreThanDecidesTheGrid)
{
    TempDir dir;
    const fs::path small = dir.path / "grid.txt";
    std::ofstream(small, std::ios::binary) << WriteGrid(GridDigits{});
    const fs::path huge = dir.path / "huge";
    {
        std::ofstream(huge, std::ios::binary) << std::string(1000, '1');
    }
    fs::resize_file(huge, 10ull << 30); // sparse: 10 GB that are never read

    struct Case {
        std::string path;
        std::size_t size;
        const char* what;
    };
    // The size is an upper bound on the bytes handed back. /dev/zero has no end, so that read can
    // finish only by stopping at the limit, and the bound of 0 for /dev/null means empty text.
    for (const auto& [path, size, what] : std::vector<Case>{{small.string(), 99, "a grid"},
                                                            {huge.string(), GridTextDecisiveBytes, "a 10 GB file"},
                                                            {"/dev/zero", GridTextDecisiveBytes, "an endless device"},
                                                            {"/dev/null", 0, "an empty device"}}) {
        const GridFileText read = ReadGridFileText(path);
        EXPECT_TRUE(read.ok) << what << ": " << read.error;
        EXPECT_LE(read.text.size(), size) << what;
    }
}

TEST(GridFile, NamesTheSystemsReasonWhenAFileCannotBeRead)
{
    TempDir dir;
    struct Case {
        std::string path;
        const char* reason;
    };
    // Linux lets a directory be opened for reading and fails only at the read itself, so the two
    // cases can fail at different steps.
    for (const auto& [path, reason] : std::vector<Case>{{(dir.path / "missing").string(), "No such file or directory"},
                                                        {dir.path.string(), "Is a directory"}}) {
        const GridFileText read = ReadGridFileText(path);
        EXPECT_FALSE(read.ok) << path;
        EXPECT_EQ(read.error, reason) << path;
    }
}

TEST(GridFile, APipeWithoutAWriterDoesNotHang)
{
    TempDir dir;
    const fs::path fifo = dir.path / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A plain blocking open of a pipe for reading waits until a writer comes, and none ever does
    // here. The expected result is a success with empty text, not an error.
    const GridFileText read = ReadGridFileText(fifo.string(), 200);
    EXPECT_TRUE(read.ok);
    EXPECT_TRUE(read.text.empty());
}

namespace {

std::string Contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The mask drops the file type bits and keeps the permissions. If stat fails, the zeroed info
// gives mode 0.
mode_t ModeOf(const fs::path& path)
{
    struct stat info { };
    stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

} // namespace

TEST(GridFile, WritesWholeFilesBesideTheTargetKeepingTheirMode)
{
    TempDir dir;
    // The umask belongs to the whole process, so it is put back before the first ASSERT can leave
    // the test. With 027, 0666 becomes 0640.
    const mode_t old_umask = umask(027);
    const fs::path fresh = dir.path / "fresh.txt";
    const GridFileWritten made = WriteGridFile(fresh.string(), "new grid\n");
    umask(old_umask);
    ASSERT_TRUE(made.ok) << made.error;
    EXPECT_EQ(Contents(fresh), "new grid\n");
    EXPECT_EQ(ModeOf(fresh), 0640u) << "0666 less the umask";

    const fs::path kept = dir.path / "kept.txt";
    // The old text is longer than "short\n", so an overwrite that failed to cut the file would
    // leave a tail behind. Mode 0604 differs from the 0640 of a new file under the umask above.
    std::ofstream(kept) << "a longer old text that the new one replaces\n";
    ASSERT_EQ(chmod(kept.c_str(), 0604), 0);
    ASSERT_TRUE(WriteGridFile(kept.string(), "short\n").ok);
    EXPECT_EQ(Contents(kept), "short\n");
    EXPECT_EQ(ModeOf(kept), 0604u) << "the old file's mode";

    // Through a link: the link's target is written, the link stays a link.
    const fs::path link = dir.path / "link.txt";
    // A relative target is resolved from the link's own folder, so the working directory of the
    // test run does not matter.
    fs::create_symlink("kept.txt", link);
    ASSERT_TRUE(WriteGridFile(link.string(), "through the link\n").ok);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Contents(kept), "through the link\n");

    // Nothing else is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 3);
}

TEST(GridFile, RefusesWhatCannotBeWrittenAndLeavesNothing)
{
    TempDir dir;
    fs::create_directory(dir.path / "folder");
    struct Case {
        fs::path path;
        const char* error;
    };
    for (const auto& [path, error] :
         std::vector<Case>{{dir.path / "folder", "Is a directory"},
                           {dir.path / "missing" / "grid.txt", "No such file or directory"}}) {
        const GridFileWritten written = WriteGridFile(path.string(), "grid\n");
        EXPECT_FALSE(written.ok) << path;
        EXPECT_EQ(written.error, error) << path;
    }
    // Both places are checked: nothing dropped inside the folder given as a target, and beside it
    // no other entry, so the missing parent was not created either.
    EXPECT_TRUE(fs::is_empty(dir.path / "folder"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}
