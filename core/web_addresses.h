// SPDX-License-Identifier: GPL-2.0-or-later
// Web addresses inside a text, as a viewer shows them as links.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace vantorel {

// A half-open range of byte offsets into the text searched.
struct TextRange {
    size_t begin = 0;
    size_t end = 0;
    bool operator==(const TextRange&) const = default;
};

// The addresses in a UTF-8 text, in order: a word that begins with "http://", "https://",
// "ftp://", "file://", "mailto:" or "www." (letter case ignored) runs to the next blank,
// control character, '<', '>' or '"'; punctuation at its end (".,;:!?)]}'" and the closing
// guillemet) is not part of it. A prefix with nothing after it is no address.
std::vector<TextRange> FindWebAddresses(std::string_view text);

}  // namespace vantorel
