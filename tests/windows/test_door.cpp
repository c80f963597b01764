// SPDX-License-Identifier: GPL-3.0-or-later
// The door panel on the stage: its start-up look, the opening and closing
// chains with their lights, sounds and console lines, the looks at the ends
// of the chains pixel for pixel, and requests that do not fit its state.
#include <QImage>
#include <QPainter>
#include <functional>
#include <memory>
#include <optional>

#include "console/display.h"
#include "imaging/layered_image.h"
#include "imaging/rect.h"
#include "platform/audio_output.h"
#include "platform/services.h"
#include "stage_kit.h"
#include "windows/door.h"
#include "windows/forms.h"
#include "windows/hal.h"
#include "windows/main_form.h"

namespace {

// Plays through the stage's output and notes when and how loud each sound starts.
class RecordingOutput : public platform::AudioOutput {
public:
    explicit RecordingOutput(platform::AudioOutput& inner) : inner_(inner) { }
    platform::AudioStreamId Play(std::unique_ptr<platform::AudioSource> source, float volume,
                                 std::function<void()> ended) override
    {
        plays.push_back({platform::TheScheduler().Now(), volume});
        if (on_play) on_play(volume);
        return inner_.Play(std::move(source), volume, std::move(ended));
    }
    std::optional<std::uint16_t> Level(platform::AudioStreamId stream) override { return inner_.Level(stream); }
    void Release(platform::AudioStreamId stream) override { inner_.Release(stream); }

    struct Start {
        double at;
        float volume;
        bool operator==(const Start&) const = default;
    };
    std::vector<Start> plays;
    // Called as each sound starts, with its volume.
    std::function<void(float)> on_play;

private:
    platform::AudioOutput& inner_;
};

// The door's looks composed straight from its images, layer over layer on
// the frame alone.
class ExpectedDoor {
public:
    ExpectedDoor() : image_(&canvas_, false) { image_.SetBackground(*frame_); }
    // The start-up look: the pad, then the frame over it.
    ExpectedDoor& FrameOverPad()
    {
        image_.DrawBitmap(*pad_, dmOver, 255);
        image_.DrawBitmap(*frame_, dmOver, 255);
        return *this;
    }
    // The pad `off` rows down over the frame, cut off at the lower edge.
    ExpectedDoor& PadDown(int off)
    {
        const int width = TfDoor::ClientWidth, height = TfDoor::ClientHeight;
        image_.Draw(pad_.get(), Rect(0, 0, width, height - off), Rect(0, off, width, height), dmOver, 255);
        return *this;
    }
    ExpectedDoor& Light(std::uint8_t alpha) { return Over(*light_, alpha); }
    ExpectedDoor& RedLight(std::uint8_t alpha) { return Over(*red_light_, alpha); }
    const QImage& Surface() const { return image_.Surface(); }

private:
    ExpectedDoor& Over(const Bitmap32& layer, std::uint8_t alpha)
    {
        image_.DrawBitmap(layer, dmOver, alpha);
        return *this;
    }

    std::unique_ptr<Bitmap32> frame_ = LoadPngToBmp("DOOR_FRAME");
    std::unique_ptr<Bitmap32> pad_ = LoadPngToBmp("DOOR");
    std::unique_ptr<Bitmap32> light_ = LoadPngToBmp("DOOR_LIGHT");
    std::unique_ptr<Bitmap32> red_light_ = LoadPngToBmp("DOOR_RED_LIGHT");
    Canvas canvas_{QSize(TfDoor::ClientWidth, TfDoor::ClientHeight)};
    TLayeredImage image_;
};

class DoorPanel : public WindowStage {
protected:
    // Inside the grid's opening, where only the pad can cover.
    static constexpr QPoint Inner{155, 150};

    DoorPanel() : output_(platform::TheAudioOutput()), services_(Recording(output_))
    {
        main_ = MakeForm<QuietMain>();
        fMain = main_.get();
        door_ = MakeForm<TfDoor>();
        fDoor = door_.get();
        door_->Window().Move(186, 154);
        door_->Window().Show();
    }
    ~DoorPanel() override
    {
        fDoor = nullptr;
        fMain = nullptr;
    }

