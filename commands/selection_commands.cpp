// SPDX-License-Identifier: GPL-2.0-or-later
#include "commands/selection_commands.h"

#include <string>

#include "commands/program_state.h"
#include "core/cp1251.h"
#include "markup/element_location.h"
#include "markup/spans.h"
#include "markup/style_attribute.h"
#include "settings/prompts.h"

namespace vantorel {

namespace {

// Yes when the selection starts or ends inside a tag, where a new tag would cut it in two.
bool cutsATag(const Editor& editor) {
    const Pos start = editor.selectionStart();
    return IsInsideTag(editor.pieces(), start) ||
           IsInsideTag(editor.pieces(), start + editor.selectionLength());
}

bool startsWithFolded(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t k = 0; k < prefix.size(); ++k)
        if (FoldCase(static_cast<unsigned char>(text[k])) != static_cast<unsigned char>(prefix[k]))
            return false;
    return true;
}

// The link a "Вставка > Ссылка" item makes of an address: the scheme the item stands for is
// put before an address that lacks it.
std::string linkTo(std::string_view address, SelectionLink item) {
    std::string target;
    if (item == SelectionLink::Web && startsWithFolded(address, "www."))
        target = "http://";
    else if (item == SelectionLink::Email && !startsWithFolded(address, "mailto:"))
        target = "mailto:";
    target.append(address);
    std::string link = "<a href=\"";
    link.append(AttributeValueText(target)).append("\">").append(address).append("</a>");
    return link;
}

}  // namespace

void WrapSelectionInSpan(ProgramState& state, std::string_view property, std::string_view value) {
    Editor& editor = state.editor;
    const std::string selected = editor.selectedText();
    if (selected.empty()) {
        state.ui.showNotice(kNoSelectionMessage);
        return;
    }
    const Pos start = editor.selectionStart();
    if (!PastBodyTag(editor, start)) return;
    if (cutsATag(editor)) {
        state.ui.showNotice(kTagsInSelectionMessage);
        return;
    }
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
    if (const std::optional<std::string> size = AskDocumentValue(state, kFontSizePrompt))
        WrapSelectionInSpan(state, "font-size:", *size + "pt");
}

void SpanFontNameOther(ProgramState& state) {
    if (const std::optional<std::string> name = AskDocumentValue(state, kFontNamePrompt))
        WrapSelectionInSpan(state, "font-family:", *name);
}

void SpanColorOther(ProgramState& state) {
    if (const std::optional<std::string> code = ChooseDocumentColor(state))
        WrapSelectionInSpan(state, "color:", *code);
}

void MakeLinkFromSelection(ProgramState& state, SelectionLink item) {
    Editor& editor = state.editor;
    const std::string selected = editor.selectedText();
    if (selected.empty()) {
        state.ui.showNotice(item == SelectionLink::Web ? kSelectHttpAddressMessage
                                                       : kSelectEmailAddressMessage);
        return;
    }
    if (!PastBodyTag(editor, editor.selectionStart())) return;
    // An address holds no "<" or ">"; a selection that does, or that cuts a tag, is no address.
    if (selected.find_first_of("<>") != std::string::npos || cutsATag(editor)) {
        state.ui.showNotice(kTagsInSelectionMessage);
        return;
    }
    TakeUndoSnapshot(state);
    editor.replaceSelection(linkTo(selected, item));
}

}  // namespace vantorel
