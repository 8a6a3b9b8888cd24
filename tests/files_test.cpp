#include "core/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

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
        // Without the rule for the last line: a text whose last line lacks its break.
        const std::string open = raw + "x";
        EXPECT_EQ(HasOnlyCrLfBreaks(open), JoinLinesCrLf(open) == open + "\r\n") << round;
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

// Writes pieces through a BufferedWriter of the given capacity into a file and reads it back.
std::string throughWriter(const test::TempDir& dir, size_t capacity,
                          const std::vector<std::string>& pieces) {
    const auto file = dir / ("out" + std::to_string(capacity));
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    EXPECT_GE(fd, 0);
    BufferedWriter out(fd, capacity);
    for (const std::string& p : pieces) out.put(p);
    EXPECT_TRUE(out.finish());
    ::close(fd);
    return test::ReadBytes(file);
}

TEST(Files, BufferedWriterWritesEveryPieceInOrder) {
    test::TempDir dir;
    // Pieces just under, at and over the buffer's size, empty ones, and many small ones
    // that fill it up across its edge; several buffer sizes.
    for (const size_t capacity : {size_t{1}, size_t{2}, size_t{7}, size_t{64}}) {
        std::vector<std::string> pieces;
        std::string whole;
        std::mt19937 rng(static_cast<unsigned>(capacity));
        const size_t sizes[] = {0, 1, capacity - 1, capacity, capacity + 1, 3 * capacity + 2};
        for (int i = 0; i < 400; ++i) {
            const size_t n = i % 3 == 0 ? sizes[rng() % 6] : rng() % (2 * capacity + 1);
            std::string piece;
            for (size_t k = 0; k < n; ++k) piece += static_cast<char>(rng());
            whole += piece;
            pieces.push_back(std::move(piece));
        }
        EXPECT_EQ(throughWriter(dir, capacity, pieces), whole) << capacity;
    }
    EXPECT_EQ(throughWriter(dir, 16, {}), "");
}

TEST(Files, BufferedWriterReportsAWriteThatFails) {
    // A descriptor opened for reading takes nothing: the failure shows at the first write,
    // whether that comes with a large piece or only at the end.
    test::TempDir dir;
    test::WriteBytes(dir / "in", "x");
    for (const size_t piece : {size_t{3}, size_t{100}}) {
        const int fd = ::open((dir / "in").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        BufferedWriter out(fd, 10);
        out.put(std::string(piece, 'a'));
        out.put("more");
        EXPECT_FALSE(out.finish()) << piece;
        ::close(fd);
    }
    EXPECT_FALSE(WriteAll(-1, "x"));
    EXPECT_TRUE(WriteAll(-1, ""));
}

}  // namespace
}  // namespace vantorel
