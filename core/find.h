// SPDX-License-Identifier: GPL-2.0-or-later
// Search with letter case ignored, as the editor's find does.
#pragma once

#include <string_view>

#include "core/text.h"

namespace vantorel {

// 0-based position of the first occurrence of needle in hay that starts at a position in
// [from, to] and lies wholly inside hay, letter case ignored (see FoldCase); -1 when there is
// none or the needle is empty. from below 0 counts as 0.
Pos FindIgnoreCase(std::string_view hay, std::string_view needle, Pos from, Pos to);

// The last such occurrence: the greatest start in [from, to]; -1 when there is none.
Pos FindLastIgnoreCase(std::string_view hay, std::string_view needle, Pos from, Pos to);

}  // namespace vantorel
