// SPDX-License-Identifier: GPL-3.0-or-later
// vantrel: the sudoku-solving talking-machine console on the desktop.
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QTimer>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <memory>
#include <string>
#include <string_view>

#include "imaging/bitmap32.h"
#include "platform/audio_clock_output.h"
#include "platform/desktop/pulse_audio_output.h"
#include "platform/desktop/qt_desktop.h"
#include "platform/desktop/realtime_scheduler.h"
#include "platform/desktop/window_manager_name.h"
#include "platform/resource_store.h"
#include "platform/services.h"
#include "platform/version_text.h"
#include "render/choreography.h"
#include "windows/program.h"

namespace {

constexpr const char* Usage = "usage: vantrel [OPTION]... [FILE]   (the console, on an X11 display; FILE: a\n"
                              "       puzzle to open once PLAY has lit the controls)\n"
                              "  -h, --help     print this help and exit\n"
                              "      --mute     play every sound silently\n"
                              "      --quick    less animation: every sequence in a few steps, no shaking\n"
                              "      --version  print the version and exit";

constexpr const char* Keys = "Keys, with the controls open:\n"
                             "  1-9                    type a digit on the current cell\n"
                             "  0 . Delete Backspace   clear the current cell\n"
                             "  arrows Home End PgUp PgDn  move the current cell (with a digit picked on the\n"
                             "                         palette, drop it on each cell reached)\n"
                             "  Ctrl+Z, Ctrl+Y         undo and redo (also Ctrl+Shift+Z)\n"
                             "  Ctrl+C, Ctrl+V         copy the grid, paste a puzzle (also Shift+Insert)\n"
                             "  Ctrl+O Ctrl+S Ctrl+N   Open, Save, New\n"
                             "  Return                 Ignation; Escape stops a search\n"
                             "  H                      a hint: its technique, then its cell and reason, then\n"
                             "                         its digit dropped on the grid\n"
                             "  V                      the verdict: how many solutions, and the level\n"
                             "  Ctrl+G, Ctrl+1-5       a new puzzle: of the last level asked for (Medium at\n"
                             "                         first), or Easy, Medium, Hard, Unfair, Extreme\n"
                             "  F1                     these keys, on the console";

struct Options {
    bool mute = false;
    bool quick = false;
    std::string file; // a puzzle to open, or empty
};

int UsageError(const std::string& problem)
{
    std::fprintf(stderr, "vantrel: %s (see vantrel --help)\n", problem.c_str());
    return 2;
}

// --help and --version need no display: they are answered before anything
// of Qt is made, and the first of them ends the reading. -1: carry on.
int AnswerCommandLine(int argc, char** argv, Options& options)
{
    bool in_options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (in_options && arg == "--") {
            in_options = false;
            continue;
        }
        if (!in_options || !arg.starts_with("-") || arg == "-") {
            if (!options.file.empty()) return UsageError("one puzzle file at a time");
            options.file = arg;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            std::printf("%s\n\n%s\n", Usage, Keys);
            return 0;
        }
        if (arg == "--version") {
            PrintVersion("vantrel");
            return 0;
        }
        if (arg == "--mute") {
            options.mute = true;
            continue;
        }
        if (arg == "--quick") {
            options.quick = true;
            continue;
        }
        return UsageError("unknown option " + std::string(arg));
    }
    return -1;
}

// Window managers that put each window where they choose, whatever place
// the program asks for: the six windows then stand apart.
constexpr std::array<std::string_view, 1> UnplacingWindowManagers = {"Weston WM"};

// A word on standard error, once, when the console cannot hold together.
// Asked a moment after the start: a Wayland compositor may start its X
// window manager only as the program's X connection starts XWayland.
void WarnOfUnplacingWindowManager()
{
    QTimer::singleShot(1500, qApp, [] {
        const std::string name = platform::WindowManagerName();
        if (std::find(UnplacingWindowManagers.begin(), UnplacingWindowManagers.end(), name) ==
            UnplacingWindowManagers.end()) {
            return;
        }
        std::fprintf(stderr,
                     "vantrel: the window manager %s does not place windows where they are asked to be; the "
                     "console may come apart\n",
                     name.c_str());
    });
}

} // namespace

