#include "commands/selection_commands.h"

#include <string>

#include "commands/program_state.h"
#include "convert/links.h"
#include "core/cp1251.h"
#include "markup/element_location.h"
#include "markup/spans.h"
#include "settings/prompts.h"

namespace vantorel {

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
    const std::string size = AskDocumentValue(state, kFontSizePrompt);
    WrapSelectionInSpan(state, "font-size:", size + "pt");
}

void SpanFontNameOther(ProgramState& state) {
    const std::string name = AskDocumentValue(state, kFontNamePrompt);
    WrapSelectionInSpan(state, "font-family:", name);
}

void SpanColorOther(ProgramState& state) {
    WrapSelectionInSpan(state, "color:", Utf8ToCp1251(state.ui.chooseColorCode()));
}

void MakeLinkFromSelection(ProgramState& state, std::string_view message) {
    const std::string selected = state.editor.selectedText();
    if (selected.empty()) {
        state.ui.showNotice(message);
        return;
    }
    TakeUndoSnapshot(state);
    state.editor.replaceSelection(LinkFor(selected));
}

}  // namespace vantorel
