// Cyrillic code pages: the four conversions into Windows-1251, and recognising the code page
// of a text that came from outside.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/code_pages.h"

namespace vantorel {

// Entry i is the code, in the source code page, of the i-th of the 64 Russian letters "А" to
// "я" (without "Ё" and "ё"); it converts to Windows-1251 code 0xC0 + i.
using LetterTable = std::array<unsigned char, 64>;

// The table of a code page, made at compile time from the upper half of its registry row.
const LetterTable& LetterTableFor(CodePage source);

// Converts the 64 letters of source in text to Windows-1251, byte for byte; every other byte
// is left alone and the length never changes.
void RecodeToWindows1251(std::string& text, CodePage source);

// What a text's bytes were recognised as.
enum class TextEncoding { Unknown, Ascii, Windows1251, Dos, Koi, Mac, Iso, Utf8 };

// Recognises the code page of Russian text with Enca. Zero bytes are ignored in the sample;
// only the first part of a long text is looked at.
TextEncoding RecogniseEncoding(std::string_view text);

// Recognises text's code page and, for CP866, KOI8-R, Macintosh Cyrillic or ISO-8859-5,
// converts it to Windows-1251. Windows-1251, plain ASCII, UTF-8 and anything not recognised
// stay as they are. Returns what was recognised.
TextEncoding AutoRecode(std::string& text);

// Text bytes as they are read from a file, made Windows-1251: valid UTF-8 holding multi-byte
// characters is converted whatever recognise says (a leading byte-order mark dropped,
// characters Windows-1251 cannot hold written as "&#N;"); otherwise, when recognise is on,
// AutoRecode. Line ends and zero bytes are left as they are.
void DecodeTextBytes(std::string& bytes, bool recognise);

// The same for bytes that cannot be changed in place: the Windows-1251 bytes, or nothing
// when the bytes stay as they are.
std::optional<std::string> DecodedTextBytes(std::string_view bytes, bool recognise);

// UTF-8 to Windows-1251 as a text file is read: a leading byte-order mark dropped, characters
// Windows-1251 cannot hold as "&#N;", bytes that are not UTF-8 kept.
std::string Utf8TextToCp1251(std::string_view bytes);

}  // namespace vantorel
