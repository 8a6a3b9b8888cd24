// SPDX-License-Identifier: GPL-2.0-or-later
// Draws integers, choices and strings from a fuzzer's bytes, front first. Once the bytes are
// used up every draw gives its smallest answer (lo, 0, false, ""), so a run on short input
// ends quietly instead of failing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vantorel::test {

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size)
        : data_(reinterpret_cast<const char*>(data), size) {}
    explicit FuzzInput(std::string_view bytes) : data_(bytes) {}

    bool empty() const { return data_.empty(); }
    std::size_t remaining() const { return data_.size(); }

    // An integer in [lo, hi]; lo when hi < lo. Takes as many bytes as the range needs.
    std::int64_t intInRange(std::int64_t lo, std::int64_t hi) {
        if (hi <= lo) return lo;
        const std::uint64_t range = static_cast<std::uint64_t>(hi) - static_cast<std::uint64_t>(lo);
        std::uint64_t value = 0;
        for (std::uint64_t covered = 0; covered < range && !data_.empty();
             covered = covered << 8 | 0xFF) {
            value = value << 8 | static_cast<unsigned char>(data_.front());
            data_.remove_prefix(1);
        }
        if (range != UINT64_MAX) value %= range + 1;
        return static_cast<std::int64_t>(static_cast<std::uint64_t>(lo) + value);
    }

    // An index in [0, count); 0 when count is 0.
    std::size_t choice(std::size_t count) {
        if (count == 0) return 0;
        return static_cast<std::size_t>(intInRange(0, static_cast<std::int64_t>(count) - 1));
    }

    bool flag() { return intInRange(0, 1) == 1; }

    // Yes about once in n draws (n >= 1).
    bool oneIn(std::int64_t n) { return intInRange(0, n - 1) == 0; }

    template <typename T, std::size_t N>
    const T& pick(const T (&items)[N]) {
        return items[choice(N)];
    }

    // Up to maxLength bytes as they stand in the input; the length is drawn first.
    std::string bytes(std::size_t maxLength) {
        std::size_t n =
            static_cast<std::size_t>(intInRange(0, static_cast<std::int64_t>(maxLength)));
        if (n > data_.size()) n = data_.size();
        std::string out(data_.substr(0, n));
        data_.remove_prefix(n);
        return out;
    }

private:
    std::string_view data_;
};

}  // namespace vantorel::test
