// SPDX-License-Identifier: GPL-2.0-or-later
#include "commands/program_state.h"

#include <chrono>
#include <system_error>
#include <thread>

#include "core/cp1251.h"

namespace vantorel {

// The snapshot lives either in undoText or as the editor's undo point, and RestoreUndoSnapshot
// tries undoText first. An older text must therefore be cleared here, or "Отменить" would bring it
// back instead of the point set now.
void TakeUndoSnapshot(ProgramState& state) {
    state.undoText.reset();
    state.editor.setUndoPoint();
}

void SetUndoText(ProgramState& state, std::string text) {
    state.editor.dropUndoPoint();
    state.undoText = std::move(text);
}

bool UndoSnapshotTaken(const ProgramState& state) {
    return state.undoText || state.editor.hasUndoPoint();
}

void RestoreUndoSnapshot(ProgramState& state) {
    Editor& editor = state.editor;
    if (!state.undoText) {
        editor.goToUndoPoint();  // before any snapshot the document stays as it is
        return;
    }
    const std::string_view text = *state.undoText;
    const TextPieces now = editor.pieces();
    // The document comes in two pieces, so each is compared with its own part of text. The length
    // test must stay first: substr throws when its start lies beyond the end, which a shorter text
    // could cause. An equal document is left alone, so no needless step enters the history.
    const bool same = now.size() == static_cast<Pos>(text.size()) &&
                      now.first == text.substr(0, now.first.size()) &&
                      now.second == text.substr(now.first.size());
    if (!same) editor.setText(text);
}

std::optional<std::string> UndoSnapshotText(const ProgramState& state) {
    if (state.undoText) return state.undoText;
    if (!state.editor.hasUndoPoint()) return std::nullopt;
    return state.editor.textAtUndoPoint();
}

void StartFreshHistory(ProgramState& state) {
    std::optional<std::string> atPoint = state.editor.startFreshHistory();
    // A text already set outranks the undo point, as in RestoreUndoSnapshot, so the point's text
    // is kept only when there is none.
    if (!state.undoText) state.undoText = std::move(atPoint);
}

void DeletePreviewFile(const Locations& locations) {
    // A browser may hold the file for a moment; a file that stays put must not hold the
    // program, so the attempts are few and short.
    constexpr int kAttempts = 5;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::error_code ec;
        // symlink_status does not follow a link, so a link of that name is itself removed, even a
        // dangling one, and its target stays.
        const auto st = std::filesystem::symlink_status(locations.previewFile, ec);
        if (ec || !std::filesystem::exists(st) || std::filesystem::is_directory(st)) return;
        if (std::filesystem::remove(locations.previewFile, ec) && !ec) return;
        // Five failed attempts sleep about 100 ms in all, then the file is left where it is.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::vector<std::string> SplitFileList(std::string_view list) {
    std::vector<std::string> files;
    for (;;) {
        const size_t cr = list.find('\r');
        // Without a CR, substr takes the whole rest. "a\rb" gives "a" and "b"; an empty list gives
        // one empty name, not an empty vector.
        files.emplace_back(list.substr(0, cr));
        if (cr == std::string_view::npos) return files;
        list.remove_prefix(cr + 1);
    }
}

bool HoldsPage(const Editor& e) {
    // One walk over the "<" of the text, not a find of each tag over the whole of it: the
    // window's title asks this after every command.
    const TextPieces text = e.pieces();
    const Pos last = text.size() - 1;
    // The search starts at 1, so "<html>" at position 0 does not count, while "x<html>" does.
    for (Pos p = text.find("<", 1, last); p >= 1; p = text.find("<", p + 1, last))
        if (text.startsWithAt(p, "<head>") || text.startsWithAt(p, "</head>") ||
            text.startsWithAt(p, "<html>"))
            return true;
    return false;
}

bool IsHtmlDocument(ProgramState& state) {
    DeletePreviewFile(state.locations);
    return HoldsPage(state.editor);
}

std::optional<std::string> AskDocumentValue(ProgramState& state, const Prompt& prompt) {
    std::string answer = Utf8ToCp1251(state.ui.askValue(prompt.caption, prompt.question));
    if (answer.empty()) return std::nullopt;
    return answer;
}

std::optional<std::string> ChooseDocumentColor(ProgramState& state) {
    std::string code = Utf8ToCp1251(state.ui.chooseColorCode());
    if (code.empty()) return std::nullopt;
    return code;
}

Pos FindBody(const Editor& editor) { return editor.find("<body", 1, editor.textLength()); }

Pos BodyTagNow(const Editor& editor) { return editor.find("<body", 0, editor.textLength()); }

bool PastBodyTag(const Editor& editor, Pos pos) {
    constexpr Pos kOpening = 5;  // "<body"
    const Pos body = BodyTagNow(editor);
    // With "<body" at 10, position 14 is refused and 15 accepted, though 15 may still be inside
    // the tag, among its attributes.
    return body < 0 || pos >= body + kOpening;
}

std::string SelectStretch(Editor& editor, const Stretch& stretch) {
    editor.setSelectionStart(stretch.start);
    editor.setSelectionLength(stretch.length);
    return editor.selectedText();
}

}  // namespace vantorel
