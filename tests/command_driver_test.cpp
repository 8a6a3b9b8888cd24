// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/support/command_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <set>
#include <string>

#include "commands/program_state.h"

namespace vantorel::test {
namespace {

std::string randomBytes(std::mt19937& rng, std::size_t maxLength) {
    std::string bytes(rng() % (maxLength + 1), '\0');
    for (char& c : bytes) c = static_cast<char>(rng() & 0xFF);
    return bytes;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
}

TEST(FuzzInput, DrawsStayInTheirRanges) {
    std::mt19937 rng(7);
    for (int run = 0; run < 200; ++run) {
        const std::string bytes = randomBytes(rng, 64);
        FuzzInput in(bytes);
        while (!in.empty()) {
            const std::int64_t lo = static_cast<std::int64_t>(rng() % 1000) - 500;
            const std::int64_t hi = lo + static_cast<std::int64_t>(rng() % 70000);
            const std::int64_t v = in.intInRange(lo, hi);
            ASSERT_GE(v, lo);
            ASSERT_LE(v, hi);
            const std::size_t before = in.remaining();
            const std::string s = in.bytes(5);
            ASSERT_LE(s.size(), 5u);
            ASSERT_LE(s.size(), before);
            ASSERT_LT(in.choice(3), 3u);
        }
    }
}

TEST(FuzzInput, BytesComeFrontFirstAndRunOutQuietly) {
    FuzzInput in(
        std::string_view("\x02"
                         "abc\x01",
                         5));
    EXPECT_EQ(in.bytes(9), "ab");
    EXPECT_EQ(in.intInRange(0, 255), 'c');
    EXPECT_TRUE(in.flag());
    EXPECT_TRUE(in.empty());
    EXPECT_EQ(in.intInRange(-4, 9), -4);
    EXPECT_FALSE(in.flag());
    EXPECT_EQ(in.bytes(9), "");
    EXPECT_EQ(in.choice(0), 0u);
    // A range wider than one byte takes two.
    FuzzInput wide(std::string_view("\x01\x02", 2));
    EXPECT_EQ(wide.intInRange(0, 65535), 0x0102);
    EXPECT_TRUE(wide.empty());
}

TEST(CommandDriver, ListsEveryCommandOfBothMenusAndTheButtons) {
    const auto& all = AllCommands();
    const auto find = [&all](std::string_view path) -> const NamedCommand* {
        for (const NamedCommand& c : all)
            if (c.path == path) return &c;
        return nullptr;
    };
    for (const NamedCommand& c : all) EXPECT_TRUE(c.command) << c.path;
    for (const char* path :
         {"Файл > Открыть текстовый файл", "Редактор > Отменить", "Установки",
          "Справка > О программе", "Отмена (Undo)", "Абзац > Отступы > От левого края",
          "Выделенный текст > Авторский формат", "Разъединить абзацы", "Text-->Html", "Html-->Text",
          "Браузер"}) {
        const NamedCommand* c = find(path);
        ASSERT_NE(c, nullptr) << path;
        EXPECT_TRUE(c->visible) << path;
    }
    // Hidden entries are there too, marked; an entry without a command is not.
    const NamedCommand* hidden = find("Вставка > Фон > Рисунок фона");
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->visible);
    EXPECT_EQ(find("Обработка"), nullptr);
    EXPECT_EQ(find("Вставка > Ссылка > FTP-адрес"), nullptr);
}

// What a set of runs reached, seen through the observer.
struct Reach final : CommandRunObserver {
    std::set<std::string> commands;
    std::set<std::filesystem::path> folders;
    int fileDialogs = 0, helpShown = 0, settingsDialogs = 0, undoneSnapshots = 0, pages = 0;

    void started(CommandRun& run) override {
        folders.insert(run.folder);
        pages += run.kind == DocumentKind::Page;
    }
    void afterCommand(CommandRun& run, const CommandStep& step) override {
        commands.insert(step.command->path);
        if (step.command->path == "Редактор > Отменить" && step.snapshotBefore &&
            step.undoBefore != step.textBefore)
            ++undoneSnapshots;
        fileDialogs = std::max(fileDialogs, static_cast<int>(run.ui.fileDialogs.size()));
        helpShown = std::max(helpShown, static_cast<int>(run.ui.helpDocuments.size()));
        settingsDialogs = std::max(settingsDialogs, run.ui.settingsDialogs);
    }
};

// Seeded random inputs through the whole driver: every check holds on each of them, and
// together they reach every command, the dialogs, and documents that change.
TEST(CommandDriver, SeededRunsKeepEveryCheck) {
    std::mt19937 rng(20240601);
    Reach reach;
    std::size_t commandsRun = 0, changedRuns = 0;
    for (int run = 0; run < 300; ++run) {
        const std::string bytes = randomBytes(rng, 3000);
        FuzzInput in(bytes);
        const CommandRunResult result = RunRandomCommands(in, &reach);
        EXPECT_TRUE(result.failures.empty()) << "run " << run << "\n"
                                             << joined(result.trace) << joined(result.failures);
        commandsRun += result.commandsRun;
        changedRuns += result.documentChanges > 0;
    }
    EXPECT_GT(commandsRun, 1000u);
    EXPECT_GT(changedRuns, 30u);
    EXPECT_GT(reach.undoneSnapshots, 0);
    EXPECT_GT(reach.fileDialogs, 0);
    EXPECT_GT(reach.helpShown, 0);
    EXPECT_GT(reach.settingsDialogs, 0);
    EXPECT_GT(reach.pages, 0);
    for (const NamedCommand& c : AllCommands())
        EXPECT_TRUE(reach.commands.count(c.path)) << "never ran " << c.path;
    // Each run had a folder of its own, and it is gone.
    EXPECT_EQ(reach.folders.size(), 300u);
    for (const auto& folder : reach.folders) EXPECT_FALSE(std::filesystem::exists(folder));
}

// The driver's snapshot and Undo checks catch a command that did not do what they expect:
// here the observer changes the state behind the command's back.
TEST(CommandDriver, ABrokenSnapshotIsReported) {
    struct Meddler final : CommandRunObserver {
        bool touchSnapshot = false;
        int failures = 0;
        void beforeCommand(CommandRun& run, const CommandStep&) override {
            if (touchSnapshot) {
                SetUndoText(run.state, "not the snapshot");
            } else {
                run.editor.setText(run.editor.text() + "changed");
            }
        }
        void failed(CommandRun&, const CommandStep&, std::string_view) override { ++failures; }
    };
    const std::string bytes(400, '\x05');
    for (const bool touchSnapshot : {false, true}) {
        SCOPED_TRACE(touchSnapshot);
        Meddler meddler;
        meddler.touchSnapshot = touchSnapshot;
        CommandRunOptions options;
        // Delete snapshots the text it finds, which is no longer the text the step recorded;
        // Undo brings back a snapshot the step never saw.
        const std::string only = touchSnapshot ? "Редактор > Отменить" : "Редактор > Удалить";
        options.only = [&only](const NamedCommand& c) { return c.path == only; };
        FuzzInput in(bytes);
        const CommandRunResult result = RunRandomCommands(in, &meddler, options);
        ASSERT_FALSE(result.failures.empty()) << joined(result.trace);
        EXPECT_EQ(meddler.failures, static_cast<int>(result.failures.size()));
        for (const std::string& f : result.failures)
            EXPECT_TRUE(f.starts_with("#0 " + only + ": ")) << f;
        // The run stops at the first failing command.
        EXPECT_EQ(result.commandsRun, 1u);
    }
}

}  // namespace
}  // namespace vantorel::test
