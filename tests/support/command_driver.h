// SPDX-License-Identifier: GPL-2.0-or-later
// Runs random sequences of the program's commands without a window, as a user could: a
// document, then command after command of the menus and the buttons, each with its own cursor,
// selection, clipboard and dialog answers, all drawn from a FuzzInput. After every command the
// driver checks what must hold whatever the command did.
//
// Every file a run touches is in the run's own fresh folder: the file dialogs answer only
// with paths inside it, the preview file, the settings file and the help documents live there,
// and the browser is the FakeUi's, which only records.
//
//     test::FuzzInput in(data, size);
//     const test::CommandRunResult result = test::RunRandomCommands(in);
//     for (const std::string& f : result.failures) ...
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/menus.h"
#include "commands/program_state.h"
#include "core/text_buffer.h"
#include "tests/support/fake_ui.h"
#include "tests/support/fuzz_input.h"

namespace vantorel::test {

// One command of the menu tables or the buttons.
struct NamedCommand {
    std::string path;  // captions from the top, joined by " > "; a button by its caption
    Command command;
    bool visible = true;  // false when the entry or a submenu above it is hidden
};

// Every entry of the main menu and the context menu that has a command, in table order,
// then the three buttons.
const std::vector<NamedCommand>& AllCommands();

// How the document of a run was made.
enum class DocumentKind {
    Bytes,      // any bytes
    PlainText,  // a text of words, line breaks, addresses and stray tags
    Page,       // such a text converted by the engine with random settings
};

// The program as one run drives it. Made by RunRandomCommands; an observer sees it.
struct CommandRun {
    explicit CommandRun(const std::filesystem::path& runFolder);

    std::filesystem::path folder;  // the run's folder, removed after the run
    TextBuffer editor;
    FakeUi ui;
    ProgramState state;
    DocumentKind kind = DocumentKind::Bytes;
};

// One command as it ran.
struct CommandStep {
    std::size_t number = 0;  // 0 for the first command of the run
    const NamedCommand* command = nullptr;
    std::string textBefore;  // the document as the command found it
    Pos selectionStart = 0;  // the selection it ran with
    Pos selectionLength = 0;
    std::string undoBefore;  // the undo snapshot as the command found it
    bool snapshotBefore = false;
    bool tookSnapshot = false;  // set after the command: it replaced the undo snapshot
};

// Sees a run as it goes. Every hook is optional.
class CommandRunObserver {
public:
    virtual ~CommandRunObserver() = default;
    // The document and the settings are in place; no command has run yet.
    virtual void started(CommandRun&) {}
    // Just before a command runs: its selection, clipboard and dialog answers are set.
    virtual void beforeCommand(CommandRun&, const CommandStep&) {}
    // Just after the command and the driver's checks of it.
    virtual void afterCommand(CommandRun&, const CommandStep&) {}
    // A check that failed; also kept in CommandRunResult::failures.
    virtual void failed(CommandRun&, const CommandStep&, std::string_view) {}
};

struct CommandRunOptions {
    std::size_t maxCommands = 24;
    std::size_t maxDocumentBytes = 4096;  // of the document the run starts with
    // The run ends once the document, or a file in the run's folder, is longer: pasting the
    // whole text, or marking up the links of links again and again, multiplies it with every
    // command, and a batch over a page writes the page of the page over it.
    std::size_t maxGrownBytes = std::size_t{1} << 18;
    // The commands a run chooses from; every command of AllCommands when empty.
    std::function<bool(const NamedCommand&)> only;
};

struct CommandRunResult {
    std::size_t commandsRun = 0;
    std::size_t documentChanges = 0;  // commands after which the document differed
    std::vector<std::string> failures;
    // The document and each command with its selection and answers, for a reproducer.
    std::vector<std::string> trace;
};

// Makes a document and runs commands on it until the input is used up, maxCommands have run,
// or the document or a file has outgrown maxGrownBytes. After each command it checks that
//  - no exception escaped the command;
//  - the selection of the editor and of the undo snapshot lies inside its text;
//  - a snapshot once taken stays taken, and a command that replaced it left there the text it
//    found (so that Undo brings that back); Undo itself brings back the snapshot, or leaves the
//    document when there is none;
//  - Copy, Select all, Save, Save as, the browser and the settings keep the document; a file
//    chosen in the save dialog holds the document unless a notice said why not;
//  - the browser is given a file in the run's folder that holds the document;
//  - progress stays within 0 to 100.
// The run stops at the first command that breaks a check.
CommandRunResult RunRandomCommands(FuzzInput& in, CommandRunObserver* observer = nullptr,
                                   const CommandRunOptions& options = {});

// The bytes of a document shown readably: Windows-1251 as UTF-8, control characters escaped.
std::string ShowDocumentText(std::string_view text, std::size_t limit = 400);

}  // namespace vantorel::test
