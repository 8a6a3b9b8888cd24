// SPDX-License-Identifier: GPL-2.0-or-later
#include "settings/settings_form.h"

#include <gtest/gtest.h>

#include <array>
#include <tuple>

#include "core/picture_path.h"
#include "tests/support/test_support.h"

namespace vantorel {
namespace {

using test::W;

// The lookup compares whole texts and gives the preset's index, or -1 when none is equal. The
// table's order is therefore part of the contract: the form keeps these indexes, so moving a
// preset changes what a chosen entry stores.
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
    // Pins the spelling of the table: "#" and six lower-case hex digits. A preset typed in upper
    // case would stop matching the lower-case codes that the settings hold. The length is asserted
    // first so that substr(1) sees exactly the six digits.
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
    // Components outside 0 to 255 are clamped, not wrapped: -1 becomes 00 and 256 becomes FF. The
    // 16 gives "10", so each component takes two hex digits.
    EXPECT_EQ(ColorCode(-1, 256, 16), "#00FF10");
}

// Fills the form from the start-up settings and stores it back without a change. The closing
// comparison covers the whole struct, so a setting that the form fails to carry in either
// direction fails here even if no line above names it.
TEST(SettingsForm, StartupDefaultsFillAndStore) {
    const ConversionSettings defaults = DefaultSettings();
    const SettingsForm f = FillSettingsForm(defaults);
    EXPECT_EQ(f.fontSize, 2);
    EXPECT_EQ(f.fontStyle, 0);
    EXPECT_EQ(f.fontName, 0);
    // "#0" and "#e0e0e0" are no presets: shown as their own entries
    EXPECT_EQ(f.fontColor, kOwnColorEntry);
    EXPECT_EQ(f.ownFontColor, "#0");
    EXPECT_EQ(f.background, kOwnColorEntry);
    EXPECT_EQ(f.ownBackground, "#e0e0e0");
    EXPECT_EQ(f.alignment, 0);
    EXPECT_EQ(f.headingSize, 3);  // "16"
    EXPECT_EQ(f.headingFontName, 0);
    EXPECT_EQ(f.headingColor, kOwnColorEntry);
    EXPECT_EQ(f.ownHeadingColor, "#0");
    // Entry 1 is "center". Headings start centred while the body text starts at entry 0, "left".
    EXPECT_EQ(f.headingAlignment, 1);
    EXPECT_EQ(f.headingStyle, 0);
    EXPECT_FALSE(f.autoRecode);
    EXPECT_FALSE(f.autoUrls);
    EXPECT_FALSE(f.keepFormatting);
    EXPECT_TRUE(f.removeLineBreaks);
    EXPECT_TRUE(f.removeSpaces);
    EXPECT_EQ(f.backgroundPicture, "");
    EXPECT_EQ(f.firstLineIndent, "15");
    EXPECT_EQ(f.leftIndent, "12");
    EXPECT_EQ(f.lineSpacing, "12");
    // The box holds the sum of the top and bottom margins, 5 + 5; storing halves it again into 5
    // and 5.
    EXPECT_EQ(f.paragraphSpacing, "10");

    // Applying untouched keeps every setting (the three colours were replaced by "Черный"
    // and "Белый" before).
    EXPECT_EQ(StoreSettingsForm(f), defaults);
}

// Each row: the stored first-line indent, left indent, line spacing and the two margins; the
// four boxes as the dialog opens; the margins stored back when the boxes are applied as they
// are. The boxes used to open on "15", "12", "12" and "10" whatever was stored.
TEST(SettingsForm, NumberBoxesShowTheStoredValues) {
    // For the indent, the left indent and the line spacing, the box column is also the expected
    // stored text. Only the spacing needs a column of its own for the way back, because one box
    // stands for two margins.
    const struct {
        const char *indent, *left, *line, *top, *bottom;
        const char *indentBox, *leftBox, *lineBox, *spacingBox;
        const char* margins;  // stored back into both
    } rows[] = {
        {"15", "12", "12", "5", "5", "15", "12", "12", "10", "5"},
        {"3", "", "20", "9", "9", "3", "", "20", "18", "9"},
        {"0", "-5", "7", "0", "0", "0", "-5", "7", "0", "0"},
        // two different margins, from a settings file: the box shows the whole spacing, and
        // applying it stores its half in both
        {"1", "1", "1", "3", "7", "1", "1", "1", "10", "5"},
        {"1", "1", "1", "4", "", "1", "1", "1", "4", "2"},
        // as the boxes' check leaves them: at most three characters ending in a digit or "-"
        {"12pt", "1234", "abc", "200", "300", "12", "123", "", "500", "250"},
        {"1", "1", "1", "", "", "1", "1", "1", "", "0"},
        {"1", "1", "1", "x", "y", "1", "1", "1", "", "0"},
    };
    // In the row "12pt", "1234", "abc" the filling shortens the text until it passes the boxes'
    // check: "12pt" loses "pt", "1234" is cut to "123", and "abc" has no digit to end on and
    // becomes empty. Its margins 200 and 300 show as "500" and are stored as 250 each.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.top + std::string("/") + r.bottom);
        ConversionSettings s = DefaultSettings();
        s.textindent = r.indent;
        s.marginleft = r.left;
        s.lineheight = r.line;
        s.margintop = r.top;
        s.marginbottom = r.bottom;
        const SettingsForm f = FillSettingsForm(s);
        EXPECT_EQ(f.firstLineIndent, r.indentBox);
        EXPECT_EQ(f.leftIndent, r.leftBox);
        EXPECT_EQ(f.lineSpacing, r.lineBox);
        EXPECT_EQ(f.paragraphSpacing, r.spacingBox);
        // Storing an untouched form is not lossless for these texts. Margins 3 and 7 come back as
        // 5 and 5, and two empty margins, shown as an empty box, come back as "0".
        const ConversionSettings stored = StoreSettingsForm(f);
        EXPECT_EQ(stored.textindent, r.indentBox);
        EXPECT_EQ(stored.marginleft, r.leftBox);
        EXPECT_EQ(stored.lineheight, r.lineBox);
        EXPECT_EQ(stored.margintop, r.margins);
        EXPECT_EQ(stored.marginbottom, r.margins);
    }
}

