// Links: addresses in a converted page made into links, and the two link commands.
#pragma once

#include <string>
#include <string_view>

#include "core/editor.h"

namespace vantorel {

struct ProgramState;

// The link for an address: <a href="address">address</a>.
std::string LinkFor(std::string_view address);

// Wraps every address beginning with prefix (letter case ignored) found from the 0-based
// position start on, in text. An address at position 0 is never linked. Returns the new
// text, or text unchanged when there was nothing to link.
std::string MarkUpLinksInText(std::string_view text, std::string_view prefix, Pos start);

// The same on the editor's document; sets the editor's text only when something changed.
void MarkUpLinks(Editor& editor, std::string_view prefix, Pos start);

// The two Insert > Link commands: wraps the selection in a link, or shows message when
// nothing is selected.
void MakeLinkFromSelection(ProgramState& state, std::string_view message);

}  // namespace vantorel
