// SPDX-License-Identifier: GPL-3.0-or-later
// The drop window under the simulated clock: the zoom onto the cell, the
// ripples, the call to the main window, and the window releasing itself.
#include <QImage>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "console/display.h"
#include "stage_kit.h"
#include "windows/drop_number.h"
#include "windows/forms.h"
#include "windows/main_form.h"

namespace {

// The smallest rectangle holding every pixel with some alpha.
QRect Visible(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Uniting with an empty rectangle gives the other one, so the first visible pixel sets
            // the box and later ones stretch it. An image with no visible pixel returns an empty
            // rectangle, which the tests below read as faded out.
            if (qAlpha(image.pixel(x, y)) > 0) box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// A drop of `number` whose click changed nothing: it ends in the refusal cue.
TDropOutcome Refused(int number)
{
    return {0, 0, static_cast<std::uint8_t>(number), 0};
}

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    // The search resumes one character after each match, so overlapping matches count too.
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

} // namespace

class DropWindows : public WindowStage {
protected:
    void SetUp() override
    {
        display_ = std::make_unique<TfDisplay>();
        main_ = MakeForm<TfMain>(1u);
        fMain = main_.get();
        fMain->SelectedNumber = 5;
    }
    void TearDown() override
    {
        // The drops go first, while fMain still points at a living window, because a drop sends
        // its refusal cue there.
        TfDropNumber::CloseAll();
        fMain = nullptr;
        main_.reset();
        display_.reset();
    }

    int DropsOnScreen()
    {
        const auto windows = session.Desktop().WindowList();
        // A window counts only while its flag in the list is set as well, so this can differ from
        // AliveCount, and the tests check both.
        return static_cast<int>(std::count_if(windows.begin(), windows.end(),
                                              [](const auto& w) { return w.first == "fDropNumber" && w.second; }));
    }

