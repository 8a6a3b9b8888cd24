// SPDX-License-Identifier: GPL-2.0-or-later
// The worked examples of tests/examples: texts, pages and settings files kept once, in
// readable UTF-8 files, and read by the tests of the library and of the program alike.
// The format is told in tests/examples/README.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings.h"

namespace vantorel::test {

struct Example {
    std::string file;   // the name of the file it stands in
    int line = 0;       // the line of its opening fence
    std::string name;   // as written after the fence, UTF-8
    std::string input;  // Windows-1251 bytes
    // What must come out, Windows-1251: the pieces between the lines "⋮", each of which
    // stands for any whole lines. A single piece when nothing is left out.
    std::vector<std::string> output;
    std::vector<std::string> options;  // the words of the settings part, UTF-8

    // "file:line: name", to say which example failed.
    std::string where() const;
};

// The fixture file of that name in tests/examples.
std::filesystem::path ExampleFile(std::string_view name);

// Every example of a fixture file, in order. An input or output taken from another
// example is looked up in the files beside this one. Throws std::runtime_error, naming the
// file and line, when a file cannot be read or breaks the format.
std::vector<Example> ReadExamples(const std::filesystem::path& file);

// The same for a file's text; dir is where the files named by references stand.
std::vector<Example> ParseExamples(std::string_view text, std::string_view fileName,
                                   const std::filesystem::path& dir);

// The example called name in the file; throws when there is none.
Example FindExample(const std::filesystem::path& file, std::string_view name);

// True when actual is what the output part says: the pieces in order, each "⋮" between
// them standing for any number of whole lines (any rest of the text at the end).
bool OutputMatches(const Example& e, std::string_view actual);

// Windows-1251 bytes written as a part of a fixture file, with the marks of the format.
std::string ToFixtureText(std::string_view bytes);

// The expected output and what came instead, both as the fixture writes them.
std::string Mismatch(const Example& e, std::string_view actual);

// The built-in settings with the option words applied: "key=value" for a key of the
// settings file, "default" for no change. Throws on an unknown key or a flag that is
// neither "true" nor "false".
ConversionSettings SettingsFromOptions(const std::vector<std::string>& words);
inline ConversionSettings SettingsOf(const Example& e) { return SettingsFromOptions(e.options); }

}  // namespace vantorel::test
