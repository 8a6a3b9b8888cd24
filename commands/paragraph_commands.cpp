// SPDX-License-Identifier: GPL-2.0-or-later
#include "commands/paragraph_commands.h"

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "commands/document_commands.h"
#include "commands/program_state.h"
#include "core/picture_path.h"
#include "markup/element_location.h"
#include "markup/paragraph_style.h"

namespace vantorel {
namespace {

constexpr std::string_view kParagraphClose = "</p>";

}  // namespace

bool ParagraphIsEditable(const ProgramState& state, Pos cursor) {
    const Pos p = FindLastTagBefore(state.editor, "<p", cursor);
    return p >= 0 && p >= BodyTagNow(state.editor);
}

void SetParagraphStyle(ProgramState& state, std::string_view property, std::string_view value) {
    Editor& editor = state.editor;
    const Pos cursor = editor.selectionStart();
    if (!ParagraphIsEditable(state, cursor)) return;
    // In a heading, between paragraphs or past the last one's end, the last "<p" before the
    // cursor belongs to another paragraph than the one the user stands in.
    if (!CursorInParagraph(editor, cursor)) {
        state.ui.showNotice(kPutCursorOnParagraphMessage);
        return;
    }
    const std::optional<Stretch> stretch = ParagraphStretch(editor, cursor);
    if (!stretch) return;
    TakeUndoSnapshot(state);
    const std::string text = SelectStretch(editor, *stretch);
    editor.replaceSelection(RestyleParagraphTags(text, property, value));
}

void AskParagraphStyle(ProgramState& state, std::string_view property, const Prompt& prompt,
                       std::string_view suffix) {
    std::optional<std::string> value = AskDocumentValue(state, prompt);
    if (!value) return;
    value->append(suffix);
    SetParagraphStyle(state, property, *value);
}

void ChooseParagraphColor(ProgramState& state) {
    if (const std::optional<std::string> code = ChooseDocumentColor(state))
        SetParagraphStyle(state, "color:", *code);
}

void JoinParagraphs(ProgramState& state, JoinMode mode) {
    Editor& editor = state.editor;
    const Pos selectionLength = editor.selectionLength();
    if (selectionLength == 0) {
        state.ui.showNotice(kNothingToJoinMessage);
        return;
    }
    TakeUndoSnapshot(state);
    const Pos selectionEnd = editor.selectionStart() + selectionLength;
    // With no paragraph or body tag before the cursor there is no stretch to join.
    const std::optional<Stretch> stretch =
        JoinedParagraphsStretch(editor, editor.selectionStart(), selectionEnd);
    if (!stretch || stretch->start < BodyTagNow(editor)) return;
    // A stretch that stops before the end of the text stops at a "</p>".
    const bool closedAfter = stretch->end() < editor.textLength();
    const JoinedStretch joined = JoinStretch(SelectStretch(editor, *stretch), mode, closedAfter);
    if (joined.paragraphTags < 2) {
        state.ui.showNotice(kTooFewParagraphsMessage);
        return;
    }
    if (mode == JoinMode::AuthorFormat && closedAfter)
        editor.setSelectionLength(stretch->length + static_cast<Pos>(kParagraphClose.size()));
    editor.replaceSelection(joined.text);
}

void SplitParagraph(ProgramState& state) {
    Editor& editor = state.editor;
    const Pos cursor = editor.selectionStart();
    // Past "<body", and never inside a tag, where "</p><p>" would cut it in two.
    if (!PastBodyTag(editor, cursor) || IsInsideTag(editor.pieces(), cursor)) {
        state.ui.showNotice(kSplitPlaceMessage);
        return;
    }
    TakeUndoSnapshot(state);
    editor.setSelectionStart(cursor);
    editor.replaceSelection("</p><p>");
}

void InsertPicture(ProgramState& state, std::string_view wrapper) {
    Editor& editor = state.editor;
    const Pos cursor = editor.selectionStart();
    // The block goes before the paragraph or heading that holds the cursor; outside one there
    // is no place for it.
    const Pos place = ElementHoldingCursor(editor, cursor);
    if (!PastBodyTag(editor, cursor) || place < 0) {
        state.ui.showNotice(kPicturePlaceMessage);
        return;
    }
    const FileDialogResult chosen =
        state.ui.runFileDialog(FileDialogMode::Open, kPictureFileFilter);
    // The block holds one picture: a choice of several files (their paths separated by CR)
    // inserts nothing, as a cancelled dialog or an empty name does.
    if (!chosen.confirmed || chosen.text.empty() || chosen.text.find('\r') != std::string::npos)
        return;
    TakeUndoSnapshot(state);
    // Encoded so that no character of the name ends the attribute or changes the address;
    // named from the page's folder when it lies there, so it travels with the page.
    const PagePicture picture = PagePicturePathFor(PageFile(state), chosen.text);
    editor.setSelectionStart(place);
    editor.replaceSelection(PictureBlock(wrapper, picture.text));
    SayWherePictureIs(state, picture);
}

std::filesystem::path PageFile(const ProgramState& state) {
    const std::string& name = DocumentFileName(state);
    std::error_code error;
    return name.empty() ? std::filesystem::path() : std::filesystem::absolute(name, error);
}

void SayWherePictureIs(ProgramState& state, const PagePicture& picture) {
    if (picture.relative)
        state.ui.setStatusText(kPictureBesidePageStatus);
    else if (DocumentFileName(state).empty())
        state.ui.setStatusText(kPictureOfUnnamedPageStatus);
    else
        state.ui.setStatusText(kPictureOutsidePageStatus);
}

}  // namespace vantorel
