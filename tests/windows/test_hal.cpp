// SPDX-License-Identifier: GPL-3.0-or-later
// The eye panel on the stage: the power-on, the glow of its voice lines, the
// power-off chain to the end of the program, and the double click.
#include <QImage>
#include <cstdlib>

#include "console/display.h"
#include "sound/effects.h"
#include "stage_kit.h"
#include "windows/forms.h"
#include "windows/hal.h"
#include "windows/main_form.h"

namespace {

// Where an overlay image is most opaque: there the eye's look changes most.
QPoint MostOpaque(const char* resource)
{
    const auto image = LoadPngToBmp(resource);
    QPoint best;
    int best_alpha = -1;
    for (int y = 0; y < image->height(); ++y) {
        for (int x = 0; x < image->width(); ++x) {
            const int alpha = qAlpha(image->pixel(x, y));
            if (alpha > best_alpha) {
                best_alpha = alpha;
                best = {x, y};
            }
        }
    }
    return best;
}

// Where the full glow changes the lit eye most.
QPoint MostGlowing()
{
    const auto lit = LoadPngToBmp("HAL");
    const auto glow = LoadPngToBmp("HAL_TALKING");
    QPoint best;
    int best_change = -1;
    for (int y = 0; y < lit->height(); ++y) {
        for (int x = 0; x < lit->width(); ++x) {
            const QRgb l = lit->pixel(x, y), g = glow->pixel(x, y);
            int change = 0;
            for (int channel : {16, 8, 0}) {
                const int under = (l >> channel) & 0xFF, over = (g >> channel) & 0xFF;
                change = std::max(change, std::abs(over + under * (255 - qAlpha(g)) / 255 - under));
            }
            if (change > best_change) {
                best_change = change;
                best = {x, y};
            }
        }
    }
    return best;
}

class EyePanel : public WindowStage {
protected:
    static constexpr int EyeLeft = 420;
    static constexpr int EyeTop = 10;

    EyePanel()
    {
        main_ = MakeForm<QuietMain>();
        fMain = main_.get();
        hal_ = MakeForm<TfHAL>();
        fHAL = hal_.get();
        hal_->Window().Move(EyeLeft, EyeTop);
        hal_->Window().Show();
        lit_ = LoadPngToBmp("HAL");
    }
    ~EyePanel() override
    {
        fHAL = nullptr;
        fMain = nullptr;
    }

    QRgb Eye(QPoint at) const { return hal_->GetSurface().pixel(at); }
    QRgb Lit(QPoint at) const { return lit_->pixel(at); }
    void Post(std::uint8_t id, TRenderPhase phase, std::uint32_t data)
    {
        session.Clock().Post(hal_->Handle(), platform::PackRenderParam(id, phase, 0, 0), data);
        session.Clock().RunDue();
    }
    // Runs in 40 ms slices until `done` or the limit.
    bool RunUntil(const std::function<bool()>& done, double limit_ms)
    {
        for (double spent = 0; spent < limit_ms && !done(); spent += 40) RunFor(40);
        return done();
    }
    // The time of the first transcript line containing `text`, or -1.
    long Time(const std::string& text) const
    {
        const std::string all = transcript.str();
        const auto at = all.find(text);
        if (at == std::string::npos) return -1;
        const auto open = all.rfind('[', at);
        return std::strtol(all.c_str() + open + 1, nullptr, 10);
    }

    TfDisplay display_;
    FormPtr<QuietMain> main_;
    FormPtr<TfHAL> hal_;
    std::unique_ptr<Bitmap32> lit_;
};

// How far `pixel` lies from `base` on the colour channel (16, 8 or 0) given.
int Shift(QRgb pixel, QRgb base, int channel)
{
    return int((pixel >> channel) & 0xFF) - int((base >> channel) & 0xFF);
}

// The colour channel on which two pixels differ most.
int WidestChannel(QRgb a, QRgb b)
{
    int best = 16;
    for (int channel : {8, 0}) {
        if (std::abs(Shift(a, b, channel)) > std::abs(Shift(a, b, best))) best = channel;
    }
    return best;
}

} // namespace

