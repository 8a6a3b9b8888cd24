// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/spell_checker.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <hunspell.hxx>
#include <optional>
#include <string>

#include "core/code_pages.h"
#include "core/files.h"
#include "core/locations.h"

namespace vantorel {
namespace {

// The dictionaries looked for, by the names of their files.
const char* const kRussianNames[] = {"ru_RU", "ru"};
// Order matters in both lists: the first name that loads is used and the rest are not tried, so
// en_GB serves only where en_US cannot be loaded.
const char* const kEnglishNames[] = {"en_US", "en_GB"};
// Longer words get no suggestions: Hunspell's search for them can take seconds.
constexpr qsizetype kLongestSuggested = 40;

// A range test, not a letter test; scriptOf skips non-letters before asking.
bool isCyrillic(QChar c) { return c.unicode() >= 0x0400 && c.unicode() <= 0x052F; }
bool isLatin(QChar c) { return c.isLetter() && c.unicode() < 0x0250; }
bool isWordLetter(QChar c) { return c.isLetter() || c.isMark(); }
// A soft hyphen (U+00AD), which word processors put where a word may break, joins too.
constexpr char16_t kSoftHyphen = 0x00AD;
// A joiner counts as part of a word only between two letters, which WordsIn checks. Both the plain
// and the typographic apostrophe are included.
bool isJoiner(QChar c) {
    return c == u'-' || c == u'\'' || c == u'\u2019' || c.unicode() == kSoftHyphen;
}
// The word as the dictionaries know it: without soft hyphens.
QString dictionaryForm(const QString& word) {
    // Every lookup and the personal list use this form, so a word is judged the same with or
    // without break marks in it.
    return word.contains(QChar(kSoftHyphen)) ? QString(word).remove(QChar(kSoftHyphen)) : word;
}
// "XIX": a Roman numeral, as Russian texts number centuries and chapters.
bool isRomanNumeral(QStringView word) {
    // Only capitals count, and their order is not examined: "XIX" passes, but so does "IIII". An
    // empty text would pass too; WordsIn asks only about words of two or more characters.
    return std::all_of(word.begin(), word.end(),
                       [](QChar c) { return QStringView(u"IVXLCDM").contains(c); });
}
// Characters that join a word to more letters as in an address or a file name.
bool isLinker(QChar c) { return c == u'.' || c == u'@' || c == u'/' || c == u':'; }

enum class Script { Cyrillic, Latin, Mixed, Other };

// Hyphens, apostrophes and combining marks are skipped, so they do not affect the result. Cyrillic
// together with Latin gives Mixed even if a third alphabet is present, and a word without letters
// is Other.
Script scriptOf(const QString& word) {
    bool cyrillic = false, latin = false, other = false;
    for (const QChar c : word) {
        if (!c.isLetter()) continue;
        if (isCyrillic(c))
            cyrillic = true;
        else if (isLatin(c))
            latin = true;
        else
            other = true;
    }
    if (cyrillic && latin) return Script::Mixed;
    if (other) return Script::Other;
    if (cyrillic) return Script::Cyrillic;
    return latin ? Script::Latin : Script::Other;
}

// A Russian word typed with a Latin letter that looks the same ("cлово" with a Latin c):
// the word with those letters made Cyrillic.
QString withCyrillicLookAlikes(const QString& word) {
    static const QHash<char16_t, char16_t> kLookAlikes = {
        {u'a', u'а'}, {u'c', u'с'}, {u'e', u'е'}, {u'o', u'о'}, {u'p', u'р'}, {u'x', u'х'},
        {u'y', u'у'}, {u'A', u'А'}, {u'B', u'В'}, {u'C', u'С'}, {u'E', u'Е'}, {u'H', u'Н'},
        {u'K', u'К'}, {u'M', u'М'}, {u'O', u'О'}, {u'P', u'Р'}, {u'T', u'Т'}, {u'X', u'Х'},
    };
    QString out = word;
    // Characters without a look-alike map to themselves, so the result can still be mixed: in
    // "dом" the "d" stays Latin.
    for (QChar& c : out) c = QChar(kLookAlikes.value(c.unicode(), c.unicode()));
    return out;
}

// The code page of a dictionary's SET line: 0 for UTF-8, -1 for ISO-8859-1 (Latin-1, whose
// bytes are their characters), or a Windows code page number; nullopt for one not known.
std::optional<int> codePageOfEncoding(const std::string& name) {
    QString key = QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())).toUpper();
    // Dropping the separators lets one table key serve several spellings: "KOI8-R" and "koi8_r"
    // both become "KOI8R".
    key.remove(u'-').remove(u'_').remove(u' ');
    if (key.isEmpty() || key == u"UTF8") return 0;
    if (key == u"ISO88591") return -1;
    static const QHash<QString, int> kNamed = {
        {QStringLiteral("KOI8R"), kCodePageKoi8r},
        {QStringLiteral("ISO88595"), kCodePageIso88595},
        {QStringLiteral("CP1251"), kCodePage1251},
        {QStringLiteral("MICROSOFTCP1251"), kCodePage1251},
        {QStringLiteral("WINDOWS1251"), kCodePage1251},
        {QStringLiteral("CP866"), kCodePage866},
        {QStringLiteral("IBM866"), kCodePage866},
        {QStringLiteral("CP1252"), kCodePage1252},
        {QStringLiteral("MICROSOFTCP1252"), kCodePage1252},
    };
    const auto it = kNamed.find(key);
    // A name in the table is still refused if the code page tables do not cover its number, since
    // words could not be converted for that dictionary.
    if (it == kNamed.end() || !IsKnownCodePage(*it)) return std::nullopt;
    return *it;
}

