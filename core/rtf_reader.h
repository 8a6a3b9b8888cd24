// SPDX-License-Identifier: GPL-2.0-or-later
// A reader of rich text (RTF) for the help documents: bytes in, a simple document out.
//
// It knows the part of RTF that a text document needs: groups, control words and symbols,
// the code page of the document (\ansicpg) and of each font (\fcharset, \cpg) for \'hh
// characters, \uN with its \ucN fallback, paragraphs, line breaks and tabs, bold, italic,
// underline, font size, colour, paragraph alignment, indents, spacing and tab stops. Destinations
// it does not show (pictures, style sheets, document information, headers and footers, anything
// marked \*) are skipped. Any input is a document: nothing is ever refused, text it cannot show is
// left out, and group nesting deeper than kMaxRtfGroupDepth is read as skipped.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

enum class RtfAlignment { Left, Center, Right, Justify };

// A font of the font table.
struct RtfFont {
    std::string name;         // UTF-8, as the font table names it
    bool fixedPitch = false;  // \fmodern or \fprq1: a typewriter face such as Courier
    bool operator==(const RtfFont&) const = default;
};

struct RtfCharFormat {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int halfPoints = 24;                 // font size in half-points (\fsN); 24 is 12 pt
    std::optional<std::uint32_t> color;  // 0xRRGGBB from the colour table; none: automatic
    int font = -1;                       // key into RtfDocument::fonts; -1: none chosen
    bool operator==(const RtfCharFormat&) const = default;
};

// A stretch of text in one format. The text is UTF-8; "\n" stands for a line break inside
// the paragraph (\line) and "\t" for a tab.
struct RtfRun {
    std::string text;
    RtfCharFormat format;
};

// Distances are in twips (1/1440 inch), as RTF gives them.
struct RtfParagraphFormat {
    RtfAlignment alignment = RtfAlignment::Left;
    int leftIndent = 0;         // \liN
    int rightIndent = 0;        // \riN
    int firstLineIndent = 0;    // \fiN, from the left indent; negative for a hanging first line
    int spaceBefore = 0;        // \sbN
    int spaceAfter = 0;         // \saN
    std::vector<int> tabStops;  // \txN, from the left margin, in the order given
    bool operator==(const RtfParagraphFormat&) const = default;
};

inline constexpr int kMaxRtfDistance = 31680;  // 22 inches: larger distances are cut to it
inline constexpr size_t kMaxRtfTabStops = 64;

// Runs in order; neighbouring runs always differ in format. An empty paragraph (an empty
// line of the document) has no runs.
struct RtfParagraph {
    std::vector<RtfRun> runs;
    RtfParagraphFormat format;

    // The paragraph's text, all runs joined.
    std::string text() const;
};

struct RtfDocument {
    std::vector<RtfParagraph> paragraphs;
    std::map<int, RtfFont> fonts;  // by font number
};

inline constexpr int kMaxRtfGroupDepth = 200;

// Reads RTF bytes. Never fails; the end of the outermost group ends the document.
RtfDocument ReadRtf(std::string_view bytes);

// The Windows code page of a font's character set (\fcharsetN): 204 is 1251, 0 and 1 are the
// document's own code page (ansiCodePage), and so on. 0 when the character set has no
// single-byte code page the reader knows of.
int CodePageOfCharset(int charset, int ansiCodePage);

}  // namespace vantorel
