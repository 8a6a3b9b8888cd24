// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/support/test_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace vantorel::test {

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vantorel-test-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // Tests may leave read-only folders behind; give write access back before removing. A
    // link is passed over: the permissions would go to its target, which may be /dev/zero.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (!it->is_symlink(ec))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

UnwrittenFifo::UnwrittenFifo(std::filesystem::path path) : path_(std::move(path)) {
    if (::mkfifo(path_.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
    watchdog_ = std::thread([this] { watch(); });
}

void UnwrittenFifo::watch() {
    std::unique_lock lock(mutex_);
    if (stop_.wait_for(lock, std::chrono::seconds(5), [this] { return stopping_; })) return;
    // From now on each end is opened in turn without waiting. Opening the writing end succeeds
    // only while someone has the FIFO open for reading, and lets a waiting reader go; the
    // reading end, held until the next turn, lets a waiting writer go and takes its bytes.
    int reading = -1;
    do {
        if (reading >= 0) {
            char buffer[4096];
            if (::read(reading, buffer, sizeof buffer) > 0) writtenTo_.store(true);
            ::close(reading);
        }
        if (const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); fd >= 0) {
            waited_.store(true);
            ::close(fd);
        }
        reading = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } while (!stop_.wait_for(lock, std::chrono::milliseconds(50), [this] { return stopping_; }));
    if (reading >= 0) ::close(reading);
}

UnwrittenFifo::~UnwrittenFifo() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stop_.notify_all();
    watchdog_.join();
}

void WriteBytes(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::uintmax_t MakeMemorySizedFile(const std::filesystem::path& file) {
    const auto memory = static_cast<off_t>(::sysconf(_SC_PHYS_PAGES)) * ::sysconf(_SC_PAGESIZE);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return 0;
    const bool sized = ::ftruncate(fd, memory) == 0;
    ::close(fd);
    return sized ? static_cast<std::uintmax_t>(memory) : 0;
}

MarkedText ParseMarked(std::string_view utf8) {
    MarkedText m;
    std::string plain;
    const auto here = [&] { return static_cast<Pos>(W(plain).size()); };
    for (size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (c == '|')
            m.caret = here();
        else if (c == '[')
            m.start = here();
        else if (c == ']')
            m.length = here() - m.start;
        else if (c == '\n' && (i == 0 || utf8[i - 1] != '\r'))
            plain += "\r\n";
        else
            plain += c;
    }
    m.text = W(plain);
    return m;
}

}  // namespace vantorel::test