bool isRegularFile(const QString& path) {
    std::error_code ec;
    // The overload with an error code does not throw; a missing or unreachable path simply gives
    // false.
    return std::filesystem::is_regular_file(QFile::encodeName(path).toStdString(), ec);
}

// Splits a colon-separated list and skips empty parts. With under set to "hunspell", "/a::/b" adds
// "/a/hunspell" and "/b/hunspell".
void appendFolders(QStringList& out, const QByteArray& list, const QString& under = QString()) {
    for (const QString& folder : QString::fromLocal8Bit(list).split(u':', Qt::SkipEmptyParts))
        out << (under.isEmpty() ? folder : folder + u'/' + under);
}

}  // namespace

// One Hunspell dictionary and the conversion of words to its encoding and back.
struct SpellChecker::Dictionary {
    std::unique_ptr<Hunspell> hunspell;
    int codePage = 0;  // as codePageOfEncoding says
    bool russian = false;
    QString file;
    QHash<char16_t, char> bytes;  // a single-byte code page's characters, to its bytes

    // Gives nullopt as soon as one character has no byte in the dictionary's code page. Callers
    // then treat the word as one the dictionary cannot know, rather than passing on a damaged
    // word.
    std::optional<std::string> encode(const QString& word) const {
        if (codePage == 0) return word.toStdString();
        std::string out;
        out.reserve(static_cast<size_t>(word.size()));
        for (const QChar c : word) {
            if (c.unicode() < 0x80) {
                out += static_cast<char>(c.unicode());
                continue;
            }
            // In Latin-1 the character's number is its byte, so "é", U+00E9, becomes 0xE9 without
            // a table. A higher character falls through to the table, which is empty for this
            // encoding, and fails.
            if (codePage == -1 && c.unicode() < 0x100) {
                out += static_cast<char>(c.unicode());
                continue;
            }
            const auto it = bytes.find(c.unicode());
            if (it == bytes.end()) return std::nullopt;
            out += *it;
        }
        return out;
    }

    QString decode(const std::string& word) const {
        if (codePage == 0) return QString::fromStdString(word);
        QString out;
        // Going through unsigned char matters: where char is signed, a byte such as 0xE9 would
        // otherwise arrive as a negative number.
        for (const char b : word) {
            const auto byte = static_cast<unsigned char>(b);
            out += codePage == -1
                       ? QChar(byte)
                       : QChar(static_cast<char16_t>(SingleByteToUnicode(codePage, byte)));
        }
        return out;
    }

    bool spell(const QString& word) const {
        const auto encoded = encode(word);
        return encoded && hunspell->spell(*encoded);
    }

    // Can be const because it changes the Hunspell object behind the pointer, not this struct. A
    // word that cannot be encoded is skipped here; the checker's own personal list still accepts
    // it.
    void add(const QString& word) const {
        if (const auto encoded = encode(word)) hunspell->add(*encoded);
    }

