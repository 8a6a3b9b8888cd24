// SPDX-License-Identifier: GPL-2.0-or-later
#include "settings/settings.h"

#include <new>
#include <utility>

#include "core/cp1251.h"
#include "core/files.h"
#include "core/picture_path.h"
#include "core/text.h"

namespace vantorel {
namespace {

// The line (without its CR LF) of the first line of fileText that begins with key.
bool findKeyLine(std::string_view fileText, std::string_view key, std::string_view& line) {
    if (key.empty()) return false;
    size_t start = 0;
    while (start < fileText.size()) {
        size_t end = fileText.find(LineBreak, start);
        if (end == std::string_view::npos) end = fileText.size();
        const auto candidate = fileText.substr(start, end - start);
        if (candidate.starts_with(key)) {
            line = candidate;
            return true;
        }
        start = end + LineBreak.size();
    }
    return false;
}

bool sameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldCase(static_cast<unsigned char>(a[i])) !=
            FoldCase(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

constexpr std::string_view kWindows1251Name = "windows-1251";
constexpr std::string_view kUtf8Name = "utf-8";

// The keys of the options for texts of today, lines after the 25 written only as key + "true".
constexpr std::string_view kBlankLinesKey = "blanklines=";
// The paragraph convention when it is set by indents: "paragraphs=indent". Set by empty lines
// it is written as "blanklines=true", which the files of earlier versions hold.
constexpr std::string_view kParagraphsKey = "paragraphs=";
constexpr std::string_view kIndentValue = "indent";
constexpr std::string_view kBlankValue = "blank";
constexpr std::string_view kTypographyKey = "typography=";
constexpr std::string_view kEscapeKey = "escape=";
constexpr std::string_view kTemplateKey = "template=";
constexpr std::string_view kHtml5Value = "html5";
constexpr std::string_view kTocKey = "toc=";
constexpr int kFixedLines = 25;

// What follows the fixed lines of fileText (lines ended by CR LF); empty when it has no more.
std::string_view afterFixedLines(std::string_view fileText) {
    size_t at = 0;
    for (int i = 0; i < kFixedLines; ++i) {
        const size_t end = fileText.find(LineBreak, at);
        if (end == std::string_view::npos) return {};
        at = end + LineBreak.size();
    }
    return fileText.substr(at);
}

void readOptionalLines(std::string_view fileText, ConversionSettings& s) {
    const std::string_view rest = afterFixedLines(fileText);
    const std::string paragraphs =
        ReadTextValue(rest, kParagraphsKey.substr(0, kParagraphsKey.size() - 1));
    if (paragraphs == kIndentValue)
        s.paragraphs = ParagraphConvention::Indent;
    else if (paragraphs == kBlankValue || ReadFlagValue(rest, kBlankLinesKey))
        s.paragraphs = ParagraphConvention::Blank;
    s.typography = ReadFlagValue(rest, kTypographyKey);
    s.escape = ReadFlagValue(rest, kEscapeKey);
    if (ReadTextValue(rest, kTemplateKey.substr(0, kTemplateKey.size() - 1)) == kHtml5Value)
        s.pageKind = PageKind::Html5;
    s.toc = ReadFlagValue(rest, kTocKey);
}

}  // namespace

std::string_view CharsetName(PageCharset charset) {
    return charset == PageCharset::Utf8 ? kUtf8Name : kWindows1251Name;
}

std::optional<PageCharset> CharsetFromName(std::string_view name) {
    if (sameLetters(name, kUtf8Name)) return PageCharset::Utf8;
    if (sameLetters(name, kWindows1251Name)) return PageCharset::Windows1251;
    return std::nullopt;
}

ConversionSettings DefaultSettings() {
    ConversionSettings s;
    s.check1 = false;
    s.check2 = false;
    s.pre = false;
    s.check4 = true;
    s.check5 = true;
    s.fontsize = "10";
    s.fontname = "Arial";
    s.fontstyle = "normal";
    s.textalign = "left";
    s.fontcolor = "#0";
    s.lineheight = "12";
    s.textindent = "15";
    s.margintop = "5";
    s.marginbottom = "5";
    s.marginleft = "12";
    s.bgimage = "";
    s.bgcolor = "#e0e0e0";
    s.hfontsize = "16";
    s.hfontstyle = "normal";
    s.hfontname = "Arial";
    s.hcolor = "#0";
    s.htextalign = "center";
    return s;
}

std::string ReadTextValue(std::string_view fileText, std::string_view key) {
    std::string_view line;
    if (!findKeyLine(fileText, key, line)) return {};
    // The character after the key ("=" in files the program writes) is skipped unexamined.
    return std::string(TailFrom(line, static_cast<Pos>(key.size()) + 2));
}

bool ReadFlagValue(std::string_view fileText, std::string_view key) {
    std::string_view line;
    if (!findKeyLine(fileText, key, line)) return false;
    return line.find("true") != std::string_view::npos;
}

ConversionSettings ParseSettingsText(std::string_view raw) {
    const std::string text = JoinLinesCrLf(raw);
    ConversionSettings s;
    s.check1 = ReadFlagValue(text, "check1");
    s.check2 = ReadFlagValue(text, "check2");
    s.pre = ReadFlagValue(text, "pre");
    s.check4 = ReadFlagValue(text, "check4");
    s.check5 = ReadFlagValue(text, "check5");
    s.fontsize = ReadTextValue(text, "fontsize");
    s.fontcolor = ReadTextValue(text, "fontcolor");
    s.fontname = ReadTextValue(text, "fontname");
    s.fontstyle = ReadTextValue(text, "fontstyle");
    s.textalign = ReadTextValue(text, "textalign");
    s.bgimage = ReadTextValue(text, "bgimage");
    s.bgcolor = ReadTextValue(text, "bgcolor");
    s.lineheight = ReadTextValue(text, "lineheight");
    s.textindent = ReadTextValue(text, "textindent");
    s.margintop = ReadTextValue(text, "margintop");
    s.marginbottom = ReadTextValue(text, "marginbottom");
    s.marginleft = ReadTextValue(text, "marginleft");
    s.hfontsize = ReadTextValue(text, "hfontsize");
    s.hfontstyle = ReadTextValue(text, "hfontstyle");
    s.hfontname = ReadTextValue(text, "hfontname");
    s.hcolor = ReadTextValue(text, "hcolor");
    s.htextalign = ReadTextValue(text, "htextalign");
    // Anything but utf-8 there, or no line at all, leaves the pages in Windows-1251.
    s.charset = CharsetFromName(ReadTextValue(text, "charset")).value_or(PageCharset::Windows1251);
    readOptionalLines(text, s);
    return s;
}

ConversionSettings SettingsFromFileText(std::string_view raw) {
    ConversionSettings s = ParseSettingsText(raw);
    if (!s.bgimage.empty() && !IsExistingFile(PicturePathFromPage(s.bgimage))) s.bgimage.clear();
    return s;
}

ConversionSettings LoadSettings(const std::filesystem::path& file) {
    const ReadResult read = ReadFileBytes(file);
    if (read.status == ReadStatus::Missing || read.status == ReadStatus::IsDirectory)
        return DefaultSettings();
    // A file that cannot be read (a FIFO, a device, one without read permission, one too
    // large to hold) reads as empty text: every value empty, every option off.
    try {
        return SettingsFromFileText(read.bytes);
    } catch (const std::bad_alloc&) {
        return SettingsFromFileText({});
    }
}

std::string SettingsFileText(const ConversionSettings& s) {
    std::string out;
    out.reserve(600);
    const auto line = [&out](std::string_view a, std::string_view b = {}) {
        out.append(a);
        out.append(b);
        out.append(LineBreak);
    };
    const auto flag = [](bool v) { return v ? "true" : "false"; };
    line("This is ini-file for program \"Vantorel v1.0\"");
    line("[Parameters]");
    line("check1=", flag(s.check1));
    line("check2=", flag(s.check2));
    line("pre=", flag(s.pre));
    line("check4=", flag(s.check4));
    line("check5=", flag(s.check5));
    line("fontsize=", s.fontsize);
    line("fontname=", s.fontname);
    line("fontstyle=", s.fontstyle);
    line("textalign=", s.textalign);
    line("fontcolor=", s.fontcolor);
    line("lineheight=", s.lineheight);
    line("textindent=", s.textindent);
    line("margintop=", s.margintop);
    line("marginbottom=", s.marginbottom);
    line("marginleft=", s.marginleft);
    line("bgimage=", s.bgimage);
    line("bgcolor=", s.bgcolor);
    line("hfontsize=", s.hfontsize);
    line("hfontstyle=", s.hfontstyle);
    line("hfontname=", s.hfontname);
    line("hcolor=", s.hcolor);
    line("htextalign=", s.htextalign);
    line("end;");
    // The settings the 25 lines lack, each written only when it is not the default. More
    // such lines go at the end of this list.
    const std::pair<std::string_view, std::string_view> optionalLines[] = {
        {"charset=", s.charset == PageCharset::Utf8 ? CharsetName(s.charset) : ""},
        {kBlankLinesKey, s.paragraphs == ParagraphConvention::Blank ? "true" : ""},
        {kParagraphsKey, s.paragraphs == ParagraphConvention::Indent ? kIndentValue : ""},
        {kTypographyKey, s.typography ? "true" : ""},
        {kEscapeKey, s.escape ? "true" : ""},
        {kTemplateKey, s.pageKind == PageKind::Html5 ? kHtml5Value : ""},
        {kTocKey, s.toc ? "true" : ""},
    };
    for (const auto& [key, value] : optionalLines)
        if (!value.empty()) line(key, value);
    return out;
}

WriteResult SaveSettings(const ConversionSettings& settings, const std::filesystem::path& file) {
    // A FIFO or a device in the settings file's place is refused, never opened: a write into
    // a FIFO would wait for a reader, and the settings would not be kept anyway. They name
    // the user's pictures and folders: a new file is the user's alone, an old one keeps its mode.
    return WriteFile(file, SettingsFileText(settings), NonRegularTarget::Refuse,
                     NewFileMode::Private);
}

}  // namespace vantorel
