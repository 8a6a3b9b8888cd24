// SPDX-License-Identifier: GPL-2.0-or-later
#include "settings/settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "tests/support/test_support.h"

namespace vantorel {
namespace {

// The file of the built-in settings is in tests/examples/settings.txt.

TEST(SettingsFile, AbsentFileOrDirectoryGivesDefaults) {
    test::TempDir dir;
    EXPECT_EQ(LoadSettings(dir / "vtrl.ini"), DefaultSettings());
    std::filesystem::create_directory(dir / "vtrl.ini");
    EXPECT_EQ(LoadSettings(dir / "vtrl.ini"), DefaultSettings());
}

// A settings file that cannot be opened reads as an empty file does, at once, and is not
// written into at the close.
TEST(SettingsFile, AFileThatCannotBeOpenedReadsAsEmptyTextAndIsNotWrittenInto) {
    namespace fs = std::filesystem;
    test::TempDir dir;
    const test::UnwrittenFifo fifo(dir / "fifo.ini");
    fs::create_symlink(fifo.path(), dir / "to-fifo.ini");
    fs::create_symlink("/dev/zero", dir / "zero.ini");
    const ConversionSettings empty = ParseSettingsText("");
    ASSERT_NE(empty, DefaultSettings());
    for (const char* name : {"fifo.ini", "to-fifo.ini", "zero.ini"}) {
        EXPECT_EQ(LoadSettings(dir / name), empty) << name;
        EXPECT_EQ(SaveSettings(DefaultSettings(), dir / name).error, kNotRegularFile) << name;
    }
    EXPECT_EQ(fs::status(fifo.path()).type(), fs::file_type::fifo);
    EXPECT_EQ(fs::read_symlink(dir / "zero.ini"), "/dev/zero");
    EXPECT_FALSE(fifo.waited());
    EXPECT_FALSE(fifo.writtenTo());
    if (::geteuid() != 0) {
        ASSERT_TRUE(SaveSettings(DefaultSettings(), dir / "locked.ini").ok());
        fs::permissions(dir / "locked.ini", fs::perms::none);
        EXPECT_EQ(LoadSettings(dir / "locked.ini"), empty);
    }
}

TEST(SettingsFile, SaveThenLoadKeepsEveryValue) {
    test::TempDir dir;
    test::WriteBytes(dir / "pic.gif", "GIF89a");
    ConversionSettings s = DefaultSettings();
    s.check1 = true;
    s.pre = true;
    s.check5 = false;
    s.fontname = "'Times New Roman'";
    s.fontcolor = "#FF8000";
    s.bgimage = test::W((dir / "pic.gif").string());
    s.hfontstyle = "italic";
    s.lineheight = "1a2";
    s.htextalign = test::W("центр ");
    ASSERT_TRUE(SaveSettings(s, dir / "vtrl.ini").ok());
    EXPECT_EQ(LoadSettings(dir / "vtrl.ini"), s);
    // The picture was deleted: the next start clears it.
    std::filesystem::remove(dir / "pic.gif");
    s.bgimage.clear();
    EXPECT_EQ(LoadSettings(dir / "vtrl.ini"), s);
}

TEST(SettingsFile, ReadingRules) {
    const std::string text =
        "fontsize:12\r\nhfontsize=20\r\nfontname=Arial \r\ncheck5=True\r\ncheck4=yes\r\n"
        "check1=false true\r\nmargintop = 5\r\ntextalign";
    const ConversionSettings s = ParseSettingsText(text);
    EXPECT_EQ(s.fontsize, "12");      // the character after the key is skipped unexamined
    EXPECT_EQ(s.hfontsize, "20");     // a longer key does not shadow the shorter one
    EXPECT_EQ(s.fontname, "Arial ");  // nothing is trimmed
    EXPECT_FALSE(s.check5);           // only lower-case "true" counts
    EXPECT_FALSE(s.check4);
    EXPECT_TRUE(s.check1);  // "true" anywhere on the line
    EXPECT_EQ(s.margintop, "= 5");
    EXPECT_EQ(s.textalign, "");  // the last line lacks its line end and its value
    EXPECT_EQ(s.bgcolor, "");    // an absent key is empty, not its default
    EXPECT_FALSE(s.pre);
}

// The pages' charset is a line after the 25, there only for UTF-8 (the file examples show
// both files byte for byte); any other value, or none, is Windows-1251.
TEST(SettingsFile, PageCharsetLine) {
    struct Row {
        std::string_view text;
        PageCharset charset;
    };
    const Row rows[] = {
        {"end;\r\ncharset=utf-8\r\n", PageCharset::Utf8},
        {"charset=UTF-8", PageCharset::Utf8},
        {"charset:utf-8\r\ncharset=windows-1251\r\n", PageCharset::Utf8},  // the first line
        {"charset=windows-1251", PageCharset::Windows1251},
        {"charset=utf8", PageCharset::Windows1251},
        {"charset=utf-8 ", PageCharset::Windows1251},
        {"end;\r\n", PageCharset::Windows1251},
    };
    for (const Row& r : rows) EXPECT_EQ(ParseSettingsText(r.text).charset, r.charset) << r.text;
    EXPECT_EQ(DefaultSettings().charset, PageCharset::Windows1251);

    ConversionSettings s = DefaultSettings();
    const std::string lines25 = SettingsFileText(s);
    s.charset = PageCharset::Utf8;
    EXPECT_EQ(SettingsFileText(s), lines25 + "charset=utf-8\r\n");
    test::TempDir dir;
    ASSERT_TRUE(SaveSettings(s, dir / "vtrl.ini").ok());
    EXPECT_EQ(LoadSettings(dir / "vtrl.ini"), s);
}

TEST(SettingsFile, CharsetNames) {
    EXPECT_EQ(CharsetName(PageCharset::Utf8), "utf-8");
    EXPECT_EQ(CharsetName(PageCharset::Windows1251), "windows-1251");
    EXPECT_EQ(CharsetFromName("UTF-8"), PageCharset::Utf8);
    EXPECT_EQ(CharsetFromName("Windows-1251"), PageCharset::Windows1251);
    for (const char* other : {"", "utf8", "cp1251", "koi8-r", "utf-8 "})
        EXPECT_EQ(CharsetFromName(other), std::nullopt) << other;
}

TEST(SettingsFile, OptionalLinesAfterTheTwentyFiveAreWrittenOnlyWhenOn) {
    ConversionSettings s = DefaultSettings();
    const std::string fixed = SettingsFileText(s);
    ASSERT_EQ(std::count(fixed.begin(), fixed.end(), '\n'), 25);
    ASSERT_TRUE(fixed.ends_with("end;\r\n"));
    struct Row {
        ParagraphConvention paragraphs;
        bool typography, escape;
        std::string lines;
        PageKind pageKind = PageKind::Classic;
        bool toc = false;
    };
    constexpr auto kAuto = ParagraphConvention::Auto;
    const Row rows[] = {
        {ParagraphConvention::Blank, false, false, "blanklines=true\r\n"},
        {ParagraphConvention::Indent, false, false, "paragraphs=indent\r\n"},
        {kAuto, true, false, "typography=true\r\n"},
        {kAuto, false, true, "escape=true\r\n"},
        {ParagraphConvention::Blank, true, true,
         "blanklines=true\r\ntypography=true\r\nescape=true\r\n"},
        {kAuto, false, false, "template=html5\r\n", PageKind::Html5},
        {kAuto, false, false, "toc=true\r\n", PageKind::Classic, true},
        {kAuto, false, true, "escape=true\r\ntemplate=html5\r\ntoc=true\r\n", PageKind::Html5,
         true},
    };
    test::TempDir dir;
    for (const Row& r : rows) {
        s.paragraphs = r.paragraphs;
        s.typography = r.typography;
        s.escape = r.escape;
        s.pageKind = r.pageKind;
        s.toc = r.toc;
        EXPECT_EQ(SettingsFileText(s), fixed + r.lines);
        ASSERT_TRUE(SaveSettings(s, dir / "vtrl.ini").ok());
        EXPECT_EQ(LoadSettings(dir / "vtrl.ini"), s) << r.lines;
    }
    // After the charset line.
    s = DefaultSettings();
    s.paragraphs = ParagraphConvention::Blank;
    s.typography = s.escape = true;
    s.charset = PageCharset::Utf8;
    EXPECT_EQ(SettingsFileText(s), fixed + "charset=utf-8\r\n" + rows[4].lines);
    ASSERT_TRUE(SaveSettings(s, dir / "vtrl.ini").ok());
    EXPECT_EQ(LoadSettings(dir / "vtrl.ini"), s);
}

TEST(SettingsFile, OptionalLinesAreReadInAnyOrderAfterTheTwentyFive) {
    const std::string fixed = SettingsFileText(DefaultSettings());
    const auto parse = [&](std::string_view after) {
        return ParseSettingsText(fixed + std::string(after));
    };
    ConversionSettings s = parse("escape=true\r\ncharset=utf-8\r\nblanklines=true\r\n");
    EXPECT_TRUE(s.escape);
    EXPECT_EQ(s.paragraphs, ParagraphConvention::Blank);
    EXPECT_FALSE(s.typography);
    s = parse("typography=true\nescape=false\rblanklines=yes");
    EXPECT_TRUE(s.typography);
    EXPECT_FALSE(s.escape);
    EXPECT_EQ(s.paragraphs, ParagraphConvention::Auto);
    // The paragraph convention's own line, whose value is exact; it holds over blanklines.
    EXPECT_EQ(parse("paragraphs=indent\nblanklines=true\n").paragraphs,
              ParagraphConvention::Indent);
    EXPECT_EQ(parse("paragraphs=blank\n").paragraphs, ParagraphConvention::Blank);
    EXPECT_EQ(parse("paragraphs=Indent\n").paragraphs, ParagraphConvention::Auto);
    // The page kind's value is exact too; anything else is the classic page.
    EXPECT_EQ(parse("toc=true\ntemplate=html5\n").pageKind, PageKind::Html5);
    EXPECT_TRUE(parse("toc=true\ntemplate=html5\n").toc);
    EXPECT_EQ(parse("template=HTML5\n").pageKind, PageKind::Classic);
    EXPECT_EQ(parse("template=classic\n").pageKind, PageKind::Classic);
    EXPECT_EQ(parse(""), DefaultSettings());
    // The keys count only after the 25 lines: not in them, nor in a shorter file.
    EXPECT_EQ(ParseSettingsText("blanklines=true\r\n" + fixed).paragraphs,
              ParagraphConvention::Auto);
    EXPECT_FALSE(ParseSettingsText("check1=true\r\nescape=true\r\nend;\r\n").escape);
}

TEST(SettingsFile, AnyLineEndWorks) {
    const ConversionSettings s =
        ParseSettingsText("check2=true\rfontsize=9\nfontname=Courier\r\nbgcolor=#fff");
    EXPECT_TRUE(s.check2);
    EXPECT_EQ(s.fontsize, "9");
    EXPECT_EQ(s.fontname, "Courier");
    EXPECT_EQ(s.bgcolor, "#fff");
}

TEST(SettingsFile, OnlyEndLineGivesEmptyValues) {
    const ConversionSettings s = ParseSettingsText("end;\r\n");
    EXPECT_EQ(s, ConversionSettings{});
}

TEST(SettingsFile, BadFilesNeverCrash) {
    test::TempDir dir;
    std::string junk;
    for (int i = 0; i < 5000; ++i) junk += static_cast<char>((i * 7919) % 256);
    test::WriteBytes(dir / "vtrl.ini", junk);
    (void)LoadSettings(dir / "vtrl.ini");
    test::WriteBytes(dir / "vtrl.ini", std::string("fontsize=1\0 2\r\n", 15));
    EXPECT_EQ(LoadSettings(dir / "vtrl.ini").fontsize, std::string("1\0 2", 4));
    // A settings file that cannot be written leaves the old one untouched.
    std::filesystem::create_directory(dir / "ro");
    test::WriteBytes(dir / "ro" / "vtrl.ini", "old");
    std::filesystem::permissions(
        dir / "ro", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    if (::geteuid() != 0) {
        EXPECT_EQ(SaveSettings(DefaultSettings(), dir / "ro" / "vtrl.ini").error, EACCES);
        EXPECT_EQ(test::ReadBytes(dir / "ro" / "vtrl.ini"), "old");
    }
    EXPECT_EQ(SaveSettings(DefaultSettings(), dir.path()).error, EISDIR);  // a directory
    // A folder that is a file cannot hold the settings file, not even for root.
    EXPECT_EQ(SaveSettings(DefaultSettings(), dir / "ro" / "vtrl.ini" / "vtrl.ini").error, ENOTDIR);
}

}  // namespace
}  // namespace vantorel
