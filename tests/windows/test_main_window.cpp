// SPDX-License-Identifier: GPL-3.0-or-later
// The main window on the stage, with the whole program around it: the start
// and the arrangement, PLAY and OFF with their chains, and every sequence
// as its window's table has it. The grid, its files, the solve and quick
// hands have files of their own (test_main_window_*.cpp). Each test acts as
// a user would and checks the trace of handled messages, the sounds, the
// console and pixels.
#include <QImage>
#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "console/display.h"
#include "imaging/layered_image.h"
#include "main_window_kit.h"
#include "render/ramp.h"
#include "sound/effects.h"
#include "stage_kit.h"
#include "windows/cell_marker.h"
#include "windows/command_buttons.h"
#include "windows/door.h"
#include "windows/drop_number.h"
#include "windows/forms.h"
#include "windows/hal.h"
#include "windows/layout.h"
#include "windows/main_form.h"
#include "windows/number_buttons.h"
#include "windows/program.h"

// ------------------------------------------------------------------ start

TEST_F(MainWindow, StartPlaysStartupArrangesSatellitesAndInvitesToPlay)
{
    Start();
    EXPECT_EQ(SoundTime("STARTUP"), 0);

    // Centred on the 1280 x 1024 screen; the satellites around the grid.
    EXPECT_EQ(MainAt(), QPoint(290, 259));
    struct Place {
        const char* name;
        QPoint at;
        bool visible;
    };
    const Place places[] = {
        {"fDoor", fDoor->BoundsRect().topLeft(), fDoor->Window().IsVisible()},
        {"fHAL", fHAL->BoundsRect().topLeft(), fHAL->Window().IsVisible()},
        {"fDisplay", fDisplay->Position(), fDisplay->IsVisible()},
        {"fNumberButtons", fNumberButtons->BoundsRect().topLeft(), fNumberButtons->Window().IsVisible()},
        {"fCommandButtons", fCommandButtons->BoundsRect().topLeft(), fCommandButtons->Window().IsVisible()},
    };
    const QPoint want[] = {layout::DoorOffset, layout::EyeOffset, layout::ConsoleOffset, layout::PaletteOffset,
                           layout::CommandsOffset};
    for (std::size_t i = 0; i < std::size(places); ++i) {
        EXPECT_EQ(places[i].at - MainAt(), want[i]) << places[i].name;
        EXPECT_TRUE(places[i].visible) << places[i].name;
    }

    // The eye powers on over 100 steps, then greets.
    EXPECT_EQ(Events(fHAL, TfHAL::idPowerOn, rpStep).size(), 100u);
    EXPECT_EQ(ConsoleLines().front(), "Powering ON");
    EXPECT_EQ(ConsoleText(), "Hello Dave\n\nPress PLAY to start\n\u00a4");
    EXPECT_GE(SoundTime("HELLO_DAVE"), 4000);

    // The grid picture is drawn before the round buttons' end pushes the
    // picture as the background; only then are the buttons enabled.
    const auto grid = Events(fMain, TfMain::idGridPicture, rpStep);
    const auto buttons_end = Events(fMain, TfMain::idRoundButtons, rpEnd);
    ASSERT_EQ(grid.size(), 1u);
    ASSERT_EQ(buttons_end.size(), 1u);
    EXPECT_LE(grid[0].t, buttons_end[0].t);
    EXPECT_TRUE(fMain->bOff->Enabled());
    EXPECT_TRUE(fMain->bPlay->Enabled());
    EXPECT_FALSE(fMain->bPlay->Down());
}

TEST_F(MainWindow, ReadyButtonsShowTheirHalosOnTheScreen)
{
    Start();
    ExpectedMain expected;
    expected.Halo(OffBounds, false);
    expected.Halo(PlayBounds, false);
    for (const QRect& button : {OffBounds, PlayBounds}) {
        const QRect box = CenterRect(button, QRect(0, 0, 50, 50));
        EXPECT_EQ(Differences(MainSurface(), expected.Surface(), box), 0) << box.x() << "," << box.y();
        EXPECT_EQ(ScreenDifferences(expected.Surface(), box), 0) << box.x() << "," << box.y();
    }
    // The whole resting picture, halos aside, is the composed one.
    EXPECT_EQ(Differences(MainSurface(), expected.Surface(), QRect(0, 0, 700, 505)), 0);
}

