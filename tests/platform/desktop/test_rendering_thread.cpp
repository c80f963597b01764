// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's one stepping thread on the real clock, alone and behind the
// realtime scheduler.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/desktop/realtime_scheduler.h"
#include "platform/desktop/rendering_thread.h"
#include "platform/render_protocol.h"

namespace {

using platform::PackRenderParam;
using platform::rpBegin;
using platform::rpEnd;
using platform::rpStep;
using Clock = std::chrono::steady_clock;

struct Post {
    platform::WindowHandle window;
    std::uint32_t wparam;
    std::uint32_t data;
    bool operator==(const Post&) const = default;
};

// What one sequence must post: begin, `count` steps, the end.
std::vector<Post> ExpectedPosts(platform::WindowHandle window, std::uint8_t id, std::uint16_t count, std::uint32_t data)
{
    std::vector<Post> posts{{window, PackRenderParam(id, rpBegin, 1, count), data}};
    for (std::uint16_t step = 1; step <= count; ++step) {
        posts.push_back({window, PackRenderParam(id, rpStep, step, count), data});
    }
    posts.push_back({window, PackRenderParam(id, rpEnd, static_cast<std::uint16_t>(count + 1), count), data});
    return posts;
}

// Collects posts from the stepping thread; waits for its end.
class Recorder : public std::enable_shared_from_this<Recorder> {
public:
    // Keeps the recorder for as long as the thread posts.
    platform::TRenderingThread::PostFn Fn()
    {
        return [self = shared_from_this()](platform::WindowHandle window, std::uint32_t wparam, std::uint32_t data) {
            std::lock_guard guard(self->lock_);
            self->posts_.push_back({window, wparam, data});
            self->times_.push_back(Clock::now());
            if (platform::UnpackRenderParam(wparam).phase == rpEnd) {
                self->ended_.notify_all();
            }
        };
    }

    // The posts once the end has come (or after ten seconds, whatever came).
    std::vector<Post> AwaitEnd()
    {
        std::unique_lock guard(lock_);
        ended_.wait_for(guard, std::chrono::seconds(10), [this] {
            return !posts_.empty() && platform::UnpackRenderParam(posts_.back().wparam).phase == rpEnd;
        });
        return posts_;
    }

    double MsFromFirstToLast()
    {
        std::lock_guard guard(lock_);
        return std::chrono::duration<double, std::milli>(times_.back() - times_.front()).count();
    }

private:
    std::mutex lock_;
    std::condition_variable ended_;
    std::vector<Post> posts_;
    std::vector<Clock::time_point> times_;
};

} // namespace

// Begin, each step and the end, in order, with the window and data given;
// a pause of the interval after each step, so the end comes no sooner than
// count intervals after the beginning.
TEST(RenderingThread, PostsBeginStepsAndEndInOrder)
{
    struct Case {
        std::uint16_t count;
        std::uint32_t interval_ms;
    };
    for (const Case c : {Case{0, 20}, Case{1, 20}, Case{6, 15}, Case{255, 0}}) {
        SCOPED_TRACE(testing::Message() << "count " << c.count << ", interval " << c.interval_ms);
        const auto recorder = std::make_shared<Recorder>();
        platform::TRenderingThread::Start(recorder->Fn(), 7, 3, c.interval_ms, c.count, 0xC0FFEE);
        EXPECT_EQ(recorder->AwaitEnd(), ExpectedPosts(7, 3, c.count, 0xC0FFEE));
        EXPECT_GE(recorder->MsFromFirstToLast(), 0.99 * c.count * c.interval_ms);
    }
}