// Each margin counts as the whole number it starts with, so "5pt" is 5, "+2" is 2 and "x" adds
// nothing. If neither margin starts with a number the result is empty rather than "0", which keeps
// "not set" apart from zero. A number too large for an int stops at 2147483647. The cut to three
// characters is not made here but shows only in the filled form.
TEST(SettingsForm, SpacingFromMargins) {
    const struct {
        const char *top, *bottom, *spacing;
    } rows[] = {{"5", "5", "10"},   {"3", "7", "10"}, {"-3", "-3", "-6"},
                {"5pt", "5", "10"}, {"", "", ""},     {"a", "", ""},
                {"", "6", "6"},     {"+2", "x", "2"}, {"99999999999999999999", "0", "2147483647"}};
    for (const auto& r : rows)
        EXPECT_EQ(SpacingFromMargins(r.top, r.bottom), r.spacing) << r.top << "/" << r.bottom;
}

// Each row: a stored colour, for each of the three lists, and whether a preset shows it. A
// colour no preset matches is its list's own entry, shown as its code, and stored back
// unchanged; choosing a preset stores the preset.
TEST(SettingsForm, AColourNoPresetMatchesKeepsItsOwnEntry) {
    const struct {
        const char* code;
        const char* caption;  // of the own entry; "" when a preset matches
    } rows[] = {
        {"#0", "#0"},       {"#e0e0e0", "#e0e0e0"}, {"#FF8000", "#FF8000"}, {"#DC143C", "#DC143C"},
        {"", "(не задан)"}, {"red", "red"},         {"#dc143c", ""},        {"#ffffff", ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.code);
        ConversionSettings s = DefaultSettings();
        // One code goes into all three settings, so a list that treats an unmatched colour
        // differently from the others fails on the same row.
        s.fontcolor = s.hcolor = s.bgcolor = r.code;
        SettingsForm f = FillSettingsForm(s);
        const bool own = *r.caption != '\0';
        // The pairs hold copies of the form's fields, taken straight after the filling. An own
        // colour must be present exactly when the selected entry is kOwnColorEntry.
        for (const auto& [entry, color] :
             {std::pair{f.fontColor, f.ownFontColor}, std::pair{f.background, f.ownBackground},
              std::pair{f.headingColor, f.ownHeadingColor}}) {
            EXPECT_EQ(entry == kOwnColorEntry, own);
            // Must stop the test on a mismatch, since the optional is dereferenced below.
            ASSERT_EQ(color.has_value(), own);
            if (own) {
                EXPECT_EQ(*color, r.code);
                // The caption is the code itself except for an empty colour, which needs a visible
                // text in the list. Only the caption changes; the stored value stays empty.
                EXPECT_EQ(OwnColorCaption(*color), r.caption);
            }
        }
        const ConversionSettings stored = StoreSettingsForm(f);
        EXPECT_EQ(stored.fontcolor, r.code);
        EXPECT_EQ(stored.hcolor, r.code);
        EXPECT_EQ(stored.bgcolor, r.code);
        // A preset chosen instead: the own entry stays in the list, the preset is stored.
        f.fontColor = 1;
        // The background list runs backwards through the presets, so its entry 0 is preset 21, the
        // same "#ffffff" that entry 21 gives in the heading list.
        f.background = 0;
        f.headingColor = 21;
        const ConversionSettings chosen = StoreSettingsForm(f);
        EXPECT_EQ(chosen.fontcolor, "#000080");
        EXPECT_EQ(chosen.bgcolor, "#ffffff");
        EXPECT_EQ(chosen.hcolor, "#ffffff");
        // The own entry comes from the settings at each filling. Once a preset has been stored,
        // the next form no longer offers the earlier colour.
        EXPECT_EQ(FillSettingsForm(chosen).ownFontColor, std::nullopt);
    }
    // The own entry without an own colour stores nothing.
    SettingsForm none;
    // A newly made form has no own colour, so this selection has nothing behind it. Storing must
    // cope with the empty optional.
    none.fontColor = kOwnColorEntry;
    EXPECT_EQ(StoreSettingsForm(none).fontcolor, "");
}

