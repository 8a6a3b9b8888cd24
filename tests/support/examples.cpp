// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/support/examples.h"

#include <algorithm>
#include <stdexcept>

#include "core/cp1251.h"
#include "core/files.h"

namespace vantorel::test {
namespace {

// Turns fixture text into Example values, compares a program's output with what an example
// expects, and writes bytes back in the fixture's notation for failure messages. Reading starts in
// ReadIn or ParseExamples: Reader::read cuts the text into lines and parts, and Reader::pieces
// turns each part into Windows-1251 bytes. A part that is a reference goes through
// Reader::referenced, which calls ReadIn again one level deeper. Nothing is shared between calls
// except constants, and a breach of the format ends the read with a std::runtime_error.
constexpr std::string_view kFence = "````";
constexpr std::string_view kSeparator = ".";
constexpr std::string_view kGap = "⋮";
constexpr std::string_view kNoBreak = "∎";
constexpr std::string_view kReference = "⇐ ";

// Marks for the bytes a reader could not see or that would end the line in the file.
struct Mark {
    std::string_view mark;
    char byte;
};
constexpr Mark kMarks[] = {{"␣", ' '}, {"␍", '\r'}, {"␊", '\n'}, {"␀", '\0'}};

// References may lead from file to file, but not round in a circle.
constexpr int kMaxReferenceDepth = 8;

// Being noreturn lets a function that must give a value, such as Reader::referenced, end in a call
// to it.
[[noreturn]] void Fail(std::string_view file, int line, const std::string& why) {
    throw std::runtime_error(std::string(file) + ":" + std::to_string(line) + ": " + why);
}

// A mark takes several bytes in UTF-8, so each position is tested for a whole mark before a single
// byte is copied: "a␣␍" becomes 'a', space, CR. A match cannot begin inside another character,
// since UTF-8 lead bytes differ from continuation bytes.
std::string Unmark(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const auto mark = std::find_if(std::begin(kMarks), std::end(kMarks), [&](const Mark& m) {
            return text.substr(i).starts_with(m.mark);
        });
        if (mark != std::end(kMarks)) {
            out += mark->byte;
            i += mark->mark.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}

std::string ToCp1251(std::string_view utf8, std::string_view file, int line) {
    std::string bytes = Utf8ToCp1251(utf8);
    // Converting back shows any loss: a character that was replaced or dropped makes the result
    // differ from the text that went in.
    if (Cp1251ToUtf8(bytes) != utf8)
        Fail(file, line, "a character Windows-1251 cannot hold, or bytes that are not UTF-8");
    return bytes;
}

// The lines of one part of an example and the number of the first of them.
struct Part {
    // Counted from 1 in the whole file, so that adding an index into lines gives the line to name
    // in an error.
    int line = 0;
    std::vector<std::string> lines;
};

// Holds only a view of the file name, so the string behind it must outlive the read; the examples
// keep their own copies. depth is the number of references followed to get here, 0 for the file
// first asked for.
struct Reader {
    std::string_view fileName;
    std::filesystem::path dir;
    int depth = 0;

    std::vector<Example> read(std::string_view text) const;
    std::vector<std::string> pieces(const Part& p, bool gapsAllowed) const;
    std::string referenced(std::string_view reference, int line) const;
};

std::vector<Example> ReadIn(const std::filesystem::path& file, int depth) {
    const ReadResult r = ReadFileBytes(file);
    if (!r.ok()) throw std::runtime_error(file.string() + ": cannot be read");
    const std::string name = file.filename().string();
    // The folder of this file becomes dir, so a reference is looked up relative to the file it
    // stands in.
    return Reader{name, file.parent_path(), depth}.read(r.bytes);
}

std::string Reader::referenced(std::string_view reference, int line) const {
    // The first ": " divides the reference, so the example's name may contain another: "a: b: c"
    // is example "b: c" in file "a".
    const size_t colon = reference.find(": ");
    if (colon == std::string_view::npos) Fail(fileName, line, "a reference is ⇐ FILE: NAME");
    // ReadIn parses every example of the file, not just the one wanted. A file that refers to
    // itself, or two that refer to each other, therefore comes round to this limit even when the
    // examples concerned differ.
    if (depth >= kMaxReferenceDepth) Fail(fileName, line, "references go round in a circle");
    const std::string file(reference.substr(0, colon));
    const std::string_view name = reference.substr(colon + 2);
    for (const Example& e : ReadIn(dir / file, depth + 1)) {
        if (e.name != name) continue;
        if (e.output.size() != 1) Fail(fileName, line, "the referenced output leaves lines out");
        return e.output[0];
    }
    Fail(fileName, line, "no example \"" + std::string(name) + "\" in " + file);
}

std::vector<std::string> Reader::pieces(const Part& p, bool gapsAllowed) const {
    // Only a part of exactly one line can be a reference, and it gives a single piece, the other
    // example's output, already in Windows-1251.
    if (p.lines.size() == 1 && p.lines[0].starts_with(kReference))
        return {referenced(std::string_view(p.lines[0]).substr(kReference.size()), p.line)};
    // There is at least one piece, even for a part without lines, and each ⋮ opens another: "a",
    // "⋮", "b" gives "a\r\n" and "b\r\n". A ⋮ on the first or last line leaves an empty piece at
    // that end.
    std::vector<std::string> out(1);
    for (size_t i = 0; i < p.lines.size(); ++i) {
        const int at = p.line + static_cast<int>(i);
        std::string_view line = p.lines[i];
        if (line == kGap) {
            if (!gapsAllowed) Fail(fileName, at, "⋮ stands only in an output");
            // This keeps the pieces between two gaps from being empty, so only the first and the
            // last can be.
            if (i > 0 && p.lines[i - 1] == kGap) Fail(fileName, at, "two ⋮ together");
            out.emplace_back();
            continue;
        }
        // Tested before the marks are replaced, so a written ␣ passes, and so does a space in
        // front of ∎, where it can be seen.
        if (line.ends_with(' ') || line.ends_with('\t'))
            Fail(fileName, at, "a space at the end of a line: write it as ␣");
        const bool last = i + 1 == p.lines.size();
        const bool noBreak = line.ends_with(kNoBreak);
        if (noBreak) line.remove_suffix(kNoBreak.size());
        // One ∎ has been taken off by now, so one still found stands inside the line or was
        // doubled. Refusing it before the last line means each piece followed by a gap ends with
        // CR LF.
        if (line.find(kNoBreak) != std::string_view::npos || (noBreak && !last))
            Fail(fileName, at, "∎ stands only at the end of a part's last line");
        // Marks have to go first, because Windows-1251 has no place for them and ToCp1251 would
        // reject the line.
        out.back() += ToCp1251(Unmark(line), fileName, at);
        if (!noBreak) out.back() += "\r\n";
    }
    return out;
}

std::vector<Example> Reader::read(std::string_view text) const {
    std::vector<std::string> lines;
    // A line break at the very end of the text adds no empty line after it, and a last line
    // without one still counts.
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (line.ends_with('\r')) line.remove_suffix(1);  // a file checked out with CR LF
        lines.emplace_back(line);
        start = end + 1;
    }

    std::vector<Example> examples;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string_view open = lines[i];
        if (!open.starts_with("```")) continue;  // what stands between the examples
        const int openLine = static_cast<int>(i) + 1;
        // The size test refuses a fence followed by a space and no name.
        if (!open.starts_with(std::string(kFence) + " ") || open.size() <= kFence.size() + 1)
            Fail(fileName, openLine, "an example opens with ```` and its name");
        Example e;
        e.file = fileName;
        e.line = openLine;
        e.name = open.substr(kFence.size() + 1);
        // Lookup by name takes the first match, so a second example of the same name could never
        // be reached.
        for (const Example& seen : examples)
            if (seen.name == e.name) Fail(fileName, openLine, "a second example " + e.name);

        std::vector<Part> parts(1, Part{openLine + 1, {}});
        // Goes on with the outer loop's index and stops on the closing fence, which the outer loop
        // then steps over.
        for (++i;; ++i) {
            if (i == lines.size()) Fail(fileName, openLine, "the example is not closed by ````");
            const std::string& line = lines[i];
            if (line == kFence) break;
            if (line.starts_with("```")) Fail(fileName, openLine, "the example is not closed");
            // i counts from 0, so the separator is line i + 1 and the next part begins at line i +
            // 2.
            if (line == kSeparator)
                parts.push_back(Part{static_cast<int>(i) + 2, {}});
            else
                parts.back().lines.push_back(line);
        }
        if (parts.size() < 2 || parts.size() > 3)
            Fail(fileName, openLine,
                 "an example is input, \".\", output and maybe \".\", settings");

        // Without gaps there is exactly one piece, so input[0] is the whole input.
        const std::vector<std::string> input = pieces(parts[0], false);
        e.input = input[0];
        e.output = pieces(parts[1], true);
        if (parts.size() == 3) {
            for (const std::string& line : parts[2].lines) {
                // Words are split at spaces and runs of spaces are skipped, so a space inside a
                // value is written ␣ and stays marked until SettingsFromOptions replaces it.
                for (size_t start = 0; start < line.size();) {
                    size_t end = line.find(' ', start);
                    if (end == std::string::npos) end = line.size();
                    if (end > start) e.options.push_back(line.substr(start, end - start));
                    start = end + 1;
                }
            }
            try {
                // The result is dropped; the call is made so that a bad word is reported here with
                // the file and the line where the settings part begins, not later in a test.
                SettingsFromOptions(e.options);
            } catch (const std::runtime_error& error) {
                Fail(fileName, parts[2].line, error.what());
            }
        }
        examples.push_back(std::move(e));
    }
    return examples;
}

// One line of bytes (UTF-8 already) as the fixture writes it: marks for the bytes that
// cannot be seen at the line's end or that would break the line.
std::string Marked(std::string_view line) {
    // keep ends as the index just after the last character that is not a space. For "a b" and two
    // spaces it is 3, so the space at 1 stays as it is and those at 3 and 4 are marked.
    size_t keep = line.size();
    while (keep > 0 && line[keep - 1] == ' ') --keep;
    std::string out;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\r')
            out += "␍";
        else if (c == '\n')
            out += "␊";
        else if (c == '\0')
            out += "␀";
        else if (c == ' ' && i >= keep)
            out += "␣";
        else
            out += c;
    }
    return out;
}

}  // namespace

