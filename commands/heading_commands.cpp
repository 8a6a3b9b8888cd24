// SPDX-License-Identifier: GPL-2.0-or-later
#include "commands/heading_commands.h"

#include <optional>
#include <string>

#include "commands/program_state.h"
#include "markup/element_location.h"
#include "markup/headings.h"

namespace vantorel {

void MakeHeading(ProgramState& state, char level) {
    Editor& editor = state.editor;
    const Pos cursor = editor.selectionStart();
    // Each search runs back from the cursor on its own, and the tag that starts later is taken for
    // the element around it: "<p" at 40 and "<h" at 90 make inHeading true, while a tie counts as
    // a paragraph.
    const Pos p = FindLastTagBefore(editor, "<p", cursor);
    const Pos h = FindLastTagBefore(editor, "<h", cursor);
    const bool inHeading = p < h;
    const std::optional<Stretch> stretch = WholeElementStretch(editor, cursor, inHeading);
    if (!stretch) return;
    const std::string element = editor.textRange(stretch->start, stretch->length);
    const std::string heading = HeadingFromElement(element, inHeading, level);
    // The new text is worked out before the selection is touched, so an element that comes out
    // identical leaves the editor as it was.
    if (heading == element) return;
    TakeUndoSnapshot(state);
    SelectStretch(editor, *stretch);
    editor.replaceSelection(heading);
}

void HeadingToParagraph(ProgramState& state) {
    Editor& editor = state.editor;
    const Pos cursor = editor.selectionStart();
    editor.setSelectionStart(cursor);
    // A cursor outside a heading and a heading that is not whole both end as an empty stretch, so
    // one refusal serves both.
    const std::optional<Stretch> stretch =
        CursorInHeading(editor, cursor) ? WholeElementStretch(editor, cursor, true) : std::nullopt;
    if (!stretch) {
        state.ui.showNotice(kPutCursorOnHeadingMessage);
        return;
    }
    TakeUndoSnapshot(state);
    // SelectStretch hands back the text it selects, so replaceSelection then overwrites the very
    // bytes the paragraph is built from.
    const std::string element = SelectStretch(editor, *stretch);
    editor.replaceSelection(ParagraphFromHeading(element));
}

void SetHeadingStyle(ProgramState& state, std::string_view declaration) {
    Editor& editor = state.editor;
    const Pos cursor = editor.selectionStart();
    // HeadingStretch is used here instead of WholeElementStretch, since only the tag is restyled.
    const std::optional<Stretch> stretch =
        CursorInHeading(editor, cursor) ? HeadingStretch(editor, cursor) : std::nullopt;
    if (!stretch) {
        state.ui.showNotice(kPutCursorOnHeadingMessage);
        return;
    }
    TakeUndoSnapshot(state);
    const std::string heading = SelectStretch(editor, *stretch);
    editor.replaceSelection(RestyleHeadingTag(heading, declaration));
}

void ChooseHeadingColor(ProgramState& state) {
    if (const std::optional<std::string> code = ChooseDocumentColor(state))
        SetHeadingStyle(state, "color:" + *code);
}

}  // namespace vantorel
