// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/big_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

namespace vantorel {
namespace {

// Grows one buffer through a series of reserve calls, then moves it away and back, checking that
// the contents survive both and that a moved-from buffer reports size zero.
TEST(ByteBuffer, GrowsKeepingWhatItHolds) {
    ByteBuffer b;
    EXPECT_EQ(b.size(), 0u);
    EXPECT_TRUE(b.view().empty());
    // The 3 comes after the 5, so it asks for less than is already held: the fill loop does not
    // run and max(5, 3) keeps the size at 5.
    for (const size_t capacity : {size_t{5}, size_t{3}, size_t{100000}, size_t{20} << 20}) {
        const std::string before(b.view());
        b.reserve(capacity);
        EXPECT_GE(b.capacity(), capacity);
        EXPECT_EQ(b.view(), before);
        // Fill what is new with a pattern that the next growth must keep.
        const size_t from = b.size();
        for (size_t i = from; i < capacity; ++i) b.data()[i] = static_cast<char>('a' + i % 26);
        b.setSize(std::max(from, capacity));
    }
    ASSERT_EQ(b.size(), size_t{20} << 20);
    EXPECT_EQ(b.view().substr(0, 5), "abcde");
    EXPECT_EQ(b.view()[99999], static_cast<char>('a' + 99999 % 26));

    ByteBuffer moved(std::move(b));
    EXPECT_EQ(moved.size(), size_t{20} << 20);
    EXPECT_EQ(b.size(), 0u);
    EXPECT_EQ(b.capacity(), 0u);
    b = std::move(moved);
    EXPECT_EQ(b.view().substr(0, 3), "abc");
    EXPECT_EQ(moved.size(), 0u);
}

}  // namespace
}  // namespace vantorel