int main(int argc, char** argv)
{
    // Large blocks (decoded images, surfaces) go straight back to the system
    // when freed: glibc would otherwise raise this bound at the first such
    // free and keep later images in the heap, where their room stays taken.
    // Two arenas are plenty for the few threads that allocate.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_ARENA_MAX, 2);
    Options options;
    if (const int status = AnswerCommandLine(argc, argv, options); status >= 0) {
        return status;
    }
    // The windows place themselves at exact screen positions, which only X11
    // allows: on a Wayland desktop the program runs through XWayland.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform.startsWith("wayland")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    if (qgetenv("QT_QPA_PLATFORM") == "xcb" && !platform::HasXDisplay()) {
        std::fprintf(stderr, "vantrel: no X display to show the console on (DISPLAY is not set or cannot be opened)\n");
        return 1;
    }
    const std::unique_ptr<QGuiApplication> app = platform::MakeWidgetApplication(argc, argv);
    // A kill or Ctrl+C ends the program as the eye's double click does.
    platform::QuitOnTerminationSignals();
    WarnOfUnplacingWindowManager();
    // The images drawn for the densest screen (every window's surface is
    // in its own screen's device pixels).
    SetBitmapPixelRatio(qGuiApp->devicePixelRatio());
    // The images the windows load as they are made, in that order, then the
    // grid's, decoded meanwhile on another core. Not before the application
    // object: Qt takes the first thread that makes an object for its main one.
    // Once they are decoded, the PNG bytes need not stay resident (about
    // 2 MB, the double-size drawings among them, read in with their
    // neighbours): what is read later (a digit, a sound) comes back page by
    // page from the file.
    PredecodePngs({"BACKGROUND",
                   "ROUND_BUTTON",
                   "ROUND_PURPLE",
                   "ROUND_PURPLE_SHADE",
                   "NUMBER_BTN_BK",
                   "ROUND_BUTTON",
                   "ROUND_BLUE",
                   "NUMBER_COVER",
                   "NUMBER_TRANS_COVER",
                   "COMMAND_BTN_BK",
                   "SQUARE_BTN",
                   "SQUARE_RED_BTN",
                   "SQUARE_ORANGE_BTN",
                   "SQUARE_GREEN_BTN",
                   "DOOR_FRAME",
                   "DOOR_LIGHT",
                   "DOOR_RED_LIGHT",
                   "DOOR",
                   "HAL",
                   "HAL_TALKING",
                   "HAL_OFF",
                   "STAR",
                   "GRID"},
                  [] { resources::ReleaseResidentPages(); });
    QGuiApplication::setApplicationName(QStringLiteral("Vantrel"));
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // Read as PNG, said so: a file left to guess its format loads every
    // image format plugin there is to ask it.
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128}) {
        QImageReader reader(QStringLiteral(":/res/icons/vantrel-%1.png").arg(size), "png");
        reader.setAutoDetectImageFormat(false);
        icon.addPixmap(QPixmap::fromImage(reader.read()));
    }
    QGuiApplication::setWindowIcon(icon);

    TheChoreography().Quick = options.quick;
    // Lives until the process ends: sequence threads may still post to it.
    auto* scheduler = new platform::RealtimeScheduler;
    platform::QtDesktop desktop;
    // Muted, the sounds play on the clock as with no sound server, and the
    // sound server is never asked.
    std::unique_ptr<platform::AudioOutput> audio;
    if (options.mute) {
        audio = std::make_unique<platform::ClockAudioOutput>(*scheduler);
    } else {
        audio = platform::OpenAudioOutput();
    }
    int status = 0;
    {
        // The solver measures on its own monotonic clock and nobody listens
        // for sounds on the desktop.
        platform::ServicesScope services({.scheduler = scheduler, .desktop = &desktop, .audio_output = audio.get()});
        const auto seed = static_cast<std::uint32_t>(std::chrono::system_clock::now().time_since_epoch().count());
        // Relative to where the program was started.
        const std::string file = options.file.empty()
                                     ? std::string()
                                     : QFileInfo(QString::fromStdString(options.file)).absoluteFilePath().toStdString();
        status = RunProgram(
            seed, [] { return QGuiApplication::exec(); }, file);
        EndPredecoding();
        scheduler->Close();
        // The output goes while the closed scheduler is still installed: the
        // end notices of sounds it cuts off are posted there and dropped.
        audio.reset();
    }
    return status;
}
