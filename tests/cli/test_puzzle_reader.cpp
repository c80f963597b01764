// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/puzzle_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Holds copies, because TakeAll passes one PuzzleInput to Next again and again and a later call
// may overwrite what an earlier one gave.
struct Taken {
    cli::PuzzleInput::Kind kind;
    std::string name, text;
};

// Every puzzle a source gives for the options.
std::vector<Taken> TakeAll(const cli::SolveOptions& options)
{
    cli::PuzzleSource source(options);
    std::vector<Taken> taken;
    cli::PuzzleInput input;
    while (source.Next(input)) taken.push_back({input.kind, input.name, input.text});
    return taken;
}

// The name depends on the process id alone, so two of these alive at once in one test would share
// a file, and the first to go would remove it for both.
struct TempFile {
    fs::path path = fs::temp_directory_path() / ("vantrel-reader-" + std::to_string(getpid()));
    // The unnamed stream is closed at the end of the statement, so the text is on disk before a
    // test reads it. Binary mode keeps CR and LF as given.
    explicit TempFile(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    ~TempFile() { fs::remove(path); }
};

} // namespace

TEST(PuzzleReader, ACollectionGivesItsPuzzleLinesNumberedAsInTheFile)
{
    // An editor's byte-order mark belongs to no line; only the first line
    // can have one.
    const TempFile file("\xEF\xBB\xBF# title\n1\r\n \t\n  % note\r\r\n\xEF\xBB\xBF"
                        "2\r3");
    cli::SolveOptions options;
    options.lines = true;
    options.files = {file.path.string()};
    const std::vector<Taken> taken = TakeAll(options);
    const std::string name = file.path.string();
    // The seven lines are: mark and title, 1, blanks, % note, an empty one, mark and 2, and 3.
    // Comments and blank lines are dropped but still counted, which leaves 2, 6 and 7.
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken[0].name, name + ":2");
    EXPECT_EQ(taken[0].text, "1");
    EXPECT_EQ(taken[1].name, name + ":6") << "a lone CR ends a line, and the empty line after it";
    // The literal is split because a 2 directly after \xBF would be read as a further hex digit of
    // the escape.
    EXPECT_EQ(taken[1].text, "\xEF\xBB\xBF"
                             "2");
    EXPECT_EQ(taken[2].name, name + ":7");
    EXPECT_EQ(taken[2].text, "3") << "the last line needs no line break";
    for (const Taken& t : taken) EXPECT_EQ(t.kind, cli::PuzzleInput::Kind::Line);
}

TEST(PuzzleReader, NamedFilesAreReadByTheirEndingAndFailuresSaySo)
{
    const TempFile file(std::string(100, '1'));
    cli::SolveOptions options;
    options.files = {file.path.string()};
    cli::PuzzleSource source(options);
    cli::PuzzleInput input;
    ASSERT_TRUE(source.Next(input));
    EXPECT_EQ(input.kind, cli::PuzzleInput::Kind::GridFile);
    EXPECT_TRUE(input.unread) << "left for the worker";
    cli::PuzzleSource::ReadUnread(input);
    EXPECT_EQ(input.text.size(), GridTextDecisiveBytes) << "a grid file is read only as far as it decides";
    EXPECT_FALSE(source.Next(input));

    options.lines = true;
    // A missing file and a directory both come back as inputs of their own, in the order named, so
    // a failure does not end the reading.
    options.files = {"/nonexistent/a.txt", fs::temp_directory_path().string()};
    const std::vector<Taken> taken = TakeAll(options);
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].kind, cli::PuzzleInput::Kind::Failed);
    EXPECT_EQ(taken[1].kind, cli::PuzzleInput::Kind::Failed);
    EXPECT_EQ(taken[1].name, fs::temp_directory_path().string());
}