TEST_F(MainWindow, OffSpeaksOnEveryEntryOnlyWhileEnabled)
{
    auto enter_off = [this] {
        Run("hover fMain 300 450");
        Run("hover fMain bOff");
        Settle();
    };
    enter_off(); // during the start: disabled
    Start();
    EXPECT_EQ(CountSounds("JUST_WHAT"), 0);
    enter_off();
    enter_off();
    EXPECT_EQ(CountSounds("JUST_WHAT"), 2);
    const Mark off = Here();
    ClickOff();
    Advance(200);
    enter_off();
    EXPECT_EQ(CountSounds("JUST_WHAT", off), 0);
}

// ------------------------------------------------------------ play and off

TEST_F(MainWindow, PlayWithTheDoorClosedOpensItThenLightsTheControls)
{
    Start();
    const std::size_t lines_before = ConsoleLines().size();
    const Mark play = Here();
    ClickPlay();
    Settle(30000);

    EXPECT_EQ(SoundTime("JUST_ONE_MOMENT", play), play.t);
    const auto open = Events(fMain, TfMain::idOpen, rpStep, play);
    const auto door_request = Events(fDoor, TfDoor::idOpen, rpCue, play);
    const auto opened = Events(fMain, TfMain::idDoorOpened, rpCue, play);
    const auto lit = Events(fMain, TfMain::idDoorOpened, rpStep, play);
    ASSERT_EQ(open.size(), 1u);
    ASSERT_EQ(door_request.size(), 1u);
    ASSERT_EQ(opened.size(), 1u);
    ASSERT_EQ(lit.size(), 1u);
    // The door's chain lasts about 5.8 s; then a second's wait.
    EXPECT_NEAR(opened[0].t - door_request[0].t, 5800, 400);
    EXPECT_GE(lit[0].t - opened[0].t, 1000);
    for (const auto& [window, activate] :
         {std::pair("fNumberButtons", Events(fNumberButtons, TfNumberButtons::idUncover, rpCue, play)),
          std::pair("fCommandButtons", Events(fCommandButtons, TfCommandButtons::idLightButtons, rpCue, play))}) {
        ASSERT_EQ(activate.size(), 1u) << window;
        EXPECT_GE(activate[0].t, lit[0].t) << window;
    }

    EXPECT_TRUE(fDoor->Opened);
    EXPECT_EQ(fNumberButtons->State(), TfNumberButtons::TState::Active);
    EXPECT_TRUE(PaletteIs(true));
    EXPECT_TRUE(CommandsAre(true));
    const auto lines = ConsoleLinesSince(lines_before);
    const std::vector<std::string> want = {"Opening pad... Success", "Activating controls... Success"};
    EXPECT_TRUE(std::search(lines.begin(), lines.end(), want.begin(), want.end()) != lines.end())
        << testing::PrintToString(lines);
    EXPECT_EQ(ConsoleText(), "Drop a few numbers or OPEN a file\nPress IGNATION when ready\n\u00a4");

    // PLAY stays down, its halo shaded.
    EXPECT_TRUE(fMain->bPlay->Down());
    ExpectedMain expected;
    expected.Halo(PlayBounds, true);
    EXPECT_EQ(ScreenDifferences(expected.Surface(), CenterRect(PlayBounds, QRect(0, 0, 50, 50))), 0);
}