std::string Example::where() const { return file + ":" + std::to_string(line) + ": " + name; }

std::filesystem::path ExampleFile(std::string_view name) {
    return std::filesystem::path(VANTOREL_EXAMPLES_DIR) / name;
}

std::vector<Example> ReadExamples(const std::filesystem::path& file) { return ReadIn(file, 0); }

std::vector<Example> ParseExamples(std::string_view text, std::string_view fileName,
                                   const std::filesystem::path& dir) {
    return Reader{fileName, dir, 0}.read(text);
}

// The whole file is read first, so a format error in any of its examples throws even when the one
// asked for is sound.
Example FindExample(const std::filesystem::path& file, std::string_view name) {
    for (Example& e : ReadExamples(file))
        if (e.name == name) return e;
    throw std::runtime_error(file.string() + ": no example \"" + std::string(name) + "\"");
}

// The first piece is tied to the start, the last to the end, and those between are each taken at
// the earliest line that fits, which leaves the most text for the rest. With pieces "a\r\n" and
// "c\r\n", the text "a\r\nb\r\nc\r\n" matches, but "a\r\nbc\r\n" does not, as its "c" is inside a
// line.
bool OutputMatches(const Example& e, std::string_view actual) {
    const std::vector<std::string>& pieces = e.output;
    if (pieces.size() == 1) return actual == pieces[0];
    // A piece after a "⋮" begins a line.
    const auto lineStart = [&](size_t at) {
        return at == 0 || (at >= 2 && actual.substr(at - 2, 2) == "\r\n");
    };
    if (!actual.starts_with(pieces.front())) return false;
    size_t at = pieces.front().size();
    for (size_t k = 1; k + 1 < pieces.size(); ++k) {
        size_t found = actual.find(pieces[k], at);
        // A hit in the middle of a line is passed over, and the search resumes one byte further
        // on.
        while (found != std::string_view::npos && !lineStart(found))
            found = actual.find(pieces[k], found + 1);
        if (found == std::string_view::npos) return false;
        at = found + pieces[k].size();
    }
    const std::string& last = pieces.back();
    // The part ended with ⋮, so whatever follows is accepted.
    if (last.empty()) return true;
    // The length test keeps the last piece from reusing bytes already matched: "a\r\n" alone does
    // not satisfy "a\r\n", ⋮, "a\r\n".
    if (actual.size() < at + last.size() || !actual.ends_with(last)) return false;
    return lineStart(actual.size() - last.size());
}

