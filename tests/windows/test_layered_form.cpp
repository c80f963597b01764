// SPDX-License-Identifier: GPL-3.0-or-later
// The layered form base and its speed buttons, on a small form of their own.
#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "platform/assertion.h"
#include "platform/desktop/qt_desktop.h"
#include "platform/desktop/realtime_scheduler.h"
#include "platform/services.h"
#include "render/layered_form.h"
#include "stage_kit.h"

namespace {

// A window that records the messages it renders as "Id/phase/Data".
class TestForm : public TfLayeredForm {
public:
    TestForm() : TfLayeredForm(QStringLiteral("fTest"), {200, 100}, platform::WindowRole::Main) { }
    void FormCreate() override
    {
        TfLayeredForm::FormCreate();
        auto face = NewBitmap32(200, 100);
        face->fill(qRgba(10, 20, 30, 255));
        Image->SetBackground(*face);
        Window().Show();
    }
    void Render(TRenderMessage& msg) override
    {
        TfLayeredForm::Render(msg);
        seen.push_back(std::to_string(msg.Id) + "/" + std::to_string(msg.Phase) + "/" + std::to_string(msg.Data));
        if (msg.Id == 66) Assert("TTestForm.Render : Pas de chance", "TestUnit");
    }
    std::vector<std::string> seen;
};

// The "cursor ..." lines of a transcript, without their times.
std::vector<std::string> CursorLines(const std::string& transcript)
{
    std::vector<std::string> lines;
    for (std::size_t at = 0; (at = transcript.find("] cursor ", at)) != std::string::npos; ++at) {
        lines.push_back(transcript.substr(at + 2, transcript.find('\n', at) - at - 2));
    }
    return lines;
}

int Count(const std::string& text, const std::string& what)
{
    int count = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

} // namespace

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

TEST_F(LayeredForm, Id1BeepsOnEveryMessageWhateverThePhase)
{
    form->StartRendering(1, 3, 0, 40);
    session.Clock().RunUntilQuiet(10000);
    EXPECT_EQ(Count(transcript.str(), "sound BEEP"), 5) << transcript.str(); // begin, three steps, end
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
    PostRender(form->Handle(), 66, 0);
    PostRender(form->Handle(), 67, 0);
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
    EXPECT_TRUE(CursorLines(transcript.str()).empty()) << transcript.str();

    hand->SetEnabled(true);
    Run("hover fTest 20 20\nhover fTest 25 25\nhover fTest 150 50\nclick fTest 20 20");
    EXPECT_EQ(
        CursorLines(transcript.str()),
        (std::vector<std::string>{"cursor fTest PointingHand", "cursor fTest Arrow", "cursor fTest PointingHand"}));
}

// The same on the desktop side: the Qt window is given the button's cursor
// as the pointer moves onto the button, and its own as it moves off.
TEST(LayeredFormOnQt, ButtonCursorReachesTheWidget)
{
    StageSession session; // the clock; the windows are Qt's
    platform::QtDesktop desktop;
    platform::Services on_qt = platform::TheServices();
    on_qt.desktop = &desktop;
    {
        platform::ServicesScope services(on_qt);
        auto form = MakeForm<TestForm>();
        auto* hand = form->AddButton(QStringLiteral("hand"), QRect(10, 10, 30, 30));
        hand->Cursor = platform::CursorShape::PointingHand;
        hand->SetEnabled(true);
        QWidget* widget = desktop.MainWidget();
        ASSERT_NE(widget, nullptr);
        auto move = [&](int x, int y) {
            QMouseEvent event(QEvent::MouseMove, QPointF(x, y), widget->mapToGlobal(QPointF(x, y)), Qt::NoButton,
                              Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(widget, &event);
        };
        move(20, 20);
        EXPECT_EQ(widget->cursor().shape(), Qt::PointingHandCursor);
        move(150, 50);
        EXPECT_EQ(widget->cursor().shape(), Qt::ArrowCursor);
        move(30, 30);
        EXPECT_EQ(widget->cursor().shape(), Qt::PointingHandCursor);
    }
}

namespace {

// A form that notes the mouse input reaching it: "down 0" for a press of
// the left button (1 right, 2 middle), "up", "double".
class InputForm : public TestForm {
public:
    std::vector<std::string> input;

protected:
    void FormMouseDown(const platform::MouseEvent& event) override { Note("down", event); }
    void FormMouseUp(const platform::MouseEvent& event) override { Note("up", event); }
    void FormDoubleClick(const platform::MouseEvent& event) override { Note("double", event); }

private:
    void Note(const char* what, const platform::MouseEvent& event)
    {
        input.push_back(std::string(what) + " " + std::to_string(static_cast<int>(event.button)));
    }
};

} // namespace

// While the program waits on work off its thread, input to its windows
// waits too and comes afterwards in its order; but a left double click on a
// window that is a way out, or the window manager's close of one, ends the
// program at once: the work is stopped and nothing held back comes.
TEST(LayeredFormOnQt, DuringAWaitInputWaitsButTheWaysOutEndTheProgram)
{
    struct Case {
        const char* name;
        std::optional<Qt::MouseButton> second_click; // or the window manager's close
        bool ends;
        std::vector<std::string> input;
    };
    for (const Case& c : std::vector<Case>{
             {"left double click", Qt::LeftButton, true, {}},
             {"close", std::nullopt, true, {}},
             {"right double click", Qt::RightButton, false, {"down 0", "up 0", "double 1", "up 1"}},
         }) {
        platform::RealtimeScheduler scheduler;
        platform::QtDesktop desktop;
        platform::ServicesScope services({.scheduler = &scheduler, .desktop = &desktop});
        auto form = MakeForm<InputForm>();
        form->Window().AddWayOut(platform::WayOut::DoubleClick);
        form->Window().AddWayOut(platform::WayOut::Close);
        QWidget* widget = desktop.MainWidget();
        ASSERT_NE(widget, nullptr);
        auto mouse = [&](QEvent::Type type, Qt::MouseButton button) {
            const QPointF at(50, 50);
            QMouseEvent event(type, at, widget->mapToGlobal(at), button,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
            QCoreApplication::sendEvent(widget, &event);
        };

        // The person's input arrives while the loop turns during the wait.
        std::atomic<bool> sent{false};
        QTimer person;
        QObject::connect(&person, &QTimer::timeout, [&] {
            if (sent) return;
            sent = true;
            mouse(QEvent::MouseButtonPress, Qt::LeftButton);
            mouse(QEvent::MouseButtonRelease, Qt::LeftButton);
            if (!c.second_click) {
                QCloseEvent close;
                QCoreApplication::sendEvent(widget, &close);
                return;
            }
            mouse(QEvent::MouseButtonDblClick, *c.second_click);
            mouse(QEvent::MouseButtonRelease, *c.second_click);
        });
        bool ran = false;
        bool stopped = false;
        std::vector<std::string> input_after_wait;
        QTimer::singleShot(0, [&] {
            person.start(10);
            ran = scheduler.RunOffThread([&](const std::atomic<bool>& stop) {
                // Until stopped, when the input is a way out (but not for ever,
                // should it fail to be); otherwise it ends once the input is in.
                const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
                while (!stop && (!sent || c.ends) && std::chrono::steady_clock::now() < give_up) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                stopped = stop;
            });
            person.stop();
            input_after_wait = form->input;
            scheduler.PostTask([] { QCoreApplication::exit(0); });
        });
        EXPECT_EQ(QCoreApplication::exec(), 0) << c.name;

        EXPECT_EQ(ran, !c.ends) << c.name;
        EXPECT_EQ(stopped, c.ends) << c.name;
        EXPECT_TRUE(input_after_wait.empty()) << c.name;
        EXPECT_EQ(form->input, c.input) << c.name;
        form.reset();
        scheduler.Close();
    }
}
