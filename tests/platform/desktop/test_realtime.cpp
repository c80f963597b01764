// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "message_recorder.h"
#include "platform/desktop/realtime_scheduler.h"
#include "render/render_message.h"
#include "solver/sudoku.h"
#include "thread_start_shim.h"

using test_kit::RecordingWindow;

TEST(Realtime, PostsFromSeveralThreadsArriveInPostingOrder)
{
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    platform::RealtimeScheduler scheduler;
    RecordingWindow window(scheduler);
    RecordingWindow gone(scheduler);
    const auto handle = window.handle;
    const auto gone_handle = gone.handle;

    // Each post takes a ticket under a lock, so the posting order is known.
    std::mutex order;
    std::uint32_t ticket = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                std::lock_guard guard(order);
                scheduler.Post(handle, 0, ticket++);
                scheduler.Post(gone_handle, 0, 0);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    gone.Unregister();
    // A sequence for the window that has gone keeps posting, harmlessly.
    scheduler.StartSequence(gone_handle, 1, 3, 0, 5);
    QTimer::singleShot(100, &app, &QCoreApplication::quit);
    app.exec();

    ASSERT_EQ(window.reports.size(), 2000u);
    for (std::uint32_t i = 0; i < 2000; ++i) {
        ASSERT_EQ(window.reports[i].data, i);
    }
    EXPECT_TRUE(gone.reports.empty());
    scheduler.Close();
}

// ------------------------------------------------------------ waiting on work

namespace {

// What the program handled, in order; its length may be read on any thread.
struct Log {
    std::vector<std::string> lines;
    std::atomic<int> count{0};
    void Note(std::string line)
    {
        lines.push_back(std::move(line));
        ++count;
    }
};

// Notes the Data of every message it handles.
struct Logger : platform::MessageTarget {
    explicit Logger(Log& l) : log(l) { }
    void HandleMessage(std::uint32_t, std::uint32_t lparam) override
    {
        log.Note(std::to_string(lparam));
        if (on_message) on_message(lparam);
    }
    Log& log;
    std::function<void(std::uint32_t)> on_message;
};

// Waits, on the work's thread, until `ready` says so or the work is stopped;
// false after a minute (the test then fails instead of hanging).
bool AwaitOnWork(const std::function<bool()>& ready, const std::atomic<bool>& stop)
{
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!ready() && !stop) {
        if (std::chrono::steady_clock::now() > give_up) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// No completion exists: the last cell can only hold the 9 that its row has
// already. The search finds that out only there, after every way of filling
// the cells before it, which would take it ages.
const char* const EndlessSearch = "........1........2........3........4........5........6........7........89........";

// The grid above, into an empty model.
void PlaceEndless(TSudoku& sudoku)
{
    for (int i = 0; i < 81; ++i) {
        if (EndlessSearch[i] != '.') sudoku.SetCell(i % 9, i / 9, EndlessSearch[i] - '0');
    }
}

std::string CellsOf(const TSudoku& sudoku)
{
    std::string cells;
    for (int i = 0; i < 81; ++i) cells += static_cast<char>('0' + sudoku.GetCell(i % 9, i / 9));
    return cells;
}

} // namespace

// The program's own work waits for the work off the thread: a post made
// before the wait, the posts and tasks of other threads, input and timer
// ticks are handled after it, in their order, the timers once, and before
// what the program posts once the work is done; meanwhile the event loop
// turns and the busy cursor shows, and it goes again with the wait.
TEST(RealtimeWait, HoldsTheProgramBackUntilTheWorkEnds)
{
    int argc = 0;
    QGuiApplication app(argc, nullptr);
    platform::RealtimeScheduler scheduler;
    Log log;
    Logger window(log);
    const auto handle = scheduler.Register(&window);
    window.on_message = [](std::uint32_t lparam) {
        if (lparam == 99) QCoreApplication::exit(0);
    };

    std::atomic<int> handled_during_work{-1};
    std::atomic<bool> input_given{false};
    std::atomic<bool> busy_seen{false};
    bool worked = false;
    bool ran = false;
    const QCursor* cursor_after = nullptr;
    // What the window system does meanwhile: the loop turns, input arrives,
    // the busy cursor shows.
    QTimer window_system;
    QObject::connect(&window_system, &QTimer::timeout, [&] {
        if (!input_given) {
            scheduler.HandleInput([&] { log.Note("input"); });
            input_given = true;
        }
        const QCursor* cursor = QGuiApplication::overrideCursor();
        if (cursor && cursor->shape() == Qt::BusyCursor) busy_seen = true;
    });
    platform::TimerId timer = 0;
    QTimer::singleShot(0, [&] {
        scheduler.Post(handle, 0, 0);
        timer = scheduler.StartTimer(1, [&] {
            log.Note("tick");
            scheduler.StopTimer(timer);
        });
        window_system.start(10);
        ran = scheduler.RunOffThread([&](const std::atomic<bool>& stop) {
            worked = AwaitOnWork([&] { return input_given.load(); }, stop);
            scheduler.Post(handle, 0, 1);
            scheduler.PostTask([&] { log.Note("task"); });
            std::thread([&] { scheduler.Post(handle, 0, 2); }).join();
            worked = worked && AwaitOnWork([&] { return busy_seen.load(); }, stop);
            scheduler.Post(handle, 0, 3);
            handled_during_work = log.count.load();
        });
        window_system.stop();
        cursor_after = QGuiApplication::overrideCursor();
        scheduler.Post(handle, 0, 99);
    });
    EXPECT_EQ(app.exec(), 0);

    EXPECT_TRUE(ran);
    EXPECT_TRUE(worked) << "the loop did not turn, or no busy cursor";
    EXPECT_EQ(handled_during_work, 0);
    EXPECT_EQ(cursor_after, nullptr);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"0", "input", "1", "task", "2", "3", "tick", "99"}));
    scheduler.Close();
}