// One settings value, and the list entry the first filling selects for it.
struct ListCase {
    // Must be a name that both setField and entryFor know.
    const char* field;
    const char* value;
    // An index into that field's own list. The same value can have different indexes in two lists:
    // "italic" is 2 for the text and 1 for headings.
    int entry;
};

// A name it doesn't know changes nothing and raises no error; the mismatch shows through entryFor
// instead.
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
    // Not an index into any list, so a row with a misspelt field fails where it expects an index
    // instead of passing as entry 0.
    return -100;
}

// Matching is exact: "Bold", "arial" and "10 " find nothing. A text without a match selects its
// list's fallback: entry 2 for both sizes and both font names, 0 for the styles and the text
// alignment, 1 for the heading alignment. Colours have no such fallback and go to kOwnColorEntry.
// For the background, entry = 21 - preset, so "#e6e6e6", preset 20, is entry 1.
TEST(SettingsForm, FillSelectsListEntries) {
    const ListCase cases[] = {
        {"fontsize", "8", 0},
        {"fontsize", "18", 7},
        {"fontsize", "13", 2},
        {"fontsize", "", 2},
        {"fontsize", "10 ", 2},
        {"fontstyle", "bold", 1},
        {"fontstyle", "italic", 2},
        {"fontstyle", "Bold", 0},
        {"fontstyle", "underline", 0},
        {"fontname", "Arial", 0},
        {"fontname", "Courier", 1},
        {"fontname", "'Times New Roman'", 2},
        {"fontname", "Verdana", 2},
        {"fontname", "arial", 2},
        {"fontcolor", "#dc143c", 12},
        {"fontcolor", "#DC143C", kOwnColorEntry},
        {"fontcolor", "#ffffff", 21},
        {"bgcolor", "#ffffff", 0},
        {"bgcolor", "#000000", 21},
        {"bgcolor", "#e6e6e6", 1},
        {"bgcolor", "#E6E6E6", kOwnColorEntry},
        {"bgcolor", "", kOwnColorEntry},
        {"textalign", "center", 1},
        {"textalign", "right", 2},
        {"textalign", "justify", 3},
        {"textalign", "Center", 0},
        {"hfontsize", "10", 0},
        {"hfontsize", "36", 8},
        {"hfontsize", "13", 2},
        {"hfontsize", "8", 2},
        {"hfontname", "Courier", 1},
        {"hfontname", "", 2},
        {"hcolor", "#000080", 1},
        {"hcolor", "#000080 ", kOwnColorEntry},
        {"htextalign", "left", 0},
        {"htextalign", "right", 2},
        {"htextalign", "justify", 1},
        {"htextalign", "", 1},
        {"hfontstyle", "underline", 2},
        {"hfontstyle", "italic", 1},
        {"hfontstyle", "bold", 0},
    };
    for (const auto& c : cases) {
        // Starts from the defaults for each row, so that a value set by an earlier row can't
        // influence this one.
        ConversionSettings s = DefaultSettings();
        setField(s, c.field, c.value);
        EXPECT_EQ(entryFor(FillSettingsForm(s), c.field), c.entry)
            << c.field << " = \"" << c.value << '"';
    }
}

