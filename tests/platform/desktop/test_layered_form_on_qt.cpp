// SPDX-License-Identifier: GPL-3.0-or-later
// The layered form base on the desktop's side: its Qt window and the
// real-time scheduler, under Qt's offscreen platform.
#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include "layered_test_form.h"
#include "platform/desktop/qt_desktop.h"
#include "platform/desktop/realtime_scheduler.h"
#include "platform/services.h"
#include "stage_kit.h"

// The button's cursor on the desktop: the Qt window is given the button's cursor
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

// The window's shape follows the alpha of what it presents, and only that:
// a fade or a frame of other colours keeps it; a surface written in place
// since, a new one of another outline, or a window of another size changes
// it. (Offscreen there are no input shapes: the shown shape takes the mouse,
// so the widget's mask is every pixel not fully transparent.)
TEST(LayeredFormOnQt, TheShapeFollowsTheSurfacesAlphaOnly)
{
    StageSession session;
    platform::QtDesktop desktop;
    platform::Services on_qt = platform::TheServices();
    on_qt.desktop = &desktop;
    platform::ServicesScope services(on_qt);
    platform::WindowEvents events;
    auto window =
        desktop.CreateLayeredWindow(QStringLiteral("shape"), QSize(40, 30), platform::WindowRole::Main, &events);
    QWidget* widget = desktop.MainWidget();
    ASSERT_NE(widget, nullptr);
    QImage surface(40, 30, QImage::Format_ARGB32_Premultiplied);
    surface.fill(Qt::transparent);
    const auto paint = [&surface](QRect r, QColor colour) {
        QPainter painter(&surface);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(r, colour);
    };
    const QRegion square(0, 0, 10, 10);
    const QRegion spot(20, 10, 5, 5);
    struct Step {
        const char* what;
        std::function<void()> change;
        std::uint8_t alpha;
        QRegion shape;
    };
    const Step steps[] = {
        {"first frame", [&] { paint(square.boundingRect(), Qt::red); }, 255, square},
        {"faded", [] {}, 100, square},
        {"other colours", [&] { paint(square.boundingRect(), QColor(0, 0, 90, 90)); }, 100, square},
        {"written in place", [&] { paint(spot.boundingRect(), QColor(0, 2, 0, 2)); }, 255, square + spot},
        {"a new surface", [&] { surface = surface.copy(0, 0, 40, 30).convertToFormat(surface.format()); }, 255,
         square + spot},
        {"cleared", [&] { surface.fill(Qt::transparent); }, 255, QRegion(-1, -1, 1, 1)},
        {"smaller",
         [&] {
             surface = QImage(20, 20, QImage::Format_ARGB32_Premultiplied);
             surface.fill(Qt::white);
         },
         255, QRegion(0, 0, 20, 20)},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        window->Present(surface, step.alpha);
        EXPECT_TRUE(widget->mask().xored(step.shape).isEmpty());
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
