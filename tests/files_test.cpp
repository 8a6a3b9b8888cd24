#include "core/files.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/support/test_support.h"

namespace vantorel {
namespace {

using namespace std::string_literals;

TEST(Files, IsJoinedCrLfAgreesWithJoinLinesCrLf) {
    for (const std::string& raw : {""s, "\r\n"s, "a\r\n"s, "a"s, "\n"s, "\r"s, "a\r\nb"s,
                                   "a\nb\r\n"s, "\n\r\n"s, "a\r\r\n"s, "a\0\r\n"s}) {
        EXPECT_EQ(IsJoinedCrLf(raw), JoinLinesCrLf(raw) == raw) << raw;
    }
    // Random texts of CR, LF and letters around the lengths where the blocks change, with
    // one odd byte put anywhere into an otherwise well-joined text.
    std::mt19937 rng(7);
    for (int round = 0; round < 3000; ++round) {
        std::string raw;
        const int lines = static_cast<int>(rng() % 40);
        for (int i = 0; i < lines; ++i) raw += std::string(rng() % 9, 'x') + "\r\n";
        if (round % 2 && !raw.empty()) raw[rng() % raw.size()] = "\r\nx"[rng() % 3];
        EXPECT_EQ(IsJoinedCrLf(raw), JoinLinesCrLf(raw) == raw) << round;
    }
}

TEST(Files, JoinLinesCrLfOnLongTextsOfEveryLineEnd) {
    std::string raw, joined;
    for (int i = 0; i < 100000; ++i) {
        const std::string line = "line " + std::to_string(i);
        raw += line + (i % 3 == 0 ? "\n" : i % 3 == 1 ? "\r" : "\r\n");
        joined += line + "\r\n";
    }
    EXPECT_EQ(JoinLinesCrLf(raw), joined);
    // Many of one line end and few of the other.
    EXPECT_EQ(JoinLinesCrLf(std::string(50000, '\r') + "a\n"), [] {
        std::string s;
        for (int i = 0; i < 50000; ++i) s += "\r\n";
        return s + "a\r\n";
    }());
}

TEST(Files, ReadFileBytesReadsLargeAndEmptyFilesWhole) {
    test::TempDir dir;
    std::string big;
    for (int i = 0; big.size() < (9u << 20); ++i) big += std::to_string(i) + '\0';
    test::WriteBytes(dir / "big", big);
    test::WriteBytes(dir / "empty", "");
    const ReadResult r = ReadFileBytes(dir / "big");
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.bytes, big);
    const ReadResult e = ReadFileBytes(dir / "empty");
    ASSERT_TRUE(e.ok());
    EXPECT_EQ(e.bytes, "");
}

}  // namespace
}  // namespace vantorel
