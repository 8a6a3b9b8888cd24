// SPDX-License-Identifier: GPL-2.0-or-later
// Helpers shared by the core tests.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "core/cp1251.h"
#include "core/text.h"

namespace vantorel::test {

// Test texts are written in UTF-8 and used as the Windows-1251 bytes the program works on.
inline std::string W(std::string_view utf8) { return Utf8ToCp1251(utf8); }

// A fresh empty folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// A FIFO that no one reads or writes, made at path. Should the program open it and wait for
// the other end, a watchdog opens that end after a few seconds: a reader then sees the end of
// the file, a writer's bytes are drained, and the test goes on to fail on waited() or
// writtenTo() instead of hanging.
class UnwrittenFifo {
public:
    explicit UnwrittenFifo(std::filesystem::path path);
    ~UnwrittenFifo();
    UnwrittenFifo(const UnwrittenFifo&) = delete;
    UnwrittenFifo& operator=(const UnwrittenFifo&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string string() const { return path_.string(); }
    // True when a reader was found waiting on the FIFO.
    bool waited() const { return waited_.load(); }
    // True when a writer was found waiting on the FIFO, or wrote into it.
    bool writtenTo() const { return writtenTo_.load(); }

private:
    void watch();

    std::filesystem::path path_;
    std::atomic<bool> waited_{false};
    std::atomic<bool> writtenTo_{false};
    std::mutex mutex_;
    std::condition_variable stop_;
    bool stopping_ = false;
    std::thread watchdog_;
};

// A text with the places a test looks for marked in it: "|" the caret, "[...]" the match
// expected; a line break written "\n" alone counts as CR LF; the rest is UTF-8, given in
// Windows-1251 and counted in its bytes.
struct MarkedText {
    std::string text;
    Pos caret = 0;
    Pos start = -1, length = 0;
};
MarkedText ParseMarked(std::string_view utf8);

// Writes bytes to a file, creating or replacing it.
void WriteBytes(const std::filesystem::path& file, std::string_view bytes);
// The bytes of a file; empty when it cannot be read.
std::string ReadBytes(const std::filesystem::path& file);
// Makes file as large as the machine's memory, sparse so that it takes no room on the disk:
// above the program's limit on input however much memory other tests free meanwhile.
// Returns its size, 0 when it cannot be made.
std::uintmax_t MakeMemorySizedFile(const std::filesystem::path& file);

}  // namespace vantorel::test
