// Links: addresses in a converted page made into links, and the two link commands.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/editor.h"

namespace vantorel {

struct ProgramState;

// The address prefixes the automatic links look for, in the order they are run.
inline constexpr std::array<std::string_view, 3> kLinkPrefixes = {"http://", "ftp://", "mailto:"};

// The messages of Insert > Link > "HTTP и FTP адрес" and "E-mail адрес" for an empty selection.
inline constexpr std::string_view kSelectHttpAddressMessage = "Выделите адрес HTTP!";
inline constexpr std::string_view kSelectEmailAddressMessage = "Выделите адрес E-Mail!";

// The link for an address: <a href="address">address</a>.
std::string LinkFor(std::string_view address);

// Wraps every address beginning with prefix (letter case ignored) found from the 0-based
// position start on, in text. An address at position 0 is never linked. An address runs
// from its prefix to the first blank or "<" from 9 characters after its start, or to the end
// of the text; the search goes on right after the link just made. Rewrites text in place and
// returns the 0-based position just after the last link made, 0 when nothing was linked.
Pos MarkUpLinksInPlace(std::string& text, std::string_view prefix, Pos start);

// The same, returning the new text (text unchanged when there was nothing to link).
std::string MarkUpLinksInText(std::string_view text, std::string_view prefix, Pos start);

// The same on the editor's document; sets the editor's text only when something changed.
void MarkUpLinks(Editor& editor, std::string_view prefix, Pos start);

// The two Insert > Link commands: wraps the selection in a link, or shows message when
// nothing is selected. Takes the undo snapshot before the change.
void MakeLinkFromSelection(ProgramState& state, std::string_view message);

}  // namespace vantorel
