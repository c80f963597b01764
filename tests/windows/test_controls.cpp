// SPDX-License-Identifier: GPL-3.0-or-later
// The number palette and the command panel under the simulated clock: their
// start-up look, the stepped activation and deactivation, button redraws,
// clicks and the requests they ignore or defer.
#include <QImage>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "console/display.h"
#include "imaging/layered_image.h"
#include "imaging/rect.h"
#include "render/render_message.h"
#include "stage_kit.h"
#include "windows/command_buttons.h"
#include "windows/forms.h"
#include "windows/main_form.h"
#include "windows/number_buttons.h"

namespace {

// The plate with a socket under each button, plus whatever `then` draws.
QImage ExpectedLook(const TfLayeredForm& form, const char* plate, const char* socket,
                    const std::function<void(TLayeredImage&)>& then = {})
{
    // The layered image is handed a pointer to this canvas, so the canvas is declared first and
    // destroyed last.
    Canvas canvas(QSize(form.Width(), form.Height()));
    TLayeredImage image(&canvas, false);
    image.SetBackground(*LoadPngToBmp(plate));
    const auto socket_image = LoadPngToBmp(socket);
    // Socket places come from the form itself, so a button that moves takes its expected socket
    // along. The comparison checks what is drawn at each button, not where the buttons ought to
    // be.
    for (const auto& button : form.Buttons()) {
        image.Draw(socket_image.get(), socket_image->rect(), button->BoundsRect(), dmOver, 255);
    }
    image.Push();
    if (then) then(image);
    // The copy owns its pixels, so it stays valid after the canvas and the layered image go at the
    // end of the function.
    return image.Surface().copy();
}

// A lit palette button: the blue face and its digit, brighter when down.
void DrawLitNumber(TLayeredImage& image, const TSpeedButton& button, bool down)
{
    // The digit image is picked by tag: tag 5 loads NB5_WHITE and tag 99 loads NB99_WHITE. The
    // face goes first, since the digit is laid over it.
    const auto face = LoadPngToBmp("ROUND_BLUE");
    const auto digit = LoadPngToBmp("NB" + std::to_string(button.Tag) + "_WHITE");
    image.Draw(face.get(), face->rect(), button.BoundsRect(), dmClearRect, down ? 255 : 150);
    image.Draw(digit.get(), digit->rect(), button.BoundsRect(), dmOver, down ? 200 : 100);
}

QImage CoveredPalette(const TfNumberButtons& palette)
{
    return ExpectedLook(palette, "NUMBER_BTN_BK", "ROUND_BUTTON",
                        [](TLayeredImage& image) { image.DrawBitmap(*LoadPngToBmp("NUMBER_COVER"), dmOver, 255); });
}

// No button has tag 0, so the default draws all ten as lit but not pressed: faces at 150 and
// digits at 100. With down_tag 5, button 5 alone gets 255 and 200.
QImage LitPalette(const TfNumberButtons& palette, int down_tag = 0)
{
    return ExpectedLook(palette, "NUMBER_BTN_BK", "ROUND_BUTTON", [&](TLayeredImage& image) {
        for (const auto& button : palette.Buttons()) DrawLitNumber(image, *button, button->Tag == down_tag);
    });
}

// Tags of the buttons in the order their redraw steps came.
template <class Form> std::vector<int> RedrawnTags(const std::vector<Event>& events, const Form& form, double from = 0)
{
    // `from` is a time on the trace's clock and events earlier than it are skipped, which keeps
    // redraws from before the stage under test out of the list. Each event's data must lead back
    // to a button of this same form, as the result is dereferenced unchecked.
    std::vector<int> tags;
    for (const Event& e : Matching(events, &form, Form::idRedraw, rpStep)) {
        if (e.t >= from) tags.push_back(form.ButtonFromData(e.data)->Tag);
    }
    return tags;
}

// The point is relative to the form, which is what the click lines of the scripts are given.
QPoint Centre(const TSpeedButton& button)
{
    return button.BoundsRect().center();
}

} // namespace

