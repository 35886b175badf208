// Callback: small callables kept in place, others on the heap; moves and resets own them once.
#include "platform/callback.hpp"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

namespace skyrace::platform {
namespace {

TEST(Callback, SmallAndLargeCallablesAreCalledAndMovedWithTheirState) {
    int calls = 0;
    const std::array<int, 8> big{1, 2, 3, 4, 5, 6, 7, 8};  // too large to keep in place
    Callback<int> small = [&calls] { return ++calls; };
    Callback<int> large = [big, &calls] { return big[7] + ++calls; };
    EXPECT_EQ(small(), 1);
    EXPECT_EQ(large(), 10);
    Callback<int> moved = std::move(large);
    EXPECT_FALSE(large);
    EXPECT_EQ(moved(), 11);
    moved = std::move(small);
    EXPECT_FALSE(small);
    EXPECT_EQ(moved(), 4);
    EXPECT_FALSE(Callback<int>{});
}

TEST(Callback, ACallableWithOwnedStateIsDestroyedOnceByResetMoveOrDestruction) {
    auto token = std::make_shared<std::string>("held");
    const std::weak_ptr<std::string> watch = token;
    {
        Callback<bool> a = [t = std::move(token)] { return !t->empty(); };
        EXPECT_TRUE(a());
        Callback<bool> b = std::move(a);
        EXPECT_FALSE(watch.expired());
        b = [] { return false; };  // the held callable goes when replaced
        EXPECT_TRUE(watch.expired());
        EXPECT_FALSE(b());
    }
    auto again = std::make_shared<int>(1);
    const std::weak_ptr<int> watchAgain = again;
    {
        Callback<void> c = [again = std::move(again)] {};
        c.Reset();
        EXPECT_FALSE(c);
        EXPECT_TRUE(watchAgain.expired());
    }
}

}  // namespace
}  // namespace skyrace::platform
