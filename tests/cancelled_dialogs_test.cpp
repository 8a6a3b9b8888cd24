// SPDX-License-Identifier: GPL-2.0-or-later
// A dialog the user cancels, or answers with nothing, changes nothing. Every command of both
// menus and the buttons runs at places where it has what it needs; the ones that ask (a value,
// a colour, a file, the settings) are answered "cancelled" and with empty answers, and must
// leave the page, the settings and the undo snapshot as they were. A command added to the
// menus later is walked too.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "commands/paragraph_commands.h"
#include "convert/page_template.h"
#include "tests/support/command_driver.h"
#include "tests/support/markup_page.h"

namespace vantorel::test {
namespace {

// A page made by the template, in UTF-8, with a heading and two paragraphs; heading and
// paragraph may carry the marks MarkupPage reads.
std::string templatePage(std::string_view heading, std::string_view paragraph) {
    const PageTemplate t = BuildPageTemplate();
    return Cp1251ToUtf8(ParagraphPageHead(t, DefaultSettings(), "Title")) + "<h2>" +
           std::string(heading) + "</h2>\r\n<p>" + std::string(paragraph) +
           "</p>\r\n<p>Второй абзац.</p>\r\n" + Cp1251ToUtf8(t.PageEnd);
}

// A selection inside a paragraph (the span and paragraph commands work there), and the cursor
// in a heading (the heading commands). The page commands work at either.
const std::string kPlaces[] = {
    templatePage("Глава", "Первый [абзац] текста."),
    templatePage("Гл|ава", "Первый абзац текста."),
};

struct Answers {
    const char* name;
    std::deque<std::string> values;
    std::deque<std::string> colors;
    std::deque<FileDialogResult> files;
};

// What the user gives that is no answer: a cancelled dialog, or an empty one.
const Answers kNoAnswers[] = {
    {"cancelled", {}, {}, {}},
    {"empty answers", {""}, {""}, {FileDialogResult{true, ""}}},
};
// Answers that differ from everything the page and the settings hold.
const Answers kAnswers{"answered", {"13"}, {"#FF8000"}, {FileDialogResult{true, "/pics/кот.gif"}}};

ConversionSettings storedSettings() {
    ConversionSettings s = DefaultSettings();
    s.bgcolor = "#123456";
    s.fontcolor = "#654321";
    s.bgimage = "old.gif";
    return s;
}

constexpr std::string_view kOlderPage = "the page before";

struct Outcome {
    bool asked = false;
    bool askedForPageValue = false;  // a value, a colour or a picture file
    bool pageChanged = false;
    bool settingsChanged = false;
    std::string undo;  // the snapshot afterwards
};

Outcome runAt(const NamedCommand& c, const std::string& place, const Answers& answers) {
    MarkupPage pg(place);
    pg.state.pageTemplate = BuildPageTemplate();
    pg.state.settings = storedSettings();
    SetUndoText(pg.state, std::string(kOlderPage));
    pg.ui.values = answers.values;
    pg.ui.colors = answers.colors;
    pg.ui.files = answers.files;
    const std::string before = pg.text();
    c.command(pg.state);

    Outcome o;
    const bool picture =
        std::any_of(pg.ui.fileDialogs.begin(), pg.ui.fileDialogs.end(),
                    [](const auto& dialog) { return dialog.second == kPictureFileFilter; });
    o.askedForPageValue = !pg.ui.questions.empty() || pg.ui.colorDialogs > 0 || picture;
    o.asked = o.askedForPageValue || !pg.ui.fileDialogs.empty() || pg.ui.settingsDialogs > 0;
    o.pageChanged = pg.text() != before;
    o.settingsChanged = !(pg.state.settings == storedSettings());
    o.undo = UndoSnapshotText(pg.state).value_or("(none)");
    return o;
}

TEST(CancelledDialogs, ChangeNeitherPageNorSettingsNorSnapshot) {
    std::vector<std::string> asking;
    for (const NamedCommand& c : AllCommands()) {
        ASSERT_TRUE(c.command) << c.path;
        bool asked = false, askedForPageValue = false;
        for (const std::string& place : kPlaces)
            for (const Answers& answers : kNoAnswers) {
                const Outcome o = runAt(c, place, answers);
                if (!o.asked) continue;
                asked = true;
                askedForPageValue = askedForPageValue || o.askedForPageValue;
                SCOPED_TRACE(c.path + ", " + answers.name + ", at " + place);
                EXPECT_FALSE(o.pageChanged);
                EXPECT_FALSE(o.settingsChanged);
                EXPECT_EQ(o.undo, kOlderPage);
            }
        if (asked) asking.push_back(c.path);
        // Answered, the command uses its answer at one of the places at least: the places are
        // ones where a cancelled run could have changed something.
        if (askedForPageValue) {
            bool used = false;
            for (const std::string& place : kPlaces)
                used = used || runAt(c, place, kAnswers).pageChanged;
            EXPECT_TRUE(used) << c.path;
        }
    }
    for (const char* path :
         {"Вставка > Фон > Выбрать цвет", "Вставка > Рисунок фона",
          "Вставка > Рисунок > Без обтекания текстом", "Весь текст > Цвет шрифта > Другой",
          "Весь текст > Отступы > Интервал между абзацами", "Абзац > Размер шрифта > Другой",
          "Заголовки > Изменить цвет шрифта > Другой", "Выделенный текст > Имя шрифта > Другое",
          "Файл > Открыть текстовый файл"})
        EXPECT_NE(std::find(asking.begin(), asking.end(), path), asking.end()) << path;
}

}  // namespace
}  // namespace vantorel::test