// Stages the palette together with a console and a main window, because the tests read the
// console's text, the main window's SelectedNumber and the cue it gets when the controls are off.
// The forms are also reached through the globals fMain and fNumberButtons, which must point at the
// fixture's own objects while a test runs.
class Controls : public WindowStage {
protected:
    void SetUp() override
    {
        display_ = std::make_unique<TfDisplay>();
        main_ = MakeForm<TfMain>(1u);
        fMain = main_.get();
        palette_ = MakeForm<TfNumberButtons>();
        fNumberButtons = palette_.get();
        palette_->Window().Move(100, 600);
        palette_->Window().Show();
    }
    void TearDown() override
    {
        // Each global is cleared before its form is destroyed, so nothing run by the destructor
        // can reach a half-destroyed form through it. The order is the reverse of SetUp.
        fNumberButtons = nullptr;
        palette_.reset();
        fMain = nullptr;
        main_.reset();
        display_.reset();
    }

    void Request(TfNumberButtons::IdType id) { PostRender(fNumberButtons, id, 0); }
    // Activation takes 30 x 40 ms, 500 ms, 50 x 40 ms and 10 x 100 ms.
    void Activate()
    {
        Request(TfNumberButtons::idUncover);
        // The stages add up to 1200 + 500 + 2000 + 1000 = 4700 ms, which leaves 300 ms to spare.
        // Longer stages need a longer run here.
        RunFor(5000);
        // A failed ASSERT returns from this helper only; the test that called it carries on.
        ASSERT_EQ(palette_->State(), TfNumberButtons::TState::Active);
    }
    // Console texts as they appeared while running `ms`, one per change.
    std::vector<QString> ConsoleWhile(double ms)
    {
        // The text already showing is the first entry, so the list is never empty and back() is
        // valid even when nothing changes. The console is sampled every 50 ms, so a text that
        // comes and goes between two samples is not seen.
        std::vector<QString> seen{fDisplay->VisibleText()};
        for (double t = 0; t < ms; t += 50) {
            RunFor(50);
            if (fDisplay->VisibleText() != seen.back()) seen.push_back(fDisplay->VisibleText());
        }
        return seen;
    }
    static bool AnyContains(const std::vector<QString>& texts, const QString& part)
    {
        return std::any_of(texts.begin(), texts.end(), [&](const QString& t) { return t.contains(part); });
    }

    std::unique_ptr<TfDisplay> display_;
    FormPtr<TfMain> main_;
    FormPtr<TfNumberButtons> palette_;
};

TEST_F(Controls, PaletteStartsCoveredWithItsSocketsKept)
{
    RunFor(200);
    EXPECT_EQ(Differences(palette_->GetSurface(), CoveredPalette(*palette_)), 0);
    EXPECT_EQ(palette_->State(), TfNumberButtons::TState::Inactive);
    for (const auto& button : palette_->Buttons()) EXPECT_FALSE(button->Enabled()) << button->Name().toStdString();

    // With the cover slid away and nothing lit yet the plate shows its
    // sockets: the start-up redraws of the disabled buttons left them alone.
    Request(TfNumberButtons::idUncover);
    // Uncovering, the pause and the slide take 1200 + 500 + 2000 = 3700 ms, so this stops 10 ms
    // before the lighting is due. A change to any of those times moves this number too.
    RunFor(3690);
    EXPECT_EQ(Differences(palette_->GetSurface(), ExpectedLook(*palette_, "NUMBER_BTN_BK", "ROUND_BUTTON")), 0);
    EXPECT_FALSE(Contains("report:"));
}

