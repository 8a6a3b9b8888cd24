#include "core/program_state.h"

#include <chrono>
#include <system_error>
#include <thread>

#include "core/cp1251.h"
#include "core/find.h"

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

bool IsHtmlText(std::string_view text) {
    // A tag at the very first character is not seen: the finds start at position 1.
    const Pos last = static_cast<Pos>(text.size()) - 1;
    return FindIgnoreCase(text, "<head>", 1, last) >= 1 ||
           FindIgnoreCase(text, "</head>", 1, last) >= 1 ||
           FindIgnoreCase(text, "<html>", 1, last) >= 1;
}

bool IsHtmlDocument(ProgramState& state) {
    DeletePreviewFile(state.locations);
    return IsHtmlText(state.editor.textView());
}

std::string AskDocumentValue(ProgramState& state, std::string_view caption,
                             std::string_view question) {
    return Utf8ToCp1251(state.ui.askValue(caption, question));
}

Pos FindBody(const Editor& editor) { return editor.find("<body", 1, editor.textLength()); }

}  // namespace vantorel
