// SPDX-License-Identifier: GPL-2.0-or-later
#include "settings/settings_form.h"

#include <algorithm>
#include <limits>

#include "core/cp1251.h"
#include "core/picture_path.h"
#include "settings/numeric_entry.h"

namespace vantorel {
namespace {

// The index of the entry equal to value; fallback when none is.
template <size_t N>
int indexOf(const std::array<std::string_view, N>& list, std::string_view value, int fallback) {
    for (size_t i = 0; i < N; ++i)
        if (list[i] == value) return static_cast<int>(i);
    return fallback;
}

// The text a list shows at index; empty when nothing is selected.
template <size_t N>
std::string_view shown(const std::array<std::string_view, N>& list, int index) {
    return index >= 0 && static_cast<size_t>(index) < N ? list[static_cast<size_t>(index)]
                                                        : std::string_view{};
}

// The index of the choice whose value equals value; fallback when none does.
template <size_t N>
int choiceOf(const std::array<ListChoice, N>& list, std::string_view value, int fallback) {
    for (size_t i = 0; i < N; ++i)
        if (list[i].value == value) return static_cast<int>(i);
    return fallback;
}

// The value of the choice at index; fallback when nothing is selected.
template <size_t N>
std::string_view valueAt(const std::array<ListChoice, N>& list, int index,
                         std::string_view fallback) {
    return index >= 0 && static_cast<size_t>(index) < N ? list[static_cast<size_t>(index)].value
                                                        : fallback;
}

std::string_view presetValue(int index) {
    return index >= 0 && static_cast<size_t>(index) < ColorPresets.size()
               ? ColorPresets[static_cast<size_t>(index)].value
               : std::string_view{};
}

// A sign and the decimal digits from the start of text, saturating at the range of an int;
// nothing without a digit.
std::optional<long long> leadingNumber(std::string_view text) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    constexpr long long kLimit = std::numeric_limits<int>::max();
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return std::nullopt;
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min(kLimit, value * 10 + (text[i] - '0'));
    return negative ? -value : value;
}

// The list entry of a stored colour, and the colour itself when no preset matches it.
int colorEntry(std::string_view code, std::optional<std::string>& own, bool reversed) {
    const int i = FindColorPreset(code);
    if (i >= 0) {
        own.reset();
        return reversed ? BackgroundPresetIndex(i) : i;
    }
    own = std::string(code);
    return kOwnColorEntry;
}

// The colour a list stores: its preset, or its own colour on the own entry.
std::string colorAt(int entry, const std::optional<std::string>& own, bool reversed) {
    if (entry == kOwnColorEntry && own) return *own;
    if (entry < 0 || entry >= kOwnColorEntry) return {};
    return std::string(presetValue(reversed ? BackgroundPresetIndex(entry) : entry));
}

// A stored number as its box shows it.
std::string numberBox(std::string_view stored) { return NumericEntryFilter(Cp1251ToUtf8(stored)); }

}  // namespace

SettingsForm FillSettingsForm(const ConversionSettings& s) {
    SettingsForm f;
    f.fontSize = indexOf(FontSizePresets, s.fontsize, 2);
    f.fontStyle = choiceOf(FontStyleChoices, s.fontstyle, 0);
    f.fontName = s.fontname == "Arial" ? 0 : s.fontname == "Courier" ? 1 : 2;
    f.fontColor = colorEntry(s.fontcolor, f.ownFontColor, false);
    f.background = colorEntry(s.bgcolor, f.ownBackground, true);
    f.alignment = choiceOf(AlignmentChoices, s.textalign, 0);

    f.firstLineIndent = numberBox(s.textindent);
    f.leftIndent = numberBox(s.marginleft);
    f.lineSpacing = numberBox(s.lineheight);
    f.paragraphSpacing = NumericEntryFilter(SpacingFromMargins(s.margintop, s.marginbottom));
    // The box shows the file itself; the setting holds it as the page names it.
    f.backgroundPicture =
        s.bgimage.empty() ? std::string() : PicturePathFromPage(s.bgimage).string();

    f.autoRecode = s.check1;
    f.autoUrls = s.check2;
    f.keepFormatting = s.pre;
    f.removeLineBreaks = s.check4;
    f.removeSpaces = s.check5;
    f.pageCharset = static_cast<int>(s.charset);
    f.pageKind = static_cast<int>(s.pageKind);
    f.toc = s.toc;
    f.paragraphs = static_cast<int>(s.paragraphs);
    f.typography = s.typography;
    f.escape = s.escape;

    f.headingSize = indexOf(HeadingSizePresets, s.hfontsize, 2);
    f.headingFontName = s.hfontname == "Arial" ? 0 : s.hfontname == "Courier" ? 1 : 2;
    f.headingColor = colorEntry(s.hcolor, f.ownHeadingColor, false);
    f.headingAlignment = choiceOf(HeadingAlignmentChoices, s.htextalign, 1);
    f.headingStyle = choiceOf(HeadingStyleChoices, s.hfontstyle, 0);
    return f;
}

