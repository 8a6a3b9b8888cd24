#include "settings/settings_form.h"

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace vantorel {
namespace {

using test::W;

TEST(ColorPresets, TableAndLookup) {
    ASSERT_EQ(ColorPresets.size(), 22u);
    EXPECT_EQ(ColorPresets[0].name, "Черный");
    EXPECT_EQ(ColorPresets[20].value, "#e6e6e6");
    EXPECT_EQ(ColorPresets[21].name, "Белый");
    EXPECT_EQ(FindColorPreset("#000080"), 1);
    EXPECT_EQ(FindColorPreset("#ffffff"), 21);
    // Codes from the colour dialog are upper case and match no preset holding a letter;
    // neither do the start-up defaults. A code of digits only is the same text either way.
    for (const char* code : {"#FFFFFF", "#B22222", "#E6E6E6", "#0", "#e0e0e0", "", "#ffffff "})
        EXPECT_EQ(FindColorPreset(code), -1) << code;
    EXPECT_EQ(FindColorPreset(ColorCode(0, 0, 128)), 1);
    for (const auto& p : ColorPresets) {
        ASSERT_EQ(p.value.size(), 7u);
        for (char c : p.value.substr(1)) EXPECT_TRUE(isdigit(c) || (c >= 'a' && c <= 'f'));
    }
}

TEST(ColorPresets, ColorCodeIsUpperCaseRedFirst) {
    EXPECT_EQ(ColorCode(255, 128, 0), "#FF8000");
    EXPECT_EQ(ColorCode(0, 0, 128), "#000080");
    EXPECT_EQ(ColorCode(255, 255, 255), "#FFFFFF");
    EXPECT_EQ(ColorCode(0, 0, 0), "#000000");
    EXPECT_EQ(ColorCode(171, 205, 239), "#ABCDEF");
    EXPECT_EQ(ColorCode(-1, 256, 16), "#00FF10");
}

TEST(SettingsForm, StartupDefaultsFillAndStore) {
    const ConversionSettings defaults = DefaultSettings();
    const SettingsForm f = FillSettingsForm(defaults);
    EXPECT_EQ(f.fontSize, 2);
    EXPECT_EQ(f.fontStyle, 0);
    EXPECT_EQ(f.fontName, 0);
    EXPECT_EQ(f.fontColor, 0);   // "#0" is no preset: "Черный"
    EXPECT_EQ(f.background, 0);  // "#e0e0e0" is no preset: "Белый"
    EXPECT_EQ(f.alignment, 0);
    EXPECT_EQ(f.headingSize, 3);  // "16"
    EXPECT_EQ(f.headingFontName, 0);
    EXPECT_EQ(f.headingColor, 0);
    EXPECT_EQ(f.headingAlignment, 1);
    EXPECT_EQ(f.headingStyle, 0);
    EXPECT_FALSE(f.autoRecode);
    EXPECT_FALSE(f.autoUrls);
    EXPECT_FALSE(f.keepFormatting);
    EXPECT_TRUE(f.removeLineBreaks);
    EXPECT_TRUE(f.removeSpaces);
    EXPECT_EQ(f.backgroundPicture, "");

    // Applying untouched changes only the three colours.
    ConversionSettings expected = defaults;
    expected.fontcolor = "#000000";
    expected.hcolor = "#000000";
    expected.bgcolor = "#ffffff";
    EXPECT_EQ(StoreSettingsForm(f), expected);
}

TEST(SettingsForm, NumberBoxesAlwaysStartTheSame) {
    ConversionSettings s = DefaultSettings();
    s.lineheight = "20";
    s.textindent = "3";
    s.marginleft = "";
    s.margintop = s.marginbottom = "9";
    const SettingsForm f = FillSettingsForm(s);
    EXPECT_EQ(f.firstLineIndent, "15");
    EXPECT_EQ(f.leftIndent, "12");
    EXPECT_EQ(f.lineSpacing, "12");
    EXPECT_EQ(f.paragraphSpacing, "10");
    const ConversionSettings stored = StoreSettingsForm(f);
    EXPECT_EQ(stored.lineheight, "12");
    EXPECT_EQ(stored.textindent, "15");
    EXPECT_EQ(stored.marginleft, "12");
    EXPECT_EQ(stored.margintop, "5");
    EXPECT_EQ(stored.marginbottom, "5");
}

// One settings value, and the list entry the first filling selects for it.
struct ListCase {
    const char* field;
    const char* value;
    int entry;
};

void setField(ConversionSettings& s, std::string_view field, const std::string& value) {
    if (field == "fontsize") s.fontsize = value;
    if (field == "fontstyle") s.fontstyle = value;
    if (field == "fontname") s.fontname = value;
    if (field == "fontcolor") s.fontcolor = value;
    if (field == "bgcolor") s.bgcolor = value;
    if (field == "textalign") s.textalign = value;
    if (field == "hfontsize") s.hfontsize = value;
    if (field == "hfontname") s.hfontname = value;
    if (field == "hcolor") s.hcolor = value;
    if (field == "htextalign") s.htextalign = value;
    if (field == "hfontstyle") s.hfontstyle = value;
}

int entryFor(const SettingsForm& f, std::string_view field) {
    if (field == "fontsize") return f.fontSize;
    if (field == "fontstyle") return f.fontStyle;
    if (field == "fontname") return f.fontName;
    if (field == "fontcolor") return f.fontColor;
    if (field == "bgcolor") return f.background;
    if (field == "textalign") return f.alignment;
    if (field == "hfontsize") return f.headingSize;
    if (field == "hfontname") return f.headingFontName;
    if (field == "hcolor") return f.headingColor;
    if (field == "htextalign") return f.headingAlignment;
    if (field == "hfontstyle") return f.headingStyle;
    return -100;
}

TEST(SettingsForm, FillSelectsListEntries) {
    const ListCase cases[] = {
        {"fontsize", "8", 0},           {"fontsize", "18", 7},
        {"fontsize", "13", 2},          {"fontsize", "", 2},
        {"fontsize", "10 ", 2},         {"fontstyle", "bold", 1},
        {"fontstyle", "italic", 2},     {"fontstyle", "Bold", 0},
        {"fontstyle", "underline", 0},  {"fontname", "Arial", 0},
        {"fontname", "Courier", 1},     {"fontname", "'Times New Roman'", 2},
        {"fontname", "Verdana", 2},     {"fontname", "arial", 2},
        {"fontcolor", "#dc143c", 12},   {"fontcolor", "#DC143C", 0},
        {"fontcolor", "#ffffff", 21},   {"bgcolor", "#ffffff", 0},
        {"bgcolor", "#000000", 21},     {"bgcolor", "#e6e6e6", 1},
        {"bgcolor", "#E6E6E6", 0},      {"bgcolor", "", 0},
        {"textalign", "center", 1},     {"textalign", "right", 2},
        {"textalign", "justify", 3},    {"textalign", "Center", 0},
        {"hfontsize", "10", 0},         {"hfontsize", "36", 8},
        {"hfontsize", "13", 2},         {"hfontsize", "8", 2},
        {"hfontname", "Courier", 1},    {"hfontname", "", 2},
        {"hcolor", "#000080", 1},       {"hcolor", "#000080 ", 0},
        {"htextalign", "left", 0},      {"htextalign", "right", 2},
        {"htextalign", "justify", 1},   {"htextalign", "", 1},
        {"hfontstyle", "underline", 2}, {"hfontstyle", "italic", 1},
        {"hfontstyle", "bold", 0},
    };
    for (const auto& c : cases) {
        ConversionSettings s = DefaultSettings();
        setField(s, c.field, c.value);
        EXPECT_EQ(entryFor(FillSettingsForm(s), c.field), c.entry)
            << c.field << " = \"" << c.value << '"';
    }
}

TEST(SettingsForm, FillTakesOptionsAndPicture) {
    ConversionSettings s = DefaultSettings();
    s.check1 = true;
    s.check2 = true;
    s.pre = true;
    s.check4 = false;
    s.check5 = false;
    s.bgimage = W("/home/user/Рисунки/фон.gif");
    const SettingsForm f = FillSettingsForm(s);
    EXPECT_TRUE(f.autoRecode);
    EXPECT_TRUE(f.autoUrls);
    EXPECT_TRUE(f.keepFormatting);
    EXPECT_FALSE(f.removeLineBreaks);
    EXPECT_FALSE(f.removeSpaces);
    EXPECT_EQ(f.backgroundPicture, "/home/user/Рисунки/фон.gif");
    EXPECT_EQ(StoreSettingsForm(f).bgimage, s.bgimage);
}

TEST(SettingsForm, StoreTranslatesEveryList) {
    SettingsForm f;
    f.fontSize = 7;
    f.fontStyle = 1;
    f.fontName = 2;
    f.fontColor = 14;
    f.background = 3;
    f.alignment = 3;
    f.headingSize = 8;
    f.headingStyle = 2;
    f.headingFontName = 1;
    f.headingColor = 21;
    f.headingAlignment = 2;
    f.autoRecode = true;
    f.removeSpaces = true;
    f.firstLineIndent = "-";
    f.leftIndent = "";
    f.lineSpacing = "a5";
    f.paragraphSpacing = "7";
    f.backgroundPicture = "не проверяется.bmp";
    const ConversionSettings s = StoreSettingsForm(f);
    EXPECT_EQ(s.fontsize, "18");
    EXPECT_EQ(s.fontstyle, "bold");
    EXPECT_EQ(s.fontname, "'Times New Roman'");
    EXPECT_EQ(s.fontcolor, "#ff4500");
    EXPECT_EQ(s.bgcolor, "#a0a0a0");  // entry 3 of the reversed list is preset 18
    EXPECT_EQ(s.textalign, "justify");
    EXPECT_EQ(s.hfontsize, "36");
    EXPECT_EQ(s.hfontstyle, "underline");
    EXPECT_EQ(s.hfontname, "Courier");
    EXPECT_EQ(s.hcolor, "#ffffff");
    EXPECT_EQ(s.htextalign, "right");
    EXPECT_TRUE(s.check1);
    EXPECT_FALSE(s.check2);
    EXPECT_FALSE(s.pre);
    EXPECT_FALSE(s.check4);
    EXPECT_TRUE(s.check5);
    EXPECT_EQ(s.textindent, "-");
    EXPECT_EQ(s.marginleft, "");
    EXPECT_EQ(s.lineheight, "a5");
    EXPECT_EQ(s.margintop, "3");
    EXPECT_EQ(s.marginbottom, "3");
    EXPECT_EQ(s.bgimage, W("не проверяется.bmp"));

    f.fontStyle = 2;
    f.headingStyle = 1;
    f.alignment = 1;
    f.headingAlignment = 1;
    const ConversionSettings t = StoreSettingsForm(f);
    EXPECT_EQ(t.fontstyle, "italic");
    EXPECT_EQ(t.hfontstyle, "italic");
    EXPECT_EQ(t.textalign, "center");
    EXPECT_EQ(t.htextalign, "center");
}

TEST(SettingsForm, FillThenStoreKeepsPresetValues) {
    ConversionSettings s = DefaultSettings();
    s.fontsize = "14";
    s.fontstyle = "italic";
    s.fontname = "Courier";
    s.fontcolor = "#a0522d";
    s.bgcolor = "#ffd700";
    s.textalign = "right";
    s.hfontsize = "30";
    s.hfontstyle = "underline";
    s.hfontname = "'Times New Roman'";
    s.hcolor = "#1e90ff";
    s.htextalign = "left";
    EXPECT_EQ(StoreSettingsForm(FillSettingsForm(s)), s);
}

TEST(SettingsForm, ParagraphSpacingHalvesIntoMargins) {
    const std::pair<const char*, const char*> cases[] = {
        {"10", "5"},  {"15", "7"},  {"7", "3"},  {"-7", "-3"},
        {"-1", "0"},  {"+9", "4"},  {"-", "0"},  {"", "0"},
        {"1a2", "0"}, {"a12", "0"}, {"0", "0"},  {"999", "499"},
        {"5-", "2"},  {"--4", "0"}, {" 8", "0"}, {"99999999999999999999", "1073741823"},
    };
    for (const auto& [spacing, margin] : cases) {
        EXPECT_EQ(MarginFromSpacing(spacing), margin) << spacing;
        SettingsForm f;
        f.paragraphSpacing = spacing;
        const ConversionSettings s = StoreSettingsForm(f);
        EXPECT_EQ(s.margintop, margin);
        EXPECT_EQ(s.marginbottom, margin);
    }
}

TEST(SettingsForm, DefaultsButtonThenApply) {
    ConversionSettings s = DefaultSettings();
    s.check4 = false;
    s.check5 = true;
    s.pre = true;
    s.bgimage = "/tmp/x.gif";
    s.fontsize = "18";
    s.fontcolor = "#ff0000";
    s.textalign = "justify";
    s.hfontsize = "24";
    s.hcolor = "#000080";
    s.hfontname = "Courier";
    s.hfontstyle = "italic";
    s.htextalign = "right";
    SettingsForm f = FillSettingsForm(s);
    f.lineSpacing = "30";
    SetDefaultChoices(f);
    const ConversionSettings t = StoreSettingsForm(f);
    EXPECT_TRUE(t.check1);
    EXPECT_TRUE(t.check2);
    EXPECT_FALSE(t.pre);
    EXPECT_EQ(t.bgimage, "");
    EXPECT_EQ(t.bgcolor, "#e6e6e6");
    EXPECT_EQ(t.fontsize, "10");
    EXPECT_EQ(t.fontstyle, "normal");
    EXPECT_EQ(t.fontname, "Arial");
    EXPECT_EQ(t.fontcolor, "#000000");
    EXPECT_EQ(t.textalign, "left");
    EXPECT_EQ(t.textindent, "15");
    EXPECT_EQ(t.marginleft, "12");
    EXPECT_EQ(t.lineheight, "12");
    EXPECT_EQ(t.margintop, "5");
    EXPECT_EQ(t.marginbottom, "5");
    // Left as the dialog showed them.
    EXPECT_FALSE(t.check4);
    EXPECT_TRUE(t.check5);
    EXPECT_EQ(t.hfontsize, "24");
    EXPECT_EQ(t.hcolor, "#000080");
    EXPECT_EQ(t.hfontname, "Courier");
    EXPECT_EQ(t.hfontstyle, "italic");
    EXPECT_EQ(t.htextalign, "right");
}

TEST(SettingsForm, NothingSelectedStoresEmptyOrPlainWords) {
    SettingsForm f;
    f.fontSize = f.fontStyle = f.fontName = f.fontColor = f.background = f.alignment = -1;
    f.headingSize = f.headingStyle = f.headingFontName = f.headingColor = 99;
    f.headingAlignment = -1;
    const ConversionSettings s = StoreSettingsForm(f);
    EXPECT_EQ(s.fontsize, "");
    EXPECT_EQ(s.fontstyle, "normal");
    EXPECT_EQ(s.fontname, "");
    EXPECT_EQ(s.fontcolor, "");
    EXPECT_EQ(s.bgcolor, "");
    EXPECT_EQ(s.textalign, "left");
    EXPECT_EQ(s.hfontsize, "");
    EXPECT_EQ(s.hfontstyle, "normal");
    EXPECT_EQ(s.hcolor, "");
    EXPECT_EQ(s.htextalign, "left");
}

}  // namespace
}  // namespace vantorel
