// SPDX-License-Identifier: GPL-3.0-or-later
// The main window on the stage, with the whole program around it: the start
// and the arrangement, PLAY and OFF with their chains, grid editing, grid
// files, and the solve with its reveal. Each test acts as a user would and
// checks the trace of handled messages, the sounds, the console and pixels.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <memory>
#include <regex>
#include <string>
#include <string_view>
#include <system_error>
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

// ------------------------------------------------------------ grid editing

TEST_F(MainWindow, DroppingAFiveOnAnEmptyCellExplodesDrawsItAndShakes)
{
    OpenControls();
    const QPoint home = MainAt();
    Choose(5);
    EXPECT_EQ(fMain->SelectedNumber, 5);
    const Mark click = Here();
    ClickCell(2, 1);
    EXPECT_EQ(fMain->DropResult, 2);
    EXPECT_EQ(fMain->Grid.Cells(2, 1), "5"); // model and text at once
    EXPECT_EQ(fMain->Sudoku().GetCell(2, 1), 5);
    EXPECT_EQ(TfDropNumber::AliveCount(), 1);

    // Nothing in the cell until the explosion starts, then the green 5 at once.
    ExpectedMain empty;
    ASSERT_TRUE(RunUntil([this] { return !Events(fMain, TfMain::idShowPlaced, rpStep).empty(); }, 5000, 1));
    const double explosion = SoundTime("EXPLOSION", click);
    const double drawn = Events(fMain, TfMain::idShowPlaced, rpStep)[0].t;
    EXPECT_EQ(Events(fMain, TfMain::idShowPlaced, rpStep)[0].data, CellData(2, 1));
    EXPECT_GE(explosion, click.t + 15 * 40);
    EXPECT_LE(drawn - explosion, 1);
    ExpectedMain five;
    five.Digit(2, 1, 5, false);
    EXPECT_EQ(Differences(MainSurface(), five.Surface(), CellRect(2, 1)), 0);

    // The shake: while each level report pauses the window for 20 ms, it
    // stands Data / 10000 pixels right and down; otherwise it is home.
    struct Sample {
        double t;
        QPoint at;
    };
    auto samples = std::make_shared<std::vector<Sample>>();
    for (double t = std::ceil(Now()); t < Now() + SoundLength("EXPLOSION") + 200; t += 2) {
        session.Clock().AtTime(t, [this, samples, t] { samples->push_back({t, MainAt()}); });
    }
    Settle();
    EXPECT_EQ(MainAt(), home);
    const auto levels = Events(fMain, TfMain::idPlaced, rpSoundLevel, click);
    ASSERT_GT(levels.size(), 10u);
    int moved = 0, biggest = 0;
    for (const Sample& sample : *samples) {
        const QPoint offset = sample.at - home;
        int want = 0;
        for (const Event& level : levels) {
            if (sample.t > level.t + 1 && sample.t < level.t + 19) want = static_cast<int>(level.data / 10000);
        }
        const bool in_doubt = std::any_of(levels.begin(), levels.end(), [&](const Event& level) {
            return std::abs(sample.t - level.t) <= 1 || std::abs(sample.t - level.t - 20) <= 1;
        });
        if (in_doubt) continue;
        EXPECT_EQ(offset, QPoint(want, want)) << "at " << sample.t;
        moved += want > 0;
        biggest = std::max(biggest, offset.x());
    }
    EXPECT_GT(moved, 0);
    EXPECT_LE(biggest, 3);

    EXPECT_EQ(SoundNames(click), (std::vector<std::string>{"BEEP", "EXPLOSION"}));
    EXPECT_EQ(ConsoleLines().back(), "Dropping N\u00b05... Success");
    EXPECT_EQ(TfDropNumber::AliveCount(), 0);
    // On the screen, through the open door.
    EXPECT_EQ(ScreenDifferences(five.Surface(), CellRect(2, 1)), 0);
    EXPECT_EQ(Differences(MainSurface(), five.Surface(), GridBounds), 0);
}

TEST_F(MainWindow, RefusedDropsPloufAndChangeNothing)
{
    OpenControls();
    Drop(5, 0, 0);
    const QImage picture = MainSurface().copy();
    const std::string texts = GridTexts();
    const std::string model = ModelCells();
    ASSERT_EQ(texts.substr(0, 2), "50");

    struct Case {
        const char* why;
        int col, row;
    };
    for (const auto& [why, col, row] : {Case{"the same digit again", 0, 0}, Case{"the same row", 6, 0},
                                        Case{"the same column", 0, 7}, Case{"the same box", 2, 2}}) {
        const Mark click = Here();
        ClickCell(col, row);
        EXPECT_EQ(fMain->DropResult, 0) << why;
        Settle();
        EXPECT_EQ(SoundNames(click), (std::vector<std::string>{"BEEP", "PLOUF", "I_CANNOT_DO_THAT"})) << why;
        EXPECT_EQ(Events(fHAL, TfHAL::idCannotDoThat, rpCue, click).size(), 1u) << why;
        EXPECT_EQ(ConsoleLines().back(), "Dropping N\u00b05... Failed") << why;
        EXPECT_EQ(GridTexts(), texts) << why;
        EXPECT_EQ(ModelCells(), model) << why;
        EXPECT_EQ(Differences(MainSurface(), picture, QRect(0, 0, 700, 505)), 0) << why;
    }
}

TEST_F(MainWindow, ALegalDigitReplacesTheOneInTheCell)
{
    OpenControls();
    Drop(5, 4, 4);
    Choose(3);
    const Mark second = Here();
    ClickCell(4, 4);
    Settle();
    EXPECT_EQ(SoundNames(second).back(), "EXPLOSION");
    EXPECT_EQ(fMain->Grid.Cells(4, 4), "3");
    EXPECT_EQ(fMain->Sudoku().GetCell(4, 4), 3);
    EXPECT_EQ(ConsoleLines().back(), "Dropping N\u00b03... Success");
    ExpectedMain three;
    three.Digit(4, 4, 3, false);
    EXPECT_EQ(Differences(MainSurface(), three.Surface(), GridBounds), 0);
}