ConversionSettings StoreSettingsForm(const SettingsForm& f) {
    ConversionSettings s;
    s.fontsize = shown(FontSizePresets, f.fontSize);
    s.hfontsize = shown(HeadingSizePresets, f.headingSize);

    s.fontstyle = valueAt(FontStyleChoices, f.fontStyle, "normal");
    s.hfontstyle = valueAt(HeadingStyleChoices, f.headingStyle, "normal");

    s.fontname = shown(FontNames, f.fontName);
    s.hfontname = shown(FontNames, f.headingFontName);

    s.fontcolor = colorAt(f.fontColor, f.ownFontColor, false);
    s.hcolor = colorAt(f.headingColor, f.ownHeadingColor, false);
    s.bgcolor = colorAt(f.background, f.ownBackground, true);

    s.textalign = valueAt(AlignmentChoices, f.alignment, "left");
    s.htextalign = valueAt(HeadingAlignmentChoices, f.headingAlignment, "left");

    s.check1 = f.autoRecode;
    s.check2 = f.autoUrls;
    s.check4 = f.removeLineBreaks;
    s.check5 = f.removeSpaces;
    s.pre = f.keepFormatting;
    s.charset = f.pageCharset == static_cast<int>(PageCharset::Utf8) ? PageCharset::Utf8
                                                                     : PageCharset::Windows1251;
    s.pageKind =
        f.pageKind == static_cast<int>(PageKind::Html5) ? PageKind::Html5 : PageKind::Classic;
    s.toc = f.toc;
    s.paragraphs =
        f.paragraphs >= 0 && f.paragraphs < static_cast<int>(ParagraphConventionNames.size())
            ? static_cast<ParagraphConvention>(f.paragraphs)
            : ParagraphConvention::Auto;
    s.typography = f.typography;
    s.escape = f.escape;

    s.lineheight = Utf8ToCp1251(f.lineSpacing);
    s.textindent = Utf8ToCp1251(f.firstLineIndent);
    s.marginleft = Utf8ToCp1251(f.leftIndent);
    s.margintop = MarginFromSpacing(f.paragraphSpacing);
    s.marginbottom = s.margintop;
    s.bgimage = f.backgroundPicture.empty() ? std::string() : PagePicturePath(f.backgroundPicture);
    return s;
}

void SetDefaultChoices(SettingsForm& f) {
    f.backgroundPicture.clear();
    f.autoRecode = true;
    f.autoUrls = true;
    f.keepFormatting = false;
    f.pageCharset = static_cast<int>(PageCharset::Windows1251);
    f.pageKind = static_cast<int>(PageKind::Classic);
    f.toc = false;
    f.paragraphs = static_cast<int>(ParagraphConvention::Auto);
    f.typography = f.escape = false;
    f.firstLineIndent = "15";
    f.leftIndent = "12";
    f.lineSpacing = "12";
    f.paragraphSpacing = "10";
    f.fontSize = 2;    // "10"
    f.fontStyle = 0;   // "Обычный"
    f.fontName = 0;    // "Arial"
    f.fontColor = 0;   // "Черный"
    f.background = 1;  // "Светло-серый", #e6e6e6
    f.alignment = 0;   // "По левому краю"
}

std::string MarginFromSpacing(std::string_view spacing) {
    // Digits beyond the range of an int saturate rather than wrap.
    return std::to_string(leadingNumber(spacing).value_or(0) / 2);
}

std::string SpacingFromMargins(std::string_view top, std::string_view bottom) {
    const std::optional<long long> t = leadingNumber(top), b = leadingNumber(bottom);
    if (!t && !b) return {};
    return std::to_string(t.value_or(0) + b.value_or(0));
}

std::string OwnColorCaption(std::string_view code) {
    return code.empty() ? std::string("(не задан)") : Cp1251ToUtf8(code);
}

}  // namespace vantorel
