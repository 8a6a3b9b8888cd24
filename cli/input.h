// SPDX-License-Identifier: GPL-2.0-or-later
// The input of a subcommand, as bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/files.h"

namespace vantorel::cli {

// A regular file (named, or redirected to standard input) is mapped into memory instead of
// being copied; a pipe or a terminal is read whole. Should the file shrink while it is
// mapped, the program ends with the message for an unreadable file and exit code 2 rather
// than a crash. An output file is replaced only once its whole new text is written, so none
// is left half written then; text streamed to standard output may have been written in part.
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

// While file is set, a mapped input that shrinks (see Input) also discards file, the staged
// output being written from it, before the program ends, so that no temporary file with a
// name is left behind. nullptr stops it.
void DiscardOnLostInput(StagedFile* file);

}  // namespace vantorel::cli