TEST_F(MainWindow, DeleteFadesAFilledCellOutAndClearsIt)
{
    OpenControls();
    Drop(7, 3, 5);
    Choose(99);
    const std::size_t lines_before = ConsoleLines().size();
    const Mark click = Here();
    ClickCell(3, 5);
    EXPECT_EQ(fMain->DropResult, 1);
    EXPECT_EQ(fMain->Grid.Cells(3, 5), "7"); // until the fade ends

    // Each of the 15 steps shows the green 7 fainter: 255 - 17 x step.
    std::size_t seen = 0;
    while (Events(fMain, TfMain::idClear, rpEnd, click).empty()) {
        ASSERT_TRUE(RunUntil([&] { return Events(fMain, TfMain::idClear, AnyPhase, click).size() > seen; }, 2000, 1));
        const auto events = Events(fMain, TfMain::idClear, AnyPhase, click);
        for (; seen < events.size(); ++seen) {
            if (events[seen].phase != rpStep) continue;
            ExpectedMain fading;
            fading.Digit(3, 5, 7, false, static_cast<std::uint8_t>(255 - 17 * events[seen].step));
            EXPECT_EQ(events[seen].data, CellData(3, 5));
            EXPECT_EQ(Differences(MainSurface(), fading.Surface(), CellRect(3, 5)), 0) << "step " << events[seen].step;
        }
    }
    Settle();
    EXPECT_EQ(Events(fMain, TfMain::idClear, rpStep, click).size(), 15u);
    EXPECT_EQ(SoundNames(click), (std::vector<std::string>{"BEEP", "SLAP"}));
    EXPECT_EQ(SoundTime("SLAP", click), Events(fMain, TfMain::idClear, rpEnd, click)[0].t);
    EXPECT_EQ(ConsoleLinesSince(lines_before), (std::vector<std::string>{"Cell cleared"}));
    EXPECT_EQ(fMain->Grid.Cells(3, 5), "");
    EXPECT_EQ(fMain->Sudoku().GetCell(3, 5), 0);
    EXPECT_EQ(Differences(MainSurface(), ExpectedMain().Surface(), GridBounds), 0);
}

TEST_F(MainWindow, DeleteOnAnEmptyCellOnlyBeeps)
{
    OpenControls();
    Choose(99);
    const std::size_t lines_before = ConsoleLines().size();
    const QImage picture = MainSurface().copy();
    const Mark click = Here();
    ClickCell(6, 6);
    EXPECT_EQ(fMain->DropResult, 0);
    EXPECT_EQ(TfDropNumber::AliveCount(), 0);
    Settle();
    EXPECT_EQ(SoundNames(click), (std::vector<std::string>{"BEEP"}));
    EXPECT_TRUE(Events(fMain, TfMain::idClear, AnyPhase, click).empty());
    EXPECT_TRUE(Events(fMain, TfMain::idRefused, AnyPhase, click).empty());
    EXPECT_TRUE(ConsoleLinesSince(lines_before).empty());
    EXPECT_EQ(Differences(MainSurface(), picture, QRect(0, 0, 700, 505)), 0);
}

TEST_F(MainWindow, KeyboardMovesDropOnTheNewCurrentCell)
{
    OpenControls();
    Choose(4);
    struct Case {
        const char* key;
        int col, row;     // the current cell after the key
        const char* text; // what it then holds
    };
    ExpectedMain expected;
    for (const auto& [key, col, row, text] :
         {Case{"Right", 1, 0, "4"}, Case{"Down", 1, 1, ""}, Case{"Down", 1, 2, ""}, Case{"Down", 1, 3, ""},
          Case{"Right", 2, 3, "4"}, Case{"Left", 1, 3, ""}, Case{"Left", 0, 3, ""}}) {
        const Mark before = Here();
        Run(std::string("key ") + key);
        Settle();
        EXPECT_EQ(QPoint(fMain->Grid.Col, fMain->Grid.Row), QPoint(col, row)) << key;
        EXPECT_EQ(fMain->Grid.Cells(col, row), text) << key << " to " << col << "," << row;
        // Every move drops: placed where allowed, refused where the rules forbid.
        const auto sounds = SoundNames(before);
        ASSERT_GE(sounds.size(), 2u) << key;
        EXPECT_EQ(sounds[0], "BEEP") << key;
        EXPECT_EQ(sounds[1], *text ? "EXPLOSION" : "PLOUF") << key << " to " << col << "," << row;
        if (*text) expected.Digit(col, row, 4, false);
    }
    // The keys are in use: the current cell shows its mark.
    expected.Marker(0, 3);
    EXPECT_EQ(Differences(MainSurface(), expected.Surface(), GridBounds), 0);

    // Against the left edge a Left moves nothing and drops nothing.
    const Mark before = Here();
    Run("key Left");
    Settle();
    EXPECT_EQ(fMain->Grid.Col, 0);
    EXPECT_TRUE(Sounds(before).empty());
}

// Home, End, Page Up and Page Down go to the first or last column or row,
// with Ctrl Home and End to the first or last cell; like the arrows, each
// move raises the grid's click, so the chosen 5 drops on the new cell.
// Shift keeps the range selection's anchor; keys that move nothing, Alt
// chords and the editing keys do nothing.
TEST_F(MainWindow, GridKeysMoveTheCurrentCellAndDrop)
{
    OpenControls();
    ClickCell(4, 4); // nothing chosen yet: the click only makes the cell current
    Choose(5);
    enum Outcome { Placed, Refused, Nothing };
    struct Case {
        const char* key;
        int col, row;    // the current cell after the key
        Outcome outcome; // of the drop on it
        QRect selection; // in cells
    };
    const Case cases[] = {
        {"Home", 0, 4, Placed, {0, 4, 1, 1}},
        {"End", 8, 4, Refused, {8, 4, 1, 1}}, // a 5 in the row already
        {"PageUp", 8, 0, Placed, {8, 0, 1, 1}},
        {"PageDown", 8, 8, Refused, {8, 8, 1, 1}}, // and in the column
        {"PageDown", 8, 8, Nothing, {8, 8, 1, 1}}, // there already
        {"ctrl+Home", 0, 0, Refused, {0, 0, 1, 1}},
        {"ctrl+Home", 0, 0, Nothing, {0, 0, 1, 1}},
        {"PageUp", 0, 0, Nothing, {0, 0, 1, 1}},
        {"ctrl+End", 8, 8, Refused, {8, 8, 1, 1}},
        {"shift+Left", 7, 8, Placed, {7, 8, 2, 1}},
        {"shift+Up", 7, 7, Refused, {7, 7, 2, 2}},
        {"shift+ctrl+Home", 0, 0, Refused, {0, 0, 9, 9}},
        {"End", 8, 0, Refused, {8, 0, 1, 1}},
        {"alt+Home", 8, 0, Nothing, {8, 0, 1, 1}},
        {"alt+Down", 8, 0, Nothing, {8, 0, 1, 1}},
        {"Insert", 8, 0, Nothing, {8, 0, 1, 1}},
        {"Tab", 8, 0, Nothing, {8, 0, 1, 1}},
    };
    for (const auto& [key, col, row, outcome, selection] : cases) {
        const std::string before_texts = GridTexts();
        const Mark before = Here();
        Run(std::string("key ") + key);
        Settle();
        EXPECT_EQ(QPoint(fMain->Grid.Col, fMain->Grid.Row), QPoint(col, row)) << key;
        EXPECT_EQ(fMain->Grid.Selection, selection) << key;
        const std::vector<std::string> heard = SoundNames(before);
        switch (outcome) {
        case Placed:
            EXPECT_EQ(heard, (std::vector<std::string>{"BEEP", "EXPLOSION"})) << key;
            EXPECT_EQ(fMain->Grid.Cells(col, row), "5") << key;
            break;
        case Refused: // and the eye says it cannot
            EXPECT_EQ(heard, (std::vector<std::string>{"BEEP", "PLOUF", "I_CANNOT_DO_THAT"})) << key;
            EXPECT_EQ(GridTexts(), before_texts) << key;
            break;
        case Nothing:
            EXPECT_TRUE(heard.empty()) << key;
            EXPECT_TRUE(Events(fMain, TfMain::idBeep, AnyPhase, before).empty()) << key;
            break;
        }
    }
    std::string placed(81, '0');
    for (const QPoint cell : {QPoint(0, 4), QPoint(8, 0), QPoint(7, 8)}) placed[cell.y() * 9 + cell.x()] = '5';
    EXPECT_EQ(GridTexts(), placed);
}

