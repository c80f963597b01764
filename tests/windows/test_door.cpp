// The door panel on the stage: its start-up look, the opening and closing
// chains with their lights, sounds and console lines, and requests that do
// not fit its state.
#include <QImage>

#include "audio_output.h"
#include "display.h"
#include "door.h"
#include "forms.h"
#include "main_form.h"
#include "window_stage.h"

namespace {

// A main window that only receives: the trace shows what reaches it.
class QuietMain : public TfMain {
public:
    QuietMain() : TfMain(1) {}
    void FormCreate() override { TfLayeredForm::FormCreate(); }
    void FormDestroy() override { TfLayeredForm::FormDestroy(); }
    void Render(TRenderMessage&) override {}
};

// Plays through the stage's output and notes when and how loud each sound starts.
class RecordingOutput : public platform::AudioOutput {
public:
    explicit RecordingOutput(platform::AudioOutput& inner) : inner_(inner) {}
    platform::AudioStreamId Play(std::unique_ptr<platform::AudioSource> source, float volume,
                                 std::function<void()> ended) override
    {
        plays.push_back({platform::TheScheduler().Now(), volume});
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

private:
    platform::AudioOutput& inner_;
};

class DoorPanel : public WindowStage {
protected:
    // Inside the grid's opening, where only the pad can cover.
    static constexpr QPoint Inner{155, 150};

    DoorPanel() : output_(platform::TheAudioOutput())
    {
        platform::InstallAudioOutput(&output_);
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
    // Counts the transcript lines that contain `text`.
    int Count(const std::string& text) const
    {
        int count = 0;
        const std::string all = transcript.str();
        for (auto at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++count;
        return count;
    }
    void Request(std::uint8_t id) { PostRender(door_->Handle(), id, 0); }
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

    RecordingOutput output_;
    TfDisplay display_;
    FormPtr<QuietMain> main_;
    FormPtr<TfDoor> door_;
};

} // namespace

TEST_F(DoorPanel, OpeningRunsTheLocksAndLightsThenSlidesAndTellsTheMainWindow)
{
    Run("wait 100");
    EXPECT_EQ(InnerAlpha(), 255) << "the closed pad hides the grid";
    Run("shot /tmp/door-closed.png\ntrace on");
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
    EXPECT_EQ(output_.plays, (std::vector<Start>{{t, 0.2f}, {t + 40, 0.2f}, {t + 80, 0.2f}, {t + 120, 0.2f},
                                                 {t + 160, 0.2f}, {t + 3200, 1.0f}}));
    EXPECT_EQ(Count("sound LOCKDOOR"), 5);
    EXPECT_EQ(Count("sound SLIDEDOOR"), 1);

    Run("wait 1000\nshot /tmp/door-open.png");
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
    EXPECT_EQ(output_.plays, (std::vector<Start>{{start, 1.0f}, {t, 0.2f}, {t + 40, 0.2f}, {t + 80, 0.2f},
                                                 {t + 120, 0.2f}, {t + 160, 0.2f}}));

    Run("wait 2000\nshot /tmp/door-closed-again.png");
    EXPECT_TRUE(display_.VisibleText().startsWith("Stand by")) << display_.VisibleText().toStdString();
    EXPECT_EQ(InnerAlpha(), 255);

    // The door opens again as the first time: its saved backgrounds balance.
    Request(TfDoor::idOpen);
    Run("wait 7000");
    EXPECT_TRUE(door_->Opened);
    EXPECT_FALSE(Contains("report:"));
}

TEST_F(DoorPanel, RequestsThatDoNotFitTheStateAreIgnored)
{
    struct Case {
        const char* what;
        bool start_open;
        std::uint8_t first;  // 0: none
        std::uint8_t second; // requested 2 s after the first
        bool open_at_end;
    };
    const std::uint8_t open = TfDoor::idOpen, close = TfDoor::idClose;
    for (const auto& [what, start_open, first, second, open_at_end] : std::vector<Case>{
             {"open while opening", false, open, open, true},
             {"close while opening", false, open, close, true},
             {"open when open", true, 0, open, true},
             {"close while closing", true, close, close, false},
             {"open while closing", true, close, open, false},
             {"close when closed", false, 0, close, false}}) {
        // A fresh door each time, closed or open.
        door_.reset();
        door_ = MakeForm<TfDoor>();
        fDoor = door_.get();
        RunFor(100);
        if (start_open) OpenQuietly();
        transcript.str("");
        Run("trace on");
        if (first) Request(first);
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
