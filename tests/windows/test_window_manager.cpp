// SPDX-License-Identifier: GPL-3.0-or-later
// The whole program on the stage under what a window manager does: the eye's
// double click with each button, closes sent to each window, moves of the
// main window (the console moves as one), and the drag by the panel.
#include <QRect>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "stage_kit.h"
#include "windows/door.h"
#include "windows/drop_number.h"
#include "windows/forms.h"
#include "windows/layout.h"
#include "windows/main_form.h"
#include "windows/named_points.h"
#include "windows/number_buttons.h"
#include "windows/program.h"

namespace {

const char* const Satellites[] = {"fHAL", "fDoor", "fDisplay", "fNumberButtons", "fCommandButtons"};

// Client points of the main window's plain parts.
const QPoint PanelRight(680, 300);  // the panel's plain metal, right of the console
const QPoint PanelBottom(300, 485); // below the palette

} // namespace

class WindowManager : public ProgramStage {
public:
    void TearDown() override { EXPECT_FALSE(Contains("report:")) << transcript.str(); }

    platform::StageDesktop& Desktop() { return session.Desktop(); }
    // One run until quiet, without watching the console.
    void Settle(double limit_ms = 60000) { session.Clock().RunUntilQuiet(limit_ms); }
    void Start()
    {
        Settle(20000);
        ASSERT_TRUE(fMain->bPlay->Enabled());
    }
    void OpenControls()
    {
        Start();
        Click("fMain", PlayPoint);
        Settle(30000);
        ASSERT_EQ(fNumberButtons->State(), TfNumberButtons::TState::Active);
    }
    QPoint MainAt() { return Desktop().Places("fMain").at(0).topLeft(); }
    // Every shown window of the program with its top-left, the drops last.
    std::vector<std::pair<std::string, QPoint>> Places()
    {
        std::vector<std::pair<std::string, QPoint>> places;
        for (const char* name :
             {"fMain", "fHAL", "fDoor", "fDisplay", "fNumberButtons", "fCommandButtons", "fDropNumber"}) {
            for (const QRect& place : Desktop().Places(name)) places.emplace_back(name, place.topLeft());
        }
        return places;
    }

    using StageKit::Choose;
    using StageKit::Click;
    using WindowStage::session;
};

TEST_F(WindowManager, OnlyTheLeftButtonsDoubleClickOnTheEyeEndsTheProgram)
{
    using platform::MouseButton;
    session.Clock().RunFor(1500); // powering on
    for (MouseButton button : {MouseButton::Right, MouseButton::Middle}) {
        ASSERT_TRUE(Desktop().DoubleClick("fHAL", 112, 112, button));
        EXPECT_FALSE(session.Ended()) << "button " << static_cast<int>(button);
    }
    // The console carries on: it powers on and opens the door.
    OpenControls();
    EXPECT_TRUE(fDoor->Opened);
    ASSERT_TRUE(Desktop().DoubleClick("fHAL", 112, 112, MouseButton::Left));
    EXPECT_TRUE(session.Ended());
}

// A close at several moments: the satellites ignore theirs, the main
// window's ends the program at once, and every window goes with it.
struct Moment {
    const char* name;
    std::function<void(WindowManager&)> reach;
};

class CloseAt : public WindowManager, public testing::WithParamInterface<Moment> { };

TEST_P(CloseAt, OnlyTheMainWindowsCloseEndsTheProgram)
{
    GetParam().reach(*this);
    ASSERT_FALSE(session.Ended());
    const auto shown = Places();
    const std::size_t mark = transcript.str().size();
    for (const char* satellite : Satellites) {
        Desktop().RequestClose(satellite);
        EXPECT_FALSE(session.Ended()) << satellite;
    }
    EXPECT_EQ(Places(), shown);

    const double now = session.Clock().Now();
    ASSERT_TRUE(Desktop().RequestClose("fMain"));
    EXPECT_TRUE(session.Ended());
    // Nothing else happened on the way out, exactly as the eye's double click.
    std::string end = "[" + std::to_string(static_cast<long long>(now)) + "] exit\n";
    EXPECT_EQ(transcript.str().substr(mark), end);

    program_.reset();
    EXPECT_TRUE(Desktop().WindowList().empty());
    EXPECT_EQ(TfDropNumber::AliveCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Moments, CloseAt,
                         testing::Values(Moment{"PoweringOn", [](WindowManager& t) { t.session.Clock().RunFor(1500); }},
                                         Moment{"DropInFlight",
                                                [](WindowManager& t) {
                                                    t.OpenControls();
                                                    t.Choose(5);
                                                    t.Click("fMain", CellPoint(4, 4));
                                                    ASSERT_EQ(TfDropNumber::AliveCount(), 1);
                                                }},
                                         Moment{"PoweringOff",
                                                [](WindowManager& t) {
                                                    t.OpenControls();
                                                    t.Click("fMain", OffPoint);
                                                    // Into the main window's fade.
                                                    for (int i = 0;
                                                         i < 3000 && fMain->Image->Blend().SourceConstantAlpha > 128;
                                                         ++i) {
                                                        t.session.Clock().RunFor(100);
                                                    }
                                                    ASSERT_LE(fMain->Image->Blend().SourceConstantAlpha, 128);
                                                }}),
                         [](const testing::TestParamInfo<Moment>& info) { return std::string(info.param.name); });

TEST_F(WindowManager, AMoveOfTheMainWindowCarriesTheWholeConsole)
{
    OpenControls();
    Choose(5);
    Click("fMain", CellPoint(0, 0)); // a drop in flight, then the shake
    ASSERT_EQ(Desktop().Places("fDropNumber").size(), 1u);

    QPoint home = MainAt();
    for (const QPoint offset : {QPoint(-137, 61), QPoint(40, -25)}) {
        const auto before = Places();
        ASSERT_TRUE(Desktop().MoveByWindowManager("fMain", home + offset));
        const auto after = Places();
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < after.size(); ++i) {
            EXPECT_EQ(after[i].second - before[i].second, offset) << after[i].first;
        }
        home += offset;
        EXPECT_EQ(fMain->BoundsRect().topLeft(), home);
    }

    // The drop's explosion shakes the window where it now is, and leaves it there.
    Settle();
    EXPECT_TRUE(Contains("sound EXPLOSION"));
    EXPECT_EQ(MainAt(), home);
    EXPECT_EQ(fMain->Grid.Cells(0, 0), "5");

    // The next drop opens over the cell's new place: the cell at the
    // middle of its 200 x 200 window.
    Choose(6);
    Click("fMain", CellPoint(1, 0));
    const auto drops = Desktop().Places("fDropNumber");
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0].topLeft(), home + layout::Cell(1, 0).topLeft() - QPoint(85, 85));
    Settle();
    EXPECT_EQ(MainAt(), home);
    EXPECT_EQ(fMain->Grid.Cells(1, 0), "6");
}

