// SPDX-License-Identifier: GPL-2.0-or-later
// The program's state that commands work on, and the document operations they share.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/page_template.h"
#include "core/editor.h"
#include "core/locations.h"
#include "core/text.h"
#include "core/ui.h"
#include "markup/element_location.h"
#include "settings/prompts.h"
#include "settings/settings.h"

namespace vantorel {

struct ProgramState {
    ProgramState(Editor& documentEditor, Ui& userInterface, Locations where)
        : editor(documentEditor), ui(userInterface), locations(std::move(where)) {}

    Editor& editor;  // the document
    Ui& ui;
    Locations locations;

    ConversionSettings settings;
    PageTemplate pageTemplate;
    std::string DocumentText;     // working text of the conversions, Windows-1251
    std::string CurrentFileName;  // the file Save writes to (a file-system path, UTF-8)
    std::string SourceFileName;   // the text file(s) last chosen to open (UTF-8)
    Pos BodyStart = 0;            // editor position of "<body" as last recorded, or -1
    // A text "Отменить" puts into the editor instead of going back to the editor's undo point:
    // the batch leaves its last page there, and opening a document the text of the snapshot.
    std::optional<std::string> undoText;

    // The document has been edited, converted or re-encoded since it was last opened or saved.
    bool documentChanged = false;
    // The text file the document was read from (or last saved to as a text), UTF-8; empty
    // for a page opened or saved as one. While the document is a text, it is the document's
    // file; CurrentFileName is then the page made of it.
    std::string TextFileName;
    std::string lastSavedFile;  // the file "Сохранить" or "Сохранить как..." last wrote (UTF-8)
    std::string recoveryWritten;  // the recovery file this run wrote, or empty
};

// The undo snapshot: from now on, "Отменить" brings back the document as it is now,
// replacing the snapshot taken before. It marks the undo point in the document's history
// (Editor), so no copy of the document is taken.
void TakeUndoSnapshot(ProgramState& state);
// Makes text the undo snapshot: "Отменить" puts it into the editor.
void SetUndoText(ProgramState& state, std::string text);
// Yes once a snapshot has been taken.
bool UndoSnapshotTaken(const ProgramState& state);
// "Отменить": the document as it was at the snapshot. The history is walked back (or forth)
// to the undo point, so the steps walked over can be made again; a text set as the snapshot
// replaces the document as one step of its own. Before any snapshot the document stays as it
// is. The snapshot stays.
void RestoreUndoSnapshot(ProgramState& state);
// The text "Отменить" would bring back (a copy, for checks), or nothing before the first
// snapshot.
std::optional<std::string> UndoSnapshotText(const ProgramState& state);
// A document just opened begins a history of its own; the snapshot stays what it was, kept
// as a text, so that "Отменить" can still bring back the document before it.
void StartFreshHistory(ProgramState& state);

// Asks for one value through the Ui and gives the answer as Windows-1251 document text.
// Nothing when the prompt was cancelled or answered with an empty text: the Ui does not tell
// the two apart, and a command given nothing changes nothing.
std::optional<std::string> AskDocumentValue(ProgramState& state, const Prompt& prompt);

// Runs the colour dialog and gives its "#RRGGBB" code; nothing when it was cancelled.
std::optional<std::string> ChooseDocumentColor(ProgramState& state);

// Deletes the preview file while one exists, with a bounded number of attempts.
void DeletePreviewFile(const Locations& locations);

// The whole paths of a file dialog's list of several files, separated by CR.
std::vector<std::string> SplitFileList(std::string_view list);

// Yes when the editor holds a page: "<head>", "</head>" or "<html>" (any letter case) after
// the first character.
bool HoldsPage(const Editor& editor);

// HoldsPage of the document, after the preview file is deleted.
bool IsHtmlDocument(ProgramState& state);

// The editor position of the first "<body" from position 1 on, letter case ignored; -1.
Pos FindBody(const Editor& editor);

// Where the body tag stands as the document holds it when a command runs: the first "<body"
// (letter case ignored) from the very first character on, since a page typed by hand may
// begin with it; -1 without one. The markup commands' guards read this, not the recorded
// BodyStart, which an edited head or a grown style block leaves behind.
Pos BodyTagNow(const Editor& editor);

// Yes when pos lies past "<body" (BodyTagNow), or the document has no body tag: the markup
// commands write nothing before the body tag.
bool PastBodyTag(const Editor& editor, Pos pos);

// Selects the stretch in the editor and returns the selected text.
std::string SelectStretch(Editor& editor, const Stretch& stretch);

}  // namespace vantorel
