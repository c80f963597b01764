// SPDX-License-Identifier: GPL-3.0-or-later
// Errors on the way: whatever an event's handling throws reaches the error
// report and the program goes on; a window that cannot be made at start-up
// is reported and the start fails cleanly.
#include <new>
#include <stdexcept>
#include <string>

#include "platform/assertion.h"
#include "platform/services.h"
#include "platform/stage/stage_desktop.h"
#include "stage_kit.h"
#include "windows/command_buttons.h"
#include "windows/door.h"
#include "windows/forms.h"
#include "windows/hal.h"
#include "windows/main_form.h"
#include "windows/number_buttons.h"
#include "windows/program.h"

TEST_F(WindowStage, AnyErrorInAnEventReachesTheReportAndTheProgramGoesOn)
{
    Program program(0);
    Run("until-quiet 20000");
    // The last step clicks PLAY, so the test stops here if start-up has not enabled it.
    ASSERT_TRUE(fMain->bPlay->Enabled());
    struct Case {
        const char* what;
        std::function<void()> fault;
        std::string report;
    };
    // One case for each kind of thrown value: Assert's two arguments come out as "first (second)",
    // bad_alloc as a fixed text, a runtime_error as its own message, and the int, which carries no
    // message, as "Unknown error".
    const Case cases[] = {
        {"assertion", [] { Assert("LoadPngToBmp: La ressource X n'existe pas", "LayeredImage"); },
         "report: LoadPngToBmp: La ressource X n'existe pas (LayeredImage)"},
        {"out of memory", [] { throw std::bad_alloc(); }, "report: Out of memory"},
        {"a damaged image", [] { throw std::runtime_error("damaged image data"); }, "report: damaged image data"},
        {"not even an exception", [] { throw 42; }, "report: Unknown error"},
    };
    for (const Case& c : cases) {
        // Posted rather than called, so that the fault is thrown while RunDue works through the
        // queue and not in the test's own body.
        platform::TheScheduler().PostTask(c.fault);
        session.Clock().RunDue();
        // The four expected texts differ, so a report left by an earlier case cannot satisfy a
        // later one.
        EXPECT_TRUE(Contains(c.report)) << c.what << "\n" << transcript.str();
    }
    // Still alive: PLAY opens the door.
    Run("click fMain 40 163\nuntil-quiet 30000");
    EXPECT_TRUE(fDoor->Opened);
}

namespace {

// A desktop on which one window cannot be made.
class FailingDesktop : public platform::StageDesktop {
public:
    explicit FailingDesktop(QString failing) : failing_(std::move(failing)) { }
    std::unique_ptr<platform::PlatformWindow> CreateLayeredWindow(const QString& name, QSize size,
                                                                  platform::WindowRole role,
                                                                  platform::WindowEvents* events) override
    {
        // Thrown before the base class is reached, so the refused window never enters the
        // desktop's list; other names pass through unchanged.
        if (name == failing_) throw std::bad_alloc();
        return StageDesktop::CreateLayeredWindow(name, size, role, events);
    }

private:
    QString failing_;
};

} // namespace

TEST_F(WindowStage, AWindowThatCannotBeMadeAtStartIsReportedAndEndsWithStatusOne)
{
    for (const char* failing : {"fMain", "fDoor", "fHAL"}) {
        FailingDesktop desktop(failing);
        std::string reports;
        // Collects every logged line, since the comparison below is for the whole text: a second
        // report would fail it too.
        desktop.log = [&](const std::string& line) { reports += line + "\n"; };
        bool looped = false;
        int status = 0;
        {
            // A copy with only the desktop replaced; it is declared before the scope that uses it
            // and so outlives it.
            platform::Services on_failing = platform::TheServices();
            on_failing.desktop = &desktop;
            platform::ServicesScope services(on_failing);
            // The callback stands in for the event loop and returns 0, so a status of 1 cannot
            // come from it.
            status = RunProgram(0, [&] {
                looped = true;
                return 0;
            });
        }
        session.Clock().RunFor(1000); // what the half-made windows had posted finds nobody

        EXPECT_EQ(status, 1) << failing;
        EXPECT_FALSE(looped) << failing;
        EXPECT_EQ(reports, "report: Out of memory\n") << failing;
        EXPECT_TRUE(desktop.WindowList().empty()) << failing;
        // Whichever window failed, the pointers to those already made must be cleared as well.
        EXPECT_TRUE(!fMain && !fNumberButtons && !fCommandButtons && !fDoor && !fDisplay && !fHAL) << failing;
    }
    // The reports belong in the failing desktop's log; the session's transcript must hold none,
    // even after the extra second run in each round.
    EXPECT_FALSE(Contains("report:"));
}