TEST(SettingsForm, FillTakesOptionsAndPicture) {
    ConversionSettings s = DefaultSettings();
    // The five options are set to the opposite of their start-up values, so a filling that left
    // one at its default would fail.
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
    // The form shows the path as readable text, and storing must turn it back into the exact bytes
    // of the setting. This path has no blank, so no percent-encoding takes part.
    EXPECT_EQ(StoreSettingsForm(f).bgimage, s.bgimage);
}

TEST(SettingsForm, OptionsForTextsOfTodayFillStoreAndDefaultOff) {
    // Gathers the three settings into one tuple so that a single comparison covers them, and the
    // convention is compared as an enum instead of an index.
    const auto options = [](const ConversionSettings& s) {
        return std::tuple{s.paragraphs, s.typography, s.escape};
    };
    // The remainder by 3 picks the convention, bit 4 the typography and bit 8 the escape. For
    // example, 7 gives convention 1 with typography on and escape off. The range 0 to 11 meets
    // each convention with no option, with typography alone and with escape alone.
    for (int bits = 0; bits < 12; ++bits) {
        ConversionSettings s = DefaultSettings();
        s.paragraphs = static_cast<ParagraphConvention>(bits % 3);
        s.typography = bits & 4;
        s.escape = bits & 8;
        SettingsForm f = FillSettingsForm(s);
        // The form holds the convention as its plain enum number, which is also its place in
        // ParagraphConventionNames. The enum and the list of names must therefore be reordered
        // together.
        EXPECT_EQ((std::tuple{f.paragraphs, f.typography, f.escape}),
                  (std::tuple{bits % 3, s.typography, s.escape}))
            << bits;
        EXPECT_EQ(options(StoreSettingsForm(f)), options(s)) << bits;
        // Changes the form in place, so the check of the round trip has to come before it.
        SetDefaultChoices(f);
        EXPECT_EQ(options(StoreSettingsForm(f)),
                  (std::tuple{ParagraphConvention::Auto, false, false}))
            << bits;
    }
    // The list's entries, in the order of the conventions.
    EXPECT_EQ(ParagraphConventionNames[static_cast<int>(ParagraphConvention::Auto)],
              "Распознать по тексту");
    EXPECT_EQ(ParagraphConventionNames[static_cast<int>(ParagraphConvention::Indent)],
              "Красная строка (отступ)");
    EXPECT_EQ(ParagraphConventionNames[static_cast<int>(ParagraphConvention::Blank)],
              "Пустая строка");
}

// Works on a form built by hand, without a filling, so the values stored can come only from the
// entries and texts set here.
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
    // Storing copies the three number texts as they are: "-" and "a5" pass through. The shortening
    // seen when a form is filled is not repeated on the way out.
    f.firstLineIndent = "-";
    f.leftIndent = "";
    f.lineSpacing = "a5";
    // An odd spacing loses its remainder: 7 gives 3 and 3, which a later filling would show as 6.
    f.paragraphSpacing = "7";
    // Nothing in this test creates such a file, and the name is stored all the same.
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
    // These three options were never set above. A newly made form has them off, including the
    // removal of line breaks, which the start-up settings turn on.
    EXPECT_FALSE(s.check2);
    EXPECT_FALSE(s.pre);
    EXPECT_FALSE(s.check4);
    EXPECT_TRUE(s.check5);
    EXPECT_EQ(s.textindent, "-");
    EXPECT_EQ(s.marginleft, "");
    EXPECT_EQ(s.lineheight, "a5");
    EXPECT_EQ(s.margintop, "3");
    EXPECT_EQ(s.marginbottom, "3");
    // The picture is stored as the page names it: the blank percent-encoded.
    EXPECT_EQ(s.bgimage, W("не%20проверяется.bmp"));

    // A second pass over the same form reaches entries that the first left out. Italic is entry 2
    // in the text's list but entry 1 in the headings' list.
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