// A held message that waits on work of its own: what was held behind it,
// what came during its wait and what it posts afterwards keep the order a
// blocking call would give them.
TEST(RealtimeWait, AWaitStartedByAHeldMessageKeepsTheOrder)
{
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    platform::RealtimeScheduler scheduler;
    Log log;
    Logger window(log);
    const auto handle = scheduler.Register(&window);
    window.on_message = [&](std::uint32_t lparam) {
        if (lparam == 2) {
            scheduler.RunOffThread([&](const std::atomic<bool>&) { scheduler.Post(handle, 0, 5); });
            log.Note("2 done");
            scheduler.Post(handle, 0, 6);
        } else if (lparam == 6) {
            QCoreApplication::exit(0);
        }
    };
    QTimer::singleShot(0, [&] {
        scheduler.RunOffThread([&](const std::atomic<bool>&) {
            for (std::uint32_t m : {1u, 2u, 3u}) scheduler.Post(handle, 0, m);
        });
        scheduler.Post(handle, 0, 4);
    });
    EXPECT_EQ(app.exec(), 0);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"1", "2", "2 done", "3", "4", "5", "6"}));
    scheduler.Close();
}

// The end of the program during a long search stops it at once: the wait
// answers false, the puzzle is as given, and nothing held, nor anything
// posted afterwards, is handled.
TEST(RealtimeWait, TheEndOfTheProgramStopsTheSearch)
{
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    platform::RealtimeScheduler scheduler;
    Log log;
    Logger window(log);
    const auto handle = scheduler.Register(&window);
    TSudoku sudoku;
    PlaceEndless(sudoku);
    const std::string given = CellsOf(sudoku);

    std::atomic<bool> searching{false};
    QTimer ender;
    QObject::connect(&ender, &QTimer::timeout, [&] {
        if (searching) QCoreApplication::exit(0);
    });
    bool ran = true;
    SearchEnd end = SearchEnd::Solved;
    QTimer::singleShot(0, [&] {
        scheduler.Post(handle, 0, 0);
        ender.start(10);
        ran = scheduler.RunOffThread([&](const std::atomic<bool>& stop) {
            scheduler.Post(handle, 0, 1);
            searching = true;
            end = sudoku.Search({.stop = &stop});
        });
        scheduler.Post(handle, 0, 2);
    });
    EXPECT_EQ(app.exec(), 0);

    EXPECT_FALSE(ran);
    EXPECT_EQ(end, SearchEnd::Stopped);
    EXPECT_EQ(CellsOf(sudoku), given);
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    scheduler.Close();
}

