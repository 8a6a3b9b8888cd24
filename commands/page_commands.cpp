// SPDX-License-Identifier: GPL-2.0-or-later
#include "commands/page_commands.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include "commands/paragraph_commands.h"
#include "commands/program_state.h"
#include "convert/table_of_contents.h"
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

// Whether the document is a modern page, which keeps its background in the stylesheet's body
// rule rather than in the body tag's obsolete attribute.
bool isModernDocument(const Editor& editor) {
    constexpr Pos kDoctypeRoom = 256;  // the document type, after some white space
    return IsModernPage(editor.textRange(0, std::min(kDoctypeRoom, editor.textLength())));
}

// Sets property + value in the body rule of the page's style block; a page without a style
// block is left as it was.
void setBodyDeclaration(Editor& editor, std::string_view property, std::string_view value) {
    if (const std::optional<Stretch> content = PageStyleContent(editor)) {
        const std::string s = SelectStretch(editor, *content);
        editor.replaceSelection(StyleWithBodyDeclaration(s, property, value));
    }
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
    if (isModernDocument(editor)) {
        TakeUndoSnapshot(state);
        setBodyDeclaration(editor, "background-color:", color);
        return;
    }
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
    const std::filesystem::path file(chosen.text);
    // The settings name the picture for every page, by its whole path; the start-up check
    // decodes it. The page names it from its own folder when it can.
    state.settings.bgimage = PagePicturePath(file);
    const PagePicture picture = PagePicturePathFor(PageFile(state), file);
    if (isModernDocument(state.editor))
        setBodyDeclaration(state.editor, "background-image:", "url(" + picture.text + ")");
    else
        placeBackgroundRule(state.editor, BackgroundPictureRule(picture.text));
    SayWherePictureIs(state, picture);
}

void MakeTableOfContentsCommand(ProgramState& state) {
    Editor& editor = state.editor;
    const Pos body = BodyTagNow(editor);
    if (body < 0) {
        state.ui.showNotice(kTocNeedsPageMessage);
        return;
    }
    const std::string_view page = editor.textView();
    TableOfContents toc = MakeTableOfContents(page, body, IsModernPage(page));
    // A table left from headings that are gone links to nothing: it goes.
    if (toc.headings == 0)
        if (const std::optional<TocContainer> old = FindTocContainer(page, body))
            toc.edits.push_back({old->start, old->length, {}});
    // One replacement of the stretch from the first edit to the end of the last, however many
    // headings; the caret stays by the text it stood at.
    const Pos cursor = editor.selectionStart();
    Pos caret = cursor;
    for (const PageEdit& e : toc.edits)
        if (e.start + e.length <= cursor) caret += static_cast<Pos>(e.text.size()) - e.length;
    const std::string stretch = EditedStretch(page, toc.edits);
    if (!toc.edits.empty()) {
        TakeUndoSnapshot(state);
        const Pos from = toc.edits.front().start;
        editor.setSelectionStart(from);
        editor.setSelectionLength(toc.edits.back().start + toc.edits.back().length - from);
        editor.replaceSelection(stretch);
        editor.setSelectionStart(caret);
        state.BodyStart = FindBody(editor);
    }
    if (toc.headings == 0)
        state.ui.showNotice(kNoHeadingsMessage);
    else
        state.ui.setStatusText("Оглавление: заголовков " + std::to_string(toc.headings));
}

}  // namespace vantorel