    // The dictionary name.aff and name.dic in the first folder that has both; null when none
    // does or its encoding is not known.
    static std::unique_ptr<Dictionary> Load(const QStringList& folders, const char* name,
                                            bool russian) {
        // Folders are tried in order of preference. A pair of files in an unknown encoding does
        // not end the search, so a usable copy in a later folder can still be found.
        for (const QString& folder : folders) {
            const QString base = folder + u'/' + QLatin1String(name);
            const QString aff = base + QStringLiteral(".aff"), dic = base + QStringLiteral(".dic");
            if (!isRegularFile(aff) || !isRegularFile(dic)) continue;
            auto d = std::make_unique<Dictionary>();
            d->hunspell = std::make_unique<Hunspell>(QFile::encodeName(aff).constData(),
                                                     QFile::encodeName(dic).constData());
            const auto page = codePageOfEncoding(d->hunspell->get_dict_encoding());
            if (!page) continue;
            d->codePage = *page;
            d->russian = russian;
            d->file = dic;
            // The table is built only for real code pages; UTF-8 and Latin-1 do without it. Bytes
            // below 0x80 are passed through as ASCII by encode, and a byte that converts to zero
            // is left out.
            if (*page > 0)
                for (int b = 0x80; b < 0x100; ++b)
                    if (const char32_t c =
                            SingleByteToUnicode(*page, static_cast<unsigned char>(b)))
                        d->bytes.insert(static_cast<char16_t>(c), static_cast<char>(b));
            return d;
        }
        return nullptr;
    }
};

// Finds the stretches worth checking between from and to and returns their start and length in the
// line. Single letters, Roman numerals and pieces of addresses, file names or identifiers are left
// out.
QList<SpellChecker::Word> SpellChecker::WordsIn(const QString& line, int from, int to) {
    QList<Word> words;
    to = std::min(to, static_cast<int>(line.size()));
    // Gives a null character outside the line, so the tests below can look past either end of a
    // word without checking bounds. It sees the whole line, not just the part up to the limit.
    const auto at = [&line](int i) { return i >= 0 && i < line.size() ? line[i] : QChar(); };
    const auto glued = [&](int i, int beyond) {
        const QChar c = at(i);
        if (c.isDigit() || c == u'_') return true;
        const QChar next = at(beyond);
        return isLinker(c) && (next.isLetterOrNumber() || (c == u':' && next == u'/'));
    };
    int i = from;
    while (i < to) {
        if (!isWordLetter(line[i])) {
            ++i;
            continue;
        }
        const int start = i;
        // A joiner is taken only with a letter on each side, so "кое-как" is one word while the
        // hyphen of "слово-" stays outside. Looking back at i - 1 is in range because the first
        // character of a word is never a joiner.
        while (i < to &&
               (isWordLetter(line[i]) || (isJoiner(line[i]) && i + 1 < to &&
                                          line[i + 1].isLetter() && line[i - 1].isLetter())))
            ++i;
        if (i - start > 1 && line[start].isLetter() && !glued(start - 1, start - 2) &&
            !glued(i, i + 1) && !isRomanNumeral(QStringView(line).mid(start, i - start)))
            words.append({start, i - start});
    }
    return words;
}

// The order is the order of preference, since Load takes the first folder that serves. The
// program's own variable replaces all other places, even when it is set but empty, which leaves no
// folders at all.
QStringList SpellChecker::DictionaryFolders() {
    QStringList folders;
    if (qEnvironmentVariableIsSet("VANTOREL_DICTIONARIES")) {
        appendFolders(folders, qgetenv("VANTOREL_DICTIONARIES"));
        return folders;
    }
    const QString userData = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!userData.isEmpty()) folders << userData + QStringLiteral("/hunspell");
    appendFolders(folders, qgetenv("DICPATH"));
    QByteArray shared = qgetenv("XDG_DATA_DIRS");
    if (shared.isEmpty()) shared = "/usr/local/share:/usr/share";
    // The outer loop runs over the subfolders, so "hunspell" under every shared folder comes
    // before "myspell" under any of them.
    for (const char* under : {"hunspell", "myspell", "myspell/dicts"})
        appendFolders(folders, shared, QLatin1String(under));
    return folders;
}

QString SpellChecker::DefaultPersonalFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Vantorel/dictionary.txt");
}

SpellChecker::SpellChecker(const QStringList& folders, const QString& personalFile)
    : personalFile_(personalFile) {
    const auto load = [&](const auto& names, bool russian) {
        for (const char* name : names)
            if (auto d = Dictionary::Load(folders, name, russian)) {
                dictionaries_.push_back(std::move(d));
                return true;
            }
        return false;
    };
    hasRussian_ = load(kRussianNames, true);
    hasEnglish_ = load(kEnglishNames, false);
    // Must come after the dictionaries are loaded, because takeWord also hands each personal word
    // to the dictionary of its script.
    readPersonalFile();
}