std::string ToFixtureText(std::string_view bytes) {
    const std::string text = Cp1251ToUtf8(bytes);
    std::string out;
    for (size_t start = 0;;) {
        const size_t end = text.find("\r\n", start);
        // Only CR LF ends a line here; a lone CR or LF stays in the line and Marked makes it
        // visible. Thus "a\r\nb" gives the lines "a" and "b∎", and empty bytes give a lone ∎.
        if (end == std::string::npos) {
            // A text ending with CR LF has no last line to write; any other gets its ∎.
            if (start == 0 || start < text.size())
                out += Marked(std::string_view(text).substr(start)) + std::string(kNoBreak) + "\n";
            return out;
        }
        out += Marked(std::string_view(text).substr(start, end - start)) + "\n";
        start = end + 2;
    }
}

std::string Mismatch(const Example& e, std::string_view actual) {
    std::string expected;
    for (size_t k = 0; k < e.output.size(); ++k) {
        if (k > 0) expected += std::string(kGap) + "\n";
        // An empty piece next to a ⋮ is left out, since ToFixtureText would write a ∎ line for it.
        // When it is the only piece, that ∎ is wanted, to show that no output was expected.
        if (!e.output[k].empty() || e.output.size() == 1) expected += ToFixtureText(e.output[k]);
    }
    return e.where() + "\nexpected:\n" + expected + "got:\n" + ToFixtureText(actual);
}

