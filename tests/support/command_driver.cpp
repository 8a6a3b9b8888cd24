// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/support/command_driver.h"

#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "commands/conversion_commands.h"
#include "commands/document_commands.h"
#include "commands/page_commands.h"
#include "commands/program_commands.h"
#include "convert/html_to_text.h"
#include "convert/page_charset.h"
#include "convert/page_template.h"
#include "convert/text_files.h"
#include "convert/text_to_html.h"
#include "core/cp1251.h"
#include "core/help_documents.h"
#include "core/picture_path.h"
#include "settings/color_presets.h"
#include "settings/numeric_entry.h"
#include "settings/settings.h"
#include "settings/settings_form.h"
#include "tests/support/test_support.h"

namespace vantorel::test {
namespace {

// The document as the preview shows it: with the <base href> of its file's folder, where the
// pictures it names from there are.
std::string previewOf(const ProgramState& state) {
    const std::string& name = DocumentFileName(state);
    // A document without a file name has no folder to resolve pictures against, so its text is
    // returned as it stands, with no base address added.
    if (name.empty()) return std::string(state.editor.textView());
    // This overload reports a failure through the code instead of throwing. The code itself is not
    // looked at.
    std::error_code error;
    return PageWithBase(state.editor.textView(),
                        FolderAddress(std::filesystem::absolute(name, error).parent_path()));
}

using PlainCommand = void (*)(ProgramState&);

// Walks the menu tree depth first and appends one entry for each item that holds a command. The
// captions on the way down are joined with " > ", so an item gets a path such as "Выделенный текст
// > Размер шрифта > 8pt". The results go on the end of out, which lets AllCommands gather several
// tables in one list.
void flatten(const std::vector<MenuEntry>& tree, const std::string& path, bool visible,
             std::vector<NamedCommand>& out) {
    for (const MenuEntry& e : tree) {
        const std::string here = path.empty() ? e.caption : path + " > " + e.caption;
        // Visibility is and-ed on the way down: an item marked visible inside a hidden submenu is
        // still recorded as hidden.
        const bool shown = visible && e.visible;
        if (e.isSubmenu()) flatten(e.children, here, shown, out);
        if (e.command) out.push_back({here, e.command, shown});
    }
}

// target() gives a pointer when the command holds a plain function of exactly this type, and null
// when it holds a lambda or another callable. A menu item that wraps its function in a lambda
// therefore matches nothing here, and the checks tied to that function are passed over for it.
bool runs(const NamedCommand& c, PlainCommand f) {
    const PlainCommand* target = c.command.target<PlainCommand>();
    return target && *target == f;
}

// ---------------------------------------------------------------------------------------
// Texts. The pieces are written in UTF-8; documents get them as Windows-1251.

std::vector<std::string> toCp1251(std::initializer_list<std::string_view> utf8) {
    std::vector<std::string> out;
    for (const std::string_view s : utf8) out.push_back(Utf8ToCp1251(s));
    return out;
}

// Converted at the first call and kept for the rest of the program, so the references that draw()
// hands out from these lists stay valid.
const std::vector<std::string>& words() {
    static const auto w =
        toCp1251({"Глава", "Первая", "абзац", "текст", "Москва", "ёлка", "ЗАГОЛОВОК", "и", "в",
                  "Hello", "world", "1.", "2)", "IV", "—", "«речь»", "...", "12"});
    return w;
}

// Lone "\n" and "\r" stand beside "\r\n" so that documents can hold mixed line ends, blank lines
// and indented lines.
const std::vector<std::string>& breaks() {
    static const auto b = toCp1251({"\r\n", "\r\n\r\n", "\r\n   ", "\r\n\r\n\r\n", "\n", "\r"});
    return b;
}

const std::vector<std::string>& marks() {
    static const auto m = toCp1251({" ", "  ", "\t", ".", ",", "!", "?", ":", ";", "-"});
    return m;
}

// Besides complete addresses there are bare prefixes with nothing after them, an upper-case
// scheme, and addresses with no scheme at all.
const std::vector<std::string>& addresses() {
    static const auto a =
        toCp1251({"http://www.example.ru/path?a=1&b=2", "ftp://ftp.example.com/f.txt",
                  "mailto:user@example.ru", "www.example.ru", "user@example.ru", "http://",
                  "HTTP://EXAMPLE.RU", "mailto:"});
    return a;
}

// Each piece is drawn by itself, so tags come out unpaired, badly nested or cut short, such as
// "<body" without its ">".
const std::vector<std::string>& tags() {
    static const auto t = toCp1251({"<p>",
                                    "</p>",
                                    "<P align=center>",
                                    "<p style=\"color:red\">",
                                    "<h1>",
                                    "</h1>",
                                    "<h3 style=\"color:red\">",
                                    "</H3>",
                                    "<span style=\"font-size:12pt\">",
                                    "</span>",
                                    "<body>",
                                    "<body bgcolor=\"#FFFFFF\">",
                                    "<body",
                                    "</body>",
                                    "<html>",
                                    "<HEAD>",
                                    "</head>",
                                    "<style>",
                                    "p {font-size:10pt; color:#000000}",
                                    "body {background-image:url(x.gif)}",
                                    "</style>",
                                    "<br>",
                                    "<a href=\"x.htm\">",
                                    "</a>",
                                    "&amp;",
                                    "&nbsp;",
                                    "<",
                                    ">",
                                    "\"",
                                    "{",
                                    "}",
                                    "<!--",
                                    "-->",
                                    "<pre>",
                                    "</pre>"});
    return t;
}

// The drawn number is used directly as an index, so the list must not be empty.
const std::string& draw(FuzzInput& in, const std::vector<std::string>& from) {
    return from[in.choice(from.size())];
}

// A plain text; with tagsToo it may hold pieces of markup as well.
std::string randomText(FuzzInput& in, std::size_t limit, bool tagsToo) {
    // Joins up to 80 pieces and stops early once the limit is reached. The result is Windows-1251
    // text, apart from the raw bytes that may come in with tagsToo.
    std::string text;
    const auto pieces = in.intInRange(0, 80);
    for (std::int64_t i = 0; i < pieces && text.size() < limit; ++i) {
        // With five choices the cases run from 0 to 4, so markup (5) and raw bytes (6, the
        // default) can come up only when tagsToo is set. Words have two cases of their own and a
        // share of case 4, which keeps the text mostly readable.
        switch (in.choice(tagsToo ? 7 : 5)) {
            case 0:
            case 1:
                text += draw(in, words());
                break;
            case 2:
                text += draw(in, breaks());
                break;
            case 3:
                text += draw(in, marks());
                break;
            case 4:
                text += in.oneIn(3) ? draw(in, addresses()) : draw(in, words());
                break;
            case 5:
                text += draw(in, tags());
                break;
            default:
                text += in.bytes(4);
                break;
        }
    }
    // The last piece may overshoot: with a limit of 128, a text of 126 bytes and a nine-letter
    // word make 135, cut back to 128. Windows-1251 has one byte to a character, so the cut splits
    // no letter.
    if (text.size() > limit) text.resize(limit);
    return text;
}

// UTF-8 as a dialog or the clipboard gives it; lines only when lines is set.
std::string randomUtf8(FuzzInput& in, bool lines) {
    // The pieces mix plausible answers with awkward ones: a number too large for 64 bits, quotes
    // and braces that could end a style value, and characters such as "漢" and "😀" that
    // Windows-1251 cannot hold.
    static constexpr std::string_view pieces[] = {"12",
                                                  "0",
                                                  "-5",
                                                  "1.5",
                                                  "Arial",
                                                  " ",
                                                  "Times New Roman",
                                                  "abc",
                                                  "<b>",
                                                  "\"",
                                                  "'",
                                                  "Шрифт",
                                                  "99999999999999999999",
                                                  "漢",
                                                  "😀",
                                                  "€",
                                                  "#",
                                                  ";",
                                                  "}",
                                                  "pt",
                                                  "%",
                                                  "\t",
                                                  "7"};
    static constexpr std::string_view lineBreaks[] = {"\n", "\r\n", "\r"};
    std::string s;
    const auto n = in.intInRange(0, 8);
    for (std::int64_t i = 0; i < n; ++i) {
        // Line breaks sit in the default case, which is reached only with five choices. Without
        // lines the result is a single line, though it may hold a tab.
        switch (in.choice(lines ? 5 : 4)) {
            case 0:
            case 1:
                s += in.pick(pieces);
                break;
            case 2:  // a printable ASCII character
                s += static_cast<char>(in.intInRange(0x20, 0x7E));
                break;
            case 3:  // a Cyrillic letter
                // The range runs from Ё to ё and takes in the whole Russian alphabet. It also
                // includes U+040D and U+0450, which have no place in Windows-1251.
                AppendUtf8(s, static_cast<char32_t>(in.intInRange(0x401, 0x451)));
                break;
            default:
                s += in.pick(lineBreaks);
                break;
        }
    }
    return s;
}

std::string randomColorCode(FuzzInput& in) {
    if (in.oneIn(4)) return {};  // cancelled
    static constexpr char hex[] = "0123456789ABCDEF";
    // Anything but a cancelled answer is "#" and six upper-case digits: the draws 15, 15, 0, 0, 0,
    // 0 give "#FF0000".
    std::string code = "#";
    for (int i = 0; i < 6; ++i) code += hex[in.choice(16)];
    return code;
}

// A value as an odd settings file could hold it.
std::string randomSettingValue(FuzzInput& in) {
    // Several of these would end a declaration, a rule or an attribute if they were written into a
    // page unchanged. Others are empty, negative, not numeric, or too large for 64 bits.
    static constexpr std::string_view values[] = {"",
                                                  "10",
                                                  "0",
                                                  "-3",
                                                  "12pt",
                                                  "abc",
                                                  "\"",
                                                  "'Times New Roman'",
                                                  "}",
                                                  "{",
                                                  ";",
                                                  "<",
                                                  "#zzzzzz",
                                                  "#FFFFFF",
                                                  "100000000000000000000",
                                                  "Заголовок",
                                                  "x y",
                                                  "url(a.gif)"};
    return Utf8ToCp1251(in.pick(values));
}

void randomiseFields(FuzzInput& in, ConversionSettings& s) {
    // Pointers to the members let one loop change any of them in place. A text setting added to
    // ConversionSettings is not varied until it is listed here, and its position in the list
    // decides which drawn bytes it gets.
    std::string* fields[] = {
        &s.fontsize,   &s.fontname,   &s.fontstyle,    &s.textalign,  &s.fontcolor, &s.lineheight,
        &s.textindent, &s.margintop,  &s.marginbottom, &s.marginleft, &s.bgimage,   &s.bgcolor,
        &s.hfontsize,  &s.hfontstyle, &s.hfontname,    &s.hcolor,     &s.htextalign};
    for (std::string* f : fields)
        if (in.oneIn(4)) *f = randomSettingValue(in);
}

ConversionSettings randomSettings(FuzzInput& in) {
    // Starting from the defaults keeps every setting that is not drawn below at a usable value.
    ConversionSettings s = DefaultSettings();
    s.check1 = in.flag();
    s.check2 = in.flag();
    s.pre = in.flag();
    s.check4 = in.flag();
    s.check5 = in.flag();
    // In the other cases the text settings stay at their defaults, so that many runs work with an
    // ordinary page and not only with broken styles.
    if (in.oneIn(3)) randomiseFields(in, s);
    return s;
}

// What the settings dialog does: cancelled, applied with random controls, or (as a settings
// file edited by hand would leave them) odd values in the fields.
void runSettingsDialog(FuzzInput& in, ConversionSettings& s) {
    switch (in.choice(3)) {
        case 0:
            return;
        case 1: {
            // The form is filled from the current settings first, so a control that is not drawn
            // below keeps the value it would show in the dialog.
            SettingsForm f = FillSettingsForm(s);
            f.keepFormatting = in.flag();
            f.autoRecode = in.flag();
            f.autoUrls = in.flag();
            f.removeLineBreaks = in.flag();
            f.removeSpaces = in.flag();
            // choice(count) stays below count, so each index names an entry of its list. "Nothing
            // chosen" is not tried.
            const auto index = [&in](std::size_t count) {
                return static_cast<int>(in.choice(count));
            };
            f.fontSize = index(FontSizePresets.size());
            f.fontStyle = index(FontStyleChoices.size());
            f.fontName = index(FontNames.size());
            f.fontColor = index(ColorPresets.size());
            f.background = index(ColorPresets.size());
            f.alignment = index(AlignmentChoices.size());
            f.headingSize = index(HeadingSizePresets.size());
            f.headingFontName = index(FontNames.size());
            f.headingColor = index(ColorPresets.size());
            f.headingAlignment = index(HeadingAlignmentChoices.size());
            f.headingStyle = index(HeadingStyleChoices.size());
            // The number boxes keep what their filter lets through, as typing into them does.
            for (std::string* box :
                 {&f.firstLineIndent, &f.leftIndent, &f.lineSpacing, &f.paragraphSpacing})
                if (in.flag()) *box = NumericEntryFilter(randomUtf8(in, false));
            // Unlike the number boxes, the picture name goes in unfiltered and may hold quotes,
            // braces or characters outside Windows-1251.
            if (in.oneIn(3)) f.backgroundPicture = randomUtf8(in, false);
            // The settings are replaced as a whole by what the form yields, not merged field by
            // field.
            s = StoreSettingsForm(f);
            return;
        }
        default:
            randomiseFields(in, s);
            return;
    }
}

// ---------------------------------------------------------------------------------------
// The run's folder and the file-dialog answers.

constexpr std::string_view kExistingFiles[] = {"text.txt", "page.htm", "raw.txt", "noext",
                                               "sub/inner.txt"};
// These are missing when the run starts. A command that saves under one of them creates it, so a
// later step may find it there.
constexpr std::string_view kMissingFiles[] = {"new.htm",   "missing.txt", "new page.html",
                                              "Новый.txt", "x",           "sub/new.txt"};
// The list mixes files with a missing name and the folder "sub", so a batch also meets entries it
// cannot read as text.
constexpr std::string_view kListNames[] = {"text.txt",    "raw.txt", "noext",
                                           "missing.txt", "sub",     "page.htm"};

void writeFolder(FuzzInput& in, const std::filesystem::path& folder, const ConversionSettings& s,
                 const PageTemplate& t) {
    // The subfolder has to exist before inner.txt is written into it, and the file answers name it
    // as well.
    std::filesystem::create_directory(folder / "sub");
    const std::string text = randomText(in, 512, false);
    // Half of the time the file is stored as Windows-1251 and half as UTF-8, so opening it has to
    // deal with either encoding.
    WriteBytes(folder / "text.txt", in.flag() ? text : Cp1251ToUtf8(text));
    std::string page;
    // When no page can be made of the text, page.htm holds the plain text, so the file exists in
    // every run.
    if (!TextToHtmlPage(text, s, t, page)) page = text;
    WriteBytes(folder / "page.htm", page);
    WriteBytes(folder / "raw.txt", in.bytes(256));
    WriteBytes(folder / "noext", randomText(in, 256, true));
    WriteBytes(folder / "sub/inner.txt", randomText(in, 128, false));
    // Help documents: some there, some missing, some no RTF at all.
    for (const std::string_view help : {kAboutDocument, kGuideDocument, kHtmlIntroDocument}) {
        // Each help document is left out, written as a small RTF text, or filled with raw bytes,
        // independently of the others.
        switch (in.choice(3)) {
            case 0:
                break;
            case 1:
                WriteBytes(folder / help, "{\\rtf1\\ansi " + randomText(in, 128, false) + "\\par}");
                break;
            default:
                WriteBytes(folder / help, in.bytes(128));
                break;
        }
    }
}

// Draws what the user picks in a file dialog: nothing, one file that exists, one that does not, a
// folder, or a list of several names. The names are not checked against the folder, so a file made
// by an earlier command may be chosen too.
FileDialogResult randomFileAnswer(FuzzInput& in, const std::filesystem::path& folder) {
    const std::string dir = folder.string();
    switch (in.choice(5)) {
        case 0:
            return {};  // cancelled
        case 1:
            return {true, dir + "/" + std::string(in.pick(kExistingFiles))};
        case 2:
            return {true, dir + "/" + std::string(in.pick(kMissingFiles))};
        case 3:
            return {true, dir + "/sub"};
        default: {  // several files: the folder, then the names, separated by CR
            std::string list = dir;
            // Even a single name is put after a CR, so a list with one entry also occurs. The same
            // name may be drawn twice.
            const auto names = in.intInRange(1, 3);
            for (std::int64_t i = 0; i < names; ++i)
                list += "\r" + std::string(in.pick(kListNames));
            return {true, list};
        }
    }
}

// ---------------------------------------------------------------------------------------
// The trace.

std::string shownPath(std::string text, const std::filesystem::path& folder) {
    // The temporary folder differs from run to run, and replacing it keeps the traces of one input
    // comparable. The folder must not be empty: an empty search text would be found again at the
    // same place without end.
    const std::string dir = folder.string();
    for (size_t at = text.find(dir); at != std::string::npos; at = text.find(dir, at))
        text.replace(at, dir.size(), "<dir>");
    return text;
}

// Escapes only line breaks, quotes and backslashes, and passes the rest on as UTF-8. Document text
// is in Windows-1251 and goes through ShowDocumentText instead.
std::string quote(std::string_view utf8) {
    std::string out = "\"";
    for (const char c : utf8) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '"' || c == '\\')
            out += std::string("\\") + c;
        else
            out += c;
    }
    return out + "\"";
}

