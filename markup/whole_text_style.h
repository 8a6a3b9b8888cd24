// SPDX-License-Identifier: GPL-2.0-or-later
// The whole page's paragraph style: one declaration of the "p {" rule in the page's style
// block, which restyles every paragraph of the page.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "markup/element_location.h"

namespace vantorel {

// The style block's content: from just after its opening tag to just before "</STYLE>". The
// template's opening tag is 23 characters long; another opening tag ends at its first ">".
std::optional<Stretch> PageStyleContent(const Editor& editor);

// The style block's content S with the declaration property + value set in its first "p {"
// rule (exact, case-sensitive). property is a CSS name with its colon ("font-size:"); value
// is written as given. An existing declaration keeps its place and loses its old value (up to
// the first ";" or "}"); a missing one becomes the rule's first declaration, followed by ";".
// Without a "p {" rule, a new one-declaration rule stands first, on its own line.
std::string RebuildPageStyle(std::string_view content, std::string_view property,
                             std::string_view value);

// The whole number at the start of an answer: an optional sign, then digits up to the first
// other character; 0 without digits. Very long numbers stop growing near a billion billion.
long long LeadingWholeNumber(std::string_view text);

}  // namespace vantorel
