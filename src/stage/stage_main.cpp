// SPDX-License-Identifier: GPL-3.0-or-later
// vantrel-stage: runs the whole program headless under a simulated clock,
// driven by a script, and prints a transcript.
#include <QGuiApplication>
#include <QLocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "console/display.h"
#include "imaging/bitmap32.h"
#include "platform/version_text.h"
#include "render/choreography.h"
#include "stage/stage_session.h"
#include "windows/forms.h"
#include "windows/named_points.h"
#include "windows/program.h"

namespace {

// Turns the command line into a script and a pixel scale, builds a Qt application that needs no
// screen, and plays the script against a StageSession wired to standard output. Command-line
// faults end the run with status 2 before Qt is set up. After that the order counts: the
// application comes first, then the session with its scale, transcript and lookup functions, and
// only then RunProgram, whose callback feeds the script to the session.
constexpr const char* Usage =
    "usage: vantrel-stage [OPTION] SCRIPT   ('-' reads the script from standard input)\n"
    "  -h, --help     print this help and exit\n"
    "      --quick    run the program as vantrel --quick runs it\n"
    "      --version  print the version and exit\n"
    "      --scale N  device pixels per window pixel (1 to 4, default 1): the windows\n"
    "                 draw and the shots are taken at that density\n"
    "script lines: wait MS | until-quiet [MS] | click|dblclick|hover WINDOW POINT | click WINDOW POINT shift |\n"
    "              press WINDOW POINT [shift] | move WINDOW POINT | release WINDOW POINT |\n"
    "              (POINT: X Y, a button's name such as bPlay or bNb5, or, in fMain, cell COL ROW)\n"
    "              key [shift+][ctrl+][alt+]NAME |\n"
    "              open-file PATH|cancel | save-file PATH|cancel | activate | deactivate |\n"
    "              clipboard TEXT | drop-file WINDOW X Y PATH |\n"
    "              scale N | shot FILE | console | trace on|off";

int UsageError(const std::string& problem)
{
    std::fprintf(stderr, "vantrel-stage: %s (see vantrel-stage --help)\n", problem.c_str());
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // The script's name, after the options; "--" ends them, for a script
    // whose name starts with a dash.
    std::string script_name;
    double scale = 1.0;
    bool in_options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (in_options && arg == "--") {
            in_options = false;
        } else if (in_options && (arg == "--help" || arg == "-h")) {
            std::printf("%s\n", Usage);
            return 0;
        } else if (in_options && arg == "--quick") {
            TheChoreography().Quick = true;
        } else if (in_options && arg == "--version") {
            PrintVersion("vantrel-stage");
            return 0;
        } else if (in_options && arg == "--scale") {
            char* end = nullptr;
            scale = i + 1 < argc ? std::strtod(argv[++i], &end) : 0.0;
            // A missing number leaves end null and "2x" leaves it on the x, so both are refused.
            // The range test is negated so that "nan", which strtod accepts and which fails both
            // comparisons, is refused as well.
            if (end == nullptr || *end != '\0' || !(scale >= 1.0 && scale <= 4.0)) {
                return UsageError("--scale takes a number from 1 to 4");
            }
        } else if (in_options && arg.size() > 1 && arg[0] == '-') {
            // A lone "-" is too short for this branch and falls through to become the script name,
            // read as standard input.
            return UsageError("unknown option " + arg);
        } else if (!script_name.empty()) {
            return UsageError("one script at a time");
        } else {
            script_name = arg;
        }
    }
    if (script_name.empty()) {
        return UsageError("no SCRIPT to run ('-' reads standard input)");
    }
    std::ifstream file;
    std::istream* script = &std::cin;
    if (script_name != "-") {
        file.open(script_name);
        if (!file) {
            return UsageError("cannot open " + script_name);
        }
        script = &file;
    }

    // Qt picks its platform while the application is constructed, so this has to be set before.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A count of 1 shows Qt the program's name alone and keeps the options and script name parsed
    // above away from it.
    int qt_argc = 1;
    const std::unique_ptr<QGuiApplication> app = platform::MakeWidgetApplication(qt_argc, argv);
    QLocale::setDefault(QLocale::c()); // the same transcript on every machine

    StageSession session;
    session.Desktop().SetPixelRatio(scale);
    SetBitmapPixelRatio(scale);
    session.SetTranscript(&std::cout);
    // fDisplay is looked up at each call, not captured now, since RunProgram has not run yet;
    // while it is null the text is empty.
    session.console_text = [] { return fDisplay ? fDisplay->VisibleText() : QString(); };
    session.named_point = NamedPoint;
    const int status = RunProgram(0, [&] {
        // The script's first line waits until whatever is already due has been run.
        session.Clock().RunDue();
        return session.RunScript(*script, std::cerr);
    });
    std::cout.flush();
    return status;
}