std::string describeStep(const CommandRun& run, const CommandStep& step) {
    // The line is built from the selection stored in the step and the answers still waiting in
    // run.ui. It must therefore be made after the answers are drawn and before the command runs,
    // which may use them up.
    std::string s = "#" + std::to_string(step.number) + " " + step.command->path + " | cursor " +
                    std::to_string(step.selectionStart) + " selection " +
                    std::to_string(step.selectionLength) + " | clipboard " +
                    quote(run.ui.clipboard) + " | values";
    for (const std::string& v : run.ui.values) s += " " + quote(v);
    s += " | colors";
    for (const std::string& c : run.ui.colors) s += " " + quote(c);
    s += " | files";
    for (const FileDialogResult& f : run.ui.files)
        s += f.confirmed ? " " + quote(shownPath(f.text, run.folder)) : " cancel";
    return s;
}

const char* kindName(DocumentKind kind) {
    switch (kind) {
        case DocumentKind::Bytes:
            return "bytes";
        case DocumentKind::PlainText:
            return "plain text";
        case DocumentKind::Page:
            return "page";
    }
    // Reached only with a value outside the three names. Having no default label lets the compiler
    // point out a kind that was added but not handled.
    return "?";
}

// A selection is sound when it lies within the text: start 5 and length 3 in a text of 7
// characters reach 8 and fail. A length that reads as negative fails too, although the driver sets
// negative ones before a command.
bool selectionSound(const Editor& e) {
    return e.selectionStart() >= 0 && e.selectionLength() >= 0 &&
           e.selectionStart() + e.selectionLength() <= e.textLength();
}

