// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/help_documents.h"

#include <system_error>

namespace vantorel {

namespace {

// A regular file, or a link to one: a FIFO or a device of that name is no document.
bool isDocument(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

std::optional<std::filesystem::path> FindHelpDocument(const Locations& locations,
                                                      std::string_view fileName) {
    // A name with a folder part could reach outside the help folders; the menu never gives one.
    if (fileName.empty() || fileName.find('/') != std::string_view::npos) return std::nullopt;
    if (const auto path = locations.programDir / fileName; isDocument(path)) return path;
    for (const auto& dir : locations.helpDirs)
        if (const auto path = dir / fileName; isDocument(path)) return path;
    return std::nullopt;
}

std::string MissingHelpDocumentMessage(std::string_view fileName) {
    std::string text = "К сожалению, файл ";
    text += fileName;
    text +=
        " отсутствует.\r\nПоместите его в папку, где\r\nнаходится программа или скачайте с сайта.";
    return text;
}

}  // namespace vantorel