// Comparing the whole struct works only because each list value here is spelt exactly as its list
// has it, and the defaults that remain survive the trip too. An upper-case colour would also
// survive, but as an own entry and not as a preset.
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

// Reads the whole number at the start and halves it towards zero: "15" gives 7, "-7" gives -3 and
// "-1" gives "0" without a sign. What follows the number is ignored, so "5-" is 5 and gives 2. A
// leading blank or letter means no number, hence "0". The twenty nines stop at 2147483647 and give
// 1073741823.
TEST(SettingsForm, ParagraphSpacingHalvesIntoMargins) {
    const std::pair<const char*, const char*> cases[] = {
        {"10", "5"},  {"15", "7"},  {"7", "3"},  {"-7", "-3"},
        {"-1", "0"},  {"+9", "4"},  {"-", "0"},  {"", "0"},
        {"1a2", "0"}, {"a12", "0"}, {"0", "0"},  {"999", "499"},
        {"5-", "2"},  {"--4", "0"}, {" 8", "0"}, {"99999999999999999999", "1073741823"},
    };
    for (const auto& [spacing, margin] : cases) {
        EXPECT_EQ(MarginFromSpacing(spacing), margin) << spacing;
        // Runs the same spacing through the form as well, since storing has to put the same half
        // into both margins.
        SettingsForm f;
        f.paragraphSpacing = spacing;
        const ConversionSettings s = StoreSettingsForm(f);
        EXPECT_EQ(s.margintop, margin);
        EXPECT_EQ(s.marginbottom, margin);
    }
}

TEST(SettingsForm, PageCharsetListFillsAndStores) {
    ConversionSettings s = DefaultSettings();
    EXPECT_EQ(FillSettingsForm(s).pageCharset, 0);
    EXPECT_EQ(PageCharsetNames[0], "Windows-1251");
    EXPECT_EQ(StoreSettingsForm(FillSettingsForm(s)).charset, PageCharset::Windows1251);
    s.charset = PageCharset::Utf8;
    SettingsForm f = FillSettingsForm(s);
    EXPECT_EQ(f.pageCharset, 1);
    EXPECT_EQ(PageCharsetNames[1], "UTF-8");
    EXPECT_EQ(StoreSettingsForm(f).charset, PageCharset::Utf8);
    // An index outside the list falls back to Windows-1251, the charset of entry 0, so that
    // storing yields a valid charset whatever the list reports.
    f.pageCharset = -1;  // nothing selected
    EXPECT_EQ(StoreSettingsForm(f).charset, PageCharset::Windows1251);
}

TEST(SettingsForm, PageKindAndTableOfContentsFillStoreAndDefault) {
    for (const PageKind kind : {PageKind::Classic, PageKind::Html5}) {
        for (const bool toc : {false, true}) {
            ConversionSettings s = DefaultSettings();
            s.pageKind = kind;
            s.toc = toc;
            SettingsForm f = FillSettingsForm(s);
            // The list index is the enum's number, so PageKindNames has to keep the order of
            // PageKind.
            EXPECT_EQ(f.pageKind, static_cast<int>(kind));
            EXPECT_EQ(f.toc, toc);
            // Filling twice from the same settings must give forms that store alike, whatever the
            // page kind and the contents option are.
            EXPECT_EQ(StoreSettingsForm(f), StoreSettingsForm(FillSettingsForm(s)));
            EXPECT_EQ(StoreSettingsForm(f).pageKind, kind);
            EXPECT_EQ(StoreSettingsForm(f).toc, toc);
            // Comes last in the loop because it overwrites the choices that the lines above
            // compare with the settings.
            SetDefaultChoices(f);
            EXPECT_EQ(StoreSettingsForm(f).pageKind, PageKind::Classic);
            EXPECT_FALSE(StoreSettingsForm(f).toc);
        }
    }
    SettingsForm f = FillSettingsForm(DefaultSettings());
    f.pageKind = -1;  // nothing selected
    EXPECT_EQ(StoreSettingsForm(f).pageKind, PageKind::Classic);
    EXPECT_EQ(PageKindNames[0], "Классическая (HTML 4.0)");
    EXPECT_EQ(PageKindNames[1], "Современная (HTML5)");
}