TEST_F(Controls, PaletteActivationUncoversThenLightsButtonsInCreationOrder)
{
    Run("wait 100\ntrace on");
    Request(TfNumberButtons::idUncover);
    const std::vector<QString> console = ConsoleWhile(9000);
    const auto events = Trace();

    const auto uncover = Matching(events, fNumberButtons, TfNumberButtons::idUncover, rpStep);
    ASSERT_EQ(uncover.size(), 30u);
    // at(0) throws if the event never came, and the test then fails with a message. Plain indexing
    // is kept for lists whose size has been asserted first.
    const double uncover_end = Matching(events, fNumberButtons, TfNumberButtons::idUncover, rpEnd).at(0).t;
    const auto slide = Matching(events, fNumberButtons, TfNumberButtons::idCoverAway, rpBegin);
    ASSERT_EQ(slide.size(), 1u);
    // Times can be compared exactly because the clock is simulated: a pause lasts 500 ms to the
    // dot, whatever the speed of the machine.
    EXPECT_EQ(slide[0].t - uncover_end, 500) << "the pause before the cover slides";
    EXPECT_EQ(Matching(events, fNumberButtons, TfNumberButtons::idCoverAway, rpStep).size(), 50u);
    const auto sounds = Matching(events, fNumberButtons, TfNumberButtons::idPlainSound, rpSoundStart);
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds[0].t, slide[0].t) << "SLIDEDOOR starts with the slide";

    const double lighting = Matching(events, fNumberButtons, TfNumberButtons::idLightButtons, rpBegin).at(0).t;
    // Counting from the start of the lighting leaves out earlier redraws. The order is neither
    // numeric nor by place on the plate; 99 is the tenth button, Delete.
    EXPECT_EQ(RedrawnTags(events, *palette_, lighting), (std::vector<int>{6, 8, 9, 5, 1, 3, 2, 4, 7, 99}));
    const auto lit = Matching(events, fNumberButtons, TfNumberButtons::idLightButtons, rpStep);
    ASSERT_EQ(lit.size(), 10u);
    for (std::size_t i = 1; i < lit.size(); ++i) EXPECT_EQ(lit[i].t - lit[i - 1].t, 100);

    EXPECT_EQ(palette_->State(), TfNumberButtons::TState::Active);
    EXPECT_EQ(Differences(palette_->GetSurface(), LitPalette(*palette_)), 0);
    // The success line may have given way to later text, so any sample may hold it, while the
    // prompt must be what the console ends on.
    EXPECT_TRUE(AnyContains(console, "Activating controls... Success"));
    EXPECT_TRUE(console.back().startsWith("Drop a few numbers or OPEN a file\nPress IGNATION when ready"))
        << console.back().toStdString();
}

TEST_F(Controls, PaletteClickBeepsAppliesTheGroupAndSelects)
{
    Activate();
    struct Case {
        int tag;             // button clicked
        int want_down;       // tag of the button down afterwards, 0 for none
        std::size_t reports; // Id 41 cues the click caused
    };
    // Down: the group notice reaches all ten, and the clicked one reports
    // again on release. Released by a second click: only that one reports.
    for (const auto& [tag, want_down, reports] : std::vector<Case>{{5, 5, 11}, {8, 8, 11}, {8, 0, 1}, {99, 99, 11}}) {
        ClearTranscript();
        Run("trace on");
        const auto& buttons = palette_->Buttons();
        // The first star takes the iterator's element and the second the button it points to. A
        // tag that no button has would dereference end().
        const auto& button =
            **std::find_if(buttons.begin(), buttons.end(), [&](const auto& b) { return b->Tag == tag; });
        const QPoint at = Centre(button);
        Run("click fNumberButtons " + std::to_string(at.x()) + " " + std::to_string(at.y()) + "\nwait 200\ntrace off");
        const auto events = Trace();
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events[0].window_name + " " + std::to_string(events[0].id) + " " + events[0].name + " " +
                      platform::PhaseName(events[0].phase),
                  "fNumberButtons 1 idBeep rpCue")
            << "the press beeps before anything else";
        EXPECT_EQ(Matching(events, fNumberButtons, TfNumberButtons::idRedraw, rpCue).size(), reports)
            << "click on " << tag;
        // In the third case no button is down afterwards, yet the selection is still 8: the main
        // window follows the last button clicked, not the one held down.
        EXPECT_EQ(fMain->SelectedNumber, tag) << "also when the click released the button";
        for (const auto& b : buttons) EXPECT_EQ(b->Down(), b->Tag == want_down) << b->Name().toStdString();
        EXPECT_EQ(Differences(palette_->GetSurface(), LitPalette(*palette_, want_down)), 0) << "click on " << tag;
    }

    // Releasing every button keeps the selection; disabling shows the sockets.
    palette_->EnableNumbers(true);
    RunFor(100);
    EXPECT_EQ(fMain->SelectedNumber, 99);
    EXPECT_EQ(Differences(palette_->GetSurface(), LitPalette(*palette_)), 0);
    palette_->EnableNumbers(false);
    RunFor(100);
    EXPECT_EQ(Differences(palette_->GetSurface(), ExpectedLook(*palette_, "NUMBER_BTN_BK", "ROUND_BUTTON")), 0);
    ClearTranscript();
    // The point has to lie on a button: on the bare plate silence would prove nothing about
    // disabled buttons.
    Run("trace on\nclick fNumberButtons 35 33\nwait 100");
    EXPECT_TRUE(Matching(Trace(), fNumberButtons, TfNumberButtons::idBeep, rpCue).empty())
        << "a disabled button does not beep";
}

