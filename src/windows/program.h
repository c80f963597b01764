// The program's main block: creates the six windows in their order, shows
// the main window (which arranges the others) and, at the end, destroys them.
#pragma once

#include <cstdint>

class Program {
public:
    // `seed` seeds the reveal's shuffle: the clock on the desktop, a fixed
    // value on the stage so that its runs repeat.
    explicit Program(std::uint32_t seed);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
};
