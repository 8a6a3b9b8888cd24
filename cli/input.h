// The input of a subcommand, as bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantorel::cli {

// A regular file (named, or redirected to standard input) is mapped into memory instead of
// being copied; a pipe or a terminal is read whole. Should the file shrink while it is
// mapped, the program ends with the message for an unreadable file and exit code 2 rather
// than a crash; nothing has been written by then, since output is written after the input
// is released.
class Input {
public:
    // Opens name ("-" or empty: standard input). On failure says why (the messages of
    // ReadInput) and returns nothing.
    static std::optional<Input> Open(std::string_view name);

    Input(Input&& other) noexcept;
    Input& operator=(Input&&) = delete;
    Input(const Input&) = delete;
    ~Input();

    std::string_view bytes() const { return bytes_; }
    // Unmaps or frees the bytes.
    void release();

private:
    Input() = default;

    void* map_ = nullptr;
    size_t mapLength_ = 0;
    std::string copy_;
    std::string_view bytes_;
};

// The text of input as a text or HTML file is read, every line ended by CR LF. A text that
// is so already is the mapped bytes themselves; otherwise the lines are joined into joined
// and the input is released, so that only one copy is held.
std::string_view JoinedText(Input& input, std::string& joined);

}  // namespace vantorel::cli
