// SPDX-License-Identifier: GPL-2.0-or-later
// An in-memory Editor: used by the tests, the command line and the batch.
#pragma once

#include <string>

#include "core/editor.h"

namespace vantorel {

class TextBuffer final : public Editor {
public:
    TextBuffer() = default;
    explicit TextBuffer(std::string text) : text_(std::move(text)) {}

    std::string_view textView() const override { return text_; }
    TextPieces pieces() const override { return TextPieces(std::string_view(text_)); }
    void setText(std::string_view text) override;
    // Takes the text without a copy.
    void takeText(std::string&& text) override;
    Pos selectionStart() const override { return start_; }
    void setSelectionStart(Pos p) override;
    void setSelectionLength(Pos n) override;
    Pos selectionLength() const override { return length_; }
    void replaceSelection(std::string_view t) override;

private:
    std::string text_;
    Pos start_ = 0;
    Pos length_ = 0;
};

}  // namespace vantorel
