// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/puzzle_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "cli/output_format.h"
#include "solver/grid_file.h"
#include "solver/puzzle_file.h"

namespace cli {

namespace {

// Turns the files of the options into puzzle inputs, one per call. Without --lines each file is
// one input: standard input is read at once, a named file is only marked, and its text is loaded
// later by ReadUnread. With --lines the collection reader cuts each file into lines, and the
// source drops the skipped ones and names the rest by path and line number. A file that cannot be
// opened or read becomes a failed input, after which the source goes on with the next file.
bool IsBlank(char ch)
{
    return ch == ' ' || ch == '\t';
}

void Take(PuzzleInput& input, GridFileText file)
{
    if (!file.ok) {
        input.kind = PuzzleInput::Kind::Failed;
        input.error = std::move(file.error);
        return;
    }
    input.text = std::move(file.text);
}

} // namespace

bool IsSkippedLine(const std::string& line)
{
    const auto first = std::find_if_not(line.begin(), line.end(), IsBlank);
    return first == line.end() || *first == '#' || *first == '%';
}

bool CollectionReader::Open(const std::string& path)
{
    Close();
    if (path == "-") {
        // Not owned, so Close leaves standard input open.
        fd_ = STDIN_FILENO;
    } else {
        fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        if (fd_ < 0) return false;
        owned_ = true;
    }
    struct stat info { };
    // If fstat fails, the file is treated like a pipe: Ready then promises only what is in the
    // buffer.
    if (fstat(fd_, &info) == 0) {
        if (owned_ && S_ISDIR(info.st_mode)) {
            Close();
            // Set after Close, which could change errno itself.
            errno = EISDIR;
            return false;
        }
        regular_ = S_ISREG(info.st_mode);
    }
    return true;
}

void CollectionReader::Close()
{
    if (owned_) close(fd_);
    fd_ = -1;
    owned_ = false;
    begin_ = end_ = 0;
    after_cr_ = at_end_ = regular_ = false;
    line_ = 0;
}

CollectionReader::Got CollectionReader::Next(std::string& line)
{
    line.clear();
    bool started = false;
    for (;;) {
        if (begin_ == end_) {
            if (at_end_) break;
            const ssize_t got = read(fd_, buffer_.get(), BufferBytes);
            if (got < 0) {
                if (errno == EINTR) continue;
                return Got::Error;
            }
            if (got == 0) {
                // Remembered, so that a last line without a line end is given first and the next
                // call reports the end without reading again, which at a terminal would wait for
                // more input.
                at_end_ = true;
                break;
            }
            begin_ = 0;
            end_ = static_cast<std::size_t>(got);
        }
        const char* data = buffer_.get();
        // The line was already given at its CR, as the LF may only come with the next read.
        // Skipping it here, before the line counts as started, keeps a CR LF at the end of the
        // file from giving an extra empty line.
        if (after_cr_) {
            after_cr_ = false;
            if (data[begin_] == '\n') {
                ++begin_;
                continue;
            }
        }
        // Set for an empty line too, which is thus told apart from the end of the file.
        started = true;
        const char* stop = std::find_if(data + begin_, data + end_, [](char ch) { return ch == '\n' || ch == '\r'; });
        const auto length = static_cast<std::size_t>(stop - (data + begin_));
        // Appends only what still fits under the limit, 0 bytes once the line is full, while
        // begin_ moves past all of it. A line split over several reads is put together here.
        line.append(data + begin_, std::min(length, LineKeptBytes - std::min(line.size(), LineKeptBytes)));
        begin_ += length;
        if (begin_ < end_) {
            after_cr_ = data[begin_] == '\r';
            ++begin_;
            ++line_;
            return Got::Line;
        }
    }
    if (!started) return Got::End;
    // The last line has no line end but still counts.
    ++line_;
    return Got::Line;
}

bool PuzzleSource::Next(PuzzleInput& input)
{
    using Kind = PuzzleInput::Kind;
    if (!options_.lines) {
        if (file_ == options_.files.size()) return false;
        const std::string& path = options_.files[file_++];
        if (path == "-") {
            input = PuzzleInput{Kind::GridFile, path, {}, {}};
            Take(input, ReadGridText(STDIN_FILENO));
            return true;
        }
        input = PuzzleInput{IsForeignPuzzleFile(path) ? Kind::PuzzleFile : Kind::GridFile, path, {}, {}, true};
        return true;
    }
    for (;;) {
        if (!reader_.IsOpen()) {
            if (file_ == options_.files.size()) return false;
            path_ = options_.files[file_++];
            if (!reader_.Open(path_)) {
                input = PuzzleInput{Kind::Failed, path_, {}, std::strerror(errno)};
                return true;
            }
        }
        switch (reader_.Next(input.text)) {
        // The continue belongs to the outer loop, which then opens the next file.
        case CollectionReader::Got::End: reader_.Close(); continue;
        case CollectionReader::Got::Error: {
            const int error = errno;
            const std::size_t number = reader_.LineNumber() + 1;
            reader_.Close();
            input = PuzzleInput{Kind::Failed, path_ + ":" + std::to_string(number), {}, std::strerror(error)};
            return true;
        }
        case CollectionReader::Got::Line:
            // A byte-order mark of an editor is no part of the first line.
            if (reader_.LineNumber() == 1 && input.text.starts_with("\xEF\xBB\xBF")) input.text.erase(0, 3);
            if (IsSkippedLine(input.text)) continue;
            // Set field by field, as assigning a new input would give up the strings' storage; the
            // error and the mark of an earlier input have to be cleared by hand.
            input.kind = Kind::Line;
            input.name.assign(path_).append(":");
            AppendNumber(input.name, reader_.LineNumber());
            input.error.clear();
            input.unread = false;
            return true;
        }
    }
}

void PuzzleSource::ReadUnread(PuzzleInput& input)
{
    if (!input.unread) return;
    input.unread = false;
    Take(input, ReadPuzzleFile(input.name));
}

} // namespace cli