bool insideFolder(const std::filesystem::path& file, const std::filesystem::path& folder) {
    // Both paths are compared as text after "." and ".." are resolved; symbolic links are not
    // followed.
    const std::string f = file.lexically_normal().string();
    // The slash keeps a neighbour with a longer name out: "/tmp/run2/x" does not begin with
    // "/tmp/run/". The folder must come without a slash of its own at the end, or nothing would
    // match.
    const std::string d = folder.lexically_normal().string() + "/";
    return f.compare(0, d.size(), d) == 0 && f.find("/../") == std::string::npos;
}

// Yes when snapshot is one of the pages the batch wrote for the dialog's list of several files.
bool isBatchPage(std::string_view snapshot, const FileDialogResult& list) {
    if (!list.confirmed) return false;
    const size_t firstCr = list.text.find('\r');
    // Without a CR the answer names a single file, which is not a batch.
    if (firstCr == std::string::npos) return false;
    const std::filesystem::path folder = list.text.substr(0, firstCr);
    std::string_view names = std::string_view(list.text).substr(firstCr + 1);
    // For "/tmp/r" followed by "text.txt" and "sub", the page names belonging to both are tried in
    // turn. Any match will do, not just the last name, because the list may end in a missing file
    // or a folder.
    for (;;) {
        // For the last name find() gives npos, and substr() then takes all that is left.
        const size_t cr = names.find('\r');
        const std::string page =
            PageFileNameFor((folder / std::string(names.substr(0, cr))).string());
        if (ReadBytes(page) == snapshot) return true;
        if (cr == std::string_view::npos) return false;
        names.remove_prefix(cr + 1);
    }
}

