// SPDX-License-Identifier: GPL-3.0-or-later
// The puzzles of vantrel-solve, in their order: its files one after the
// other, or with --lines the lines of each (a collection), read as they are
// solved.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "cli/solve_options.h"
#include "solver/puzzle_text.h"

namespace cli {

// Of a longer line of a collection only this much is kept: far more than the
// 81 cells of a puzzle with any spacing between them.
inline constexpr std::size_t LineKeptBytes = PuzzleTextMaxBytes;

// One puzzle to solve: a file of its own, a line of a collection, or a file
// that could not be read.
struct PuzzleInput {
    enum class Kind { GridFile, PuzzleFile, Line, Failed } kind = Kind::GridFile;
    std::string name; // FILE, or FILE:LINE for a line
    std::string text; // the file's text once read, or the line
    std::string error;
    bool unread = false; // a named file, for the worker to read
};

// An empty or blank line, or a comment (`#` or `%` first): no puzzle.
bool IsSkippedLine(const std::string& line);

// A collection read a line at a time through a fixed buffer. Lines end at LF,
// CR LF or a lone CR; of a longer line only the first LineKeptBytes are kept,
// the rest is read and dropped.
class CollectionReader {
public:
    enum class Got { Line, End, Error };

    // False with errno set when the file cannot be read; '-' is standard input.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

    // Whether Next can go on without waiting for a writer: the bytes of a
    // file are all there, those of a pipe or a terminal only when read.
    bool Ready() const { return regular_ || at_end_ || begin_ < end_; }

    // The number of the line Next gave last, from 1.
    std::size_t LineNumber() const { return line_; }

    // On Error, errno tells why.
    Got Next(std::string& line);

private:
    static constexpr std::size_t BufferBytes = 64 * 1024;
    std::unique_ptr<char[]> buffer_ = std::make_unique<char[]>(BufferBytes);
    int fd_ = -1;
    bool owned_ = false;
    std::size_t begin_ = 0, end_ = 0; // the bytes of the buffer not yet taken
    bool after_cr_ = false;           // an LF next is the end of the same line
    bool at_end_ = false;
    bool regular_ = false; // a file, not a pipe or a terminal
    std::size_t line_ = 0;
};

// The puzzles the options name. Used by one thread at a time.
class PuzzleSource {
public:
    explicit PuzzleSource(const SolveOptions& options) : options_(options) { }

    // The next puzzle into `input`, false at the end. Standard input and the
    // lines of a collection are read here, in order; a named file of its own
    // is left for the worker to read (ReadUnread). The input's strings keep
    // their storage.
    bool Next(PuzzleInput& input);

    // Whether the next puzzle can be taken without waiting for a writer: a
    // batch taken from a pipe ends with what has come, so that its puzzles
    // are solved and printed without waiting for the next ones.
    bool Ready() const { return !options_.lines || !reader_.IsOpen() || reader_.Ready(); }

    // Reads the file of an input that the source left to the worker.
    static void ReadUnread(PuzzleInput& input);

private:
    const SolveOptions& options_;
    std::size_t file_ = 0;    // the next file to take
    CollectionReader reader_; // the collection being read, with --lines
    std::string path_;        // its name
};

} // namespace cli
