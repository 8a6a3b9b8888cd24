#include "core/help_documents.h"

#include "core/files.h"

namespace vantorel {

std::optional<std::filesystem::path> FindHelpDocument(const Locations& locations,
                                                      std::string_view fileName) {
    // A name with a folder part could reach outside the help folders; the menu never gives one.
    if (fileName.empty() || fileName.find('/') != std::string_view::npos) return std::nullopt;
    if (const auto path = locations.programDir / fileName; IsExistingFile(path)) return path;
    for (const auto& dir : locations.helpDirs)
        if (const auto path = dir / fileName; IsExistingFile(path)) return path;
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