TEST_F(EyePanel, PowerOnLightsTheEyeOverAHundredStepsAndGreets)
{
    const QPoint eye = MostOpaque("HAL_OFF");
    EXPECT_NE(Eye(eye), Lit(eye)) << "created with the eye off";

    PostRender(hal_.get(), TfHAL::idPowerOn, 0);
    Run("trace on\nwait 2000");
    EXPECT_TRUE(display_.VisibleText().contains("Powering ON"));
    EXPECT_NE(Eye(eye), Lit(eye)) << "still lighting up halfway";

    Run("wait 2100");
    EXPECT_TRUE(Contains("[3960] fHAL 92 idPowerOn rpStep 100/100 0"));
    EXPECT_TRUE(Contains("[4000] fHAL 92 idPowerOn rpEnd 101/100 0"));
    EXPECT_TRUE(Contains("[4000] fHAL 76 idHelloDave rpCue 0/0 0")) << "asks for its greeting";
    EXPECT_TRUE(Contains("[4000] fHAL 76 idHelloDave rpSoundStart"));
    EXPECT_EQ(Eye(eye), Lit(eye)) << "fully lit after the last step";

    Run("wait 2500\nshot " + ScreenshotPath("hal-power-on.png"));
    EXPECT_TRUE(display_.VisibleText().startsWith("Hello Dave\n\nPress PLAY to start"))
        << display_.VisibleText().toStdString();
}

TEST_F(EyePanel, GlowFollowsTheLevelOfEveryVoiceIdAndGoesOutAtTheEnd)
{
    const QPoint glow = MostGlowing();
    PostRender(hal_.get(), TfHAL::idPowerOn, 0);
    RunFor(4100);
    ASSERT_EQ(Eye(glow), Lit(glow));

    // Measured against the full glow, on the channel it moves most.
    Post(TfHAL::idJustOneMoment, rpSoundLevel, 13000);
    const QRgb full = Eye(glow);
    const int channel = WidestChannel(full, Lit(glow));
    const int full_shift = Shift(full, Lit(glow), channel);
    ASSERT_NE(full_shift, 0);

    struct Case {
        std::uint8_t id;
        std::uint32_t level;
        double share;
    };
    for (const auto [id, level, share] : std::vector<Case>{{78, 7999, 0.0},
                                                           {78, 8000, 156.0 / 255},
                                                           {72, 10000, 196.0 / 255},
                                                           {82, 13000, 1.0},
                                                           {81, 65535, 1.0},
                                                           {71, 20000, 0.0},
                                                           {83, 20000, 0.0}}) {
        Post(id, rpSoundLevel, level);
        const int shift = Shift(Eye(glow), Lit(glow), channel);
        EXPECT_NEAR(static_cast<double>(shift) / full_shift, share, 0.03) << "Id " << int(id) << " level " << level;
        Post(TfHAL::idFirstVoice, rpSoundEnd, level); // an end that chains nothing
        EXPECT_EQ(Eye(glow), Lit(glow)) << "the end report puts it out";
    }

    // A real voice line glows while it speaks and leaves the eye lit.
    bool glowed = false;
    Run("trace on");
    PostRender(hal_.get(), TfHAL::idCannotDoThat, 0);
    RunUntil(
        [&] {
            glowed = glowed || Eye(glow) != Lit(glow);
            return Contains("fHAL 77 idCannotDoThat rpSoundEnd");
        },
        10000);
    EXPECT_TRUE(glowed);
    EXPECT_TRUE(Contains("fHAL 77 idCannotDoThat rpSoundEnd"));
    EXPECT_EQ(Eye(glow), Lit(glow));
}

