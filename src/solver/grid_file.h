// Reading the start of a grid file: never more than a grid needs, and never
// hanging on a device or a pipe that has nothing to give.
#pragma once

#include <string>

struct GridFileText {
    bool ok = false;
    std::string text;  // at most GridTextDecisiveBytes bytes
    std::string error; // the system's reason when !ok
};

// Reads at most the bytes that decide whether the file is a grid. A path that
// is not a regular file (a FIFO, a device) is read only as far as data comes
// within wait_ms; a directory is refused with the system's reason.
GridFileText ReadGridFileText(const std::string& path, int wait_ms = 1000);

// The same for an already open descriptor (standard input), read blocking.
GridFileText ReadGridText(int fd);