// The second press of a double click on the grid does not click again: one
// drop, not a second one refused on the digit the first has just placed.
TEST_F(MainWindow, DoubleClickOnTheGridDropsOnce)
{
    OpenControls();
    Choose(5);
    const Mark before = Here();
    Run("dblclick fMain cell 3 2");
    EXPECT_EQ(TfDropNumber::AliveCount(), 1);
    Settle();
    EXPECT_EQ(SoundNames(before), (std::vector<std::string>{"BEEP", "EXPLOSION"}));
    EXPECT_EQ(fMain->Grid.Cells(3, 2), "5");
}

// A shift-click only extends the range selection: its click acts on the
// cell that was current. A press dragged to another cell, even out of the
// window, acts on the cell where it went down, on the release.
TEST_F(MainWindow, ShiftClicksAndDragsActOnTheCurrentCell)
{
    OpenControls();
    Choose(5);
    ClickCell(2, 2);
    Settle();
    ASSERT_EQ(fMain->Grid.Cells(2, 2), "5");

    const auto at = [](int col, int row) { return "cell " + std::to_string(col) + " " + std::to_string(row); };
    Mark before = Here();
    Run("click fMain " + at(5, 6) + " shift");
    Settle();
    EXPECT_EQ(QPoint(fMain->Grid.Col, fMain->Grid.Row), QPoint(2, 2));
    EXPECT_EQ(fMain->Grid.Selection, QRect(QPoint(2, 2), QPoint(5, 6)));
    EXPECT_EQ(SoundNames(before), (std::vector<std::string>{"BEEP", "PLOUF", "I_CANNOT_DO_THAT"}))
        << "the 5 again on (2, 2)";
    EXPECT_EQ(fMain->Grid.Cells(5, 6), "");
    // Shift and a key move the current cell and keep the shift-click's anchor.
    Run("key shift+Right");
    Settle();
    EXPECT_EQ(fMain->Grid.Selection, QRect(QPoint(3, 2), QPoint(5, 6)));

    // Pressed on (1, 4), dragged over (6, 6) and released there: nothing
    // until the release, then the 5 on (1, 4).
    before = Here();
    Run("press fMain " + at(1, 4) + "\nmove fMain " + at(4, 4) + "\nmove fMain " + at(6, 6));
    RunFor(1000);
    EXPECT_TRUE(Sounds(before).empty());
    EXPECT_EQ(QPoint(fMain->Grid.Col, fMain->Grid.Row), QPoint(1, 4));
    Run("release fMain " + at(6, 6));
    Settle();
    EXPECT_EQ(SoundNames(before), (std::vector<std::string>{"BEEP", "EXPLOSION"}));
    EXPECT_EQ(fMain->Grid.Cells(1, 4), "5");
    EXPECT_EQ(fMain->Grid.Cells(6, 6), "");

    // Released over the palette: the main window still gets the release.
    before = Here();
    Run("press fMain " + at(7, 3) + "\nmove fNumberButtons 100 30\nrelease fNumberButtons 100 30");
    Settle();
    EXPECT_EQ(SoundNames(before), (std::vector<std::string>{"BEEP", "EXPLOSION"}));
    EXPECT_EQ(fMain->Grid.Cells(7, 3), "5");
    EXPECT_EQ(fMain->SelectedNumber, 5) << "no palette click";

    // A palette button pressed and released off it is no click.
    before = Here();
    Run("press fNumberButtons bNb1\nmove fNumberButtons 200 50\nrelease fMain " + at(0, 8));
    Settle();
    EXPECT_EQ(fMain->SelectedNumber, 5);
    EXPECT_EQ(SoundNames(before), (std::vector<std::string>{"BEEP"})) << "the press beeps, no drop";
}

// The pointer's shape over the grid shows what a click there would do:
// no-drop with nothing chosen, drag with delete, the cross with a digit;
// the palette's and commands' buttons show the pointing hand once lit.
TEST_F(MainWindow, CursorShowsTheChoiceOverTheGridAndTheHandOverButtons)
{
    const auto grid = [](int col, int row) { return "cell " + std::to_string(col) + " " + std::to_string(row); };
    Start();
    EXPECT_TRUE(LinesOf(transcript.view(), {"cursor"}).empty()) << "nothing points yet";
    Run("hover fNumberButtons bNb1"); // still dark: no hand
    EXPECT_TRUE(LinesOf(transcript.view(), {"cursor"}).empty());
    OpenControls();
    Mark from = Here();
    Run("hover fMain " + grid(0, 0) + "\nhover fMain " + grid(4, 4) + "\nhover fMain bPlay");
    Choose(99);
    Run("hover fMain " + grid(1, 1));
    Choose(5);
    Run("hover fMain " + grid(2, 2) + "\nhover fCommandButtons bLoad\nhover fMain " + grid(3, 3));
    ClickCell(3, 3); // the drop window comes up under the pointer with the cross
    Settle();
    Run("hover fMain bPlay"); // PLAY keeps the arrow
    EXPECT_EQ(
        LinesOf(transcript.view().substr(from.at), {"cursor"}),
        (std::vector<std::string>{"cursor fMain NoDrop", "cursor fMain Arrow", "cursor fNumberButtons PointingHand",
                                  "cursor fMain Drag", "cursor fNumberButtons PointingHand", "cursor fMain Cross",
                                  "cursor fCommandButtons PointingHand", "cursor fMain Cross", "cursor fMain Arrow"}));
}

// --------------------------------------------------------------- grid files

TEST_F(MainWindow, NewEmptiesTheGridAndFreesThePalette)
{
    OpenControls();
    Drop(5, 0, 0);
    Drop(6, 8, 8);
    const std::size_t lines_before = ConsoleLines().size();
    Click(New);
    Settle();
    EXPECT_EQ(ConsoleLinesSince(lines_before), (std::vector<std::string>{"New grid"}));
    EXPECT_EQ(GridTexts(), Joined(EmptyRows));
    EXPECT_EQ(ModelCells(), Joined(EmptyRows));
    EXPECT_EQ(Differences(MainSurface(), ExpectedMain().Surface(), GridBounds), 0);
    EXPECT_TRUE(PaletteIs(true));
    EXPECT_EQ(fMain->SelectedNumber, 6); // kept
}