TEST_F(EyePanel, PowerOffChainsTheVoicesThroughTheSongToTheStarAndTheEnd)
{
    PostRender(hal_.get(), TfHAL::idPowerOn, 0);
    RunFor(8000);
    Run("trace on");
    const long start = 8000;
    PostRender(hal_.get(), TfHAL::idStopDave, 0);
    ASSERT_TRUE(RunUntil([&] { return Contains("fHAL 81 idDaisy rpSoundEnd"); }, 200000));
    // The eye has faded out with the song: the desktop shows through it.
    const QImage faded = session.Desktop().Compose();
    EXPECT_EQ(hal_->Image->Blend().SourceConstantAlpha, 0);
    EXPECT_EQ(faded.pixel(EyeLeft + 112, EyeTop + 112), faded.pixel(1200, 1000));
    ASSERT_TRUE(RunUntil([&] { return Contains("fHAL 102 idStarIn rpEnd"); }, 10000));

    const long stop_dave = SoundLength("STOP_DAVE"), my_mind = SoundLength("MY_MIND_IS_GOING");
    const long afternoon = SoundLength("GOOD_AFTERNOON"), daisy = SoundLength("DAISY");
    // Each voice starts when the one before ends; the reports lag by a few ms.
    const long ends[] = {Time("fHAL 74 idStopDave rpSoundEnd"), Time("fHAL 75 idMyMindIsGoing rpSoundEnd"),
                         Time("fHAL 80 idGoodAfternoon rpSoundEnd"), Time("fHAL 81 idDaisy rpSoundEnd")};
    EXPECT_NEAR(ends[0], start + stop_dave, 50);
    EXPECT_NEAR(ends[1], ends[0] + my_mind, 50);
    EXPECT_NEAR(ends[2], ends[1] + afternoon, 50);
    EXPECT_NEAR(ends[3], ends[2] + daisy, 50);
    EXPECT_EQ(Time("fHAL 75 idMyMindIsGoing rpSoundStart"), ends[0]);
    EXPECT_EQ(Time("fHAL 81 idDaisy rpSoundStart"), ends[2]);

    // The main window fades over the last two sounds; the eye over the song.
    const std::string fade = "fMain 14 idFadeOut rpCue 0/0 " + std::to_string((afternoon + daisy) / 255);
    EXPECT_EQ(Time(fade), ends[1]) << fade;
    EXPECT_EQ(Time("fHAL 97 idEyeFade rpBegin 1/255 0"), ends[2]);
    EXPECT_EQ(Time("fHAL 97 idEyeFade rpEnd 0/255 0"), ends[2] + 255 * (daisy / 255));
    EXPECT_EQ(Time("fHAL 102 idStarIn rpBegin"), ends[3] + 2000) << "two seconds of silence";

    // The star shows fully at the end of its fade-in, on its own.
    EXPECT_EQ(hal_->Image->Blend().SourceConstantAlpha, 255);
    const QImage desktop = session.Desktop().Compose();
    desktop.save(QString::fromStdString(ScreenshotPath("hal-star.png")));
    const QPoint star = MostOpaque("STAR");
    const QRgb want = LoadPngToBmp("STAR")->pixel(star);
    ASSERT_EQ(qAlpha(want), 255);
    EXPECT_EQ(desktop.pixel(star + QPoint(EyeLeft, EyeTop)), want);

    ASSERT_TRUE(RunUntil([&] { return session.Ended(); }, 10000));
    // Star in 15 steps, out in 50, each 40 ms, then two more seconds.
    EXPECT_EQ(Time("] exit"), Time("fHAL 102 idStarIn rpBegin") + 600 + 2000 + 2000);
    EXPECT_NEAR(Time("] exit"), start + stop_dave + my_mind + afternoon + daisy + 2000 + 600 + 2000 + 2000, 200);
    EXPECT_EQ(hal_->Image->Blend().SourceConstantAlpha, 0) << "the star has faded";
    EXPECT_FALSE(Contains("report:"));
}

TEST(EyePanelAlone, DoubleClickEndsTheProgramAtOnce)
{
    struct Case {
        const char* when;
        TfHAL::IdType request;
        int after_ms;
    };
    for (const auto [when, request, after_ms] :
         std::vector<Case>{{"powering on", TfHAL::idPowerOn, 1000}, {"powering off", TfHAL::idStopDave, 5000}}) {
        StageSession session;
        std::ostringstream lines;
        session.SetTranscript(&lines);
        auto hal = MakeForm<TfHAL>();
        hal->Window().Move(420, 10);
        hal->Window().Show();
        PostRender(hal.get(), request, 0);
        session.Clock().RunFor(after_ms);
        lines.str("");
        ASSERT_EQ(session.RunCommand("dblclick fHAL 112 112"), "");
        EXPECT_TRUE(session.Ended()) << when;
        EXPECT_EQ(lines.str(), "[" + std::to_string(after_ms) + "] exit\n") << when << ": nothing before the end";
    }
}