// A missing or unreadable file just adds nothing. Reading again is harmless: takeWord passes over
// known words, and words already held are kept even if the file no longer has them. Trimming also
// removes the carriage return of Windows line ends.
void SpellChecker::readPersonalFile() {
    if (personalFile_.isEmpty()) return;
    const ReadResult read = ReadFileBytes(QFile::encodeName(personalFile_).toStdString());
    if (!read.ok()) return;
    const QString text =
        QString::fromUtf8(read.bytes.data(), static_cast<qsizetype>(read.bytes.size()));
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts))
        if (const QString word = line.trimmed(); !word.isEmpty()) takeWord(word);
}

// Defined here, where Dictionary is a complete type, as destroying the owned dictionaries
// requires.
SpellChecker::~SpellChecker() = default;

// Null means there is nothing to ask: the word is mixed or in another alphabet, or no dictionary
// for its language was loaded.
SpellChecker::Dictionary* SpellChecker::dictionaryFor(const QString& word) const {
    const Script script = scriptOf(word);
    if (script != Script::Cyrillic && script != Script::Latin) return nullptr;
    for (const auto& d : dictionaries_)
        if (d->russian == (script == Script::Cyrillic)) return d.get();
    return nullptr;
}

bool SpellChecker::isCorrect(const QString& given) const {
    const QString word = dictionaryForm(given);
    // The lowercase form is tried as well, so a stored "слово" also covers "Слово" and "СЛОВО". A
    // stored "Москва" does not cover "москва" here.
    if (!personal_.isEmpty() && (personal_.contains(word) || personal_.contains(word.toLower())))
        return true;
    switch (scriptOf(word)) {
        case Script::Other:
            return true;
        case Script::Mixed: {
            // "Windows-версия": each part in its own language; one part of two alphabets is a
            // slip of the keyboard layout.
            const QStringList parts = word.split(u'-', Qt::SkipEmptyParts);
            // The parts contain no hyphen, so this recursion goes one level deep at most.
            if (parts.size() > 1)
                return std::all_of(parts.begin(), parts.end(),
                                   [this](const QString& p) { return isCorrect(p); });
            // With no dictionary at all nothing is marked, not even a word of mixed letters.
            return !hasRussian_ && !hasEnglish_;
        }
        default:
            break;
    }
    const Dictionary* d = dictionaryFor(word);
    // Without a dictionary for its language a word counts as correct, so a missing dictionary does
    // not mark a whole text.
    return !d || d->spell(word);
}

QStringList SpellChecker::suggestions(const QString& given, int most) const {
    const QString word = dictionaryForm(given);
    QStringList out;
    if (word.size() > kLongestSuggested) return out;
    QString asked = word;
    if (scriptOf(word) == Script::Mixed) {
        asked = withCyrillicLookAlikes(word);
        // The word with its letters made Cyrillic goes first when it is itself correct, as the
        // likeliest fix; Hunspell's suggestions for that same form follow.
        if (asked != word && isCorrect(asked)) out << asked;
    }
    if (const Dictionary* d = dictionaryFor(asked)) {
        if (const auto encoded = d->encode(asked))
            for (const std::string& s : d->hunspell->suggest(*encoded)) {
                if (out.size() >= most) break;
                // Skips duplicates, including the corrected word already placed at the front.
                if (const QString q = d->decode(s); !out.contains(q)) out << q;
            }
    }
    // The corrected word is added without looking at the limit, so the cut is still needed when
    // most is zero.
    return out.mid(0, most);
}

// The set answers lookups and the list keeps the order in which words are written to the file, so
// both must grow together. Passing the word to the dictionary lets Hunspell know it too.
void SpellChecker::takeWord(const QString& word) {
    if (personal_.contains(word)) return;
    personal_.insert(word);
    personalWords_ << word;
    if (const Dictionary* d = dictionaryFor(word)) d->add(word);
}

WriteResult SpellChecker::addToPersonal(const QString& given) {
    const QString word = dictionaryForm(given);
    // Words another window added meanwhile are kept too, in the list's order.
    readPersonalFile();
    // Taken after the reread, so the new word goes below those already in the file. From here on
    // it counts as correct in this run, even if writing the file fails.
    takeWord(word);
    if (personalFile_.isEmpty()) return {ENOENT};
    const std::filesystem::path file = QFile::encodeName(personalFile_).toStdString();
    if (!EnsureParentFolder(file)) return {errno};
    // Writes the whole list anew, one word to a line with a line end after the last, which is the
    // form readPersonalFile splits.
    const QByteArray bytes = (personalWords_.join(u'\n') + u'\n').toUtf8();
    return WriteFile(file, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

}  // namespace vantorel
