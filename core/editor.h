// The document operations every command uses. Positions are 0-based editor positions,
// counted in bytes of the Windows-1251 text with a line break counting two; -1 is "not found".
#pragma once

#include <string>
#include <string_view>

#include "core/text.h"

namespace vantorel {

class Editor {
public:
    virtual ~Editor() = default;

    // The whole document, Windows-1251 with CR LF line breaks. The view stays valid until
    // the next change of the document.
    virtual std::string_view textView() const = 0;
    std::string text() const { return std::string(textView()); }
    virtual void setText(std::string_view text) = 0;
    Pos textLength() const { return static_cast<Pos>(textView().size()); }

    // The cursor: the start of the selection.
    virtual Pos selectionStart() const = 0;
    // Puts the caret at p (clamped to the text) with an empty selection.
    virtual void setSelectionStart(Pos p) = 0;
    // Selects from the selection start to start + n; when start + n is negative the
    // selection runs to the end of the text.
    virtual void setSelectionLength(Pos n) = 0;
    virtual Pos selectionLength() const = 0;
    std::string selectedText() const {
        return std::string(textView().substr(static_cast<size_t>(selectionStart()),
                                             static_cast<size_t>(selectionLength())));
    }
    // Replaces the selection by t and puts the caret after the inserted text.
    virtual void replaceSelection(std::string_view t) = 0;

    // First occurrence of t starting in [from, to], letter case ignored; -1 when none.
    Pos find(std::string_view t, Pos from, Pos to) const;
};

}  // namespace vantorel
