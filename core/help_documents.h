// SPDX-License-Identifier: GPL-2.0-or-later
// The help documents: where they are looked up and what is said when one is missing.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/locations.h"

namespace vantorel {

// The file names of the three entries of the help menu.
inline constexpr std::string_view kAboutDocument = "about.rtf";
inline constexpr std::string_view kGuideDocument = "helpfor.rtf";
inline constexpr std::string_view kHtmlIntroDocument = "abouthtml.rtf";

// The help documents hold at most this many characters, as the viewer takes them.
inline constexpr int kHelpTextLimit = 64535;

// The path of a help document: the program directory first, then each of the help folders
// in order; the first regular file of that name (or link to one) wins, so a directory, a FIFO
// or a device of that name is passed over. None when no folder has it.
std::optional<std::filesystem::path> FindHelpDocument(const Locations& locations,
                                                      std::string_view fileName);

// The three-line message (UTF-8, lines joined by CR LF) naming a missing help document.
std::string MissingHelpDocumentMessage(std::string_view fileName);

}  // namespace vantorel
