// SPDX-License-Identifier: GPL-2.0-or-later
#include "commands/page_commands.h"

#include <filesystem>
#include <optional>
#include <string>

#include "commands/paragraph_commands.h"
#include "commands/program_state.h"
#include "core/picture_path.h"
#include "markup/background.h"
#include "markup/whole_text_style.h"

namespace vantorel {
namespace {

// The position of "</style>" that closes the stylesheet, or -1: the background rule is looked
// for only before it, so that a "body {" in the page's own text is never taken for the rule.
Pos styleEnd(const Editor& editor) { return editor.find("</style>", 1, editor.textLength() - 1); }

// Puts rule in place of the stylesheet's background rule, or just before its end when it has
// none. Returns without a change when the page has no stylesheet end, or when the old rule is
// never closed by "}" inside the stylesheet.
void placeBackgroundRule(Editor& editor, std::string_view rule) {
    const Pos end = styleEnd(editor);
    if (end < 1) return;
    const Pos open = editor.find("<style", 1, end - 1);
    const Pos b = editor.find("body {", open >= 1 ? open : 1, end - 1);
    if (b < 1) {
        editor.setSelectionStart(end);
        editor.replaceSelection(rule);
        return;
    }
    const Pos close = editor.find("}", b, end - 1);
    if (close < 0) return;
    editor.setSelectionStart(b);
    editor.setSelectionLength(close - b + 1);
    editor.replaceSelection(rule);
}

}  // namespace

void SetPageStyle(ProgramState& state, std::string_view property, std::string_view value) {
    TakeUndoSnapshot(state);
    Editor& editor = state.editor;
    if (const std::optional<Stretch> content = PageStyleContent(editor)) {
        const std::string s = SelectStretch(editor, *content);
        editor.replaceSelection(RebuildPageStyle(s, property, value));
    }
    state.BodyStart = FindBody(editor);
}

void AskPageValueInPoints(ProgramState& state, std::string_view property, const Prompt& prompt) {
    if (const std::optional<std::string> answer = AskDocumentValue(state, prompt))
        SetPageStyle(state, property, *answer + "pt");
}

void AskPageFontName(ProgramState& state) {
    if (const std::optional<std::string> name = AskDocumentValue(state, kFontNamePrompt))
        SetPageStyle(state, "font-family:", *name);
}

void ChoosePageFontColor(ProgramState& state) {
    const std::optional<std::string> code = ChooseDocumentColor(state);
    if (!code) return;
    state.settings.fontcolor = *code;
    SetPageStyle(state, "color:", *code);
}

void AskPageParagraphSpacing(ProgramState& state) {
    const std::optional<std::string> answer = AskDocumentValue(state, kParagraphSpacingPrompt);
    if (!answer) return;
    const std::string value = std::to_string(LeadingWholeNumber(*answer) / 2) + "pt";
    SetPageStyle(state, "margin-top:", value);
    SetPageStyle(state, "margin-bottom:", value);
}

void SetBodyBgColor(ProgramState& state, std::string_view color) {
    Editor& editor = state.editor;
    const Pos last = editor.textLength() - 1;
    const Pos b = editor.find("<body", 1, last);
    if (b <= 0) return;
    // An unclosed tag has no end to replace up to; the rest of the text is not the tag's.
    const Pos d = editor.find(">", b, last);
    if (d < 0) return;
    TakeUndoSnapshot(state);
    editor.setSelectionStart(b);
    editor.setSelectionLength(d - b + 1);
    const std::string tag = editor.selectedText();
    editor.replaceSelection(BodyTagWithBgColor(tag, color));
}

void ChooseBodyBgColor(ProgramState& state) {
    const std::optional<std::string> code = ChooseDocumentColor(state);
    if (!code) return;
    state.settings.bgcolor = *code;
    SetBodyBgColor(state, *code);
}

void SetBackgroundPicture(ProgramState& state) {
    const FileDialogResult chosen =
        state.ui.runFileDialog(FileDialogMode::Open, kPictureFileFilter);
    if (!chosen.confirmed) return;
    // Several files come back as their paths joined by CR, which is no picture path.
    if (chosen.text.empty() || chosen.text.find('\r') != std::string::npos) return;
    TakeUndoSnapshot(state);
    // The page and the settings file hold the same encoded path; the start-up check decodes it.
    state.settings.bgimage = PagePicturePath(std::filesystem::path(chosen.text));
    placeBackgroundRule(state.editor, BackgroundPictureRule(state.settings.bgimage));
}

}  // namespace vantorel
