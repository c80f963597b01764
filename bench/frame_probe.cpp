// SPDX-License-Identifier: GPL-3.0-or-later
// frame_probe: how long a program takes from its start to its first frame on
// the screen, that is until the screen's pixel at X, Y changes.
//   frame_probe X Y TIMEOUT_MS PROGRAM [ARGS...]
// Prints "MILLISECONDS PID" and leaves the program running (the caller ends
// it); status 1 when nothing changed in time.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <thread>

extern char** environ;

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: frame_probe X Y TIMEOUT_MS PROGRAM [ARGS...]\n");
        return 2;
    }
    const int x = std::atoi(argv[1]), y = std::atoi(argv[2]);
    const auto timeout = std::chrono::milliseconds(std::atoi(argv[3]));
    qputenv("QT_QPA_PLATFORM", "xcb");
    int qt_argc = 1;
    QGuiApplication app(qt_argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    // The root window as shown, after the compositor.
    auto pixel = [&] { return screen->grabWindow(0, x, y, 1, 1).toImage().pixel(0, 0); };
    const QRgb before = pixel();

    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[4], nullptr, nullptr, argv + 4, environ) != 0) {
        std::perror(argv[4]);
        return 2;
    }
    while (Clock::now() - start < timeout) {
        if (pixel() != before) {
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            std::printf("%.1f %d\n", ms, static_cast<int>(pid));
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    std::printf("timeout %d\n", static_cast<int>(pid));
    return 1;
}
