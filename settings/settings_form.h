// SPDX-License-Identifier: GPL-2.0-or-later
// The settings dialog's controls as plain values, and the rules that fill them from the
// conversion settings, store them back and set the dialog's own default choices.
//
// List choices are 0-based indexes into the lists below. Entry box texts are UTF-8, as the
// boxes show them; storing converts them to Windows-1251.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "settings/color_presets.h"
#include "settings/settings.h"

namespace vantorel {

// The contents of the dialog's lists (UTF-8). The colour lists show the ColorPresets names:
// the two font colour lists in table order, the background list in reverse order.
inline constexpr std::array<std::string_view, 8> FontSizePresets{"8",  "9",  "10", "11",
                                                                 "12", "14", "16", "18"};
inline constexpr std::array<std::string_view, 9> HeadingSizePresets{"10", "12", "14", "16", "18",
                                                                    "20", "24", "30", "36"};
inline constexpr std::array<std::string_view, 3> FontNames{"Arial", "Courier", "'Times New Roman'"};

// An entry of a list that shows a name and stores a value.
struct ListChoice {
    std::string_view name;   // as the list shows it (UTF-8)
    std::string_view value;  // as the settings keep it
};
inline constexpr std::array<ListChoice, 3> FontStyleChoices{
    {{"Обычный", "normal"}, {"Утолщенный", "bold"}, {"Курсив", "italic"}}};
inline constexpr std::array<ListChoice, 3> HeadingStyleChoices{
    {{"Обычный", "normal"}, {"Курсив", "italic"}, {"Подчеркнутый", "underline"}}};
inline constexpr std::array<ListChoice, 4> AlignmentChoices{{{"По левому краю", "left"},
                                                             {"По центру", "center"},
                                                             {"По правому краю", "right"},
                                                             {"По ширине", "justify"}}};
// A heading is not justified: the first three alignments.
inline constexpr std::array<ListChoice, 3> HeadingAlignmentChoices{
    {AlignmentChoices[0], AlignmentChoices[1], AlignmentChoices[2]}};

// The charsets of the pages, as the options group's list shows them, in PageCharset order.
inline constexpr std::array<std::string_view, 2> PageCharsetNames{"Windows-1251", "UTF-8"};

// The kinds of page, as the list "Вид страницы" shows them, in PageKind order.
inline constexpr std::array<std::string_view, 2> PageKindNames{"Классическая (HTML 4.0)",
                                                               "Современная (HTML5)"};

// The paragraph conventions, as the list "Абзацы" shows them, in ParagraphConvention order.
inline constexpr std::array<std::string_view, 3> ParagraphConventionNames{
    "Распознать по тексту", "Красная строка (отступ)", "Пустая строка"};

// The ColorPresets index that entry i of the background list stands for.
constexpr int BackgroundPresetIndex(int entry) {
    return static_cast<int>(ColorPresets.size()) - 1 - entry;
}

// The entry of a colour list, after the presets, that shows a stored colour no preset
// matches (the start-up "#0" and "#e0e0e0" among them), so that applying the dialog keeps it.
inline constexpr int kOwnColorEntry = static_cast<int>(ColorPresets.size());

// The text of that entry (UTF-8): the code itself, "(не задан)" for an empty one.
std::string OwnColorCaption(std::string_view code);

// What the dialog's controls hold. Member comments give the control's name.
struct SettingsForm {
    // Option boxes.
    bool keepFormatting = false;  // "Оставить авторское форматирование": pre
    bool autoRecode = false;        // "Автоперекодировка": check1
    bool autoUrls = false;          // "Автораспознавание URL": check2
    bool removeLineBreaks = false;  // "Удалять лишние переносы строк": check4
    bool removeSpaces = false;      // "Удалять лишние пробелы": check5
    int pageCharset = 0;  // "Кодировка страниц", PageCharsetNames: charset
    int pageKind = 0;     // "Вид страницы", PageKindNames: pageKind
    bool toc = false;     // "Оглавление": toc

    // The group "Современный текст".
    int paragraphs = 0;       // "Абзацы", ParagraphConventionNames: paragraphs
    bool typography = false;  // "Типографские кавычки и тире": typography
    bool escape = false;      // "Экранировать <, > и &": escape

    // The page group.
    int fontSize = 0;              // ComboBox1, FontSizePresets
    int fontStyle = 0;             // ComboBox2, FontStyleChoices
    int fontName = 0;              // ComboBox3, FontNames
    int fontColor = 0;             // ComboBox4, ColorPresets in order, then kOwnColorEntry
    std::string firstLineIndent;   // EditBox1
    std::string leftIndent;        // EditBox2
    std::string lineSpacing;       // EditBox3
    std::string paragraphSpacing;  // EditBox4

    // The background group.
    int background = 0;             // ComboBox5, ColorPresets in reverse order, then the own
    int alignment = 0;              // ComboBox6, AlignmentChoices
    std::string backgroundPicture;  // EditBox5

    // The heading group.
    int headingSize = 0;       // ComboBox7, HeadingSizePresets
    int headingFontName = 0;   // ComboBox8, FontNames
    int headingColor = 0;      // ComboBox9, ColorPresets in order, then the own
    int headingAlignment = 0;  // ComboBox10, HeadingAlignmentChoices
    int headingStyle = 0;      // ComboBox11, HeadingStyleChoices

    // The stored colours no preset matches, as the settings keep them (Windows-1251), which
    // the three colour lists show as their kOwnColorEntry; none when a preset matched.
    std::optional<std::string> ownFontColor, ownBackground, ownHeadingColor;

    bool operator==(const SettingsForm&) const = default;
};

// The controls as the dialog shows them when it opens, from what the settings hold. The number
// boxes show the first-line indent, the left indent and the line spacing as stored, and the
// paragraph spacing as the two margins added up (SpacingFromMargins), each as the boxes' check
// leaves it (NumericEntryFilter). A colour no preset matches (exactly, letter case counting) is
// shown as its own entry and selected; any other list whose setting matches none of its entries
// falls back to a fixed entry.
SettingsForm FillSettingsForm(const ConversionSettings& settings);

// All the settings from the controls, the pages' charset and the options for texts of today
// among them. The paragraph spacing is halved into both margins; a colour list on its own
// entry stores that entry's colour; every other text is taken exactly as it stands.
ConversionSettings StoreSettingsForm(const SettingsForm& form);

// The defaults button: sets the page and background groups, the two automatic options, the
// pages' charset (Windows-1251), the page kind (classic), the table of contents (off) and the
// keep-formatting box to the dialog's own defaults, and
// turns the options for texts of today off. The line-break and spaces boxes and the heading
// group are left as they are.
void SetDefaultChoices(SettingsForm& form);

// The margin a paragraph spacing gives: an optional sign and the decimal digits up to the
// first other character, halved toward zero, as a decimal integer ("15" gives "7", "1a2"
// gives "0", "-7" gives "-3", no digits give "0").
std::string MarginFromSpacing(std::string_view spacing);

// The paragraph spacing two stored margins stand for: each read as MarginFromSpacing reads a
// spacing (a sign and the digits from its start), added up. Twice the margin when both are
// the same, as the dialog stores them; the sum when a settings file gives two different ones,
// so that the box shows the whole space between paragraphs. Empty when neither margin starts
// with a number.
std::string SpacingFromMargins(std::string_view top, std::string_view bottom);

}  // namespace vantorel
