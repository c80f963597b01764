// vantrel-stage: runs the whole program headless under a simulated clock,
// driven by a script, and prints a transcript.
#include <QGuiApplication>
#include <QLocale>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>

#include "console/display.h"
#include "stage/stage_session.h"
#include "windows/forms.h"
#include "windows/named_points.h"
#include "windows/program.h"

namespace {

constexpr const char* Usage =
    "usage: vantrel-stage SCRIPT   ('-' reads the script from standard input)\n"
    "script lines: wait MS | until-quiet [MS] | click|dblclick|hover WINDOW POINT | click WINDOW POINT shift |\n"
    "              press WINDOW POINT [shift] | move WINDOW POINT | release WINDOW POINT |\n"
    "              (POINT: X Y, a button's name such as bPlay or bNb5, or, in fMain, cell COL ROW)\n"
    "              key [shift+][ctrl+][alt+]NAME |\n"
    "              open-file PATH|cancel | save-file PATH|cancel | activate | deactivate |\n"
    "              clipboard TEXT | drop-file WINDOW X Y PATH |\n"
    "              shot FILE | console | trace on|off";

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || std::string(argv[1]) == "--help") {
        std::fprintf(argc == 2 ? stdout : stderr, "%s\n", Usage);
        return argc == 2 ? 0 : 2;
    }
    std::ifstream file;
    std::istream* script = &std::cin;
    if (std::string(argv[1]) != "-") {
        file.open(argv[1]);
        if (!file) {
            std::fprintf(stderr, "vantrel-stage: cannot open %s\n%s\n", argv[1], Usage);
            return 2;
        }
        script = &file;
    }

    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qt_argc = 1;
    const std::unique_ptr<QGuiApplication> app = platform::MakeWidgetApplication(qt_argc, argv);
    QLocale::setDefault(QLocale::c()); // the same transcript on every machine

    StageSession session;
    session.SetTranscript(&std::cout);
    session.console_text = [] { return fDisplay ? fDisplay->VisibleText() : QString(); };
    session.named_point = NamedPoint;
    const int status = RunProgram(0, [&] {
        session.Clock().RunDue();
        return session.RunScript(*script, std::cerr);
    });
    std::cout.flush();
    return status;
}