    std::unique_ptr<TfDisplay> display_;
    FormPtr<TfMain> main_;
};

TEST_F(DropWindows, ZoomShrinksTheWholeDigitOntoTheCell)
{
    const QRect cell(400, 300, 30, 30);
    const QImage before = session.Desktop().Compose();
    TfDropNumber* drop = TfDropNumber::Open(cell, Refused(5));
    // The cell's centre is 400 + 15, 300 + 15; taking half of the 200-pixel window from it gives
    // 315, 215.
    EXPECT_EQ(drop->BoundsRect(), QRect(315, 215, 200, 200)) << "centred on the cell";

    // Where the digit's own pixels lie in its 200x200 image, scaled into
    // each step's square.
    const QRect digit = Visible(*LoadPngToBmp("NB5_BIG"));
    ASSERT_FALSE(digit.isEmpty());
    struct Case {
        int step, lo, hi;
    };
    double now = 0;
    // The square closes in evenly, by 85/15 pixels a side at each step: step 2 gives 11.3 and
    // 188.7, rounded to 11 and 189, and step 15 leaves the 30 pixels of the cell.
    for (const auto& [step, lo, hi] : std::vector<Case>{{1, 6, 194}, {2, 11, 189}, {3, 17, 183}, {15, 85, 115}}) {
        // Each look falls in the middle of a 40 ms step, away from the change of frame: 20 ms for
        // step 1, 60 for step 2, 580 for step 15. RunFor takes a duration, hence the difference
        // from the last look.
        const double at = 40.0 * (step - 1) + 20;
        RunFor(at - now);
        now = at;
        const QRect seen = Visible(drop->GetSurface());
        const double scale = (hi - lo) / 200.0;
        const QRect want(QPoint(lo + int(digit.left() * scale), lo + int(digit.top() * scale)),
                         QPoint(lo + int(digit.right() * scale), lo + int(digit.bottom() * scale)));
        for (const auto& [edge_seen, edge_want] : {std::pair{seen.left(), want.left()},
                                                   {seen.top(), want.top()},
                                                   {seen.right(), want.right()},
                                                   {seen.bottom(), want.bottom()}}) {
            // One pixel of play absorbs the rounding of the scaled edges.
            EXPECT_NEAR(edge_seen, edge_want, 1) << "step " << step;
        }
        // A QRect made from two points includes both, so hi - 1 makes the square hi - lo pixels
        // wide.
        EXPECT_TRUE(QRect(QPoint(lo, lo), QPoint(hi - 1, hi - 1)).contains(seen)) << "step " << step;
    }
    // On the desktop the last frame lies on the cell and nowhere else.
    const QImage screen = session.Desktop().Compose();
    EXPECT_NE(screen.pixel(cell.center()), before.pixel(cell.center()));
    for (const QPoint outside : {cell.topLeft() - QPoint(1, 1), cell.bottomRight() + QPoint(1, 1)}) {
        EXPECT_EQ(screen.pixel(outside), before.pixel(outside));
    }
}

TEST_F(DropWindows, EndsItsLastSequenceAndReleasesItself)
{
    struct Case {
        int number;
        double released_at;     // the end of its last sequence
        QRect last_frame;       // where the last frame shows; empty when faded out
        std::size_t drops_told; // DropFinished calls
    };
    for (const auto& [number, released_at, last_frame, drops_told] :
         std::vector<Case>{{7, 1400, QRect(), 1}, {99, 600, QRect(85, 85, 30, 30), 0}}) {
        ClearTranscript();
        // The clock runs on from one case to the next and the trace shows absolute times, so the
        // expected end is counted from here.
        const double start = session.Clock().Now();
        Run("trace on");
        TfDropNumber* drop = TfDropNumber::Open(QRect(200, 200, 30, 30), Refused(number));
        // Stopping 10 ms before the expected end and going on 20 ms pins the release to within 10
        // ms. `drop` may be used only before that second run, since the window then deletes
        // itself.
        RunFor(released_at - 10);
        ASSERT_EQ(DropsOnScreen(), 1) << number;
        const QRect seen = Visible(drop->GetSurface());
        EXPECT_EQ(seen.isEmpty(), last_frame.isEmpty()) << number;
        if (!seen.isEmpty()) {
            EXPECT_TRUE(last_frame.contains(seen)) << number;
        }
        RunFor(20);
        EXPECT_EQ(DropsOnScreen(), 0) << number;
        EXPECT_EQ(TfDropNumber::AliveCount(), 0) << number;
        // The extra second lets any late message or error report enter the trace before it is
        // counted.
        Run("wait 1000\ntrace off");

        const std::string trace = transcript.str();
        EXPECT_EQ(Count(trace, "fMain 37 idRefused rpCue"), drops_told) << number;
        EXPECT_EQ(Count(trace, "fDropNumber 0 idZoom rpSound"), 0u) << number << ": a drop never beeps";
        EXPECT_EQ(Count(trace, "report:"), 0u) << number;
        if (drops_told) {
            // Told right after the ripple started, before its first message.
            const auto zoom_end = trace.find("fDropNumber 0 idZoom rpEnd");
            const auto told = trace.find("fMain 37 idRefused rpCue");
            const auto ripple = trace.find("fDropNumber 40 idRipple rpBegin");
            // A text that is not found gives npos, the largest position, so a missing zoom end or
            // a missing cue fails one of these two comparisons.
            EXPECT_LT(zoom_end, told);
            EXPECT_LT(told, ripple);
            EXPECT_EQ(trace.find("fDropNumber 0 idZoom rpEnd", zoom_end + 1), std::string::npos);
            EXPECT_NE(trace.find("[" + std::to_string(int(start + 1400)) + "] fDropNumber 40 idRipple rpEnd"),
                      std::string::npos);
        }
    }
}

TEST_F(DropWindows, SeveralDropsLiveSideBySide)
{
    TfDropNumber* first = TfDropNumber::Open(QRect(100, 100, 30, 30), Refused(3));
    RunFor(100);
    TfDropNumber* second = TfDropNumber::Open(QRect(400, 100, 30, 30), Refused(99));
    RunFor(10);
    EXPECT_EQ(DropsOnScreen(), 2);
    EXPECT_EQ(first->BoundsRect().topLeft(), QPoint(15, 15));
    EXPECT_EQ(second->BoundsRect().topLeft(), QPoint(315, 15));

    // The clock is now at 710 ms. The second drop, opened at 100, ended at 700; the first lasts
    // until 1400, which the next 800 ms pass.
    RunFor(600); // the delete ripple is over, the digit's ripple runs on
    EXPECT_EQ(DropsOnScreen(), 1);
    EXPECT_EQ(TfDropNumber::AliveCount(), 1);
    RunFor(800);
    EXPECT_EQ(DropsOnScreen(), 0);
    EXPECT_FALSE(Contains("report:"));
}
