// SPDX-License-Identifier: GPL-2.0-or-later
// The conversion settings and the settings file "vtrl.ini".
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/files.h"

namespace vantorel {

// The character encoding of the pages (and saved texts) the program writes. The document in
// the editor is Windows-1251 whichever is chosen.
enum class PageCharset { Windows1251, Utf8 };

// The name of a charset as pages declare it and the settings file and the command line
// write it: "windows-1251" or "utf-8".
std::string_view CharsetName(PageCharset charset);

// The charset a name stands for, letter case ignored ("windows-1251", "utf-8"); nothing for
// any other name.
std::optional<PageCharset> CharsetFromName(std::string_view name);

// How the user says a text's paragraphs are set apart: recognised from the text itself, by
// an indent at a paragraph's start (the rules of old e-texts), or by empty lines.
enum class ParagraphConvention { Auto, Indent, Blank };

// The kind of page the conversion writes: the classic HTML 4.0 page of earlier versions, or
// a modern HTML5 page that reads well on a phone.
enum class PageKind { Classic, Html5 };

// Every value is held as text exactly as it goes into the stylesheet and the settings file
// (Windows-1251). Sizes are points without the unit.
struct ConversionSettings {
    bool check1 = false;  // automatic re-encoding of opened text files
    bool check2 = false;  // automatic recognition of URLs
    bool pre = false;     // keep the author's formatting
    bool check4 = false;  // remove extra line breaks
    bool check5 = false;  // remove extra spaces
    // Texts of today, each an optional line after the 25 of the settings file.
    // "paragraphs=indent" or "blanklines=true"; neither line: recognised.
    ParagraphConvention paragraphs = ParagraphConvention::Auto;
    bool typography = false;  // typographic quotes, dashes and ellipses
    bool escape = false;      // "<", ">" and "&" of the text written as references
    std::string fontsize, fontname, fontstyle, textalign, fontcolor, lineheight, textindent,
        margintop, marginbottom, marginleft, bgimage, bgcolor, hfontsize, hfontstyle, hfontname,
        hcolor, htextalign;
    // Beyond the 25 lines: the pages' charset, a line after "end;" only when it is UTF-8.
    PageCharset charset = PageCharset::Windows1251;
    // "template=html5" and "toc=true", optional lines as well.
    PageKind pageKind = PageKind::Classic;
    bool toc = false;  // a table of contents after the body tag when there are three headings

    bool operator==(const ConversionSettings&) const = default;
};

// The built-in values, used only when there is no settings file.
ConversionSettings DefaultSettings();

// The value of a text key in the file text (lines ended by CR LF): what follows the key and
// one more character, up to the line end, on the first line that begins with the key.
// Empty when the key is absent.
std::string ReadTextValue(std::string_view fileText, std::string_view key);

// The value of a yes/no key: yes when the key's line holds "true". No when absent.
bool ReadFlagValue(std::string_view fileText, std::string_view key);

// The settings from a file's text as read from disk (any line ends). bgimage is kept even
// when the picture does not exist; LoadSettings checks that. The options of the optional
// lines are read from the lines after the 25th only, in any order.
ConversionSettings ParseSettingsText(std::string_view raw);

// The settings from the text of a settings file that was read: ParseSettingsText, with a
// background picture that no longer exists cleared.
ConversionSettings SettingsFromFileText(std::string_view raw);

// Reads the settings file with ReadFileBytes: the defaults when it does not exist (or is a
// directory); when it cannot be read (a FIFO, a device or a link to one, no read permission)
// the settings of an empty text, ParseSettingsText(""). A background picture that no longer
// exists is cleared.
ConversionSettings LoadSettings(const std::filesystem::path& file);

// The 25 lines of the settings file, each ended by CR LF, and after them the line of each
// setting beyond them that is not at its default ("charset=utf-8"), so that a file of the
// default settings is the 25 lines and readers that know only those are not disturbed.
std::string SettingsFileText(const ConversionSettings& settings);

// Writes the settings file as WriteFile does; on failure the old file stays untouched and
// the result says why. A name that is no regular file is refused with kNotRegularFile. An
// existing file keeps its mode; a new one is made 0600 (NewFileMode::Private).
WriteResult SaveSettings(const ConversionSettings& settings, const std::filesystem::path& file);

}  // namespace vantorel
