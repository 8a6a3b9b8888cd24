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

// Each row: the page's file, the picture, and the path the page names it by (from the page's
// folder when it lies there or below, whole otherwise).
TEST(PicturePath, NamedFromThePagesFolderWhenItLiesThere) {
    const struct {
        std::string page, picture, written;
        bool relative;
    } rows[] = {
        {"/home/u/site/page.htm", "/home/u/site/поезд.png", "поезд.png", true},
        {"/home/u/site/page.htm", "/home/u/site/img/a b.png", "img/a%20b.png", true},
        {"/home/u/site/page.htm", "/home/u/site/./img/../img/x.gif", "img/x.gif", true},
        {"/home/u/site/page.htm", "/home/u/pics/x.gif", "/home/u/pics/x.gif", false},  // above
        {"/home/u/site/page.htm", "/home/u/x.gif", "/home/u/x.gif", false},
        {"/home/u/site/page.htm", "/home/u/site2/x.gif", "/home/u/site2/x.gif", false},
        {"/home/u/site/page.htm", "/mnt/usb/x.gif", "/mnt/usb/x.gif", false},  // another tree
        {"", "/home/u/site/x.gif", "/home/u/site/x.gif", false},               // no file name
        {"page.htm", "/home/u/x.gif", "/home/u/x.gif", false},                 // not absolute
        {"/home/u/site/page.htm", "/home/u/site/c:x.png", "./c:x.png", true},  // no scheme
        {"/home/u/site/page.htm", "/home/u/site/", "/home/u/site/", false},
    };
    for (const auto& r : rows) {
        const PagePicture got = PagePicturePathFor(r.page, r.picture);
        EXPECT_EQ(got.text, W(r.written)) << r.page << " " << r.picture;
        EXPECT_EQ(got.relative, r.relative) << r.page << " " << r.picture;
        EXPECT_EQ(IsRelativePicturePath(got.text), r.relative) << r.picture;
    }
    // A folder reached through a link: the real folders decide.
    test::TempDir dir;
    std::filesystem::create_directory(dir / "real");
    std::filesystem::create_directory_symlink(dir / "real", dir / "link");
    test::WriteBytes(dir / "real" / "x.png", "png");
    EXPECT_EQ(PagePicturePathFor(dir / "link" / "page.htm", dir / "real" / "x.png").text, "x.png");
}

TEST(PicturePath, RelativePathsOfAPage) {
    const std::string page =
        "<html><head><style>body {background-image:url( 'fon.gif' )}</style></head><body>\r\n"
        "<IMG SRC=\"pics/a.png\"><img alt=x src=b%20c.png><img src='/abs/d.png'>"
        "<img src=\"http://e.org/e.png\"><img src=\"pics/a.png\"><imgx src=\"f.png\">"
        "<p style=\"background:url(data:x)\">text src=\"g.png\"</p>";
    EXPECT_EQ(RelativePicturePaths(page),
              (std::vector<std::string>{"pics/a.png", "b%20c.png", "fon.gif"}));
    EXPECT_EQ(FolderAddress("/home/u/Мой сайт"),
              "file:///home/u/%D0%9C%D0%BE%D0%B9%20%D1%81%D0%B0%D0%B9%D1%82/");
    EXPECT_EQ(FolderAddress("/"), "file:///");
}

// The picture commands name a picture beside the page from its folder and say how they named
// it; the background setting keeps the whole path.
TEST(PicturePath, PictureCommandsNameThePictureFromThePagesFolder) {
    const std::string page = "<html><head><style>\r\np {}\r\n</style></head><body>\r\n<p>a|</p>";
    const struct {
        std::string document, picture, written, status;
    } rows[] = {
        {"/site/page.htm", "/site/img/фото.png", "img/фото.png",
         "Рисунок записан от папки страницы и переедет вместе с ней"},
        {"/site/page.htm", "/pics/фото.png", "/pics/фото.png",
         "Рисунок вне папки страницы: записан полный путь, на другом компьютере он не найдётся"},
        {"", "/site/img/фото.png", "/site/img/фото.png",
         "У страницы ещё нет имени файла: путь к рисунку записан полностью"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.document + " " + r.picture);
        {
            test::MarkupPage pg(page);
            pg.state.CurrentFileName = r.document;
            pg.ui.files = {{true, r.picture}};
            test::RunMenuEntry(pg, true, {"Вставка", "Рисунок", "Без обтекания текстом"});
            EXPECT_NE(pg.text().find("<img src=\"" + r.written + "\"></div>"), std::string::npos);
            EXPECT_EQ(pg.ui.statuses.back(), r.status);
        }
        test::MarkupPage pg(page);
        pg.state.CurrentFileName = r.document;
        pg.ui.files = {{true, r.picture}};
        test::RunMenuEntry(pg, true, {"Вставка", "Рисунок фона"});
        EXPECT_NE(pg.text().find("body {background-image:url(" + r.written + ")}"),
                  std::string::npos);
        EXPECT_EQ(pg.state.settings.bgimage, W(r.picture));
        EXPECT_EQ(pg.ui.statuses.back(), r.status);
    }
}

}  // namespace
}  // namespace vantorel