TEST_F(MainWindow, PlayAgainDarkensTheControlsThenClosesTheDoor)
{
    OpenControls();
    const std::size_t lines_before = ConsoleLines().size();
    const Mark play = Here();
    ClickPlay();
    Settle(30000);

    EXPECT_EQ(SoundTime("JUST_ONE_MOMENT", play), play.t);
    EXPECT_TRUE(Events(fMain, TfMain::idOpen, AnyPhase, play).empty());
    const auto close = Events(fMain, TfMain::idClose, rpStep, play);
    const auto controls_off = Events(fMain, TfMain::idControlsOff, rpCue, play);
    const auto door_request = Events(fDoor, TfDoor::idClose, rpCue, play);
    ASSERT_EQ(close.size(), 1u);
    ASSERT_EQ(controls_off.size(), 1u);
    ASSERT_EQ(door_request.size(), 1u);
    for (const auto& [window, deactivate] :
         {std::pair("fNumberButtons", Events(fNumberButtons, TfNumberButtons::idSwitchOff, rpCue, play)),
          std::pair("fCommandButtons", Events(fCommandButtons, TfCommandButtons::idSwitchOff, rpCue, play))}) {
        ASSERT_EQ(deactivate.size(), 1u) << window;
        EXPECT_GE(deactivate[0].t, close[0].t) << window;
        EXPECT_LE(deactivate[0].t, controls_off[0].t) << window;
    }
    EXPECT_GE(door_request[0].t - controls_off[0].t, 1000); // the second's wait

    EXPECT_FALSE(fDoor->Opened);
    EXPECT_EQ(fNumberButtons->State(), TfNumberButtons::TState::Inactive);
    const auto lines = ConsoleLinesSince(lines_before);
    const std::vector<std::string> want = {"Desactivating controls... Success", "Closing pad... Success"};
    EXPECT_TRUE(std::search(lines.begin(), lines.end(), want.begin(), want.end()) != lines.end())
        << testing::PrintToString(lines);
    EXPECT_EQ(ConsoleText(), "Stand by\n\u00a4");
    EXPECT_FALSE(fMain->bPlay->Down());
}

TEST_F(MainWindow, PlayClickedAgainDuringTheOpeningOnlySpeaksAgain)
{
    Start();
    const Mark play = Here();
    ClickPlay();
    for (double after : {1000, 3000}) {
        Advance(play.t + after - Now());
        ASSERT_FALSE(fDoor->Opened);
        ClickPlay();
    }
    Settle(30000);

    EXPECT_EQ(CountSounds("JUST_ONE_MOMENT", play), 3);
    EXPECT_EQ(Events(fDoor, TfDoor::idOpen, rpCue, play).size(), 3u);      // asked again, ignored by the door
    EXPECT_EQ(Events(fDoor, TfDoor::idSlideOpen, rpEnd, play).size(), 1u); // one slide
    EXPECT_EQ(Events(fMain, TfMain::idDoorOpened, rpCue, play).size(), 1u);
    EXPECT_EQ(Events(fNumberButtons, TfNumberButtons::idUncover, rpCue, play).size(), 1u);
    EXPECT_EQ(Events(fCommandButtons, TfCommandButtons::idLightButtons, rpCue, play).size(), 1u);
    EXPECT_TRUE(Events(fMain, TfMain::idClose, AnyPhase, play).empty());
    EXPECT_TRUE(fDoor->Opened);
    EXPECT_EQ(fNumberButtons->State(), TfNumberButtons::TState::Active);
    EXPECT_EQ(ConsoleText(), "Drop a few numbers or OPEN a file\nPress IGNATION when ready\n\u00a4");
}

TEST_F(MainWindow, SatellitesStayOnTopOnlyWhileTheProgramIsActive)
{
    OpenControls();
    Choose(5);
    // A drop window is an ordinary window shown last: the satellites that
    // stay on top lie over it, the others under it.
    auto over_a_new_drop = [this](int col) {
        ClickCell(col, 0);
        std::vector<std::string> over;
        bool drop = false;
        for (const auto& [name, visible] : session.Desktop().WindowList()) {
            if (name == "fDropNumber") {
                drop = true;
            } else if (drop) {
                over.push_back(name.toStdString());
            }
        }
        Settle();
        std::sort(over.begin(), over.end());
        return over;
    };
    const std::vector<std::string> satellites = {"fCommandButtons", "fDisplay", "fDoor", "fHAL", "fNumberButtons"};
    EXPECT_EQ(over_a_new_drop(4), satellites) << "on top from the start";
    Run("deactivate");
    EXPECT_TRUE(over_a_new_drop(0).empty());
    Run("activate");
    EXPECT_EQ(over_a_new_drop(1), satellites);
    // The open dialog unpins them while it is shown; cancelled, they are on top again.
    const std::string texts = GridTexts();
    const std::size_t lines_before = ConsoleLines().size();
    Run("open-file cancel");
    Click(Load);
    EXPECT_TRUE(Contains("open dialog: cancel"));
    EXPECT_EQ(over_a_new_drop(2), satellites);
    EXPECT_EQ(GridTexts(), texts); // and nothing else changed
    EXPECT_EQ(ConsoleLinesSince(lines_before), std::vector<std::string>{"Dropping N\u00b05... Failed"});
}

