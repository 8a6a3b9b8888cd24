// Windows-1251: the code page of every document, and its boundary with Unicode.
#pragma once

#include <string>
#include <string_view>

namespace vantorel {

// The Unicode character of a Windows-1251 byte. The one unassigned code, 0x98, maps to
// U+0098 so that every byte survives a round trip through Unicode.
char32_t Cp1251ToUnicode(unsigned char byte);

// The Windows-1251 byte of a Unicode character, or -1 when the code page cannot hold it.
int UnicodeToCp1251(char32_t ch);

// The byte with letter case folded to lower case: ASCII letters and the Cyrillic letters of
// Windows-1251 (including the Ukrainian, Belarusian and Serbian ones). Other bytes unchanged.
unsigned char FoldCase(unsigned char byte);

// Appends the UTF-8 form of the Unicode character ch to out.
void AppendUtf8(std::string& out, char32_t ch);

// Windows-1251 bytes to UTF-8.
std::string Cp1251ToUtf8(std::string_view bytes);

// UTF-8 to Windows-1251. Characters the code page cannot hold become numeric character
// references ("&#8776;"); bytes that are not valid UTF-8 are taken as Windows-1251 bytes,
// so nothing is lost. A leading byte-order mark is kept: callers that read files drop it.
std::string Utf8ToCp1251(std::string_view utf8);

// True when the bytes are valid UTF-8 and hold at least one multi-byte character.
bool IsMultiByteUtf8(std::string_view bytes);

}  // namespace vantorel