bool holdsFileLongerThan(const std::filesystem::path& folder, std::size_t limit) {
    // An error while opening the folder or stepping through it ends the walk, and the answer is no
    // unless a longer file was met before. A file of exactly limit bytes does not count as longer.
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec) && it->file_size(ec) > limit) return true;
    return false;
}

}  // namespace

const std::vector<NamedCommand>& AllCommands() {
    // Built once and not changed afterwards: RunRandomCommands and its steps keep pointers into
    // this list. The order matters as well, since a drawn number picks a command by its position,
    // and moving entries makes a stored input run other commands.
    static const std::vector<NamedCommand> all = [] {
        std::vector<NamedCommand> c;
        flatten(MainMenuTable(), "", true, c);
        flatten(ContextMenuTable(), "", true, c);
        const ButtonCommands b = MainWindowButtonCommands();
        c.push_back({"Text-->Html", b.textToHtml, true});
        c.push_back({"Html-->Text", b.htmlToText, true});
        c.push_back({"Браузер", b.browser, true});
        return c;
    }();
    return all;
}

CommandRun::CommandRun(const std::filesystem::path& runFolder)
    : folder(runFolder), state(editor, ui, Locations::ForProgramDir(runFolder)) {
    // These are starting values; RunRandomCommands replaces the settings with drawn ones before it
    // makes the document.
    state.pageTemplate = BuildPageTemplate();
    state.settings = DefaultSettings();
    // Help documents are looked for in the run's own folder alone, where writeFolder leaves some
    // of them out or fills them with raw bytes.
    state.locations.helpDirs = {runFolder};
}