    int InnerAlpha() const { return qAlpha(door_->GetSurface().pixel(Inner)); }
    void Request(TfDoor::IdType id) { PostRender(door_.get(), id, 0); }
    // Runs to a time on the clock; a blocking pause may already have passed it.
    void RunTo(double ms) { RunFor(std::max(0.0, ms - session.Clock().Now())); }
    // Opens the door with the trace off and forgets what the opening played.
    void OpenQuietly()
    {
        Request(TfDoor::idOpen);
        RunFor(7000);
        ASSERT_TRUE(door_->Opened);
        output_.plays.clear();
    }

    // The main window shows its background and grid where it belongs under
    // the door, so that the screen tells where the door lets the grid through.
    void ShowMainUnderTheDoor()
    {
        main_->Image->SetBackground(*LoadPngToBmp("BACKGROUND"));
        main_->Image->Draw(LoadPngToBmp("GRID").get(), QRect(0, 0, 270, 270), QRect(106, 74, 270, 270), dmOver, 255);
        main_->Image->Update();
        main_->Window().Move(100, 100);
        main_->Window().Show();
    }
    // Where the door is on the screen.
    QRect DoorOnScreen() const { return door_->BoundsRect(); }
    // The door's place on the composed screen against the main window's
    // surface with `door` over it, on the empty screen.
    int ScreenDifferences(const QImage& screen, const QImage& door) const
    {
        const QRect at = DoorOnScreen();
        QImage expected(at.size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(QColor(46, 52, 64));
        QPainter painter(&expected);
        painter.drawImage(main_->BoundsRect().topLeft() - at.topLeft(), main_->GetSurface());
        painter.drawImage(0, 0, door);
        painter.end();
        return Differences(screen.copy(at), expected.convertToFormat(QImage::Format_RGB32), expected.rect());
    }
    static QRect Whole() { return {0, 0, TfDoor::ClientWidth, TfDoor::ClientHeight}; }

    static platform::Services Recording(RecordingOutput& output)
    {
        platform::Services services = platform::TheServices();
        services.audio_output = &output;
        return services;
    }

    RecordingOutput output_;
    platform::ServicesScope services_; // the session's, playing through output_
    TfDisplay display_;
    FormPtr<QuietMain> main_;
    FormPtr<TfDoor> door_;
};

} // namespace

TEST_F(DoorPanel, OpeningRunsTheLocksAndLightsThenSlidesAndTellsTheMainWindow)
{
    Run("wait 100");
    EXPECT_EQ(InnerAlpha(), 255) << "the closed pad hides the grid";
    Run("shot " + ScreenshotPath("door-closed.png") + "\ntrace on");
    const double start = session.Clock().Now();
    Request(TfDoor::idOpen);
    RunTo(start + 2000);
    EXPECT_EQ(display_.VisibleText().left(15), "Opening pad... ");

    RunTo(start + 5790);
    EXPECT_FALSE(door_->Opened) << "not before the slide's end";
    EXPECT_EQ(Count("fMain 7"), 0);
    RunTo(start + 5810);
    EXPECT_TRUE(Contains("[5900] fDoor 57 idSlideOpen rpEnd 41/40 0"));
    EXPECT_TRUE(Contains("[5900] fMain 7 idDoorOpened rpCue 0/0 0"));
    EXPECT_TRUE(door_->Opened);
    EXPECT_FALSE(door_->Moving());
    EXPECT_EQ(InnerAlpha(), 0) << "the grid shows through";
    // Five lock clicks, soft, 40 ms apart after the first second; then the slide.
    using Start = RecordingOutput::Start;
    const double t = start + 1000;
    EXPECT_EQ(output_.plays,
              (std::vector<Start>{
                  {t, 0.2f}, {t + 40, 0.2f}, {t + 80, 0.2f}, {t + 120, 0.2f}, {t + 160, 0.2f}, {t + 3200, 1.0f}}));
    EXPECT_EQ(Count("sound LOCKDOOR"), 5);
    EXPECT_EQ(Count("sound SLIDEDOOR"), 1);

    Run("wait 1000\nshot " + ScreenshotPath("door-open.png"));
    EXPECT_TRUE(display_.VisibleText().startsWith("Opening pad... Success\n")) << display_.VisibleText().toStdString();
    EXPECT_FALSE(Contains("report:"));
}

TEST_F(DoorPanel, ClosingSlidesBackThenRunsTheLightsAndLocksToStandBy)
{
    OpenQuietly();
    Run("trace on");
    const double start = session.Clock().Now();
    Request(TfDoor::idClose);
    RunTo(start + 2000);
    EXPECT_TRUE(display_.VisibleText().contains("Closing pad... ")) << display_.VisibleText().toStdString();
    EXPECT_EQ(InnerAlpha(), 255) << "the pad is back over the grid";

    RunTo(start + 4790);
    EXPECT_TRUE(door_->Opened) << "open until the very end";
    RunTo(start + 4810);
    EXPECT_FALSE(door_->Opened);
    EXPECT_EQ(Count("fDoor 66 idCloseRedOff rpEnd"), 1);
    EXPECT_EQ(Count("fMain"), 0) << "a closing tells nobody";
    using Start = RecordingOutput::Start;
    const double t = start + 2600 + 1600; // the slide, a second's wait, the light going off
    EXPECT_EQ(output_.plays,
              (std::vector<Start>{
                  {start, 1.0f}, {t, 0.2f}, {t + 40, 0.2f}, {t + 80, 0.2f}, {t + 120, 0.2f}, {t + 160, 0.2f}}));

    Run("wait 2000\nshot " + ScreenshotPath("door-closed-again.png"));
    EXPECT_TRUE(display_.VisibleText().startsWith("Stand by")) << display_.VisibleText().toStdString();
    EXPECT_EQ(InnerAlpha(), 255);

    // The door opens again as the first time: its saved backgrounds balance.
    Request(TfDoor::idOpen);
    Run("wait 7000");
    EXPECT_TRUE(door_->Opened);
    EXPECT_FALSE(Contains("report:"));
}

// A request names one of its receiver's Ids: another window's Id, or a bare
// number, does not compile.
template <class Form, class Id>
concept Postable = requires(const Form* receiver, Id id)
{
    PostRender(receiver, id, 0u);
};
static_assert(Postable<TfDoor, TfDoor::IdType> && Postable<TfHAL, TfHAL::IdType>);
static_assert(!Postable<TfHAL, TfDoor::IdType> && !Postable<TfDoor, TfMain::IdType>);
static_assert(!Postable<TfDoor, int> && !Postable<TfDoor, std::uint8_t>);

TEST_F(DoorPanel, RequestsThatDoNotFitTheStateAreIgnored)
{
    struct Case {
        const char* what;
        bool start_open;
        std::optional<TfDoor::IdType> first;
        TfDoor::IdType second; // requested 2 s after the first
        bool open_at_end;
    };
    const TfDoor::IdType open = TfDoor::idOpen, close = TfDoor::idClose;
    for (const auto& [what, start_open, first, second, open_at_end] :
         std::vector<Case>{{"open while opening", false, open, open, true},
                           {"close while opening", false, open, close, true},
                           {"open when open", true, {}, open, true},
                           {"close while closing", true, close, close, false},
                           {"open while closing", true, close, open, false},
                           {"close when closed", false, {}, close, false}}) {
        // A fresh door each time, closed or open.
        door_.reset();
        door_ = MakeForm<TfDoor>();
        fDoor = door_.get();
        RunFor(100);
        if (start_open) OpenQuietly();
        ClearTranscript();
        Run("trace on");
        if (first) Request(*first);
        Run("wait 2000");
        Request(second);
        Run("wait 10000\ntrace off");

        SCOPED_TRACE(what);
        EXPECT_EQ(door_->Opened, open_at_end);
        EXPECT_FALSE(door_->Moving());
        // At most the one run the first request started.
        EXPECT_EQ(Count("fDoor 53 idOpen rpBegin"), first == open ? 1 : 0);
        EXPECT_EQ(Count("fDoor 62 idClose rpBegin"), first == close ? 1 : 0);
        EXPECT_EQ(Count("fMain 7 idDoorOpened rpCue"), first == open ? 1 : 0);
        EXPECT_FALSE(Contains("report:"));
    }
}

TEST_F(DoorPanel, FullyOpenThePadsTopRowsShowUnderTheLightAndTheGridShowsThrough)
{
    ShowMainUnderTheDoor();
    RunFor(100);
    OpenQuietly();

    // The pad slid by its whole travel: only its top 40 rows are left, in
    // the bottom rows of the panel, and the light lies over everything.
    const QImage& surface = door_->GetSurface();
    ExpectedDoor open;
    open.PadDown(TfDoor::ClientHeight - 40).Light(255);
    EXPECT_EQ(Differences(surface, open.Surface(), Whole()), 0);
    // Nothing of the pad or its lights is left over the grid's opening.
    int covered = 0;
    for (int y = 20; y < 290; ++y) {
        for (int x = 20; x < 290; ++x) covered += qAlpha(surface.pixel(x, y)) != 0;
    }
    EXPECT_EQ(covered, 0);
    // The rows below the opening are the pad's top, not the frame alone.
    EXPECT_GT(Differences(surface, ExpectedDoor().Light(255).Surface(), QRect(0, 290, 310, 40)), 1000);
    // On the screen the grid shows through the opening and the rest is the
    // door as composed.
    EXPECT_EQ(ScreenDifferences(session.Desktop().Compose(), open.Surface()), 0);
    EXPECT_FALSE(Contains("report:"));
}

TEST_F(DoorPanel, BeforeTheSlideThePanelLightLiesOverTheClosedPad)
{
    ShowMainUnderTheDoor();
    RunFor(100);
    // The slide's sound starts with its first message: what shows then is
    // the end of the light's fade-in and the pause after it.
    QImage surface, screen;
    output_.on_play = [&](float volume) {
        if (volume == 1.0f && surface.isNull()) {
            surface = door_->GetSurface().copy();
            screen = session.Desktop().Compose();
        }
    };
    Request(TfDoor::idOpen);
    RunFor(7000);
    ASSERT_FALSE(surface.isNull());

    ExpectedDoor lit;
    lit.FrameOverPad().Light(255);
    EXPECT_EQ(Differences(surface, lit.Surface(), Whole()), 0);
    EXPECT_EQ(ScreenDifferences(screen, lit.Surface()), 0);
    EXPECT_GT(Differences(surface, ExpectedDoor().FrameOverPad().Surface(), Whole()), 1000) << "the light is on";
    EXPECT_EQ(door_->Image->StackDepth(), 0u) << "the frame alone is the background of the slide";
}

TEST_F(DoorPanel, AfterAClosingThePadLiesOverTheFrameWithTheLightsOff)
{
    ShowMainUnderTheDoor();
    RunFor(100);
    // At start-up the frame lies over the pad.
    const QImage start_up = door_->GetSurface().copy();
    ExpectedDoor frame_over_pad;
    frame_over_pad.FrameOverPad();
    EXPECT_EQ(Differences(start_up, frame_over_pad.Surface(), Whole()), 0);
    EXPECT_EQ(ScreenDifferences(session.Desktop().Compose(), frame_over_pad.Surface()), 0);

    OpenQuietly();
    Request(TfDoor::idClose);
    RunFor(7000);
    ASSERT_FALSE(door_->Opened);

    // After the closing the pad lies over the frame, the panel light and the
    // red light both fully off, and the frame alone is the background again.
    const QImage& closed = door_->GetSurface();
    ExpectedDoor pad_over_frame;
    pad_over_frame.PadDown(0);
    EXPECT_EQ(Differences(closed, pad_over_frame.Surface(), Whole()), 0);
    EXPECT_EQ(ScreenDifferences(session.Desktop().Compose(), pad_over_frame.Surface()), 0);
    EXPECT_EQ(door_->Image->StackDepth(), 0u);
    EXPECT_EQ(Differences(door_->Image->Background(), ExpectedDoor().Surface(), Whole()), 0);

    // The two closed looks differ only where the frame lies: at start-up
    // it is drawn over the pad, on top of itself as the background; after
    // a closing it lies once, under the pad.
    EXPECT_GT(Differences(closed, start_up, Whole()), 0);
    const auto frame = LoadPngToBmp("DOOR_FRAME");
    int elsewhere = 0;
    for (int y = 0; y < TfDoor::ClientHeight; ++y) {
        for (int x = 0; x < TfDoor::ClientWidth; ++x) {
            elsewhere += qAlpha(frame->pixel(x, y)) == 0 && closed.pixel(x, y) != start_up.pixel(x, y);
        }
    }
    EXPECT_EQ(elsewhere, 0);
    EXPECT_FALSE(Contains("report:"));
}