TEST_F(MainWindow, LoadingAValidFileDrawsItsDigitsGreen)
{
    OpenControls();
    Drop(9, 4, 4);
    // Lone LF line ends read as well as CR LF.
    const std::string path = WriteFile("puzzle.txt", FileText(Puzzle, "\n"));
    const std::size_t lines_before = ConsoleLines().size();
    LoadFile(path);
    EXPECT_EQ(ConsoleLinesSince(lines_before), (std::vector<std::string>{"New grid", "puzzle.txt loaded"}));
    EXPECT_EQ(GridTexts(), Joined(Puzzle));
    EXPECT_EQ(ModelCells(), Joined(Puzzle));
    EXPECT_EQ(fMain->SelectedNumber, 9); // the last digit of the file
    EXPECT_TRUE(PaletteIs(true));
    ExpectedMain expected;
    for (int row = 0; row < 9; ++row) {
        for (int col = 0; col < 9; ++col) {
            if (const int d = DigitAt(Puzzle, col, row)) expected.Digit(col, row, d, false);
        }
    }
    EXPECT_EQ(Differences(MainSurface(), expected.Surface(), GridBounds), 0);
    EXPECT_EQ(ScreenDifferences(expected.Surface(), GridBounds), 0);
    EXPECT_FALSE(Contains("message:"));
}

TEST_F(MainWindow, AFileThatCannotBeLoadedLeavesAnEmptyGrid)
{
    OpenControls();
    const std::string puzzle = WriteFile("puzzle.txt", FileText(Puzzle));
    Rows conflicting = Puzzle;
    conflicting[0] = "530070005"; // a second 5 in the first row
    struct Case {
        const char* name;
        std::string text; // empty: no such file
        int selected;     // the last digit offered to the model
        bool message;     // the system's reason in a message box
        const char* reason;
    };
    const Case cases[] = {
        {"conflict.txt", FileText(conflicting), 5, false,
         "the 5 at line 1, column 9 repeats a digit of its row, column or box"},
        {"eight-lines.txt", FileText(Puzzle).substr(0, 8 * 11), 9, false, "8 lines, not nine"},
        {"missing.txt", "", 9, true, "No such file or directory"},
    };
    for (const auto& [name, text, selected, message, reason] : cases) {
        LoadFile(puzzle);
        ASSERT_EQ(GridTexts(), Joined(Puzzle));
        const std::string path = text.empty() ? dir_.filePath(name).toStdString() : WriteFile(name, text);
        const std::size_t lines_before = ConsoleLines().size();
        const Mark load = Here();
        LoadFile(path);
        EXPECT_EQ(ConsoleLinesSince(lines_before),
                  (std::vector<std::string>{"New grid", std::string("Error: ") + name + " is not a valid file",
                                            std::string("Reason: ") + reason, "New grid"}))
            << name;
        EXPECT_EQ(GridTexts(), Joined(EmptyRows)) << name;
        EXPECT_EQ(ModelCells(), Joined(EmptyRows)) << name;
        EXPECT_EQ(Differences(MainSurface(), ExpectedMain().Surface(), GridBounds), 0) << name;
        EXPECT_EQ(ScreenDifferences(ExpectedMain().Surface(), GridBounds), 0) << name;
        EXPECT_TRUE(PaletteIs(true)) << name;
        EXPECT_EQ(fMain->SelectedNumber, selected) << name;
        EXPECT_EQ(TimeOf("] message: ", load) >= 0, message) << name;
        if (message) {
            EXPECT_TRUE(Contains("message: Cannot open the file \"" + path + "\"")) << transcript.str();
        }
    }
}

// Every dialog and message box takes the five satellites off the top while
// it is shown (so that it cannot hide under them) and pins them again,
// whatever the answer. The state they were created in is no change.
TEST_F(MainWindow, DialogsUnpinTheSatellitesWhileTheyAreShown)
{
    OpenControls();
    EXPECT_TRUE(LinesOf(transcript.view(), {"pin", "unpin"}).empty());
    const std::string puzzle = WriteFile("puzzle.txt", FileText(Puzzle));
    const std::string missing = dir_.filePath("missing.txt").toStdString();
    const std::string saved = dir_.filePath("saved.txt").toStdString();
    const Mark from = Here();
    LoadFile(puzzle);
    LoadFile("cancel");
    LoadFile(missing);
    Run("save-file " + saved);
    Click(Save);
    Run("save-file cancel");
    Click(Save);
    Settle();
    Run("deactivate\nactivate\nactivate");
    const std::string satellites = " fHAL fDoor fDisplay fNumberButtons fCommandButtons";
    const std::string unpin = "unpin" + satellites, pin = "pin" + satellites;
    EXPECT_EQ(LinesOf(transcript.view().substr(from.at), {"pin", "unpin", "open dialog", "save dialog", "message"}),
              (std::vector<std::string>{unpin,
                                        "open dialog: " + puzzle,
                                        pin,
                                        unpin,
                                        "open dialog: cancel",
                                        pin,
                                        unpin,
                                        "open dialog: " + missing,
                                        pin,
                                        unpin,
                                        "message: Cannot open the file \"" + missing + "\": No such file or directory.",
                                        pin,
                                        unpin,
                                        "save dialog: " + saved,
                                        pin,
                                        unpin,
                                        "save dialog: cancel",
                                        pin,
                                        unpin,
                                        pin}));
}

// A dialog opened while another program's window is active (a click on a
// panel does not activate the program) takes the focus, and the program's
// activation comes while it is shown: the satellites stay off the top until
// it is gone, a message shown after it included.
TEST_F(MainWindow, ADialogThatBringsTheActivationStaysAboveTheSatellites)
{
    OpenControls();
    const std::string puzzle = WriteFile("puzzle.txt", FileText(Puzzle));
    const std::string missing = dir_.filePath("missing.txt").toStdString();
    const std::string saved = dir_.filePath("saved.txt").toStdString();
    const std::string satellites = " fHAL fDoor fDisplay fNumberButtons fCommandButtons";
    const std::string unpin = "unpin" + satellites, pin = "pin" + satellites;
    struct Case {
        const char* name;
        std::function<void()> act;
        std::vector<std::string> lines; // after the deactivation's unpin
    };
    const Case cases[] = {
        {"open", [&] { LoadFile(puzzle); }, {"open dialog: " + puzzle, pin}},
        {"open cancelled", [&] { LoadFile("cancel"); }, {"open dialog: cancel", pin}},
        {"open with a message",
         [&] { LoadFile(missing); },
         {"open dialog: " + missing, pin, unpin,
          "message: Cannot open the file \"" + missing + "\": No such file or directory.", pin}},
        {"save",
         [&] {
             Run("save-file " + saved);
             Click(Save);
             Settle();
         },
         {"save dialog: " + saved, pin}},
    };
    for (const Case& c : cases) {
        const Mark from = Here();
        Run("deactivate");
        c.act();
        std::vector<std::string> want{unpin};
        want.insert(want.end(), c.lines.begin(), c.lines.end());
        EXPECT_EQ(LinesOf(transcript.view().substr(from.at), {"pin", "unpin", "open dialog", "save dialog", "message"}),
                  want)
            << c.name;
    }
}