// Prepares a document and a folder, then repeats one cycle: draw a command, a selection and the
// dialog answers, note the state, run the command and check what it left. Every choice comes from
// in, in a fixed order, so adding, removing or moving a draw changes what a stored input does from
// there on.
CommandRunResult RunRandomCommands(FuzzInput& in, CommandRunObserver* observer,
                                   const CommandRunOptions& options) {
    CommandRunResult result;
    std::vector<const NamedCommand*> commands;
    for (const NamedCommand& c : AllCommands())
        if (!options.only || options.only(c)) commands.push_back(&c);
    // With an empty list there would be no valid index to draw, so the run ends before a folder is
    // made.
    if (commands.empty()) return result;

    // Declared before run, so the folder is removed only after the program state that works in it
    // is gone.
    TempDir dir;
    CommandRun run(dir.path());
    ProgramState& state = run.state;
    TextBuffer& editor = run.editor;

    // The document.
    state.settings = randomSettings(in);
    // The cast relies on the kinds having the values 0 to 2. Their order decides which kind a
    // stored input starts with.
    run.kind = static_cast<DocumentKind>(in.choice(3));
    switch (run.kind) {
        case DocumentKind::Bytes:
            editor.setText(in.bytes(options.maxDocumentBytes));
            break;
        case DocumentKind::PlainText:
            // As after opening a text file.
            state.DocumentText = randomText(in, options.maxDocumentBytes, true);
            editor.setText(state.DocumentText);
            break;
        case DocumentKind::Page: {
            // As after "Text-->Html": the page in the editor, its text in the snapshot.
            const std::string text = randomText(in, options.maxDocumentBytes, in.flag());
            std::string page;
            if (!TextToHtmlPage(text, state.settings, state.pageTemplate, page)) page = text;
            // The text goes into the editor first because the snapshot is taken from there. Once
            // the page stands in its place, Undo leads back to the text.
            editor.setText(text);
            TakeUndoSnapshot(state);
            state.DocumentText = page;
            editor.setText(page);
            // Searched for only now, since the position has to belong to the page and not to the
            // text that was in the editor before.
            state.BodyStart = FindBody(editor);
            break;
        }
    }
    writeFolder(in, run.folder, state.settings, state.pageTemplate);
    // The dialog draws its answers while a command is running, so a command that opens it uses up
    // input and shifts all later draws.
    run.ui.settingsDialog = [&in](ConversionSettings& s) { runSettingsDialog(in, s); };
    result.trace.push_back(std::string("document (") + kindName(run.kind) +
                           "): " + ShowDocumentText(editor.textView()));
    if (observer) observer->started(run);

    bool outgrown = false;
    // The run ends at the command limit, when the input is used up, or when the document or a file
    // has grown too large. An input spent on the document and the folder runs no command at all.
    for (std::size_t n = 0; n < options.maxCommands && !in.empty() && !outgrown; ++n) {
        CommandStep step;
        step.number = n;
        step.command = commands[in.choice(commands.size())];

        // Where the user stands and what the dialogs will answer.
        const Pos length = editor.textLength();
        // The upper bound is included, so the caret may also stand after the last character.
        editor.setSelectionStart(in.intInRange(0, length));
        switch (in.choice(4)) {
            case 0:
                break;
            case 1:
                // A selection forwards from the caret: with 10 characters and the caret at 4 the
                // length is 0 to 6.
                editor.setSelectionLength(in.intInRange(0, length - editor.selectionStart()));
                break;
            case 2:
                // A negative length reaches backwards, at most to the start of the text: with the
                // caret at 4 it is 0 to -4.
                editor.setSelectionLength(-in.intInRange(0, editor.selectionStart()));
                break;
            default:
                // This is set even with the caret at 0, where the case above would not go below
                // zero.
                editor.setSelectionLength(-1);
                break;
        }
        // Otherwise the clipboard keeps what it held after the last step, while the dialog answers
        // below are cleared so that none is carried over to another command.
        if (in.oneIn(3)) run.ui.clipboard = randomUtf8(in, true);
        run.ui.values.clear();
        run.ui.colors.clear();
        run.ui.files.clear();
        for (auto i = in.intInRange(0, 2); i > 0; --i)
            run.ui.values.push_back(randomUtf8(in, false));
        for (auto i = in.intInRange(0, 1); i > 0; --i) run.ui.colors.push_back(randomColorCode(in));
        for (auto i = in.intInRange(0, 1); i > 0; --i)
            run.ui.files.push_back(randomFileAnswer(in, run.folder));

        // Read back from the editor after the selection is set, because the values it reports may
        // differ from those drawn, as with a negative length.
        step.textBefore = editor.text();
        step.selectionStart = editor.selectionStart();
        step.selectionLength = editor.selectionLength();
        // A missing snapshot and a snapshot of an empty text both read as "" here; the flag on the
        // next line tells them apart.
        step.undoBefore = UndoSnapshotText(state).value_or(std::string());
        step.snapshotBefore = UndoSnapshotTaken(state);
        // Copied before the command can take it from the queue, since the checks below need to
        // know what was answered.
        const FileDialogResult fileAnswer =
            run.ui.files.empty() ? FileDialogResult{} : run.ui.files.front();
        // These lists grow over the whole run. Their sizes at this point let the checks below look
        // at just what this command added.
        const std::size_t dialogsBefore = run.ui.fileDialogs.size();
        const std::size_t openedBefore = run.ui.opened.size();
        const std::size_t noticesBefore = run.ui.notices.size();
        const std::size_t questionsBefore = run.ui.choiceQuestions.size();
        const std::size_t progressBefore = run.ui.progress.size();
        result.trace.push_back(describeStep(run, step));
        // The observer hears of the step before it runs, so the step is known even if the command
        // brings the process down.
        if (observer) observer->beforeCommand(run, step);

        std::vector<std::string> failures;
        // An exception is recorded as a failure and does not end the run here, so the state the
        // command left behind is still checked.
        try {
            step.command->command(state);
        } catch (const std::exception& e) {
            failures.push_back(std::string("threw: ") + e.what());
        } catch (...) {
            failures.push_back("threw something that is no std::exception");
        }
        ++result.commandsRun;
        if (editor.textView() != step.textBefore) ++result.documentChanges;

        if (!selectionSound(editor))
            failures.push_back("selection " + std::to_string(editor.selectionStart()) + "+" +
                               std::to_string(editor.selectionLength()) + " outside the text of " +
                               std::to_string(editor.textLength()));
        const bool snapshotAfter = UndoSnapshotTaken(state);
        const std::string undoAfter = UndoSnapshotText(state).value_or(std::string());
        if (step.snapshotBefore && !snapshotAfter)
            failures.push_back("the undo snapshot was taken back");
        // Worked out from the flag and the text. A command that takes a new snapshot equal to the
        // old one goes unnoticed, so it is not counted as having taken one.
        step.tookSnapshot = snapshotAfter != step.snapshotBefore || undoAfter != step.undoBefore;
        // Two commands leave another text there by design: a batch leaves its last page, and
        // the paragraph spacing sets its two margins one after the other, each with its own
        // snapshot, so the page with the new top margin stays.
        const bool otherSnapshot =
            (runs(*step.command, OpenTextFiles) && isBatchPage(undoAfter, fileAnswer)) ||
            runs(*step.command, AskPageParagraphSpacing);
        if (step.tookSnapshot && undoAfter != step.textBefore && !otherSnapshot)
            failures.push_back("the undo snapshot is not the text the command found: " +
                               ShowDocumentText(undoAfter));
        if (runs(*step.command, UndoCommand)) {
            // With no snapshot to go back to, Undo must leave the text as it found it.
            const std::string& expected = step.snapshotBefore ? step.undoBefore : step.textBefore;
            if (editor.textView() != expected)
                failures.push_back("Undo did not bring back the snapshot");
        }
        // Each newly opened file has to lie in the run's folder and hold the preview of the
        // document as it is after the command, written in the charset of the settings.
        for (std::size_t i = openedBefore; i < run.ui.opened.size(); ++i) {
            if (!insideFolder(run.ui.opened[i], run.folder))
                failures.push_back("opened outside the run's folder: " + run.ui.opened[i].string());
            else if (ReadBytes(run.ui.opened[i]) !=
                     DocumentInCharset(previewOf(state), state.settings.charset))
                failures.push_back("the browser was given a file that is not the document");
        }
        // These commands may not alter the text. They are recognised by their function, so one
        // that is reached through a lambda is not checked here.
        for (const PlainCommand keeps : {CopyCommand, SelectAllCommand, SaveCommand, SaveAsCommand,
                                         PreviewCommand, SettingsCommand})
            if (runs(*step.command, keeps) && editor.textView() != step.textBefore)
                failures.push_back("changed the document");
        // A file chosen in the save dialog (with the extension of the entry chosen, when it
        // had none) holds the document, unless the user was told why not or kept an old file
        // of that name at the question.
        // The list of pictures not found from a new folder follows a page that was written.
        const bool toldWhyNot =
            run.ui.notices.size() > noticesBefore &&
            !run.ui.notices.back().starts_with(std::string(kPicturesNotFoundMessage));
        // The file is compared only when the dialog was really shown and confirmed with a single
        // name. A new question rules the check out, as the user may have kept the old file. The
        // enum is written with its namespace because the driver has a DocumentKind of its own.
        if (runs(*step.command, SaveAsCommand) && !toldWhyNot &&
            run.ui.choiceQuestions.size() == questionsBefore && fileAnswer.confirmed &&
            fileAnswer.text.find('\r') == std::string::npos &&
            run.ui.fileDialogs.size() > dialogsBefore &&
            ReadBytes(NameWithFilterExtension(fileAnswer.text, run.ui.fileDialogs.back().second,
                                              fileAnswer.filter)) !=
                DocumentInCharset(editor.textView(), state.settings.charset,
                                  IsHtmlText(editor.textView()) ? vantorel::DocumentKind::Page
                                                                : vantorel::DocumentKind::Text))
            failures.push_back("the chosen file does not hold the document");
        for (std::size_t i = progressBefore; i < run.ui.progress.size(); ++i)
            if (run.ui.progress[i] < 0 || run.ui.progress[i] > 100)
                failures.push_back("progress " + std::to_string(run.ui.progress[i]));

        for (const std::string& f : failures) {
            // The trace number comes first, so a failure can be matched with its line in the
            // trace.
            result.failures.push_back("#" + std::to_string(n) + " " + step.command->path + ": " +
                                      f);
            if (observer) observer->failed(run, step, f);
        }
        if (observer) observer->afterCommand(run, step);
        // Growing past the limit ends the run without counting as a failure. The folder is
        // searched only after a command that showed a file dialog, which spares the walk on the
        // other steps.
        outgrown = editor.textView().size() > options.maxGrownBytes ||
                   (run.ui.fileDialogs.size() > dialogsBefore &&
                    holdsFileLongerThan(run.folder, options.maxGrownBytes));
        // Later commands would only repeat the first fault.
        if (!failures.empty()) break;
    }
    return result;
}

std::string ShowDocumentText(std::string_view text, std::size_t limit) {
    // The limit counts bytes of the document, not of the longer escaped output. As the text is
    // Windows-1251, cutting it cannot split a character.
    const bool cut = text.size() > limit;
    if (cut) text = text.substr(0, limit);
    std::string out = "\"";
    static constexpr char hex[] = "0123456789abcdef";
    for (const char c : text) {
        // Where char is signed, a Cyrillic letter would be negative, pass for a control character
        // and give a wrong index into hex.
        const auto b = static_cast<unsigned char>(c);
        // Tabs and other control characters come out as two hex digits, a tab as \x09. 0x98 is
        // treated the same way because Windows-1251 assigns it no character.
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '"' || c == '\\')
            out += std::string("\\") + c;
        else if (b < 0x20 || b == 0x7F || b == 0x98)
            out += std::string("\\x") + hex[b >> 4] + hex[b & 15];
        else
            out += Cp1251ToUtf8(std::string_view(&c, 1));
    }
    out += "\"";
    // The dots stand outside the closing quote, so they cannot be taken for part of the document.
    if (cut) out += "...";
    return out;
}

}  // namespace vantorel::test
