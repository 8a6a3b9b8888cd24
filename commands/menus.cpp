// SPDX-License-Identifier: GPL-2.0-or-later
#include "commands/menus.h"

#include <string_view>

#include "commands/conversion_commands.h"
#include "commands/document_commands.h"
#include "commands/heading_commands.h"
#include "commands/page_commands.h"
#include "commands/paragraph_commands.h"
#include "commands/program_commands.h"
#include "commands/program_state.h"
#include "commands/selection_commands.h"
#include "core/code_pages.h"
#include "core/help_documents.h"

namespace vantorel {
namespace {

using Entries = std::vector<MenuEntry>;

// ---------------------------------------------------------------------------------------
// The families of values: each table is written once and mapped through the command of the
// menu that shows it.

struct Choice {
    std::string_view caption;
    // The views in these tables point at string literals, which last as long as the program, so a
    // command may keep a view without copying the characters.
    std::string_view value;
};

struct Declaration {
    std::string_view caption;
    std::string_view property;  // with its colon
    std::string_view value;
};

struct AskedDeclaration {
    std::string_view caption;
    std::string_view property;
    // Held by reference: the prompt has to be an object of static storage, or the constexpr table
    // below could not be built.
    const Prompt& prompt;
};

constexpr std::string_view kOther = "Другой";
constexpr std::string_view kOtherName = "Другое";  // of a font name

constexpr std::string_view kFontSizes[] = {"8pt", "9pt", "10pt", "11pt", "12pt", "14pt", "16pt"};
constexpr std::string_view kHeadingFontSizes[] = {"12pt", "14pt", "16pt", "18pt", "20pt",
                                                  "24pt", "30pt", "36pt", "48pt"};

// The property stands in each row because one submenu mixes weight, slant and decoration. The last
// two rows share a property and differ only in the value.
constexpr Declaration kFontStyles[] = {
    {"Утолщенный", "font-weight:", "bold"},
    {"Курсив", "font-style:", "italic"},
    {"Подчеркнутый", "text-decoration:", "underline"},
    {"Надчеркнутый", "text-decoration:", "overline"},
};
// "Обычный" writes font-style only, so it is the counterpart of "Курсив"; the underline belongs to
// another property.
constexpr Declaration kHeadingFontStyles[] = {
    {"Обычный", "font-style:", "normal"},
    {"Курсив", "font-style:", "italic"},
    {"Подчеркнутый", "text-decoration:", "underline"},
};

constexpr std::string_view kFontNames[] = {"Arial", "Courier", "Times New Roman"};

constexpr Choice kFontColors[] = {
    {"Черный", "#000000"},       {"Белый", "#ffffff"},         {"Красный", "#dc143c"},
    {"Синий", "#0000ff"},        {"Зеленый", "#32cd32"},       {"Темно-зеленый", "#006400"},
    {"Темно-синий", "#000080"},  {"Темно-красный", "#b22222"}, {"Желтый", "#ffd700"},
    {"Темно-желтый", "#e0c700"}, {"Коричневый", "#a0522d"},
};
constexpr Choice kHeadingColors[] = {
    {"Черный", "#000000"},        {"Темно-синий", "#000080"},      {"Темно-красный", "#b22222"},
    {"Темно-зеленый", "#006400"}, {"Темно-коричневый", "#a0522d"},
};

// A heading is aligned left, right or centred; paragraphs also on both sides.
constexpr Choice kAlignments[] = {
    {"По левому краю", "left"},
    {"По правому краю", "right"},
    {"По центру", "center"},
    {"По обоим краям", "justify"},
};
// Counts from the front of kAlignments: entries 0 to 2 go to headings and entry 3, "justify", is
// left out. Reordering that table, or adding a row before its last, changes what the heading menu
// offers.
constexpr size_t kHeadingAlignments = 3;

// The rows carry no unit. The paragraph menu passes "pt" with each of them, and the whole-text
// menu goes through AskPageValueInPoints, so a row whose value is not in points does not fit here.
constexpr AskedDeclaration kIndents[] = {
    {"Начала абзаца", "text-indent:", kFirstLineIndentPrompt},
    {"От левого края", "margin-left:", kLeftIndentPrompt},
    {"От правого края", "margin-right:", kRightIndentPrompt},
    {"Междустрочный интервал", "line-height:", kLineSpacingPrompt},
};

constexpr Choice kBackgrounds[] = {
    {"Белый", "#ffffff"},          {"Светло-серый", "#e6e6e6"},
    {"Серый", "#c0c0c0"},          {"Темно-серый", "#a0a0a0"},
    {"Светло-голубой", "#00ffff"}, {"Голубой", "#00c0ff"},
    {"Светло-зеленый", "#80ff80"}, {"Зеленый", "#00ff00"},
    {"Сине-зеленый", "#40e0d0"},   {"Светло-фиолетовый", "#f0f8ff"},
};

struct PictureChoice {
    std::string_view caption;
    std::string_view wrapper;
};
constexpr PictureChoice kPictures[] = {
    {"Без обтекания текстом", kPictureCentred},
    {"Обтекать текстом справа", kPictureFloatLeft},
    {"Обтекать текстом слева", kPictureFloatRight},
};

struct HelpChoice {
    std::string_view caption;
    std::string_view document;
};
constexpr HelpChoice kHelpDocuments[] = {
    {"О программе", kAboutDocument},
    {"Работа с программой", kGuideDocument},
    {"Кратко об Html", kHtmlIntroDocument},
};

constexpr std::string_view kFontSizeMenu = "Размер шрифта";
constexpr std::string_view kFontStyleMenu = "Стиль шрифта";
constexpr std::string_view kFontNameMenu = "Имя шрифта";
constexpr std::string_view kFontColorMenu = "Цвет шрифта";
constexpr std::string_view kAlignmentMenu = "Выравнивание";
constexpr std::string_view kIndentsMenu = "Отступы";
// "Вставка" has it twice: hidden in "Фон", and on its own.
constexpr std::string_view kBackgroundPictureEntry = "Рисунок фона";

// A font name as a style attribute writes it: a name of several words in single quotes.
std::string inlineFontName(std::string_view name) {
    // "Arial" comes back bare and "Times New Roman" as 'Times New Roman'. Only a blank brings the
    // quotes, and they are single because a double quote would end an attribute written in double
    // quotes.
    if (name.find(' ') == std::string_view::npos) return std::string(name);
    return "'" + std::string(name) + "'";
}

// A font name as the page's stylesheet writes it: in double quotes.
std::string stylesheetFontName(std::string_view name) { return "\"" + std::string(name) + "\""; }

// ---------------------------------------------------------------------------------------
// Entries.

MenuEntry cmd(std::string_view caption, Command command) {
    // The braces fill MenuEntry by position: kind, caption, command, visible, children, shortcut.
    // A field added or moved in that struct has to be followed in each helper here and in the
    // "Недавние файлы" row of fileMenu.
    return {MenuEntry::Kind::Action, std::string(caption), std::move(command), true, {}, {}};
}

// A submenu has children and an empty command, so running it through RunCommand does nothing.
MenuEntry sub(std::string_view caption, Entries children) {
    return {MenuEntry::Kind::Submenu, std::string(caption), {}, true, std::move(children), {}};
}

MenuEntry sep() { return {MenuEntry::Kind::Separator, {}, {}, true, {}, {}}; }

// Takes the entry by value and returns it, so it can be wrapped around cmd inside a table. One
// string may hold two shortcuts parted by a semicolon, as "Повторить" does.
MenuEntry keys(std::string_view shortcut, MenuEntry e) {
    e.shortcut = shortcut;
    return e;
}

// The entry keeps its place in the tree with its caption and command; FindMenuEntry does not look
// at visible and still finds it.
MenuEntry hidden(MenuEntry e) {
    e.visible = false;
    return e;
}

// An entry the menu shows but that has nothing to do.
MenuEntry inert(std::string_view caption) { return cmd(caption, {}); }

// How one menu writes a declaration, and its entries that ask for the value first.
struct StyleFamily {
    // Receives the property with its colon and the value apart, for example "font-size:" and
    // "12pt"; the function behind it decides where the declaration is written.
    std::function<void(ProgramState&, std::string_view property, std::string_view value)> set;
    // Kept per menu because the quotes around a font name depend on whether it lands in a style
    // attribute or in the stylesheet.
    std::string (*fontName)(std::string_view name);
    Command otherSize, otherName, otherColor;
};

// The command outlives the StyleFamily, which is a local of the menu builder, so set is copied
// into it. The value is owned as a string because fontName returns a temporary. The property stays
// a view and must therefore come from a literal or one of the tables.
Command declare(const StyleFamily& f, std::string_view property, std::string value) {
    return [set = f.set, property, value = std::move(value)](ProgramState& st) {
        set(st, property, value);
    };
}

// The four font submenus that "Весь текст", "Абзац" and "Выделенный текст" share.
Entries fontMenus(const StyleFamily& f) {
    Entries sizes, styles, names, colors;
    for (const std::string_view size : kFontSizes)
        sizes.push_back(cmd(size, declare(f, "font-size:", std::string(size))));
    // "Другой" goes last, after the fixed sizes, and runs the family's own command, since asking
    // for a value differs from menu to menu.
    sizes.push_back(cmd(kOther, f.otherSize));
    for (const Declaration& d : kFontStyles)
        styles.push_back(cmd(d.caption, declare(f, d.property, std::string(d.value))));
    // The caption shows the plain name while the declaration gets the one fontName has quoted, so
    // the quotes never appear in the menu.
    for (const std::string_view name : kFontNames)
        names.push_back(cmd(name, declare(f, "font-family:", f.fontName(name))));
    names.push_back(cmd(kOtherName, f.otherName));
    for (const Choice& c : kFontColors)
        colors.push_back(cmd(c.caption, declare(f, "color:", std::string(c.value))));
    colors.push_back(cmd(kOther, f.otherColor));
    return {sub(kFontSizeMenu, std::move(sizes)), sub(kFontStyleMenu, std::move(styles)),
            sub(kFontNameMenu, std::move(names)), sub(kFontColorMenu, std::move(colors))};
}

// By default the whole table is used. A count above its four rows would read past the end, as
// nothing here checks it.
Entries alignments(const StyleFamily& f, size_t count = std::size(kAlignments)) {
    Entries e;
    for (size_t i = 0; i < count; ++i)
        e.push_back(cmd(kAlignments[i].caption,
                        declare(f, "text-align:", std::string(kAlignments[i].value))));
    return e;
}

Entries headingLevels() {
    Entries e;
    // The level stays a character throughout: '3' is appended to "H" to give the caption "H3" and
    // is passed on to MakeHeading as '3'. It is captured by value because the loop variable is
    // gone when the command runs.
    for (const char level : std::string_view("123456"))
        e.push_back(
            cmd(std::string("H") + level, [level](ProgramState& st) { MakeHeading(st, level); }));
    return e;
}

// "Абзац": each item writes one declaration into the style attribute of the paragraph tag.
Entries paragraphMenu() {
    // Filled by position: the setter, the quoting of font names, then the commands for another
    // size, name and colour. The last three share one type, so swapping them would compile and put
    // the wrong question behind an entry.
    const StyleFamily f{
        SetParagraphStyle, inlineFontName,
        [](ProgramState& st) { AskParagraphStyle(st, "font-size:", kFontSizePrompt, "pt"); },
        [](ProgramState& st) { AskParagraphStyle(st, "font-family:", kFontNamePrompt, ""); },
        ChooseParagraphColor};
    Entries indents;
    // The commands capture d by reference. That holds after the loop because d names an element of
    // kIndents, which has static storage; over a local table the reference would dangle.
    for (const AskedDeclaration& d : kIndents)
        indents.push_back(cmd(d.caption, [&d](ProgramState& st) {
            AskParagraphStyle(st, d.property, d.prompt, "pt");
        }));
    Entries e = fontMenus(f);
    e.push_back(sub(kAlignmentMenu, alignments(f)));
    e.push_back(sub(kIndentsMenu, std::move(indents)));
    return e;
}

// "Заголовки": each style item writes one whole declaration into the heading tag.
Entries headingMenu() {
    // SetHeadingStyle takes one finished declaration, so property and value are joined when the
    // menu is built: "font-size:" and "24pt" become "font-size:24pt". The inner lambda owns that
    // string, and so the arguments may be temporaries.
    const auto style = [](std::string_view property, std::string_view value) {
        return [declaration = std::string(property) + std::string(value)](ProgramState& st) {
            SetHeadingStyle(st, declaration);
        };
    };
    Entries sizes, colors, styles, names, aligns;
    for (const std::string_view size : kHeadingFontSizes)
        sizes.push_back(cmd(size, style("font-size:", size)));
    for (const Choice& c : kHeadingColors)
        colors.push_back(cmd(c.caption, style("color:", c.value)));
    colors.push_back(cmd(kOther, ChooseHeadingColor));
    for (const Declaration& d : kHeadingFontStyles)
        styles.push_back(cmd(d.caption, style(d.property, d.value)));
    // inlineFontName returns a temporary string, which lives until the end of this statement;
    // style has copied it into the declaration by then.
    for (const std::string_view name : kFontNames)
        names.push_back(cmd(name, style("font-family:", inlineFontName(name))));
    // Stops at kHeadingAlignments instead of the table's size, which keeps "justify" out of this
    // menu.
    for (size_t i = 0; i < kHeadingAlignments; ++i)
        aligns.push_back(cmd(kAlignments[i].caption, style("text-align:", kAlignments[i].value)));
    return {
        sub("Изменить размер шрифта", std::move(sizes)),
        sub("Изменить цвет шрифта", std::move(colors)),
        sub("Изменить стиль шрифта", std::move(styles)),
        sub("Изменить имя шрифта", std::move(names)),
        sub(kAlignmentMenu, std::move(aligns)),
        sub("Преобразовать абзац в заголовок", headingLevels()),
        cmd("Преобразовать заголовок в абзац", HeadingToParagraph),
    };
}

// "Выделенный текст": each item wraps the selection in a span with one declaration.
Entries selectedTextMenu() {
    // The three "other" entries are plain functions of the selection commands, so no lambda has to
    // supply a property, prompt or unit.
    const StyleFamily f{WrapSelectionInSpan, inlineFontName, SpanFontSizeOther, SpanFontNameOther,
                        SpanColorOther};
    Entries e = fontMenus(f);
    // Uses the same function as "Объединить абзацы" in the context menu; only the JoinMode
    // differs.
    e.push_back(cmd("Авторский формат",
                    [](ProgramState& st) { JoinParagraphs(st, JoinMode::AuthorFormat); }));
    return e;
}

// "Весь текст": each entry sets one declaration of the page's "p {" rule.
Entries wholeTextMenu() {
    // Font names take double quotes here because the declaration goes into the stylesheet and not
    // into an attribute.
    const StyleFamily f{
        SetPageStyle, stylesheetFontName,
        [](ProgramState& st) { AskPageValueInPoints(st, "font-size:", kFontSizePrompt); },
        AskPageFontName, ChoosePageFontColor};
    Entries indents;
    for (const AskedDeclaration& d : kIndents)
        indents.push_back(cmd(
            d.caption, [&d](ProgramState& st) { AskPageValueInPoints(st, d.property, d.prompt); }));
    // Added by hand and not as a row of kIndents, since that table also feeds the "Абзац" menu,
    // where this entry would then appear too.
    indents.push_back(cmd("Интервал между абзацами", AskPageParagraphSpacing));
    Entries e = fontMenus(f);
    e.push_back(sub(kAlignmentMenu, alignments(f)));
    e.push_back(sub(kIndentsMenu, std::move(indents)));
    return e;
}

// "Недавние файлы" has a kind of its own with neither command nor children, so the table only
// marks where the list belongs; the files have to be filled in by whatever shows the menu.
Entries fileMenu() {
    return {
        cmd("Открыть текстовый файл", OpenTextFileCommand),
        keys("Ctrl+O", cmd("Открыть файл HTML", OpenHtmlFileCommand)),
        keys("Ctrl+S", cmd("Сохранить", SaveCommand)),
        keys("Ctrl+Shift+S", cmd("Сохранить как...", SaveAsCommand)),
        sep(),
        {MenuEntry::Kind::RecentFiles, "Недавние файлы", {}, true, {}, {}},
        sep(),
        // The buttons' commands from the keyboard.
        keys("Ctrl+Return", cmd("Преобразовать Text-->Html", TextToHtmlCommand)),
        keys("Ctrl+Shift+Return", cmd("Преобразовать Html-->Text", HtmlToTextCommand)),
        keys("F9", cmd("Браузер", PreviewCommand)),
    };
}

// Two kinds of undo stand side by side: "Отменить" puts the snapshot back, while "Отменить шаг"
// and "Повторить" walk the history. The undo and redo shortcuts belong to the history steps alone.
Entries editorMenu() {
    return {
        cmd("Отменить", UndoCommand),
        keys("Ctrl+Z", cmd("Отменить шаг", UndoStepCommand)),
        keys("Ctrl+Shift+Z; Ctrl+Y", cmd("Повторить", RedoStepCommand)),
        sep(),
        cmd("Вырезать", CutCommand),
        cmd("Копировать", CopyCommand),
        cmd("Вставить", PasteCommand),
        cmd("Удалить", DeleteCommand),
        cmd("Выделить все", SelectAllCommand),
        sep(),
        keys("F5", cmd("Просмотр", PreviewPaneCommand)),
        hidden(inert(" ")),
    };
}

Entries insertMenu() {
    Entries pictures, backgrounds;
    // The wrapper is copied out of the row as a view, so the command refers to the constant's
    // characters and not to the loop variable.
    for (const PictureChoice& p : kPictures)
        pictures.push_back(cmd(
            p.caption, [wrapper = p.wrapper](ProgramState& st) { InsertPicture(st, wrapper); }));
    for (const Choice& c : kBackgrounds)
        backgrounds.push_back(
            cmd(c.caption, [color = c.value](ProgramState& st) { SetBodyBgColor(st, color); }));
    backgrounds.push_back(cmd("Выбрать цвет", ChooseBodyBgColor));
    // These two stay in the submenu unseen. The visible "Рисунок фона" stands one level higher and
    // runs the same command, so a search by path can reach either: with "Фон" in the path it finds
    // the hidden one.
    backgrounds.push_back(hidden(sep()));
    backgrounds.push_back(hidden(cmd(kBackgroundPictureEntry, SetBackgroundPicture)));
    return {
        sub("Рисунок", std::move(pictures)),
        sub("Ссылка",
            {cmd("HTTP и FTP адрес",
                 [](ProgramState& st) { MakeLinkFromSelection(st, SelectionLink::Web); }),
             cmd("E-mail адрес",
                 [](ProgramState& st) { MakeLinkFromSelection(st, SelectionLink::Email); }),
             hidden(inert("FTP-адрес")), hidden(inert("2х4")), hidden(inert("3х4")),
             hidden(inert("4х4")), hidden(inert("Другая"))}),
        sub("Заголовок", headingLevels()),
        sub("Фон", std::move(backgrounds)),
        cmd(kBackgroundPictureEntry, SetBackgroundPicture),
        cmd("Оглавление", MakeTableOfContentsCommand),
    };
}

Entries recodeMenu() {
    Entries e;
    // The entries follow the code page table row by row, so a page added there appears here by
    // itself. Each command keeps only the row's id.
    for (const CodePageInfo& row : CyrillicCodePages())
        e.push_back(
            cmd(row.menuCaption, [page = row.id](ProgramState& st) { RecodeCommand(st, page); }));
    return e;
}

Entries helpMenu() {
    Entries e;
    // The command keeps the document's view by value; the caption is used only for the menu.
    for (const HelpChoice& h : kHelpDocuments)
        e.push_back(cmd(h.caption, [document = h.document](ProgramState& st) {
            ShowHelpCommand(st, document);
        }));
    return e;
}

}  // namespace

// Builds a fresh tree on each call, which the caller owns. A top-level entry may be a plain
// command, as "Установки" is, so code that walks the result cannot take each one for a submenu.
std::vector<MenuEntry> MainMenuTable() {
    return {
        sub("Файл", fileMenu()),           sub("Редактор", editorMenu()),
        sub("Вставка", insertMenu()),      hidden(inert("Обработка")),
        cmd("Установки", SettingsCommand), sub("Кодировка", recodeMenu()),
        sub("Справка", helpMenu()),
    };
}

// Built from the same helpers as the main menu but returned as a separate tree, so a change made
// to an entry in one does not show in the other. "Отмена (Undo)" runs the same UndoCommand as
// "Отменить" in the main menu.
std::vector<MenuEntry> ContextMenuTable() {
    return {
        cmd("Отмена (Undo)", UndoCommand),
        sep(),
        sub("Весь текст", wholeTextMenu()),
        sub("Заголовки", headingMenu()),
        sub("Абзац", paragraphMenu()),
        sub("Выделенный текст", selectedTextMenu()),
        sep(),
        cmd("Объединить абзацы", [](ProgramState& st) { JoinParagraphs(st, JoinMode::Paragraph); }),
        cmd("Разъединить абзацы", SplitParagraph),
    };
}

void RunCommand(ProgramState& state, const Command& command) {
    // Inert entries, submenus and separators carry an empty std::function, and calling one would
    // throw std::bad_function_call. The test also comes before the Step, so such an entry opens
    // none.
    if (!command) return;
    // Has to be a named object: it then lives until the function ends and spans the whole command,
    // also when that throws. An unnamed temporary would be destroyed before the command ran.
    const Editor::Step step(state.editor);
    command(state);
}

// Filled by position, so the order has to match the fields of ButtonCommands.
ButtonCommands MainWindowButtonCommands() {
    return {TextToHtmlCommand, HtmlToTextCommand, PreviewCommand};
}

// Works on its own copy and returns it. The path is a reference, so it must not point into a list
// that is moved into recent, where the erase would shift or destroy it.
std::vector<std::string> WithRecentFile(std::vector<std::string> recent, const std::string& path) {
    // Erasing before inserting moves a known file to the front instead of listing it twice: with
    // a, b, c and the path b the result is b, a, c. Paths are compared character by character, so
    // two spellings of one file count as two.
    std::erase(recent, path);
    recent.insert(recent.begin(), path);
    // The newest stands first, so cutting the tail drops the files opened longest ago.
    if (recent.size() > kRecentFilesKept) recent.resize(kRecentFilesKept);
    return recent;
}

// Goes down one level for each caption, so "Вставка", "Фон" leads to the submenu "Фон" inside
// "Вставка". The pointer returned points into tree and is good only while that tree exists
// unchanged. An empty path gives null.
const MenuEntry* FindMenuEntry(const std::vector<MenuEntry>& tree,
                               std::initializer_list<std::string_view> path) {
    const std::vector<MenuEntry>* level = &tree;
    const MenuEntry* found = nullptr;
    for (const std::string_view caption : path) {
        // Null here means the previous caption named an entry that is not a submenu while the path
        // still goes on.
        if (!level) return nullptr;
        found = nullptr;
        // The first entry with the caption wins, so of two equal captions on one level the second
        // cannot be reached. Separators are passed over, as otherwise an empty caption would match
        // one.
        for (const MenuEntry& e : *level)
            if (!e.isSeparator() && e.caption == caption) {
                found = &e;
                break;
            }
        if (!found) return nullptr;
        level = found->isSubmenu() ? &found->children : nullptr;
    }
    return found;
}

}  // namespace vantorel