TEST_F(MainWindow, SaveWritesTheGridAsNineLinesOfDigits)
{
    OpenControls();
    struct Case {
        const char* name;
        const Rows& rows;
    };
    // The empty grid, then a puzzle's solution after a solve: what the
    // grid shows, written with CR LF line ends.
    for (const auto& [name, rows] : {Case{"empty.txt", EmptyRows}, Case{"solved.txt", Solution}}) {
        if (&rows == &Solution) {
            LoadFile(WriteFile("puzzle.txt", FileText(Puzzle)));
            Click(Ignation);
            Settle();
        }
        const std::string path = dir_.filePath(name).toStdString();
        Run("save-file " + path);
        Click(Save);
        Settle();
        const std::string saved = ReadFile(path);
        EXPECT_EQ(saved.size(), 99u) << name;
        EXPECT_EQ(saved, FileText(rows)) << name;
        EXPECT_EQ(ConsoleLines().back(), std::string(name) + " saved");
    }

    // Saved and loaded again: the same grid, every digit green.
    LoadFile(dir_.filePath("solved.txt").toStdString());
    EXPECT_EQ(ConsoleLines().back(), "solved.txt loaded");
    ExpectedMain expected;
    for (int row = 0; row < 9; ++row) {
        for (int col = 0; col < 9; ++col) expected.Digit(col, row, DigitAt(Solution, col, row), false);
    }
    EXPECT_EQ(Differences(MainSurface(), expected.Surface(), GridBounds), 0);
}

TEST_F(MainWindow, AFailedSaveSaysSoAndKeepsWhatWasSaved)
{
    OpenControls();
    Drop(5, 0, 0);
    const std::string earlier = dir_.filePath("grid.txt").toStdString();
    Run("save-file " + earlier);
    Click(Save);
    Settle();
    ASSERT_EQ(ConsoleLines().back(), "grid.txt saved");
    const std::string saved = ReadFile(earlier);

    // Into a folder that does not exist: the line, no message box, nothing made.
    Drop(6, 8, 8);
    Run("save-file " + dir_.filePath("no-such-folder/grid.txt").toStdString());
    Click(Save);
    Settle();
    ASSERT_GE(ConsoleLines().size(), 2u);
    EXPECT_EQ(ConsoleLines()[ConsoleLines().size() - 2], "Error while saving grid.txt");
    EXPECT_EQ(ConsoleLines().back(), "Reason: No such file or directory");
    EXPECT_FALSE(QDir(dir_.filePath("no-such-folder")).exists());
    EXPECT_FALSE(Contains("message:"));
    EXPECT_EQ(ReadFile(earlier), saved);
    EXPECT_EQ(fMain->Grid.Cells(8, 8), "6"); // the grid as it was
}

// -------------------------------------------------------- solve and reveal

TEST_F(MainWindow, IgnationOnTheEmptyGridRevealsEveryCellInWhite)
{
    OpenControls();
    Choose(5); // chosen, never dropped
    const std::size_t lines_before = ConsoleLines().size();
    const Mark go = Here();
    Click(Ignation);
    EXPECT_FALSE(fMain->Grid.Enabled);
    EXPECT_TRUE(PaletteIs(false));
    EXPECT_TRUE(CommandsAre(false));
    EXPECT_EQ(fMain->SelectedNumber, 0);

    // A shuffled order of all 81 cells, with the last cell last.
    std::vector<QPoint> order = fMain->Resolved;
    ASSERT_EQ(order.size(), 81u);
    EXPECT_EQ(order.back(), QPoint(8, 8));
    std::vector<QPoint> row_major;
    for (int row = 0; row < 9; ++row) {
        for (int col = 0; col < 9; ++col) row_major.emplace_back(col, row);
    }
    EXPECT_NE(order, row_major);
    auto by_place = [](QPoint a, QPoint b) { return std::pair(a.y(), a.x()) < std::pair(b.y(), b.x()); };
    std::sort(order.begin(), order.end(), by_place);
    EXPECT_EQ(order, row_major);
    const std::string solved = GridTexts(); // all texts at once
    EXPECT_EQ(solved, ModelCells());
    EXPECT_EQ(solved.find('0'), std::string::npos);

    // Each step shows its cell in white, and the cell at 8, 8 comes last.
    ExpectedMain expected;
    ASSERT_TRUE(RunUntil([this] { return Events(fMain, TfMain::idReveal, rpStep).size() == 80; }, 20000, 20));
    for (int s = 0; s < 80; ++s) {
        const QPoint p = fMain->Resolved[s];
        expected.Digit(p.x(), p.y(), solved[p.y() * 9 + p.x()] - '0', true);
    }
    EXPECT_EQ(Differences(MainSurface(), expected.Surface(), GridBounds), 0);
    ASSERT_TRUE(RunUntil([this] { return Events(fMain, TfMain::idReveal, rpStep).size() == 81; }, 1000, 1));
    expected.Digit(8, 8, solved[80] - '0', true);
    EXPECT_EQ(Differences(MainSurface(), expected.Surface(), GridBounds), 0);
    Settle();
    EXPECT_EQ(ScreenDifferences(expected.Surface(), GridBounds), 0);

    // Spread over the PROCESSING sound, about eleven seconds.
    const int length = SoundLength("PROCESSING");
    EXPECT_NEAR(length, 11000, 1500);
    const auto steps = Events(fMain, TfMain::idReveal, rpStep, go);
    ASSERT_EQ(steps.size(), 81u);
    EXPECT_NEAR(steps.back().t - steps.front().t, 80.0 * (length / 81), 2);
    EXPECT_EQ(SoundTime("PROCESSING", go), go.t);
    for (const char* name : {"PROCESSING", "JUST_ONE_MOMENT", "INFO_COMPLETED"}) {
        EXPECT_EQ(CountSounds(name, go), 1) << name;
    }
    EXPECT_GE(SoundTime("INFO_COMPLETED", go), steps.back().t);

    const auto lines = ConsoleLinesSince(lines_before);
    ASSERT_EQ(lines.size(), 4u) << testing::PrintToString(lines);
    EXPECT_EQ(lines[0], "Starting resolution");
    EXPECT_EQ(lines[1], "SetValues count : 391");
    EXPECT_TRUE(std::regex_match(lines[2], std::regex("Processing time : [0-9.]+ (s|ms|\u00b5s|ns)"))) << lines[2];
    EXPECT_EQ(lines[3], "Information completed");
    EXPECT_EQ(ConsoleText().rfind("Starting resolution", 0), 0u); // wiped first

    // Commands and grid back, the palette still dark: a click places nothing.
    EXPECT_TRUE(CommandsAre(true));
    EXPECT_TRUE(PaletteIs(false));
    EXPECT_TRUE(fMain->Grid.Enabled);
    const Mark after = Here();
    ClickCell(0, 0);
    Settle();
    EXPECT_TRUE(Sounds(after).empty());
}