class PowerOff : public MainWindow, public testing::WithParamInterface<bool> { };

TEST_P(PowerOff, RunsTheChainFadesTheMainWindowAndEnds)
{
    const bool door_open = GetParam();
    if (door_open) {
        OpenControls();
    } else {
        Start();
    }
    const QImage before = session.Desktop().Compose();
    const Mark off = Here();
    ClickOff();
    EXPECT_FALSE(fMain->bOff->Enabled());
    EXPECT_FALSE(fMain->bPlay->Enabled());
    // Both halos gone at once, and PLAY no longer answers.
    for (const QRect& button : {OffBounds, PlayBounds}) {
        const QRect box = CenterRect(button, QRect(0, 0, 50, 50));
        EXPECT_EQ(Differences(MainSurface(), ExpectedMain().Surface(), box), 0) << box.y();
    }
    ClickPlay();

    // The fade's start: the door, palette and command panel as they are now
    // become part of the main window's picture, and hide.
    ASSERT_TRUE(RunUntil([this] { return !Events(fMain, TfMain::idFadeOut, rpBegin).empty(); }, 60000, 100));
    if (!door_open) {
        const QImage now = OnScreen(MainSurface());
        for (const TfLayeredForm* satellite :
             std::initializer_list<const TfLayeredForm*>{fDoor, fNumberButtons, fCommandButtons}) {
            const QRect at = satellite->BoundsRect();
            EXPECT_EQ(Differences(before, at, now, at.translated(-MainAt())), 0)
                << satellite->Window().Name().toStdString();
        }
    }
    for (bool visible : {fDoor->Window().IsVisible(), fNumberButtons->Window().IsVisible(),
                         fCommandButtons->Window().IsVisible(), fDisplay->IsVisible()}) {
        EXPECT_FALSE(visible);
    }
    EXPECT_TRUE(fHAL->Window().IsVisible());

    // Each step lowers the window-wide alpha by one.
    for (std::size_t step : {1u, 100u, 200u}) {
        ASSERT_TRUE(RunUntil([&] { return Events(fMain, TfMain::idFadeOut, rpStep).size() >= step; }, 120000, 100));
        const auto steps = Events(fMain, TfMain::idFadeOut, rpStep);
        EXPECT_EQ(fMain->Image->Blend().SourceConstantAlpha, 255 - steps.back().step) << steps.back().step;
    }

    Settle(300000);
    ASSERT_TRUE(session.Ended());

    // The chain as the main window sees it.
    EXPECT_EQ(SoundTime("SHUTDOWN", off), off.t);
    const auto request = Events(fMain, TfMain::idFadeOut, rpCue, off);
    const auto steps = Events(fMain, TfMain::idFadeOut, rpStep, off);
    ASSERT_EQ(request.size(), 1u);
    ASSERT_EQ(steps.size(), 255u);
    const int closing = SoundLength("GOOD_AFTERNOON") + SoundLength("DAISY");
    EXPECT_EQ(request[0].data, static_cast<std::uint32_t>(closing / 255));
    EXPECT_NEAR(steps.back().t - steps.front().t, 254.0 * (closing / 255), 300);
    for (int s = 0; s < 255; ++s) ASSERT_EQ(steps[s].step, s + 1);
    EXPECT_EQ(fMain->Image->Blend().SourceConstantAlpha, 0);
    EXPECT_EQ(Events(fMain, TfMain::idClose, rpStep, off).size(), door_open ? 1u : 0u);
    EXPECT_EQ(Events(fDoor, TfDoor::idClose, rpCue, off).size(), door_open ? 1u : 0u);
    for (const TfHAL::IdType id : {TfHAL::idStarIn, TfHAL::idStarOut}) {
        EXPECT_EQ(Events(fHAL, id, rpEnd, off).size(), 1u) << int{id};
    }
    EXPECT_EQ(CountSounds("JUST_ONE_MOMENT", off), 0);

    // Everything has faded from the screen.
    const QImage last = session.Desktop().Compose();
    int shown = 0;
    for (int y = 0; y < last.height(); ++y) {
        for (int x = 0; x < last.width(); ++x) shown += last.pixel(x, y) != ScreenColour.rgb();
    }
    EXPECT_EQ(shown, 0);

    // The end comes after the sounds and the waits: a second after SHUTDOWN,
    // the four closing lines, two seconds, the star in and out, two seconds.
    int sounds = 0;
    for (const char* name : {"STOP_DAVE", "MY_MIND_IS_GOING", "GOOD_AFTERNOON", "DAISY"}) {
        sounds += SoundLength(name);
        EXPECT_EQ(CountSounds(name, off), 1) << name;
    }
    const double expected = off.t + 1000 + sounds + 2000 + 15 * 40 + 50 * 40 + 2000;
    EXPECT_NEAR(TimeOf("] exit"), expected, 100);
}

