// The single-byte code pages a Russian document may be written in, as Unicode.
#pragma once

namespace vantorel {

// Windows code page numbers of the single-byte code pages the readers know.
inline constexpr int kCodePage866 = 866;    // DOS Cyrillic
inline constexpr int kCodePage1251 = 1251;  // Windows Cyrillic
inline constexpr int kCodePage1252 = 1252;  // Windows Western ("ANSI")
inline constexpr int kCodePageMacCyrillic = 10007;
inline constexpr int kCodePageKoi8r = 20866;
inline constexpr int kCodePageIso88595 = 28595;

// True when SingleByteToUnicode knows the code page.
bool IsKnownCodePage(int codePage);

// The Unicode character of a byte in a code page. Bytes below 0x80 are ASCII in every code
// page. Returns 0 for a byte the code page leaves unassigned and for every byte at or above
// 0x80 of a code page it does not know.
char32_t SingleByteToUnicode(int codePage, unsigned char byte);

}  // namespace vantorel