TEST_F(Controls, PaletteDeactivationCoversAgainAndTellsTheMainWindow)
{
    Activate();
    // The trace starts only after the activation is over, so the events below belong to the
    // switch-off alone.
    Run("wait 4000\ntrace on");
    Request(TfNumberButtons::idSwitchOff);
    const std::vector<QString> console = ConsoleWhile(8000);
    const auto events = Trace();

    const double off = Matching(events, fNumberButtons, TfNumberButtons::idSwitchOff, rpBegin).at(0).t;
    EXPECT_EQ(RedrawnTags(events, *palette_, off), (std::vector<int>{6, 8, 9, 5, 1, 3, 2, 4, 7, 99}));
    // The way back runs the stages in reverse: lights off, 1000 ms of pause, 50 steps of the cover
    // sliding back, 500 ms of pause, then 30 steps of covering. Each pause is measured from the
    // end of one stage to the beginning of the next.
    const double off_end = Matching(events, fNumberButtons, TfNumberButtons::idSwitchOff, rpEnd).at(0).t;
    EXPECT_EQ(Matching(events, fNumberButtons, TfNumberButtons::idCoverBack, rpBegin).at(0).t - off_end, 1000);
    EXPECT_EQ(Matching(events, fNumberButtons, TfNumberButtons::idCoverBack, rpStep).size(), 50u);
    const double cover_back_end = Matching(events, fNumberButtons, TfNumberButtons::idCoverBack, rpEnd).at(0).t;
    EXPECT_EQ(Matching(events, fNumberButtons, TfNumberButtons::idCover, rpBegin).at(0).t - cover_back_end, 500);
    EXPECT_EQ(Matching(events, fNumberButtons, TfNumberButtons::idCover, rpStep).size(), 30u);

    // The main window is told once, and no sooner than the covering ends; the same instant is
    // allowed.
    const auto told = Matching(events, fMain, TfMain::idControlsOff, rpCue);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_GE(told[0].t, Matching(events, fNumberButtons, TfNumberButtons::idCover, rpEnd).at(0).t);

    EXPECT_EQ(palette_->State(), TfNumberButtons::TState::Inactive);
    EXPECT_EQ(Differences(palette_->GetSurface(), CoveredPalette(*palette_)), 0);
    EXPECT_TRUE(console.back().contains("Desactivating controls... Success")) << console.back().toStdString();

    // The cycle leaves the saved backgrounds as it found them: it runs again.
    ClearTranscript();
    Activate();
    Request(TfNumberButtons::idSwitchOff);
    RunFor(8000);
    EXPECT_EQ(Differences(palette_->GetSurface(), CoveredPalette(*palette_)), 0);
    EXPECT_FALSE(Contains("report:"));
}

