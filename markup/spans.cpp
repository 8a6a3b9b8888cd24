#include "markup/spans.h"

#include "core/cp1251.h"
#include "core/program_state.h"
#include "markup/element_location.h"

namespace vantorel {
namespace {

// Occurrences of t in s, exact and case-sensitive.
Pos countOf(std::string_view s, std::string_view t) {
    Pos n = 0;
    for (size_t i = s.find(t); i != std::string_view::npos; i = s.find(t, i + t.size())) ++n;
    return n;
}

}  // namespace

std::string SpanAround(std::string_view property, std::string_view value, std::string_view text) {
    std::string out;
    out.reserve(property.size() + value.size() + text.size() + 24);
    out.append("<span style=\"").append(property).append(value).append("\">");
    out.append(text).append("</span>");
    return out;
}

bool SpansPairUp(std::string_view text) {
    if (text.find("span") == std::string_view::npos) return true;
    return countOf(text, "<span") == countOf(text, "</span");
}

void WrapSelectionInSpan(ProgramState& state, std::string_view property, std::string_view value) {
    Editor& editor = state.editor;
    const std::string selected = editor.selectedText();
    if (selected.empty()) {
        state.ui.showNotice(kNoSelectionMessage);
        return;
    }
    const Pos start = editor.selectionStart();
    if (start < state.BodyStart) return;
    TakeUndoSnapshot(state);
    // The span must close inside the paragraph it opens in: before that paragraph's "</p".
    const Pos close = FindClosingTagAfter(editor, "p", start);
    if (close < 0 || start + static_cast<Pos>(selected.size()) > close) {
        state.ui.showNotice(kTagsInSelectionMessage);
        return;
    }
    if (!SpansPairUp(selected)) {
        state.ui.showNotice(kUnpairedSpansMessage);
        return;
    }
    editor.replaceSelection(SpanAround(property, value, selected));
}

void SpanFontSizeOther(ProgramState& state) {
    const std::string size = AskDocumentValue(state, kSpanSizeCaption, kSpanSizeQuestion);
    WrapSelectionInSpan(state, "font-size:", size + "pt");
}

void SpanFontNameOther(ProgramState& state) {
    const std::string name = AskDocumentValue(state, kSpanNameCaption, kSpanNameQuestion);
    WrapSelectionInSpan(state, "font-family:", name);
}

void SpanColorOther(ProgramState& state) {
    WrapSelectionInSpan(state, "color:", Utf8ToCp1251(state.ui.chooseColorCode()));
}

}  // namespace vantorel
