// SPDX-License-Identifier: GPL-2.0-or-later
// Bytes held with a gap at the place of the last edit, so that an edit costs in proportion to
// its size and to how far it lies from the edit before it, not to the size of the text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/text.h"
#include "core/text_pieces.h"

namespace vantorel {

class GapBuffer {
public:
    GapBuffer() = default;

    Pos size() const { return static_cast<Pos>(buffer_.size() - gapLength_); }
    // The text on either side of the gap; valid until the next change.
    TextPieces pieces() const {
        const std::string_view all(buffer_);
        return {all.substr(0, gapStart_), all.substr(gapStart_ + gapLength_)};
    }
    char at(Pos p) const {
        const auto i = static_cast<size_t>(p);
        return i < gapStart_ ? buffer_[i] : buffer_[i + gapLength_];
    }

    // The whole text in one run: the gap goes to the end. Valid until the next change.
    std::string_view flat();

    // Replaces everything by text, with room for edits after it.
    void assign(std::string_view text);
    // Takes text as it is; room for edits is made at the first edit (without a new
    // allocation when text has spare capacity).
    void take(std::string&& text);
    // Gives the text away (the buffer is left empty), keeping its memory with it.
    std::string release();

    // Replaces [start, start + length) (clamped to the text) by bytes.
    void replace(Pos start, Pos length, std::string_view bytes);

private:
    void moveGap(size_t to);
    void makeRoom(size_t bytes);

    std::string buffer_;  // text before the gap, the gap, text after it
    size_t gapStart_ = 0;
    size_t gapLength_ = 0;
};

}  // namespace vantorel
