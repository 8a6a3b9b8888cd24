// SPDX-License-Identifier: GPL-2.0-or-later
// Links: the addresses in a page made into links.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/text.h"

namespace vantorel {

// The address prefixes the automatic links look for, in the order they are run.
inline constexpr std::array<std::string_view, 3> kLinkPrefixes = {"http://", "ftp://", "mailto:"};

// The link for an address: <a href="address">address</a>.
std::string LinkFor(std::string_view address);

// The end of an address is looked for from this many characters after its start, so a blank
// or "<" among its first characters does not end it.
inline constexpr size_t kAddressEndSearchOffset = 9;

// Where an address that runs up to a blank, a "<" or the end of the text ends sooner: at the
// first "&lt;" or "&gt;" from kAddressEndSearchOffset on (the "<" and ">" of an escaped text);
// address.size() when it holds none.
size_t AddressEndAtReference(std::string_view address);

// How much of an address the link takes: all but the sentence punctuation it ends with (".",
// ",", ";", ":", "!", "?", a closing quote or "»", and ")" when the address holds no "("),
// which stays after the link as text. Never less than prefixLength.
size_t LinkedAddressLength(std::string_view address, size_t prefixLength);

// Wraps every address beginning with prefix (letter case ignored) found from the 0-based
// position start on, in text. An address at position 0 is never linked, but the search goes
// on after it and links the addresses that follow. An address runs
// from its prefix to the first blank or "<" from 9 characters after its start, or to the end
// of the text, and ends sooner as AddressEndAtReference and LinkedAddressLength say; the
// search goes on right after the link just made. Rewrites text in place and returns the
// 0-based position just after the last link made, 0 when nothing was linked.
Pos MarkUpLinksInPlace(std::string& text, std::string_view prefix, Pos start);

// The same, returning the new text (text unchanged when there was nothing to link).
std::string MarkUpLinksInText(std::string_view text, std::string_view prefix, Pos start);

}  // namespace vantorel
