#include "commands/program_state.h"

#include <chrono>
#include <system_error>
#include <thread>

#include "convert/html_to_text.h"
#include "core/cp1251.h"

namespace vantorel {

void TakeUndoSnapshot(ProgramState& state) {
    state.UndoBuffer.setText(state.editor.textView());
    state.undoSnapshotTaken = true;
}

void DeletePreviewFile(const Locations& locations) {
    // A browser may hold the file for a moment; a file that stays put must not hold the
    // program, so the attempts are few and short.
    constexpr int kAttempts = 5;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::error_code ec;
        const auto st = std::filesystem::symlink_status(locations.previewFile, ec);
        if (ec || !std::filesystem::exists(st) || std::filesystem::is_directory(st)) return;
        if (std::filesystem::remove(locations.previewFile, ec) && !ec) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool IsHtmlDocument(ProgramState& state) {
    DeletePreviewFile(state.locations);
    return IsHtmlText(state.editor.textView());
}

std::string AskDocumentValue(ProgramState& state, const Prompt& prompt) {
    return Utf8ToCp1251(state.ui.askValue(prompt.caption, prompt.question));
}

Pos FindBody(const Editor& editor) { return editor.find("<body", 1, editor.textLength()); }

Pos BodyTagNow(const Editor& editor) { return editor.find("<body", 0, editor.textLength()); }

bool PastBodyTag(const Editor& editor, Pos pos) {
    constexpr Pos kOpening = 5;  // "<body"
    const Pos body = BodyTagNow(editor);
    return body < 0 || pos >= body + kOpening;
}

std::string SelectStretch(Editor& editor, const Stretch& stretch) {
    editor.setSelectionStart(stretch.start);
    editor.setSelectionLength(stretch.length);
    return editor.selectedText();
}

}  // namespace vantorel
