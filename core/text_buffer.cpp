// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/text_buffer.h"

#include <algorithm>

namespace vantorel {

// Holds a text and one selection in memory, and reports each change of the text through
// noteReplaceAll or noteReplace before making it. A whole new text puts the selection at 0;
// replacing the selection leaves it empty behind the inserted bytes.
void TextBuffer::setText(std::string_view text) {
    std::string copy(text);  // text may be a view of this buffer
    takeText(std::move(copy));
}

void TextBuffer::takeText(std::string&& text) {
    const auto length = static_cast<Pos>(text.size());
    noteReplaceAll(std::move(text_), length);
    text_ = std::move(text);
    start_ = 0;
    length_ = 0;
}

void TextBuffer::setSelectionStart(Pos p) {
    start_ = std::clamp<Pos>(p, 0, textLength());
    length_ = 0;
}

void TextBuffer::setSelectionLength(Pos n) {
    const Pos end = start_ + n;
    // Start 5 and n -2 give start 3 and length 2; an end outside the text, on either side, selects
    // from start to the text's end.
    if (end < 0 || end > textLength())
        length_ = textLength() - start_;
    else if (end < start_)  // a backward selection covers the same characters
        start_ = end, length_ = -n;
    else
        length_ = n;
}

void TextBuffer::replaceSelection(std::string_view t) {
    noteReplace(start_, length_, t);
    text_.replace(static_cast<size_t>(start_), static_cast<size_t>(length_), t);
    start_ += static_cast<Pos>(t.size());
    length_ = 0;
}

}  // namespace vantorel