TEST_F(MainWindow, IgnationOnAFullGridCompletesAtOnce)
{
    OpenControls();
    LoadFile(WriteFile("full.txt", FileText(Solution)));
    const std::size_t lines_before = ConsoleLines().size();
    const Mark go = Here();
    Click(Ignation);
    Settle();
    EXPECT_TRUE(fMain->Resolved.empty());
    EXPECT_TRUE(Events(fMain, TfMain::idReveal, rpStep, go).empty());
    EXPECT_EQ(Events(fMain, TfMain::idReveal, rpEnd, go).size(), 1u);
    EXPECT_EQ(SoundNames(go), (std::vector<std::string>{"BEEP", "INFO_COMPLETED"}));
    const auto lines = ConsoleLinesSince(lines_before);
    ASSERT_GE(lines.size(), 3u) << testing::PrintToString(lines);
    EXPECT_EQ(lines[0], "Starting resolution");
    EXPECT_EQ(lines[1], "SetValues count : 0");
    EXPECT_EQ(lines.back(), "Information completed");
    EXPECT_TRUE(CommandsAre(true));
    EXPECT_EQ(GridTexts(), Joined(Solution));
}

TEST_F(MainWindow, IgnationOnAnUnsolvableGridRefusesAndGivesTheControlsBack)
{
    OpenControls();
    LoadFile(WriteFile("stuck.txt", FileText(Unsolvable)));
    const QImage picture = MainSurface().copy();
    const std::size_t lines_before = ConsoleLines().size();
    const Mark go = Here();
    Click(Ignation);
    Settle();
    EXPECT_EQ(Events(fMain, TfMain::idUnsolvable, rpStep, go).size(), 1u);
    EXPECT_TRUE(Events(fMain, TfMain::idReveal, AnyPhase, go).empty());
    EXPECT_EQ(SoundNames(go), (std::vector<std::string>{"BEEP", "I_CANNOT_DO_THAT"}));
    EXPECT_EQ(ConsoleLinesSince(lines_before),
              (std::vector<std::string>{"Starting resolution", "I'm afraid Dave that this grid cannot be resolved"}));
    EXPECT_EQ(ConsoleText(), "I'm afraid Dave that this grid cannot be resolved\n\u00a4");
    EXPECT_TRUE(PaletteIs(true));
    EXPECT_TRUE(CommandsAre(true));
    EXPECT_TRUE(fMain->Grid.Enabled);
    EXPECT_EQ(GridTexts(), Joined(Unsolvable));
    EXPECT_EQ(ModelCells(), Joined(Unsolvable));
    EXPECT_EQ(Differences(MainSurface(), picture, QRect(0, 0, 700, 505)), 0);
}

// The program ends in the middle of a search (the eye's double click, a
// close): the search stops at its first look at the stop, nothing more of
// the solve happens, and the puzzle is left as it was given.
TEST_F(MainWindow, IgnationLeftByTheEndOfTheProgramStopsTheSearchAndRevealsNothing)
{
    OpenControls();
    LoadFile(WriteFile("endless.txt", FileText(Endless)));
    session.Clock().off_thread = [&](const auto& work) {
        const std::atomic<bool> stop{true};
        work(stop);
        session.Desktop().Quit();
        return false;
    };
    const Mark go = Here();
    Click(Ignation);
    EXPECT_TRUE(session.Ended());
    // Whatever the clock would still bring.
    session.Clock().RunUntilQuiet(60000);
    EXPECT_EQ(fMain->Sudoku().SetCount, 65536);
    EXPECT_TRUE(Events(fMain, TfMain::idReveal, AnyPhase, go).empty());
    EXPECT_TRUE(Events(fMain, TfMain::idUnsolvable, AnyPhase, go).empty());
    EXPECT_EQ(SoundNames(go), (std::vector<std::string>{"BEEP"}));
    EXPECT_EQ(ConsoleText(), "Starting resolution\n\u00a4");
    EXPECT_EQ(GridTexts(), Joined(Endless));
    EXPECT_EQ(ModelCells(), Joined(Endless));
}

// Escape during a long search stops it: one console line with the
// placements so far, the puzzle as it was, the controls as after a grid that
// cannot be solved, and the grid takes drops again.
TEST_F(MainWindow, EscapeStopsTheSearchAndGivesTheGridBack)
{
    OpenControls();
    LoadFile(WriteFile("endless.txt", FileText(Endless)));
    const std::size_t lines = ConsoleLines().size();
    Run("escape-search");
    Click(Ignation);
    Settle();
    EXPECT_EQ(ConsoleLinesSince(lines),
              (std::vector<std::string>{"Starting resolution", "Search stopped after 65536 placements"}));
    EXPECT_EQ(GridTexts(), Joined(Endless));
    EXPECT_EQ(ModelCells(), Joined(Endless));
    EXPECT_TRUE(fMain->Grid.Enabled);
    EXPECT_TRUE(PaletteIs(true));
    EXPECT_TRUE(CommandsAre(true));
    Drop(5, 0, 0);
    EXPECT_EQ(fMain->Grid.Cells(0, 0), "5");
}

// A search that cannot run (no thread for it) or fails: the error report
// says why, and the console is usable again, a later search included.
TEST_F(MainWindow, ASearchThatCannotRunIsReportedAndLeavesTheConsoleUsable)
{
    OpenControls();
    LoadFile(WriteFile("puzzle.txt", FileText(Puzzle)));
    session.Clock().off_thread = [](const auto&) -> bool {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    };
    Click(Ignation);
    Settle();
    session.Clock().off_thread = {};
    EXPECT_TRUE(Contains("] report: "));
    EXPECT_TRUE(fMain->Grid.Enabled);
    EXPECT_TRUE(PaletteIs(true));
    EXPECT_TRUE(CommandsAre(true));
    EXPECT_EQ(GridTexts(), Joined(Puzzle));
    ClearTranscript(); // the report was asked for
    Click(Ignation);
    Settle();
    EXPECT_EQ(GridTexts(), Joined(Solution));
}

// ------------------------------------------------------------- quick hands
//
// What a person does faster than the choreography: drops that overlap,
// controls pressed while they change, Ignation while the palette lights up.

class QuickHands : public MainWindow { };

