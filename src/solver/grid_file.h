// SPDX-License-Identifier: GPL-3.0-or-later
// Grid files: reading the start of one, never more than a grid needs and
// never hanging on a device or a pipe that has nothing to give; and writing
// one whole or not at all.
#pragma once

#include <cstddef>
#include <string>

#include "solver/grid_text.h"

// How much of a file decides what it holds: our own grid text is decided by
// its first GridTextDecisiveBytes bytes and ends at a NUL; the puzzle text of
// other programs by one byte past its limit, a NUL being layout there.
struct ReadBound {
    std::size_t bytes = GridTextDecisiveBytes;
    bool nul_ends = true;
};

struct GridFileText {
    bool ok = false;
    std::string text;  // at most the bound's bytes
    std::string error; // the system's reason when !ok
};

// Reads at most the bytes that decide whether the file is a grid. A path that
// is not a regular file (a FIFO, a device) is read only as far as data comes
// within wait_ms; a directory is refused with the system's reason.
GridFileText ReadGridFileText(const std::string& path, int wait_ms = 1000, ReadBound bound = {});

// The same for an already open descriptor (standard input), read blocking.
GridFileText ReadGridText(int fd, ReadBound bound = {});

struct GridFileWritten {
    bool ok = false;
    std::string error; // the system's reason when !ok
};

// Writes `text` as the file at `path` (through symbolic links to their
// target). Written beside the target and renamed over it only once complete
// and synced, so a failed write (a full disk) never leaves a truncated file
// behind: the old one stays. The file beside it takes the old file's mode,
// or 0666 less the umask for a new one. In a folder the user may not write
// (a shared folder, say), where nothing can be made beside the target, a
// target the user may write is written in place, as any editor would. A
// folder, a file the user may not write or a missing folder is refused.
GridFileWritten WriteGridFile(const std::string& path, const std::string& text);