TEST_F(Controls, PaletteIgnoresRepeatedRequestsAndDefersTheOpposite)
{
    using S = TfNumberButtons::TState;
    struct Case {
        const char* name;
        // Times count from the making of the palette and must not decrease, because the loop waits
        // for the difference between one and the next.
        std::vector<std::pair<double, TfNumberButtons::IdType>> requests; // (at ms, Id)
        std::size_t activations, deactivations;
        S final_state;
    };
    const auto Uncover = TfNumberButtons::idUncover, SwitchOff = TfNumberButtons::idSwitchOff;
    // The times pick the state a request meets. Activation lasts 4700 ms, so 1000 and 2000 fall
    // inside it and 6000 after it; 7000 falls inside the switch-off begun at 6000. In the last row
    // the request at 1000 is waiting when the one at 1100 cancels it, so no deactivation ever
    // begins.
    const std::vector<Case> cases{
        {"activation while starting up, twice", {{0, Uncover}, {0, Uncover}}, 1, 0, S::Active},
        {"activation while activating", {{0, Uncover}, {2000, Uncover}}, 1, 0, S::Active},
        {"activation while active", {{0, Uncover}, {6000, Uncover}}, 1, 0, S::Active},
        {"deactivation while starting up", {{0, SwitchOff}}, 0, 0, S::Inactive},
        {"deactivation while inactive", {{200, SwitchOff}}, 0, 0, S::Inactive},
        {"deactivation while deactivating", {{0, Uncover}, {6000, SwitchOff}, {7000, SwitchOff}}, 1, 1, S::Inactive},
        {"deactivation while activating waits", {{0, Uncover}, {1000, SwitchOff}}, 1, 1, S::Inactive},
        {"and is withdrawn by a new activation", {{0, Uncover}, {1000, SwitchOff}, {1100, Uncover}}, 1, 0, S::Active},
    };
    for (const Case& c : cases) {
        // A fresh palette per case lets a request at 0 ms meet one that is still starting up. It
        // is not moved or shown here, since the checks read its surface and its events rather than
        // the screen.
        palette_.reset();
        palette_ = MakeForm<TfNumberButtons>();
        fNumberButtons = palette_.get();
        ClearTranscript();
        Run("trace on");
        double now = 0; // since the palette was made
        for (const auto& [at, id] : c.requests) {
            RunFor(at - now);
            now = at;
            Request(id);
        }
        // The deferred switch-off is the longest case: asked for at 1000 ms, it waits until about
        // 4700, and this run goes on to 16000.
        RunFor(15000);
        const auto events = Trace();
        EXPECT_EQ(Matching(events, fNumberButtons, TfNumberButtons::idUncover, rpBegin).size(), c.activations)
            << c.name;
        EXPECT_EQ(Matching(events, fNumberButtons, TfNumberButtons::idSwitchOff, rpBegin).size(), c.deactivations)
            << c.name;
        EXPECT_EQ(palette_->State(), c.final_state) << c.name;
        EXPECT_EQ(Differences(palette_->GetSurface(),
                              c.final_state == S::Active ? LitPalette(*palette_) : CoveredPalette(*palette_)),
                  0)
            << c.name;
        // Only rows with one run of each have both events to compare. The check matters most for
        // the deferred request, which must not cut the activation short.
        if (c.deactivations == 1 && c.activations == 1) {
            EXPECT_GE(Matching(events, fNumberButtons, TfNumberButtons::idSwitchOff, rpBegin).at(0).t,
                      Matching(events, fNumberButtons, TfNumberButtons::idLightButtons, rpEnd).at(0).t)
                << c.name << ": the switch-off follows the lighting";
        }
        EXPECT_FALSE(Contains("report:")) << c.name;
        Run("trace off");
    }
}

// The command panel without a main window: its commands have nothing to call.
class CommandPanel : public WindowStage {
protected:
    void SetUp() override
    {
        panel_ = MakeForm<TfCommandButtons>();
        fCommandButtons = panel_.get();
        panel_->Window().Move(500, 600);
        panel_->Window().Show();
        // Lets the start-up redraws finish, so that each test begins from the dark panel and its
        // trace holds none of them.
        RunFor(200);
    }
    void TearDown() override
    {
        fCommandButtons = nullptr;
        panel_.reset();
    }
    void Request(TfCommandButtons::IdType id) { PostRender(fCommandButtons, id, 0); }