// Follows one form through filling, an edit, the defaults button and storing. The button resets
// only part of the form: the heading choices and the two removal options stay. It works on the
// form alone, so the settings change only when the form is stored.
TEST(SettingsForm, DefaultsButtonThenApply) {
    ConversionSettings s = DefaultSettings();
    s.check4 = false;
    s.check5 = true;
    s.pre = true;
    s.bgimage = "/tmp/x.gif";
    s.fontsize = "18";
    s.fontcolor = "#ff0000";
    s.textalign = "justify";
    // The heading values differ from the start-up ones, so the checks at the end can tell "left
    // alone" from "reset".
    s.hfontsize = "24";
    s.hcolor = "#000080";
    s.hfontname = "Courier";
    s.hfontstyle = "italic";
    s.htextalign = "right";
    s.charset = PageCharset::Utf8;
    SettingsForm f = FillSettingsForm(s);
    // Stands for a text typed after the dialog opened; the button has to replace it with "12" just
    // as it replaces values that came from the settings.
    f.lineSpacing = "30";
    SetDefaultChoices(f);
    // The stored background no preset matches stays on offer in its list.
    EXPECT_EQ(f.ownBackground, "#e0e0e0");
    const ConversionSettings t = StoreSettingsForm(f);
    // The button's choices are not the start-up settings. It turns these two options on, although
    // they start off, and it selects the presets "#e6e6e6" and "#000000" where the start-up
    // colours are "#e0e0e0" and "#0".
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
    EXPECT_EQ(t.charset, PageCharset::Windows1251);
    // Left as the dialog showed them.
    EXPECT_FALSE(t.check4);
    EXPECT_TRUE(t.check5);
    EXPECT_EQ(t.hfontsize, "24");
    EXPECT_EQ(t.hcolor, "#000080");
    EXPECT_EQ(t.hfontname, "Courier");
    EXPECT_EQ(t.hfontstyle, "italic");
    EXPECT_EQ(t.htextalign, "right");
}

// Tries indexes on both sides of the lists, -1 below and 99 beyond the end; neither may be used to
// read a table. Sizes, font names and colours then have no text to store, while styles and
// alignments fall back to the plain words "normal" and "left".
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
    // The fallback differs by direction: filling shows an unknown heading alignment as entry 1,
    // "center", but storing a missing selection gives "left".
    EXPECT_EQ(s.htextalign, "left");
}

// The box shows the picture's file; the setting keeps the form the page and vtrl.ini use, so
// a folder with characters Windows-1251 lacks survives the dialog.
TEST(SettingsForm, PicturePathsShowAsTheFileAndStoreAsThePageNamesIt) {
    ConversionSettings s = DefaultSettings();
    // Filling undoes the percent-encoding, so the box can show both the Chinese character and the
    // blank.
    s.bgimage = PagePicturePath("/tmp/图 фон/a.png");
    const SettingsForm f = FillSettingsForm(s);
    EXPECT_EQ(f.backgroundPicture, "/tmp/图 фон/a.png");
    EXPECT_EQ(StoreSettingsForm(f).bgimage, s.bgimage);
    // Shows the mixed form of the setting. The character that Windows-1251 lacks is written as its
    // three UTF-8 bytes, E5 9B BE, each percent-encoded; the blank becomes %20; the Cyrillic
    // folder name stays as the plain bytes that W gives.
    EXPECT_EQ(s.bgimage, "/tmp/%E5%9B%BE%20" + W("фон") + "/a.png");
}

}  // namespace
}  // namespace vantorel