// Escape during a long search: the stop is raised from the input at once,
// the search returns with the puzzle as given, the wait answers true and
// what was held comes afterwards. A timer that ticks during waits (the
// console's typing) goes on meanwhile; the others wait.
TEST(RealtimeWait, StopOffThreadWorkEndsTheSearchWhileFreeTimersTick)
{
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    platform::RealtimeScheduler scheduler;
    Log log;
    Logger window(log);
    const auto handle = scheduler.Register(&window);
    TSudoku sudoku;
    PlaceEndless(sudoku);
    const std::string given = CellsOf(sudoku);
    std::atomic<int> free_ticks{0}, held_ticks{0};
    std::atomic<bool> searching{false};
    int free_ticks_during = -1, held_ticks_during = -1;
    QTimer escape;
    QObject::connect(&escape, &QTimer::timeout, [&] {
        // Escape, once the typing has gone on for a while.
        if (searching && free_ticks >= 5) scheduler.StopOffThreadWork();
    });
    bool ran = false;
    SearchEnd end = SearchEnd::Solved;
    QTimer::singleShot(0, [&] {
        scheduler.StartTimer(
            5, [&] { ++free_ticks; }, true);
        scheduler.StartTimer(5, [&] { ++held_ticks; });
        escape.start(10);
        ran = scheduler.RunOffThread([&](const std::atomic<bool>& stop) {
            scheduler.Post(handle, 0, 1);
            held_ticks_during = held_ticks.load();
            searching = true;
            end = sudoku.Search({.stop = &stop});
            free_ticks_during = free_ticks.load();
            held_ticks_during = held_ticks.load() - held_ticks_during;
        });
        scheduler.Post(handle, 0, 2);
        scheduler.PostTask([] { QCoreApplication::exit(0); });
    });
    EXPECT_EQ(app.exec(), 0);

    EXPECT_TRUE(ran);
    EXPECT_EQ(end, SearchEnd::Stopped);
    EXPECT_EQ(CellsOf(sudoku), given);
    EXPECT_GE(free_ticks_during, 5);
    EXPECT_EQ(held_ticks_during, 0);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"1", "2"}));
    scheduler.Close();
}

// No thread for the work: the error comes out of the call, and nothing is
// held back afterwards (the program goes on answering).
TEST(RealtimeWait, AWorkThreadThatCannotStartLeavesNothingHeld)
{
#ifndef VANTREL_THREAD_START_SHIM
    GTEST_SKIP() << "the thread shim is not linked in a sanitizer build";
#else
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    platform::RealtimeScheduler scheduler;
    Log log;
    Logger window(log);
    const auto handle = scheduler.Register(&window);
    bool threw = false, worked = false;
    QTimer::singleShot(0, [&] {
        FailNextThreadStart();
        try {
            scheduler.RunOffThread([&](const std::atomic<bool>&) { worked = true; });
        } catch (const std::system_error&) {
            threw = true;
        }
        scheduler.Post(handle, 0, 1);
        scheduler.PostTask([] { QCoreApplication::exit(0); });
    });
    EXPECT_EQ(app.exec(), 0);
    EXPECT_TRUE(threw);
    EXPECT_FALSE(worked);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"1"}));
    scheduler.Close();
#endif
}

// Work in the background: off the user-interface thread while the program
// goes on (a post made meanwhile is handled before the work ends), then its
// `done` on that thread.
TEST(RealtimeWait, BackgroundWorkRunsBesideTheProgramThenReportsOnItsThread)
{
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    platform::RealtimeScheduler scheduler;
    Log log;
    Logger window(log);
    const auto handle = scheduler.Register(&window);
    const std::thread::id ui = std::this_thread::get_id();
    std::atomic<bool> post_seen{false};
    window.on_message = [&](std::uint32_t) { post_seen = true; };
    std::thread::id worked_on, done_on;
    auto result = std::make_shared<int>(0);
    QTimer::singleShot(0, [&] {
        scheduler.RunInBackground(
            [&, result] {
                worked_on = std::this_thread::get_id();
                // The program handles its posts meanwhile.
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (!post_seen && std::chrono::steady_clock::now() < until) std::this_thread::yield();
                *result = 42;
            },
            [&, result] {
                done_on = std::this_thread::get_id();
                log.Note("done " + std::to_string(*result));
                QCoreApplication::exit(0);
            });
        scheduler.Post(handle, 0, 1);
    });
    EXPECT_EQ(app.exec(), 0);
    EXPECT_TRUE(post_seen);
    EXPECT_NE(worked_on, ui);
    EXPECT_EQ(done_on, ui);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"1", "done 42"}));
    scheduler.Close();
}