// Every satellite sits at the main window's place plus its offset, however
// the window manager moves the console: the main window itself, or one of
// the satellites (an Alt-drag on the eye, the door or the console, or a window kept on
// the screen at its edge), which the whole console then follows.
TEST_F(WindowManager, EveryWindowSitsAtItsOffsetWhicheverWindowIsMoved)
{
    OpenControls();
    const std::pair<const char*, QPoint> offsets[] = {{"fDoor", layout::DoorOffset},
                                                      {"fHAL", layout::EyeOffset},
                                                      {"fDisplay", layout::ConsoleOffset},
                                                      {"fNumberButtons", layout::PaletteOffset},
                                                      {"fCommandButtons", layout::CommandsOffset}};
    struct Case {
        const char* window;
        QPoint by;
    };
    for (const Case& c :
         {Case{"fMain", {-137, 61}}, Case{"fNumberButtons", {0, -86}}, Case{"fHAL", {12, 30}}, Case{"fDoor", {-40, 5}},
          Case{"fCommandButtons", {7, -3}}, Case{"fDisplay", {-25, 14}}, Case{"fMain", {160, -60}}}) {
        SCOPED_TRACE(c.window);
        const QPoint home = MainAt();
        ASSERT_TRUE(Desktop().MoveByWindowManager(c.window, Desktop().Places(c.window).at(0).topLeft() + c.by));
        session.Clock().RunDue();
        EXPECT_EQ(MainAt(), home + c.by);
        for (const auto& [name, offset] : offsets) {
            EXPECT_EQ(Desktop().Places(name).at(0).topLeft(), MainAt() + offset) << name;
        }
    }
}

TEST_F(WindowManager, APressOnThePlainPanelHandsTheMoveToTheWindowManager)
{
    struct Case {
        QPoint at;
        bool moves;
    };
    auto press = [this](const Case& c) {
        const std::size_t before = Desktop().SystemMoves().size();
        Click("fMain", c.at);
        const auto& moves = Desktop().SystemMoves();
        EXPECT_EQ(moves.size() - before, c.moves ? 1u : 0u) << c.at.x() << "," << c.at.y();
        if (c.moves && !moves.empty()) {
            EXPECT_EQ(moves.back(), "fMain");
        }
    };
    // The buttons, disabled until the power-on ends, are no handle.
    for (const Case& c :
         {Case{PanelRight, true}, Case{PanelBottom, true}, Case{OffPoint, false}, Case{PlayPoint, false}}) {
        press(c);
    }
    OpenControls();
    // Nor is the grid, even with no digit chosen.
    for (const Case& c : {Case{CellPoint(0, 0), false}, Case{CellPoint(8, 8), false}, Case{PanelRight, true}}) {
        press(c);
    }
    EXPECT_FALSE(session.Ended());
}

// A script may name what it points at: a button of its window, or a cell of
// the main window's grid; the name means the middle of what it names.
TEST_F(WindowManager, NamedPointsAreTheMiddlesOfButtonsAndCells)
{
    struct Case {
        const char* window;
        std::vector<std::string> name;
        std::optional<QPoint> want;
    };
    for (const Case& c : std::vector<Case>{
             {"fMain", {"bPlay"}, QPoint(40, 163)},
             {"fMain", {"bOff"}, QPoint(40, 39)},
             {"fMain", {"cell", "0", "0"}, QPoint(121, 89)},
             {"fMain", {"cell", "8", "5"}, QPoint(361, 239)},
             {"fNumberButtons", {"bNb5"}, QPoint(165, 33)},
             {"fNumberButtons", {"SpeedButton1"}, QPoint(335, 33)},
             {"fCommandButtons", {"bIgnation"}, QPoint(193, 35)},
             {"fMain", {"cell", "9", "0"}, std::nullopt},
             {"fNumberButtons", {"cell", "0", "0"}, std::nullopt},
             {"fMain", {"bNb5"}, std::nullopt},
             {"fNoSuchWindow", {"bPlay"}, std::nullopt},
         }) {
        EXPECT_EQ(NamedPoint(c.window, c.name), c.want) << c.window << " " << c.name[0];
    }
    std::istringstream script("click fMain bNope");
    std::ostringstream errors;
    EXPECT_EQ(session.RunScript(script, errors), 1);
    EXPECT_EQ(errors.str(), "script line 1: nothing called bNope in fMain\n");
}
