/*
 * Posts numbered messages from four threads through the realtime scheduler and checks that a
 * window handles them in posting order once the Qt event loop runs. A second window, unregistered
 * before the loop starts, must receive nothing.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <mutex>
#include <thread>

#include "platform/realtime_scheduler.h"
#include "render/render_message.h"

namespace {

// Keeps only lparam, which carries the ticket.
struct Counter : platform::MessageTarget {
    std::vector<std::uint32_t> seen;
    void HandleMessage(std::uint32_t, std::uint32_t lparam) override { seen.push_back(lparam); }
};

} // namespace

TEST(Realtime, PostsFromSeveralThreadsArriveInPostingOrder)
{
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    platform::RealtimeScheduler scheduler;
    Counter window;
    Counter gone;
    const auto handle = scheduler.Register(&window);
    const auto gone_handle = scheduler.Register(&gone);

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
    // Its 2000 posts were made before this and must still not reach it.
    scheduler.Unregister(gone_handle);
    // A sequence for the window that has gone keeps posting, harmlessly.
    scheduler.StartSequence(gone_handle, 1, 3, 0, 5);
    // The sequence needs only 3 * 5 = 15 ms, so it ends while the loop still runs.
    QTimer::singleShot(100, &app, &QCoreApplication::quit);
    app.exec();

    // Four threads of 500 posts each; the size is asserted first because the loop indexes up to
    // it.
    ASSERT_EQ(window.seen.size(), 2000u);
    for (std::uint32_t i = 0; i < 2000; ++i) {
        ASSERT_EQ(window.seen[i], i);
    }
    EXPECT_TRUE(gone.seen.empty());
    scheduler.Close();
}
