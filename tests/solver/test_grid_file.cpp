#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "grid_file.h"
#include "grid_text.h"

namespace fs = std::filesystem;

namespace {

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
    { std::ofstream(huge, std::ios::binary) << std::string(1000, '1'); }
    fs::resize_file(huge, 10ull << 30); // sparse: 10 GB that are never read

    struct Case { std::string path; std::size_t size; const char* what; };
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
    struct Case { std::string path; const char* reason; };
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
    const GridFileText read = ReadGridFileText(fifo.string(), 200);
    EXPECT_TRUE(read.ok);
    EXPECT_TRUE(read.text.empty());
}
