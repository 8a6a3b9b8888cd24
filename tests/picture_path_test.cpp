// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/picture_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "commands/page_commands.h"
#include "commands/paragraph_commands.h"
#include "commands/program_commands.h"
#include "commands/program_state.h"
#include "convert/text_to_html.h"
#include "core/text_buffer.h"
#include "markup/paragraph_structure.h"
#include "tests/support/fake_ui.h"
#include "tests/support/markup_page.h"
#include "tests/support/test_support.h"

namespace vantorel {
namespace {

using test::W;

// A file name (UTF-8, as the file system has it) and the text the page holds for it.
struct PathRow {
    std::string file;
    std::string page;
};

const PathRow kPaths[] = {
    // Cyrillic is written in the document's code page and stays readable.
    {"/home/u/Рисунки/кот.png", W("/home/u/Рисунки/кот.png")},
    // What would end the attribute or the url(...), or change the address.
    {"/a b/(1).png", "/a%20b/%281%29.png"},
    {"/a\"b'c.gif", "/a%22b%27c.gif"},
    {"/q?x#y%z&w<v>.gif", "/q%3Fx%23y%25z%26w%3Cv%3E.gif"},
    {"/back\\slash.gif", "/back%5Cslash.gif"},
    {"/line\nbreak\r\ttab.gif", "/line%0Abreak%0D%09tab.gif"},
    // What Windows-1251 lacks: the UTF-8 bytes, as a browser reads an address.
    {"/tmp/x/图/фон.png", "/tmp/x/%E5%9B%BE/" + W("фон.png")},
    {"/café.png", "/caf%C3%A9.png"},
    {"/\xF0\x9F\x98\x80.png", "/%F0%9F%98%80.png"},
    // Characters Windows-1251 has besides the letters stay; a C1 control does not.
    {"/€ №.gif", W("/€") + "%20" + W("№.gif")},
    {"/\xC2\x98.gif", "/%C2%98.gif"},
    // A byte that is not UTF-8 is kept as itself.
    {"/bad\xFF.gif", "/bad%FF.gif"},
    {"", ""},
};

TEST(PicturePath, EncodedForThePageAndDecodedBack) {
    for (const auto& r : kPaths) {
        EXPECT_EQ(PagePicturePath(r.file), r.page) << r.file;
        EXPECT_EQ(PicturePathFromPage(r.page), std::filesystem::path(r.file)) << r.page;
    }
}

TEST(PicturePath, OlderAndLooseFormsAreDecodedAsWellAsTheyCanBe) {
    const struct {
        std::string page;
        std::string file;
    } rows[] = {
        // Written before the encoding: Windows-1251 bytes, a blank as it is.
        {W("/pics/Фон 1.jpg"), "/pics/Фон 1.jpg"},
        // Small hex digits; a "%" that starts no %XX is itself.
        {"/%e5%9b%be.png", "/图.png"},
        {"/100%.gif", "/100%.gif"},
        {"/100%2.gif", "/100%2.gif"},
        {"/%zz.gif", "/%zz.gif"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(PicturePathFromPage(r.page), std::filesystem::path(r.file)) << r.page;
}

// Both picture commands, run from the menu, write the encoded path of every row: the picture
// block's src and the background rule, which also goes into the settings as it stands. A name
// holding a CR is left out: the file dialog joins several chosen files with it.
TEST(PicturePath, ThePictureCommandsWriteTheEncodedPath) {
    const std::string page = "<html><head><style>\r\np {}\r\n</style></head><body>\r\n<p>a|</p>";
    for (const auto& r : kPaths) {
        if (r.file.empty() || r.file.find('\r') != std::string::npos) continue;
        SCOPED_TRACE(r.file);
        {
            test::MarkupPage pg(page);
            pg.ui.files = {{true, r.file}};
            test::RunMenuEntry(pg, true, {"Вставка", "Рисунок", "Без обтекания текстом"});
            EXPECT_NE(pg.editor.textView().find("<div style=\"text-align:center\"><img src=\"" +
                                                r.page + "\"></div>\r\n<p>a</p>"),
                      std::string::npos)
                << pg.text();
        }
        {
            test::MarkupPage pg(page);
            pg.ui.files = {{true, r.file}};
            test::RunMenuEntry(pg, true, {"Вставка", "Рисунок фона"});
            EXPECT_NE(pg.editor.textView().find("body {background-image:url(" + r.page +
                                                ")}\r\n</style>"),
                      std::string::npos)
                << pg.text();
            EXPECT_EQ(pg.state.settings.bgimage, r.page);
        }
    }
    // A blank, brackets and a folder in Chinese together.
    test::MarkupPage pg(page);
    pg.ui.files = {{true, "/tmp/x/图/фон (1).png"}};
    test::RunMenuEntry(pg, true, {"Вставка", "Рисунок", "Обтекать текстом справа"});
    EXPECT_NE(pg.text().find(
                  "<div style=\"float:left\"><img src=\"/tmp/x/%E5%9B%BE/фон%20%281%29.png\">"),
              std::string::npos)
        << pg.text();
}

// A background picture in a folder named in Chinese is kept in the settings file, found again
// at the next start, and goes into the next page: the start-up check decodes the path.
TEST(PicturePath, ABackgroundPictureInAChineseFolderSurvivesARestart) {
    test::TempDir program, pictures;
    const auto folder = pictures / "图";
    std::filesystem::create_directory(folder);
    const auto picture = folder / "фон.png";
    test::WriteBytes(picture, "png");
    const std::string encoded = PagePicturePath(picture);
    ASSERT_NE(encoded.find("%E5%9B%BE"), std::string::npos);

    TextBuffer editor;
    test::FakeUi ui;
    {
        ProgramState state(editor, ui, Locations::ForProgramDir(program.path()));
        StartUp(state);
        editor.setText("<html><head><style>\r\n</style></head><body>\r\n<p>a</p>");
        ui.files = {{true, picture.string()}};
        SetBackgroundPicture(state);
        ASSERT_EQ(state.settings.bgimage, encoded);
        ASSERT_EQ(CloseProgram(state), std::nullopt);
    }
    {
        ProgramState state(editor, ui, Locations::ForProgramDir(program.path()));
        StartUp(state);
        EXPECT_EQ(state.settings.bgimage, encoded);
        std::string page;
        ASSERT_TRUE(TextToHtmlPage("Текст.\r\n", state.settings, state.pageTemplate, page));
        EXPECT_NE(page.find("body {background-image:url(" + encoded + ")}"), std::string::npos);
        ASSERT_EQ(CloseProgram(state), std::nullopt);
    }
    // Once the picture is gone the next start clears it.
    std::filesystem::remove(picture);
    ProgramState state(editor, ui, Locations::ForProgramDir(program.path()));
    StartUp(state);
    EXPECT_EQ(state.settings.bgimage, "");
}

}  // namespace
}  // namespace vantorel
