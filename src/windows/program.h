// The program's main block: creates the six windows in their order, shows
// the main window (which arranges the others) and, at the end, destroys them.
#pragma once

#include <cstdint>
#include <functional>

class Program {
public:
    // `seed` seeds the reveal's shuffle: the clock on the desktop, a fixed
    // value on the stage so that its runs repeat. When making a window fails,
    // the windows already made are destroyed and the error goes on up.
    explicit Program(std::uint32_t seed);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

private:
    static void MakeWindows(std::uint32_t seed);
    static void DestroyWindows();
};

// Makes the windows and runs `loop` (the message loop) while they live; its
// status is the program's. An error while making them goes to the error
// report, and the status is then 1.
int RunProgram(std::uint32_t seed, const std::function<int()>& loop);
