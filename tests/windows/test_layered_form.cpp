// SPDX-License-Identifier: GPL-3.0-or-later
// The layered form base and its speed buttons, on a small form of their own.
#include <QRect>
#include <QString>
#include <string>
#include <vector>

#include "layered_test_form.h"
#include "render/speed_button.h"
#include "stage_kit.h"

class LayeredForm : public WindowStage {
protected:
    void SetUp() override { form = MakeForm<TestForm>(); }
    void TearDown() override { form.reset(); }
    // The bare requests rendered since `from` (the beep's own sound reports left out).
    std::vector<std::string> Since(std::size_t from) const
    {
        std::vector<std::string> cues;
        for (std::size_t i = from; i < form->seen.size(); ++i) {
            if (form->seen[i].find("/0/") != std::string::npos) cues.push_back(form->seen[i]);
        }
        return cues;
    }
    FormPtr<TestForm> form;
};

// A window with speed buttons beeps on Id 1 (their press) whatever the
// phase; one without has Id 1 for itself (the drop window's delete ripple).
TEST_F(LayeredForm, Id1BeepsOnEveryMessageWhateverThePhase)
{
    form->StartRendering(1, 3, 0, 40);
    session.Clock().RunUntilQuiet(10000);
    EXPECT_EQ(Count("sound BEEP"), 0) << "no buttons: " << transcript.str();

    form->AddButton(QStringLiteral("a"), QRect(10, 10, 30, 30));
    transcript.str("");
    form->StartRendering(1, 3, 0, 40);
    session.Clock().RunUntilQuiet(10000);
    EXPECT_EQ(Count("sound BEEP"), 5) << transcript.str(); // begin, three steps, end
}

TEST_F(LayeredForm, ButtonsReportPressReleaseEnablingAndTheirGroup)
{
    auto* a = form->AddButton(QStringLiteral("a"), QRect(10, 10, 30, 30));
    auto* b = form->AddButton(QStringLiteral("b"), QRect(50, 10, 30, 30));
    auto* c = form->AddButton(QStringLiteral("c"), QRect(90, 10, 30, 30)); // group 0
    a->SetGroupIndex(1);
    b->SetGroupIndex(1);
    std::vector<std::string> clicks;
    a->OnClick = [&](TSpeedButton&) { clicks.push_back("a " + std::to_string(form->seen.size())); };
    session.Clock().RunUntilQuiet(1000);

    // Enabling reports even without a change.
    std::size_t from = form->seen.size();
    c->SetEnabled(true);
    c->SetEnabled(true);
    session.Clock().RunUntilQuiet(1000);
    EXPECT_EQ(Since(from), (std::vector<std::string>{"41/0/3", "41/0/3"}));

    // A press posts the beep before anything else; the release reports after
    // the click handler; going down notifies every button of the window.
    a->SetEnabled(true);
    b->SetEnabled(true);
    session.Clock().RunUntilQuiet(1000);
    from = form->seen.size();
    Run("click fTest 20 20");
    session.Clock().RunUntilQuiet(1000);
    EXPECT_EQ(Since(from), (std::vector<std::string>{"1/0/0", "41/0/1", "41/0/2", "41/0/3", "41/0/1"}));
    EXPECT_EQ(clicks, std::vector<std::string>{"a " + std::to_string(from)});
    EXPECT_TRUE(a->Down());

    // The other button of the group going down raises the first.
    Run("click fTest 60 20");
    EXPECT_TRUE(b->Down());
    EXPECT_FALSE(a->Down());

    // A group-0 button never stays down; a disabled one takes no input.
    Run("click fTest 100 20");
    EXPECT_FALSE(c->Down());
    c->SetEnabled(false);
    session.Clock().RunUntilQuiet(1000);
    from = form->seen.size();
    Run("click fTest 100 20");
    session.Clock().RunUntilQuiet(1000);
    EXPECT_TRUE(Since(from).empty()) << "no beep, no report";
}

TEST_F(LayeredForm, AnAssertionInAHandlerIsReportedAndTheProgramCarriesOn)
{
    PostRenderMessage(form->Handle(), 66, 0);
    PostRenderMessage(form->Handle(), 67, 0);
    session.Clock().RunUntilQuiet(1000);
    EXPECT_TRUE(Contains("report: TTestForm.Render : Pas de chance (TestUnit)")) << transcript.str();
    EXPECT_EQ(form->seen.back(), "67/0/0") << "the next message is still handled";
}

// The window has one cursor: an enabled button's shows while the pointer is
// over it, the window's own elsewhere and over a disabled button.
TEST_F(LayeredForm, ButtonCursorShowsOverEnabledButtonsOnly)
{
    auto* hand = form->AddButton(QStringLiteral("hand"), QRect(10, 10, 30, 30));
    hand->Cursor = platform::CursorShape::PointingHand;
    hand->SetEnabled(false);
    Run("hover fTest 20 20\nhover fTest 150 50");
    EXPECT_TRUE(LinesOf(transcript.view(), {"cursor "}).empty()) << transcript.str();

    hand->SetEnabled(true);
    Run("hover fTest 20 20\nhover fTest 25 25\nhover fTest 150 50\nclick fTest 20 20");
    EXPECT_EQ(
        LinesOf(transcript.view(), {"cursor "}),
        (std::vector<std::string>{"cursor fTest PointingHand", "cursor fTest Arrow", "cursor fTest PointingHand"}));
}
