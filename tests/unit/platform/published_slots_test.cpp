#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/PublishedSlots.h"

// Every thread that asks for a slot at once gets the one value published for it, whichever way
// the slot is made, and the values made in vain are freed (the counter is back to zero).
TEST(PublishedSlots, ThreadsAskingAtOnceShareOneValue) {
    static std::atomic<int> alive{0};
    struct CCounted {
        explicit CCounted(int v) : value(v) { ++alive; }
        ~CCounted() { --alive; }
        int value;
    };
    {
        CPublishedSlots<CCounted> slots(4);
        std::atomic<int> made{0};
        std::vector<const CCounted*> seen(16);
        std::vector<std::thread> threads;
        for (int t = 0; t < 16; ++t) {
            threads.emplace_back([&, t] {
                const auto make = [&] {
                    ++made;
                    return std::make_unique<const CCounted>(t);
                };
                seen[t] = t % 2 ? &slots.Race(1, make) : &slots.Get(2, make);
            });
        }
        for (std::thread& thread : threads) thread.join();
        for (int t = 2; t < 16; ++t) EXPECT_EQ(seen[t], seen[t % 2]) << t;
        EXPECT_EQ(slots.Find(1), seen[1]);
        EXPECT_EQ(slots.Find(2), seen[0]);
        EXPECT_EQ(slots.Find(0), nullptr);
        EXPECT_EQ(alive.load(), 2);  // Get makes its slot once; Race frees the losers' values
        slots.Reset(2);
        EXPECT_EQ(alive.load(), 0);
        EXPECT_EQ(slots.Size(), 2u);
        EXPECT_EQ(slots.Find(1), nullptr);
        slots.Get(0, [] { return std::make_unique<const CCounted>(7); });
    }
    EXPECT_EQ(alive.load(), 0);
}

// A make that raises keeps nothing, so the next ask makes the slot again; one that answers null
// (GetUnlessFailed) leaves the slot failed for good, without asking make again.
TEST(PublishedSlots, ARaiseIsTriedAgainAFailureIsKept) {
    CPublishedSlots<int> slots(2);
    int calls = 0;
    const auto raise = [&]() -> std::unique_ptr<const int> {
        ++calls;
        throw std::runtime_error("unreadable");
    };
    EXPECT_THROW(slots.Get(0, raise), std::runtime_error);
    EXPECT_THROW(slots.Race(0, raise), std::runtime_error);
    EXPECT_EQ(slots.Find(0), nullptr);
    EXPECT_EQ(slots.Get(0, [] { return std::make_unique<const int>(5); }), 5);
    EXPECT_EQ(calls, 2);

    const auto fail = [&]() -> std::unique_ptr<const int> {
        ++calls;
        return nullptr;
    };
    EXPECT_EQ(slots.GetUnlessFailed(1, fail), nullptr);
    EXPECT_EQ(slots.GetUnlessFailed(1, fail), nullptr);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(*slots.GetUnlessFailed(0, fail), 5);  // a made slot answers without make
    EXPECT_EQ(calls, 3);
}