ConversionSettings SettingsFromOptions(const std::vector<std::string>& words) {
    struct FlagKey {
        std::string_view key;
        bool ConversionSettings::*member;
    };
    struct TextKey {
        std::string_view key;
        std::string ConversionSettings::*member;
    };
    using S = ConversionSettings;
    static constexpr FlagKey kFlags[] = {{"check1", &S::check1},
                                         {"check2", &S::check2},
                                         {"pre", &S::pre},
                                         {"check4", &S::check4},
                                         {"check5", &S::check5}};
    static constexpr TextKey kTexts[] = {
        {"fontsize", &S::fontsize},         {"fontname", &S::fontname},
        {"fontstyle", &S::fontstyle},       {"textalign", &S::textalign},
        {"fontcolor", &S::fontcolor},       {"lineheight", &S::lineheight},
        {"textindent", &S::textindent},     {"margintop", &S::margintop},
        {"marginbottom", &S::marginbottom}, {"marginleft", &S::marginleft},
        {"bgimage", &S::bgimage},           {"bgcolor", &S::bgcolor},
        {"hfontsize", &S::hfontsize},       {"hfontstyle", &S::hfontstyle},
        {"hfontname", &S::hfontname},       {"hcolor", &S::hcolor},
        {"htextalign", &S::htextalign}};

    // Words are applied in order over the defaults, so a later word for the same key wins.
    ConversionSettings s = DefaultSettings();
    for (const std::string& word : words) {
        if (word == "default") continue;
        const size_t eq = word.find('=');
        // Without "=", eq is npos and the key is the whole word.
        const std::string key = word.substr(0, eq);
        const std::string value = eq == std::string::npos ? "" : Unmark(word.substr(eq + 1));
        const auto flag = std::find_if(std::begin(kFlags), std::end(kFlags),
                                       [&](const FlagKey& f) { return f.key == key; });
        const auto text = std::find_if(std::begin(kTexts), std::end(kTexts),
                                       [&](const TextKey& t) { return t.key == key; });
        // charset is handled apart from the tables because its value is a PageCharset, not a bool
        // or a string. A bare "charset" falls through and is refused below.
        if (key == "charset" && eq != std::string::npos) {
            const std::optional<PageCharset> charset = CharsetFromName(value);
            if (!charset)
                throw std::runtime_error("charset is windows-1251 or utf-8, not " + value);
            s.charset = *charset;
            continue;
        }
        // "key=" passes this test with an empty value, which a text setting accepts and a flag
        // refuses.
        if (eq == std::string::npos || (flag == std::end(kFlags) && text == std::end(kTexts)))
            throw std::runtime_error("not a setting: " + word);
        if (flag != std::end(kFlags)) {
            if (value != "true" && value != "false")
                throw std::runtime_error(key + " is true or false, not " + value);
            s.*(flag->member) = value == "true";
        } else {
            s.*(text->member) = Utf8ToCp1251(value);
        }
    }
    return s;
}

}  // namespace vantorel::test
