// Helpers shared by the core tests.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/cp1251.h"

namespace vantorel::test {

// Test texts are written in UTF-8 and used as the Windows-1251 bytes the program works on.
inline std::string W(std::string_view utf8) { return Utf8ToCp1251(utf8); }

// A fresh empty folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Writes bytes to a file, creating or replacing it.
void WriteBytes(const std::filesystem::path& file, std::string_view bytes);
// The bytes of a file; empty when it cannot be read.
std::string ReadBytes(const std::filesystem::path& file);

}  // namespace vantorel::test
