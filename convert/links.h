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

// Wraps every address beginning with prefix (letter case ignored) found from the 0-based
// position start on, in text. An address at position 0 is never linked, but the search goes
// on after it and links the addresses that follow. An address runs
// from its prefix to the first blank or "<" from 9 characters after its start, or to the end
// of the text; the search goes on right after the link just made. Rewrites text in place and
// returns the 0-based position just after the last link made, 0 when nothing was linked.
Pos MarkUpLinksInPlace(std::string& text, std::string_view prefix, Pos start);

// The same, returning the new text (text unchanged when there was nothing to link).
std::string MarkUpLinksInText(std::string_view text, std::string_view prefix, Pos start);

}  // namespace vantorel