    QImage LitPanel() const
    {
        return ExpectedLook(*panel_, "COMMAND_BTN_BK", "SQUARE_BTN", [&](TLayeredImage& image) {
            for (const auto& button : panel_->Buttons()) {
                // NumGlyphs is the index here: 1 gives the red face, 2 the orange and 3 the green.
                // A button with a value outside the table needs a new entry first.
                static const char* faces[] = {"", "SQUARE_RED_BTN", "SQUARE_ORANGE_BTN", "SQUARE_GREEN_BTN"};
                const auto face = LoadPngToBmp(faces[button->NumGlyphs]);
                image.Draw(face.get(), face->rect(), button->BoundsRect(), dmClearRect, 150);
            }
        });
    }
    QImage DarkPanel() const { return ExpectedLook(*panel_, "COMMAND_BTN_BK", "SQUARE_BTN"); }

    FormPtr<TfCommandButtons> panel_;
};

TEST_F(CommandPanel, LightsAndSwitchesOffOneCommandEvery200Ms)
{
    EXPECT_EQ(Differences(panel_->GetSurface(), DarkPanel()), 0) << "sockets on the plate at start";
    using Id = TfCommandButtons::IdType;
    // The order of the two passes matters: the second switches off what the first has lit.
    for (const auto& [id, enabled] : std::vector<std::pair<Id, bool>>{{TfCommandButtons::idLightButtons, true},
                                                                      {TfCommandButtons::idSwitchOff, false}}) {
        ClearTranscript();
        Run("trace on");
        Request(id);
        // Four steps 200 ms apart span 600 ms from first to last, so 1200 ms covers the whole run.
        RunFor(1200);
        Run("trace off");
        const auto events = Trace();
        const auto steps = Matching(events, fCommandButtons, id, rpStep);
        ASSERT_EQ(steps.size(), 4u) << "Id " << int{id};
        for (std::size_t i = 1; i < steps.size(); ++i) EXPECT_EQ(steps[i].t - steps[i - 1].t, 200) << "Id " << int{id};
        // No start time is needed, as the trace was switched on just before the request.
        EXPECT_EQ(RedrawnTags(events, *panel_), (std::vector<int>{1, 2, 3, 4})) << "Id " << int{id};
        for (const auto& button : panel_->Buttons()) EXPECT_EQ(button->Enabled(), enabled);
        EXPECT_EQ(Differences(panel_->GetSurface(), enabled ? LitPanel() : DarkPanel()), 0) << "Id " << int{id};
    }
}

TEST_F(CommandPanel, EnableCommandsAndIgnationSwitchAllAtOnce)
{
    panel_->EnableCommands(true);
    // The trace may start after the call because the redraws run only as the clock moves on,
    // during this wait.
    Run("trace on\nwait 100");
    auto redraws = Matching(Trace(), fCommandButtons, TfCommandButtons::idRedraw, rpStep);
    ASSERT_EQ(redraws.size(), 4u);
    // Events are listed in the order they ran, so equal times at both ends mean that all four
    // redraws came at one instant.
    EXPECT_EQ(redraws.front().t, redraws.back().t) << "no stepping";
    EXPECT_EQ(Differences(panel_->GetSurface(), LitPanel()), 0) << "pressed or not, a command shows at 150";

    // Ignation: the beep, then all four go dark at once.
    ClearTranscript();
    const QPoint at = Centre(*panel_->bIgnation);
    Run("click fCommandButtons " + std::to_string(at.x()) + " " + std::to_string(at.y()) + "\nwait 100");
    const auto events = Trace();
    ASSERT_FALSE(events.empty());
    // The press must beep before the command darkens the panel, so the beep has to be the first
    // event of all.
    EXPECT_EQ(events[0].id, TfCommandButtons::idBeep);
    for (const auto& button : panel_->Buttons()) EXPECT_FALSE(button->Enabled());
    EXPECT_EQ(Differences(panel_->GetSurface(), DarkPanel()), 0);
    EXPECT_FALSE(Contains("report:"));
}