TEST_F(QuickHands, DropsInFlightEachEndWithTheirOwnCellAndDigit)
{
    struct Case {
        const char* how;
        std::vector<std::string> script; // each line 100 ms after the last
        std::vector<std::string> console;
        std::vector<std::string> outcomes;
    };
    const Case cases[] = {
        {"two fives by mouse on far cells",
         {"click fNumberButtons bNb5", "click fMain cell 0 0", "click fMain cell 8 8"},
         {"Dropping N\u00b05... Success", "Dropping N\u00b05... Success"},
         {"EXPLOSION", "EXPLOSION"}},
        {"a four and a seven by keyboard",
         {"click fNumberButtons bNb4", "key Right", "click fNumberButtons bNb7", "key Down"},
         {"Dropping N\u00b04... Success", "Dropping N\u00b07... Success"},
         {"EXPLOSION", "EXPLOSION"}},
        {"a four typed, a move that drops nothing and a seven typed",
         {"key 4", "key ctrl+End", "key 7"},
         {"Dropping N\u00b04... Success", "Dropping N\u00b07... Success"},
         {"EXPLOSION", "EXPLOSION"}},
        {"a refused five while a placed one falls",
         {"click fNumberButtons bNb5", "click fMain cell 0 0", "click fMain cell 0 5"},
         {"Dropping N\u00b05... Success", "Dropping N\u00b05... Failed"},
         {"EXPLOSION", "PLOUF"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Restart();
        OpenControls();
        const std::size_t lines = ConsoleLines().size();
        const Mark start = Here();
        for (const std::string& line : c.script) {
            Run(line);
            Advance(100);
        }
        EXPECT_GE(TfDropNumber::AliveCount(), 2);
        Settle();
        EXPECT_EQ(DropLines(lines), c.console);
        std::vector<std::string> outcomes;
        for (const std::string& name : SoundNames(start)) {
            if (name == "EXPLOSION" || name == "PLOUF") outcomes.push_back(name);
        }
        EXPECT_EQ(outcomes, c.outcomes);
        EXPECT_EQ(PictureAgainstModel(), 0);
        EXPECT_EQ(GridTexts(), ModelCells());
    }
}

TEST_F(QuickHands, WhatChangesBeforeTheExplosionDoesNotChangeWhatItShows)
{
    struct Case {
        const char* how;
        std::string meanwhile; // during the zoom of a 5 dropped on (2, 2)
        std::vector<std::string> drops;
    };
    const std::vector<std::string> success{"Dropping N\u00b05... Success"};
    // New takes the 5 off the grid: its drop ends without a word.
    for (const Case& c : {Case{"seven chosen", "click fNumberButtons bNb7", success},
                          Case{"delete chosen", "click fNumberButtons SpeedButton1", success},
                          Case{"New", "click fCommandButtons bNew", {}}}) {
        SCOPED_TRACE(c.how);
        Restart();
        OpenControls();
        const std::size_t lines = ConsoleLines().size();
        Choose(5);
        ClickCell(2, 2);
        Advance(200);
        Run(c.meanwhile);
        Settle();
        EXPECT_EQ(DropLines(lines), c.drops);
        EXPECT_EQ(PictureAgainstModel(), 0);
        EXPECT_EQ(GridTexts(), ModelCells());
    }
}

TEST_F(QuickHands, IgnationWhileThePaletteLightsUpLeavesTheConsoleUsable)
{
    struct Case {
        const char* grid;
        const Rows* rows;
        bool palette; // lit after the solve
    };
    for (const Case& c : {Case{"full", &Solution, false}, Case{"unsolvable", &Unsolvable, true}}) {
        SCOPED_TRACE(c.grid);
        Restart();
        Start();
        ClickPlay();
        // The commands are lit some seconds before the palette.
        ASSERT_TRUE(RunUntil([] { return fCommandButtons->bIgnation->Enabled(); }, 30000, 10));
        ASSERT_EQ(fNumberButtons->State(), TfNumberButtons::TState::Activating);
        Run("open-file " + WriteFile(std::string(c.grid) + ".txt", FileText(*c.rows)));
        Click(Load);
        Click(Ignation);
        Settle();
        EXPECT_TRUE(fDoor->Opened);
        EXPECT_EQ(fNumberButtons->State(), TfNumberButtons::TState::Active);
        EXPECT_TRUE(CommandsAre(true));
        EXPECT_TRUE(PaletteIs(c.palette));
        EXPECT_TRUE(fMain->Grid.Enabled);
    }
}

TEST_F(QuickHands, PlayAtAnyMomentOfTheChainsLeavesOneConsole)
{
    // A second (and third) PLAY at moments of the opening chain, and of the
    // closing chain that follows a settled opening.
    for (const bool closing : {false, true}) {
        for (double first = 0; first <= 15000; first += 500) {
            for (const double second : {-1.0, 300.0}) {
                const std::string why = std::string(closing ? "closing" : "opening") + ", PLAY at +" +
                                        std::to_string(int(first)) + " then +" + std::to_string(int(second));
                SCOPED_TRACE(why);
                Restart();
                Start();
                if (closing) {
                    ClickPlay();
                    Settle(30000);
                }
                ClickPlay();
                Advance(first);
                if (fMain->bPlay->Enabled()) ClickPlay();
                if (second >= 0) {
                    Advance(second);
                    if (fMain->bPlay->Enabled()) ClickPlay();
                }
                Settle(60000);
                ExpectOneConsole(why);
                if (HasFailure()) return;
            }
        }
    }
}

TEST_F(QuickHands, NewWhileTheControlsSwitchOffLightsNoButtonUnderTheCover)
{
    OpenControls();
    ClickPlay();
    // Some palette buttons are off already, New is still lit.
    ASSERT_TRUE(RunUntil([] { return !fNumberButtons->bNb5->Enabled(); }, 5000, 10));
    ASSERT_TRUE(fCommandButtons->bNew->Enabled());
    Click(New);
    Settle(60000);
    EXPECT_FALSE(fDoor->Opened);
    ExpectOneConsole("New during the switching off");
}

TEST_F(QuickHands, SolveCountsPast32Bits)
{
    OpenControls();
    Rows one_empty = Solution;
    one_empty[0] = "034678912";
    LoadFile(WriteFile("one.txt", FileText(one_empty)));
    const std::size_t lines = ConsoleLines().size();
    Click(Ignation);
    ASSERT_TRUE(Events(fMain, TfMain::idReveal, rpEnd).empty());
    // The search has run: its count is shown when the reveal ends.
    fMain->Sudoku().SetCount = 5'000'000'123LL;
    Settle();
    const auto shown = ConsoleLinesSince(lines);
    EXPECT_NE(std::find(shown.begin(), shown.end(), "SetValues count : 5000000123"), shown.end())
        << testing::PrintToString(shown);
}

// ------------------------------------------------------------------ puzzles from elsewhere

TEST_F(QuickHands, TypingIsThePaletteButtonAndAClickOnTheCurrentCell)
{
    // Each pair: what a person types, and the clicks it stands for, each
    // line once the last has settled (a click would otherwise meet the drop
    // window still zooming over the grid; quick typing is a case of the
    // drops in flight).
    struct Case {
        const char* how;
        std::vector<std::string> typed, clicked;
    };
    const Case cases[] = {
        {"a digit", {"key 5"}, {"click fNumberButtons bNb5", "click fMain cell 0 0"}},
        // A typed number is never dropped by a move: the move only makes
        // another cell current.
        {"digits and moves",
         {"key 4", "key Right", "key 7", "key Down", "key 9"},
         {"click fNumberButtons bNb4", "click fMain cell 0 0", "click fNumberButtons bNb7", "click fMain cell 1 0",
          "click fNumberButtons bNb9", "click fMain cell 1 1"}},
        {"a refused digit",
         {"key 3", "key Right", "key 3"},
         {"click fNumberButtons bNb3", "click fMain cell 0 0", "click fNumberButtons bNb3", "click fMain cell 1 0"}},
        {"Delete, Backspace, 0 and the dot",
         {"key 6", "key Delete", "key 2", "key BackSpace", "key 8", "key 0", "key 1", "key ."},
         {"click fNumberButtons bNb6", "click fMain cell 0 0", "click fNumberButtons SpeedButton1",
          "click fMain cell 0 0", "click fNumberButtons bNb2", "click fMain cell 0 0",
          "click fNumberButtons SpeedButton1", "click fMain cell 0 0", "click fNumberButtons bNb8",
          "click fMain cell 0 0", "click fNumberButtons SpeedButton1", "click fMain cell 0 0",
          "click fNumberButtons bNb1", "click fMain cell 0 0", "click fNumberButtons SpeedButton1",
          "click fMain cell 0 0"}},
    };
    struct Outcome {
        std::vector<std::string> sounds, console;
        std::string cells;
        QImage main, palette;
    };
    const auto play = [&](const std::vector<std::string>& script) {
        Restart();
        OpenControls();
        const std::size_t lines = ConsoleLines().size();
        const Mark start = Here();
        for (const std::string& line : script) {
            Run(line);
            Settle();
        }
        return Outcome{SoundNames(start), ConsoleLinesSince(lines), GridTexts(), MainSurface(),
                       fNumberButtons->GetSurface()};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const Outcome typed = play(c.typed);
        EXPECT_EQ(GridTexts(), ModelCells());
        EXPECT_EQ(PictureAgainstModel(), 0);
        // Typing marks the current cell; the clicks leave it unmarked.
        ASSERT_TRUE(fMain->MarkedCell());
        const QRect marked = CellRect(fMain->MarkedCell()->x(), fMain->MarkedCell()->y());
        const Outcome clicked = play(c.clicked);
        EXPECT_FALSE(fMain->MarkedCell());
        EXPECT_EQ(typed.sounds, clicked.sounds);
        EXPECT_EQ(typed.console, clicked.console);
        EXPECT_EQ(typed.cells, clicked.cells);
        EXPECT_EQ(Differences(typed.main, clicked.main) - Differences(typed.main, clicked.main, marked), 0);
        EXPECT_EQ(Differences(typed.palette, clicked.palette), 0);
    }

    // With the palette dark nothing is dropped, by keys as by clicks.
    Restart();
    Start();
    const Mark dark = Here();
    Run("key 5");
    Run("key Delete");
    Settle();
    EXPECT_TRUE(SoundNames(dark).empty());
    EXPECT_EQ(GridTexts(), std::string(81, '0'));
}

TEST_F(QuickHands, PasteLoadsAPuzzleAsOpenDoesAndCopyGivesOneLine)
{
    const std::string line = "53..7....6..195....98....6.8...6...34..8.3..17...2...6.6....28....419..5....8..79";
    // Before the console is open, Open is not allowed: neither is a paste.
    Start();
    Run("clipboard " + line);
    Run("key ctrl+v");
    Settle();
    EXPECT_EQ(GridTexts(), std::string(81, '0'));

    struct Case {
        const char* key;
        std::string clipboard;
    };
    const Case cases[] = {
        {"ctrl+v", line},
        {"shift+Insert", "#A from a web page\\n" + Joined(Puzzle)},
        {"ctrl+V", std::string(line).replace(2, 1, "-").replace(3, 1, "-")}, // not one mark: fails below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Restart();
        OpenControls();
        Drop(9, 4, 4);
        const std::string before = GridTexts();
        const std::size_t lines = ConsoleLines().size();
        Run("clipboard " + c.clipboard);
        Run(std::string("key ") + c.key);
        Settle();
        if (&c == &cases[2]) {
            EXPECT_EQ(ConsoleLinesSince(lines),
                      (std::vector<std::string>{"Error: the clipboard holds no puzzle: 79 cells read, 81 needed"}));
            EXPECT_EQ(GridTexts(), before);
            continue;
        }
        EXPECT_EQ(ConsoleLinesSince(lines), (std::vector<std::string>{"New grid", "Clipboard loaded"}));
        EXPECT_EQ(GridTexts(), Joined(Puzzle));
        EXPECT_EQ(ModelCells(), Joined(Puzzle));
        EXPECT_EQ(PictureAgainstModel(), 0);

        // Copy: one line of 81, '.' for an empty cell, and a line feed.
        Run("key ctrl+c");
        EXPECT_EQ(session.Desktop().ClipboardText().toStdString(), line + "\n");
        EXPECT_TRUE(Contains("clipboard: " + line + "\\n"));
    }
}

TEST_F(QuickHands, FilesOfOtherProgramsOpenByDialogOrDrop)
{
    const std::string line = "53..7....6..195....98....6.8...6...34..8.3..17...2...6.6....28....419..5....8..79";
    std::string framed; // a Simple Sudoku .ss file
    for (int row = 0; row < 9; ++row) {
        if (row == 3 || row == 6) framed += "---+---+---\n";
        for (int col = 0; col < 9; ++col) framed += std::string(col == 3 || col == 6 ? "|" : "") + line[row * 9 + col];
        framed += "\n";
    }
    const std::string sdk = WriteFile("puzzle.sdk", "#A someone\n[Puzzle]\n" + FileText(Puzzle, "\n") + "[State]\n1\n");
    const std::string ss = WriteFile("Puzzle.SS", framed);
    const std::string txt = WriteFile("line.txt", line + "\n"); // our own format reads nine lines only

    // Dropped before the console is open: refused, nothing read.
    Start();
    Run("drop-file fMain 200 200 " + sdk);
    Settle();
    EXPECT_EQ(GridTexts(), std::string(81, '0'));

    struct Case {
        const char* how;
        std::string command, path, loaded;
    };
    const Case cases[] = {
        {"an .sdk opened", "open-file", sdk, "puzzle.sdk loaded"},
        {"an .ss dropped", "drop-file fMain 200 200", ss, "Puzzle.SS loaded"},
        {"one line in a .txt", "open-file", txt,
         "Error: line.txt is not a valid file\nReason: line 1 is not nine digits: '.' at column 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Restart();
        OpenControls();
        const std::size_t lines = ConsoleLines().size();
        Run(c.command + " " + c.path);
        if (c.command == "open-file") Click(Load);
        Settle();
        const bool valid = c.loaded.find("Error") == std::string::npos;
        // A file that is no grid leaves a new grid, said again.
        std::vector<std::string> said{"New grid"};
        for (QString line : QString::fromStdString(c.loaded).split(u'\n')) said.push_back(line.toStdString());
        if (!valid) said.push_back("New grid");
        EXPECT_EQ(ConsoleLinesSince(lines), said);
        EXPECT_EQ(GridTexts(), valid ? Joined(Puzzle) : std::string(81, '0'));
        EXPECT_EQ(PictureAgainstModel(), 0);
    }
    EXPECT_EQ(session.Desktop().OpenFilters(),
              (QStringList{"All files (*)", "Grid files (*.txt)", "Sudoku files (*.sdk *.ss)"}));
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
