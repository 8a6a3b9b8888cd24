// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/picture_path.h"

#include <algorithm>
#include <system_error>

#include "core/cp1251.h"
#include "core/find.h"

namespace vantorel {
namespace {

// Converts picture paths between UTF-8 file names and the Windows-1251 text of a page, and works
// out which paths are relative to the page's folder. PagePicturePathFor asks PictureBesidePage for
// the relative path and hands that, or the whole path, to PagePicturePath; PicturePathFromPage
// decodes the result. RelativePicturePaths scans a page's tags and styles and returns the paths
// still encoded, filtered by IsRelativePicturePath. No state is kept between calls.
constexpr char kHexDigits[] = "0123456789ABCDEF";

void appendEncoded(std::string& out, unsigned char byte) {
    out += '%';
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 0x0F];
}

// True for an ASCII character that the page cannot hold as it is.
bool mustEncode(unsigned char c) {
    if (c < 0x20 || c == 0x7F) return true;
    switch (c) {
        case ' ':
        case '"':
        case '\'':
        case '(':
        case ')':
        // A literal percent sign must be encoded, or reading back would decode it: "a%41" is
        // written "a%2541", which returns as "a%41" and not as "aA".
        case '%':
        case '#':
        case '?':
        case '<':
        case '>':
        case '&':
        case '\\':
            return true;
        default:
            return false;
    }
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::string PagePicturePath(const std::filesystem::path& file) {
    const std::string& name = file.native();
    std::string out;
    out.reserve(name.size() + name.size() / 2);
    for (size_t i = 0; i < name.size();) {
        const auto b = static_cast<unsigned char>(name[i]);
        if (b < 0x80) {
            if (mustEncode(b))
                appendEncoded(out, b);
            else
                out += static_cast<char>(b);
            ++i;
            continue;
        }
        char32_t ch = 0;
        const size_t length = DecodeUtf8Char(name, i, ch);
        if (length == 0) {  // not UTF-8: the byte itself
            appendEncoded(out, b);
            ++i;
            continue;
        }
        // The C1 control characters are controls as well, even the one Windows-1251 keeps.
        const int byte = ch >= 0xA0 ? UnicodeToCp1251(ch) : -1;
        if (byte >= 0) {
            out += static_cast<char>(byte);
        } else {
            // The UTF-8 bytes are written, not the code point: U+4E2D becomes "%E4%B8%AD", and the
            // C1 control U+0098 becomes "%C2%98".
            for (size_t k = 0; k < length; ++k)
                appendEncoded(out, static_cast<unsigned char>(name[i + k]));
        }
        i += length;
    }
    return out;
}

std::filesystem::path PicturePathFromPage(std::string_view text) {
    std::string name;
    name.reserve(text.size() + text.size() / 2);
    for (size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        // A percent sign without two hex digits after it stands for itself, so "50% off.png" keeps
        // its name.
        if (b == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
            hexValue(text[i + 2]) >= 0) {
            // The decoded byte goes in as it is, since %XX names a byte of the file name; only an
            // unencoded high byte is translated from Windows-1251, so 0xC0 becomes the bytes D0
            // 90.
            name += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else if (b < 0x80) {
            name += static_cast<char>(b);
        } else {
            AppendUtf8(name, Cp1251ToUnicode(b));
        }
    }
    return std::filesystem::path(std::move(name));
}

namespace {

// picture relative to folder, read as written; nothing when it is not inside it.
std::optional<std::filesystem::path> insideFolder(const std::filesystem::path& folder,
                                                  const std::filesystem::path& picture) {
    const std::filesystem::path relative = picture.lexically_relative(folder);
    if (relative.empty() || relative == ".") return std::nullopt;
    // The first path component is compared, not the leading characters, so "../x.png" is outside
    // while a file named "..x.png" is inside.
    if (*relative.begin() == "..") return std::nullopt;
    return relative;
}

}  // namespace

std::optional<std::filesystem::path> PictureBesidePage(const std::filesystem::path& page,
                                                       const std::filesystem::path& picture) {
    if (page.empty() || !page.is_absolute() || !picture.is_absolute()) return std::nullopt;
    // Normalising comes before taking the parent: "/a/b/../p.html" gives "/a", where the parent of
    // the name as written would be "/a/b/..".
    const std::filesystem::path folder = page.lexically_normal().parent_path();
    // The names as written are tried first, so a picture under a linked subfolder of the page's
    // folder stays relative even when the link leads elsewhere.
    if (auto relative = insideFolder(folder, picture.lexically_normal())) return relative;
    // A folder reached through a link: the real folders decide.
    std::error_code error;
    // weakly_canonical resolves the part of a path that exists and keeps the rest, so a folder or
    // picture that is not there yet still gets an answer.
    const std::filesystem::path realFolder = std::filesystem::weakly_canonical(folder, error);
    if (error) return std::nullopt;
    const std::filesystem::path realPicture = std::filesystem::weakly_canonical(picture, error);
    if (error) return std::nullopt;
    return insideFolder(realFolder, realPicture);
}

PagePicture PagePicturePathFor(const std::filesystem::path& page,
                               const std::filesystem::path& picture) {
    const std::optional<std::filesystem::path> relative = PictureBesidePage(page, picture);
    if (!relative) return {PagePicturePath(picture), false};
    std::string text = PagePicturePath(*relative);
    const size_t colon = text.find(':');
    // With no slash in the text, find gives npos, the largest value, so "a:b.png" also becomes
    // "./a:b.png"; "d/a:b.png" is left alone.
    if (colon != std::string::npos && colon < text.find('/')) text.insert(0, "./");
    return {std::move(text), true};
}

bool IsRelativePicturePath(std::string_view text) {
    if (text.empty() || text[0] == '/') return false;
    const size_t colon = text.find(':');
    return colon == std::string_view::npos || colon > text.find('/');
}

std::string FolderAddress(const std::filesystem::path& folder) {
    std::string out = "file://";
    for (const char c : folder.native()) {
        const auto b = static_cast<unsigned char>(c);
        const bool plain = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') ||
                           (b >= '0' && b <= '9') || b == '/' || b == '-' || b == '.' || b == '_' ||
                           b == '~';
        if (plain)
            out += c;
        else
            appendEncoded(out, b);
    }
    // Without the closing slash a browser would drop the folder's last part when it resolves a
    // relative path against this address.
    if (!out.ends_with('/')) out += '/';
    return out;
}

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The value of the src attribute of the tag that starts at tag; empty when it has none.
std::string_view srcOf(std::string_view tag) {
    const Pos last = static_cast<Pos>(tag.size()) - 1;
    // Starting at 4, behind "<img", also keeps tag[i - 1] in range.
    for (Pos at = FindIgnoreCase(tag, "src", 4, last); at >= 0;
         at = FindIgnoreCase(tag, "src", at + 1, last)) {
        const size_t i = static_cast<size_t>(at);
        // A blank must stand before the name, so the end of "data-src" is not taken for it.
        if (!isBlank(tag[i - 1])) continue;
        size_t k = i + 3;
        while (k < tag.size() && isBlank(tag[k])) ++k;
        if (k >= tag.size() || tag[k] != '=') continue;
        ++k;
        while (k < tag.size() && isBlank(tag[k])) ++k;
        if (k < tag.size() && (tag[k] == '"' || tag[k] == '\'')) {
            const size_t end = tag.find(tag[k], k + 1);
            return end == std::string_view::npos ? std::string_view{}
                                                 : tag.substr(k + 1, end - k - 1);
        }
        size_t end = k;
        while (end < tag.size() && !isBlank(tag[end]) && tag[end] != '>') ++end;
        return tag.substr(k, end - k);
    }
    return {};
}

// Adds a path once, at its first appearance; an empty path counts as not relative and is dropped.
void keepRelative(std::vector<std::string>& out, std::string_view path) {
    if (!IsRelativePicturePath(path)) return;
    if (std::find(out.begin(), out.end(), path) == out.end()) out.emplace_back(path);
}

}  // namespace

std::vector<std::string> RelativePicturePaths(std::string_view page) {
    std::vector<std::string> out;
    const Pos last = static_cast<Pos>(page.size()) - 1;
    for (Pos at = FindIgnoreCase(page, "<img", 0, last); at >= 0;
         at = FindIgnoreCase(page, "<img", at + 1, last)) {
        const size_t end = page.find('>', static_cast<size_t>(at));
        if (end == std::string_view::npos) break;
        const std::string_view tag = page.substr(static_cast<size_t>(at), end - at + 1);
        if (tag.size() > 4 && isBlank(tag[4])) keepRelative(out, srcOf(tag));
    }
    // Styles are searched after all the tags, so their paths follow those of the images wherever
    // they stand in the page.
    for (Pos at = FindIgnoreCase(page, "url(", 0, last); at >= 0;
         at = FindIgnoreCase(page, "url(", at + 1, last)) {
        const size_t from = static_cast<size_t>(at) + 4;
        // PagePicturePath encodes brackets, so the first ")" ends a path it wrote.
        const size_t end = page.find(')', from);
        if (end == std::string_view::npos) break;
        std::string_view path = page.substr(from, end - from);
        while (!path.empty() &&
               (isBlank(path.front()) || path.front() == '"' || path.front() == '\''))
            path.remove_prefix(1);
        while (!path.empty() && (isBlank(path.back()) || path.back() == '"' || path.back() == '\''))
            path.remove_suffix(1);
        keepRelative(out, path);
    }
    return out;
}

}  // namespace vantorel