// Every sequence and every timed work run on the one stepping thread, not
// on a thread each; work due at the same time runs in the order given.
TEST(RenderingThread, SequencesAndTimedWorkShareOneThread)
{
    std::mutex lock;
    std::condition_variable done;
    std::set<std::thread::id> threads;
    std::vector<int> timed;
    int ends = 0;
    constexpr int Sequences = 8;
    constexpr int Timed = 6;
    const auto note = [&](int work) {
        std::lock_guard guard(lock);
        threads.insert(std::this_thread::get_id());
        if (work >= 0) timed.push_back(work);
        done.notify_all();
    };
    for (int n = 0; n < Sequences; ++n) {
        platform::TRenderingThread::Start(
            [&](platform::WindowHandle, std::uint32_t wparam, std::uint32_t) {
                note(-1);
                if (platform::UnpackRenderParam(wparam).phase == rpEnd) {
                    std::lock_guard guard(lock);
                    ++ends;
                }
            },
            1, static_cast<std::uint8_t>(n), 3 + n, static_cast<std::uint16_t>(n), 0);
    }
    const auto due = Clock::now() + std::chrono::milliseconds(30);
    for (int work = 0; work < Timed; ++work) {
        platform::TRenderingThread::At(due, [&note, work] { note(work); });
    }
    std::unique_lock guard(lock);
    ASSERT_TRUE(done.wait_for(guard, std::chrono::seconds(10),
                              [&] { return ends == Sequences && timed.size() == std::size_t{Timed}; }));
    EXPECT_EQ(threads.size(), 1u);
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
    EXPECT_EQ(timed, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

// Work given while the thread sleeps toward a later post (a sequence's end
// ten seconds on) runs when it is due, not once the thread wakes for that.
TEST(RenderingThread, EarlierWorkGivenMeanwhileRunsWhenDue)
{
    const auto recorder = std::make_shared<Recorder>();
    platform::TRenderingThread::Start(recorder->Fn(), 7, 1, 10000, 1, 0);
    auto ran = std::make_shared<std::promise<Clock::time_point>>();
    std::future<Clock::time_point> ran_at = ran->get_future();
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // the thread sleeps toward the end
    const auto given = Clock::now();
    platform::TRenderingThread::At(given + std::chrono::milliseconds(20), [ran] { ran->set_value(Clock::now()); });
    ASSERT_EQ(ran_at.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_GE(ran_at.get() - given, std::chrono::milliseconds(20));
}

namespace {

// A window of the realtime scheduler that notes what it receives.
struct Window : platform::MessageTarget {
    std::vector<Post>* seen = nullptr;
    platform::WindowHandle handle = platform::NoWindow;
    std::function<void(std::uint32_t wparam)> on_message;
    void HandleMessage(std::uint32_t wparam, std::uint32_t lparam) override
    {
        seen->push_back({handle, wparam, lparam});
        if (on_message) on_message(wparam);
    }
};

// Unregisters and frees itself when its third step arrives.
struct GoingWindow : Window {
    platform::Scheduler* scheduler = nullptr;
    void HandleMessage(std::uint32_t wparam, std::uint32_t lparam) override
    {
        Window::HandleMessage(wparam, lparam);
        if (platform::UnpackRenderParam(wparam).step == 3) {
            scheduler->Unregister(handle);
            delete this;
        }
    }
};

// Ends the test's event loop after a minute at the latest.
void QuitAfterAMinute(QCoreApplication& app)
{
    QTimer::singleShot(std::chrono::minutes(1), &app, [] { QCoreApplication::exit(1); });
}

} // namespace

// A window that goes in the middle of its sequence (unregistered and freed
// from inside one of its steps) gets nothing more, while the thread keeps
// posting to its handle until its end; the window beside it gets all of its
// own sequence.
TEST(RenderingThread, AWindowGoneMidSequenceGetsNothingMore)
{
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    platform::RealtimeScheduler scheduler;
    std::vector<Post> seen;
    auto* going = new GoingWindow;
    Window staying;
    going->seen = staying.seen = &seen;
    going->scheduler = &scheduler;
    const platform::WindowHandle going_handle = going->handle = scheduler.Register(going);
    staying.handle = scheduler.Register(&staying);

    // Both sequences have ended once the staying window has its end and a
    // task from the going window's thread, posted after its own end, has come.
    int ends = 0;
    const auto ended = [&ends] {
        if (++ends == 2) QCoreApplication::exit(0);
    };
    staying.on_message = [&](std::uint32_t wparam) {
        if (platform::UnpackRenderParam(wparam).phase == rpEnd) ended();
    };
    auto post = [&](platform::WindowHandle window, std::uint32_t wparam, std::uint32_t data) {
        scheduler.Post(window, wparam, data);
        if (platform::UnpackRenderParam(wparam).phase == rpEnd) scheduler.PostTask(ended);
    };
    QuitAfterAMinute(app);
    QTimer::singleShot(0, [&] {
        scheduler.StartSequence(staying.handle, 2, 10, 22, 5);
        platform::TRenderingThread::Start(post, going_handle, 1, 5, 10, 11);
    });
    ASSERT_EQ(app.exec(), 0);

    std::vector<Post> to_going;
    std::vector<Post> to_staying;
    for (const Post& p : seen) (p.window == going_handle ? to_going : to_staying).push_back(p);
    const std::vector<Post> begun = ExpectedPosts(going_handle, 1, 10, 11);
    EXPECT_EQ(to_going, std::vector<Post>(begun.begin(), begun.begin() + 4)); // begin, steps 1 to 3
    EXPECT_EQ(to_staying, ExpectedPosts(staying.handle, 2, 10, 22));
    scheduler.Close();
}

// Many sequences at once, of several windows, lengths and paces: each
// window gets each of its sequences whole and in order, however they
// interleave.
TEST(RenderingThread, ManySequencesAtOnceEachArriveWholeAndInOrder)
{
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    platform::RealtimeScheduler scheduler;
    constexpr int Windows = 4;
    constexpr int SequencesPerWindow = 12;
    std::vector<Post> seen;
    int ends = 0;
    std::vector<Window> windows(Windows);
    for (Window& window : windows) {
        window.seen = &seen;
        window.handle = scheduler.Register(&window);
        window.on_message = [&](std::uint32_t wparam) {
            if (platform::UnpackRenderParam(wparam).phase == rpEnd && ++ends == Windows * SequencesPerWindow) {
                QCoreApplication::exit(0);
            }
        };
    }
    // Sequence n: id n, n % 7 steps, n % 4 ms apart, data n.
    QuitAfterAMinute(app);
    QTimer::singleShot(0, [&] {
        for (int w = 0; w < Windows; ++w) {
            for (int s = 0; s < SequencesPerWindow; ++s) {
                const auto n = static_cast<std::uint8_t>(w * SequencesPerWindow + s);
                scheduler.StartSequence(windows[w].handle, n, n % 7, n, n % 4);
            }
        }
    });
    ASSERT_EQ(app.exec(), 0);

    std::map<std::uint32_t, std::vector<Post>> by_sequence;
    for (const Post& p : seen) by_sequence[p.data].push_back(p);
    ASSERT_EQ(by_sequence.size(), std::size_t{Windows * SequencesPerWindow});
    for (const auto& [n, posts] : by_sequence) {
        const platform::WindowHandle window = windows[n / SequencesPerWindow].handle;
        EXPECT_EQ(posts, ExpectedPosts(window, static_cast<std::uint8_t>(n), n % 7, n)) << "sequence " << n;
    }
    scheduler.Close();
}
