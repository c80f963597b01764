// SPDX-License-Identifier: GPL-3.0-or-later
#include "solver/search_priority.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

int OwnNice()
{
    return getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
}

} // namespace

// A worker holds the priority around all its searches; the scope of each
// search inside must not put it back early.
TEST(SearchPriority, OnlyTheOutermostScopeOfAThreadRaisesAndRestores)
{
    std::thread([] {
        const int normal = OwnNice();
        {
            SearchPriority outer;
            const int raised = OwnNice();
            if (raised == normal) {
                GTEST_SKIP() << "the process may not raise its priority here";
            }
            {
                SearchPriority inner;
                EXPECT_EQ(OwnNice(), raised);
            }
            EXPECT_EQ(OwnNice(), raised);
        }
        EXPECT_EQ(OwnNice(), normal);
        SearchPriority again; // a later scope raises anew
        EXPECT_LT(OwnNice(), normal);
    }).join();
}
