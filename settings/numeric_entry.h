// SPDX-License-Identifier: GPL-2.0-or-later
// The check on number entry boxes, shared by the value prompt and the settings dialog.
#pragma once

#include <string>
#include <string_view>

#include "settings/prompts.h"

namespace vantorel {

// One run of the check over an entry box's text (UTF-8; lengths count characters, not
// bytes). Empty text is left alone; a text of more than three characters loses its last
// character; otherwise a last character other than a digit or "-" is removed. Only the last
// character is examined. Returns true when a character was removed.
bool FilterNumericEntryOnce(std::string& text);

// The text an entry box ends up holding once the check has run again after each of its own
// removals: a pasted text loses characters from its end until it is empty or has at most
// three characters and ends in a digit or "-".
std::string NumericEntryFilter(std::string_view text);

// The font-name question: a prompt asking it takes any text. Every other question's entry is
// checked by NumericEntryFilter.
inline constexpr std::string_view FontNameQuestion = kFontNamePrompt.question;

// Whether a prompt showing this question runs NumericEntryFilter on its entry (exact,
// case-sensitive comparison with the font-name question).
bool PromptChecksNumbers(std::string_view question);

}  // namespace vantorel