INSTANTIATE_TEST_SUITE_P(Door, PowerOff, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Open" : "Closed"; });

TEST_F(MainWindow, DoubleClickOnTheEyeDuringThePowerOnEndsAtOnce)
{
    Advance(1500);
    ASSERT_TRUE(Events(fHAL, TfHAL::idPowerOn, rpEnd).empty());
    Run("dblclick fHAL 112 112");
    EXPECT_TRUE(session.Ended());
    EXPECT_EQ(TimeOf("] exit"), 1500);
}

// ------------------------------------------------------------ sequences

// The runs of `window`'s sequences in `trace`: each step carries the
// table's count (where the table fixes one), and the steps of one run come
// the table's interval apart (where it fixes one). How many runs it saw.
template <class Form> int ExpectRunsAsTabled(const std::vector<Event>& trace, const Form* window)
{
    int runs = 0;
    for (const auto& sequence : Form::Sequences) {
        SCOPED_TRACE(sequence.Name);
        const auto steps = Matching(trace, window, sequence.Id, rpStep);
        runs += static_cast<int>(Matching(trace, window, sequence.Id, rpBegin).size());
        for (std::size_t i = 0; i < steps.size(); ++i) {
            if (sequence.Steps != 0) {
                EXPECT_EQ(steps[i].count, sequence.Steps) << "step " << steps[i].step;
            }
            const bool next_of_run = i > 0 && steps[i].step == steps[i - 1].step + 1;
            if (sequence.Interval != 0 && next_of_run) {
                EXPECT_EQ(steps[i].t - steps[i - 1].t, sequence.Interval) << "step " << steps[i].step;
            }
        }
    }
    return runs;
}

// A session from the start through PLAY, a placed digit, a cleared one, the
// solve, PLAY again and OFF to the end runs every window's sequences as its
// table has them.
TEST_F(MainWindow, EverySequenceRunsAsItsWindowsTableHasIt)
{
    OpenControls();
    Drop(5, 0, 0);
    Drop(99, 0, 0);
    Drop(3, 4, 4);
    Click(Ignation);
    Settle();
    ClickPlay();
    Settle(30000);
    ClickOff();
    Settle(300000);
    ASSERT_TRUE(session.Ended());

    const auto& trace = Trace();
    EXPECT_EQ(ExpectRunsAsTabled(trace, fDoor), 1 + 5 + 5); // the start, then five runs each way
    EXPECT_GT(ExpectRunsAsTabled(trace, fHAL), 0);
    EXPECT_GT(ExpectRunsAsTabled(trace, fNumberButtons), 0);
    EXPECT_GT(ExpectRunsAsTabled(trace, fCommandButtons), 0);
    EXPECT_GT(ExpectRunsAsTabled(trace, fMain), 0);
}
