/*
 * Builds the main menu, the context menu and the window's three button commands as plain data, and
 * finds an entry of such a tree by its captions. Small helpers turn a caption and a few constants
 * into a MenuEntry whose command takes the ProgramState; the menu functions group these into
 * submenus, and MainMenuTable and ContextMenuTable assemble the trees from them. A table is built
 * anew at each call and holds no program state, which reaches a command when it is run. Many
 * commands keep pointers or views to text, so what the helpers are given must outlive the table,
 * as string literals do.
 */
#include "core/menus.h"

#include "convert/background.h"
#include "convert/codepages.h"
#include "convert/html_to_text.h"
#include "convert/links.h"
#include "convert/text_files.h"
#include "convert/text_to_html.h"
#include "core/document_commands.h"
#include "markup/headings.h"
#include "markup/paragraph_structure.h"
#include "markup/paragraph_style.h"
#include "markup/spans.h"
#include "markup/whole_text_style.h"

namespace vantorel {
namespace {

using Entries = std::vector<MenuEntry>;

// Fills MenuEntry by position: kind, caption, command, visible, children. A change in the field
// order has to be repeated in cmd, sub and sep. Without a second argument the command stays empty,
// so an entry may be an action and still have nothing to run.
MenuEntry cmd(std::string caption, Command command = {}) {
    return {MenuEntry::Kind::Action, std::move(caption), std::move(command), true, {}};
}

// The children come by value and are moved in, so a list built in a local variable is handed over
// with std::move without copying its tree; that variable is spent afterwards.
MenuEntry sub(std::string caption, Entries children) {
    return {MenuEntry::Kind::Submenu, std::move(caption), {}, true, std::move(children)};
}

MenuEntry sep() { return {MenuEntry::Kind::Separator, {}, {}, true, {}}; }

// Works on its own copy and returns it, so it can wrap the result of another helper inside a list.
// A hidden action keeps its place and its command, and FindMenuEntry, which does not look at the
// flag, still finds it.
MenuEntry hidden(MenuEntry e) {
    e.visible = false;
    return e;
}

// Entries of one family, none wired yet: the markup commands hang on these captions.
Entries captions(std::initializer_list<const char*> list) {
    Entries out;
    // cmd copies the text into a std::string, so the entries do not depend on the list once this
    // returns.
    for (const char* c : list) out.push_back(cmd(c));
    return out;
}

// The source code page is captured by value; the encoding entries share RecodeCommand and differ
// in this value alone.
MenuEntry recode(std::string caption, CodePage from) {
    return cmd(std::move(caption), [from](ProgramState& st) { RecodeCommand(st, from); });
}

// The command keeps the pointer, not a copy of the text. A literal such as "#e6e6e6" lives long
// enough; the c_str() of a local string would be gone by the time the entry is chosen.
MenuEntry background(std::string caption, const char* color) {
    return cmd(std::move(caption), [color](ProgramState& st) { SetBodyBgColor(st, color); });
}

// Serves two menus, "Заголовок" of the main menu and "Преобразовать абзац в заголовок" of the
// context menu, so a change here shows in both.
Entries headingLevels() {
    Entries e;
    // The level stays a character: '3' is appended to "H" for the caption "H3" and goes to
    // MakeHeading as '3', not as the number 3. It is captured by value because the loop variable
    // no longer exists when the command runs.
    for (const char level : std::string_view("123456"))
        e.push_back(
            cmd(std::string("H") + level, [level](ProgramState& st) { MakeHeading(st, level); }));
    return e;
}

// "Абзац": each item writes one declaration into the style attribute of the paragraph tag.
MenuEntry paragraphStyle(std::string caption, const char* property, const char* value) {
    // The property brings its own colon and the value has none, as in "font-size:" and "8pt"; a
    // new entry has to keep to that split. Both pointers are stored as they are, so they must lead
    // to literals.
    return cmd(std::move(caption),
               [property, value](ProgramState& st) { SetParagraphStyle(st, property, value); });
}
// The counterpart of paragraphStyle for a value the user types. The suffix is "pt" where a size or
// a distance is asked for and empty for a font name, which takes no unit.
MenuEntry askParagraphStyle(std::string caption, const char* property, const char* promptCaption,
                            const char* question, const char* suffix) {
    // [=] copies the four pointers, not the texts behind them. The caption is not used inside, so
    // it is not captured and can be moved into the entry.
    return cmd(std::move(caption), [=](ProgramState& st) {
        AskParagraphStyle(st, property, promptCaption, question, suffix);
    });
}
Entries paragraphMenu() {
    Entries sizes;
    // One string is both caption and CSS value: choosing "12pt" sets "font-size:" to "12pt". A
    // size added here must therefore be readable in the menu and valid in CSS.
    for (const char* size : {"8pt", "9pt", "10pt", "11pt", "12pt", "14pt", "16pt"})
        sizes.push_back(paragraphStyle(size, "font-size:", size));
    sizes.push_back(askParagraphStyle("Другой", "font-size:", "Ввод размера шрифта",
                                      "Введите размер шрифта (1-2 цифры):", "pt"));
    // The array ends with this function, but the entries do not refer to it: the caption is copied
    // into a string, and the pointer taken from the pair leads to a literal.
    const std::pair<const char*, const char*> colors[] = {
        {"Черный", "#000000"},       {"Белый", "#ffffff"},         {"Красный", "#dc143c"},
        {"Синий", "#0000ff"},        {"Зеленый", "#32cd32"},       {"Темно-зеленый", "#006400"},
        {"Темно-синий", "#000080"},  {"Темно-красный", "#b22222"}, {"Желтый", "#ffd700"},
        {"Темно-желтый", "#e0c700"}, {"Коричневый", "#a0522d"}};
    Entries colorEntries;
    for (const auto& [caption, code] : colors)
        colorEntries.push_back(paragraphStyle(caption, "color:", code));
    colorEntries.push_back(cmd("Другой", ChooseParagraphColor));
    // A braced list copies its elements into the vector, so MenuEntry and the command in it must
    // stay copyable; std::move on the lists spares a copy on the way into sub, not this one.
    return {
        sub("Размер шрифта", std::move(sizes)),
        sub("Стиль шрифта", {paragraphStyle("Утолщенный", "font-weight:", "bold"),
                             paragraphStyle("Курсив", "font-style:", "italic"),
                             paragraphStyle("Подчеркнутый", "text-decoration:", "underline"),
                             paragraphStyle("Надчеркнутый", "text-decoration:", "overline")}),
        sub("Имя шрифта", {paragraphStyle("Arial", "font-family:", "Arial"),
                           paragraphStyle("Courier", "font-family:", "Courier"),
                           paragraphStyle("Times New Roman", "font-family:", "'Times New Roman'"),
                           askParagraphStyle("Другое", "font-family:", "Ввод имени шрифта",
                                             "Введите имя шрифта:", "")}),
        sub("Цвет шрифта", std::move(colorEntries)),
        sub("Выравнивание", {paragraphStyle("По левому краю", "text-align:", "left"),
                             paragraphStyle("По правому краю", "text-align:", "right"),
                             paragraphStyle("По центру", "text-align:", "center"),
                             paragraphStyle("По обоим краям", "text-align:", "justify")}),
        sub("Отступы",
            {askParagraphStyle("Начала абзаца", "text-indent:", "Ввод отступа",
                               "Введите размер отступа первой строки абзаца:", "pt"),
             askParagraphStyle("От левого края", "margin-left:", "Ввод отступа",
                               "Введите размер отступа от левого края:", "pt"),
             askParagraphStyle("От правого края", "margin-right:", "Ввод отступа",
                               "Введите размер отступа от правого края:", "pt"),
             askParagraphStyle("Междустрочный интервал", "line-height:", "Ввод размера интервала",
                               "Введите размер интервала между строками:", "pt")}),
    };
}

// "Заголовки": each style item writes one whole declaration into the heading tag.
MenuEntry headingStyle(std::string caption, const char* declaration) {
    // Here property, colon and value are one string, as in "color:#000080", unlike the pair that
    // paragraphStyle takes.
    return cmd(std::move(caption),
               [declaration](ProgramState& st) { SetHeadingStyle(st, declaration); });
}
Entries headingMenu() {
    Entries sizes;
    for (const char* size :
         {"12pt", "14pt", "16pt", "18pt", "20pt", "24pt", "30pt", "36pt", "48pt"})
        sizes.push_back(cmd(size, [size](ProgramState& st) {
            // The text is joined when the command runs: "font-size:" and "24pt" give
            // "font-size:24pt". Joining it earlier and passing it to headingStyle would leave that
            // command with a pointer into a temporary string.
            SetHeadingStyle(st, std::string("font-size:") + size);
        }));
    return {
        sub("Изменить размер шрифта", std::move(sizes)),
        sub("Изменить цвет шрифта",
            {headingStyle("Черный", "color:#000000"), headingStyle("Темно-синий", "color:#000080"),
             headingStyle("Темно-красный", "color:#b22222"),
             headingStyle("Темно-зеленый", "color:#006400"),
             headingStyle("Темно-коричневый", "color:#a0522d"), cmd("Другой", ChooseHeadingColor)}),
        sub("Изменить стиль шрифта", {headingStyle("Обычный", "font-style:normal"),
                                      headingStyle("Курсив", "font-style:italic"),
                                      headingStyle("Подчеркнутый", "text-decoration:underline")}),
        sub("Изменить имя шрифта",
            {headingStyle("Arial", "font-family:Arial"),
             headingStyle("Courier", "font-family:Courier"),
             headingStyle("Times New Roman", "font-family:'Times New Roman'")}),
        sub("Выравнивание", {headingStyle("По левому краю", "text-align:left"),
                             headingStyle("По правому краю", "text-align:right"),
                             headingStyle("По центру", "text-align:center")}),
        sub("Преобразовать абзац в заголовок", headingLevels()),
        cmd("Преобразовать заголовок в абзац", HeadingToParagraph),
    };
}

// "Выделенный текст": each item wraps the selection in a span with one declaration.
MenuEntry span(std::string caption, std::string_view property, std::string_view value) {
    // The views are copied, the characters are not; a std::string made on the spot as an argument
    // would be destroyed before the entry is chosen.
    return cmd(std::move(caption),
               [property, value](ProgramState& st) { WrapSelectionInSpan(st, property, value); });
}

// The three picture entries differ in this wrapper alone. It is captured as a view, so the text it
// shows must outlive the menu.
MenuEntry picture(std::string caption, std::string_view wrapper) {
    return cmd(std::move(caption), [wrapper](ProgramState& st) { InsertPicture(st, wrapper); });
}

Entries selectedTextMenu() {
    // A lambda rather than a variable, so that the finished list can be placed straight into the
    // braces below as a temporary, which sub moves from.
    const auto sizes = [] {
        Entries e;
        for (const char* size : {"8pt", "9pt", "10pt", "11pt", "12pt", "14pt", "16pt"})
            e.push_back(span(size, "font-size:", size));
        e.push_back(cmd("Другой", SpanFontSizeOther));
        return e;
    };
    // Fixes the property once for the colour entries; the caption and code pass through span, so
    // code has to be a literal here as well.
    const auto color = [](const char* caption, const char* code) {
        return span(caption, "color:", code);
    };
    // The last entry is no span: it joins paragraphs in AuthorFormat mode, whereas the entry at
    // the top level of the context menu calls the same function in Paragraph mode.
    return {
        sub("Размер шрифта", sizes()),
        sub("Стиль шрифта",
            {span("Утолщенный", "font-weight:", "bold"), span("Курсив", "font-style:", "italic"),
             span("Подчеркнутый", "text-decoration:", "underline"),
             span("Надчеркнутый", "text-decoration:", "overline")}),
        sub("Имя шрифта",
            {span("Arial", "font-family:", "Arial"), span("Courier", "font-family:", "Courier"),
             span("Times New Roman", "font-family:", "'Times New Roman'"),
             cmd("Другое", SpanFontNameOther)}),
        sub("Цвет шрифта", {color("Черный", "#000000"), color("Белый", "#ffffff"),
                            color("Красный", "#dc143c"), color("Синий", "#0000ff"),
                            color("Зеленый", "#32cd32"), color("Темно-зеленый", "#006400"),
                            color("Темно-синий", "#000080"), color("Темно-красный", "#b22222"),
                            color("Желтый", "#ffd700"), color("Темно-желтый", "#e0c700"),
                            color("Коричневый", "#a0522d"), cmd("Другой", SpanColorOther)}),
        cmd("Авторский формат",
            [](ProgramState& st) { JoinParagraphs(st, JoinMode::AuthorFormat); }),
    };
}

// "Весь текст": each entry sets one declaration of the page's "p {" rule.
MenuEntry pageStyle(std::string caption, const char* property, const char* value) {
    // As in paragraphStyle, property and value travel apart and the property ends in a colon, but
    // the target is the rule for the whole page and not the tag of one paragraph.
    return cmd(std::move(caption),
               [property, value](ProgramState& st) { SetPageStyle(st, property, value); });
}

Entries wholeTextMenu() {
    // The font names carry double quotes here, while the paragraph and selection menus write
    // 'Times New Roman' in single ones. A stylesheet rule takes either kind; inside a style
    // attribute delimited by double quotes, a double quote would end the attribute.
    return {
        sub("Размер шрифта",
            {pageStyle("8pt", "font-size:", "8pt"), pageStyle("9pt", "font-size:", "9pt"),
             pageStyle("10pt", "font-size:", "10pt"), pageStyle("11pt", "font-size:", "11pt"),
             pageStyle("12pt", "font-size:", "12pt"), pageStyle("14pt", "font-size:", "14pt"),
             pageStyle("16pt", "font-size:", "16pt"), cmd("Другой", AskPageFontSize)}),
        sub("Стиль шрифта", {pageStyle("Утолщенный", "font-weight:", "bold"),
                             pageStyle("Курсив", "font-style:", "italic"),
                             pageStyle("Подчеркнутый", "text-decoration:", "underline"),
                             pageStyle("Надчеркнутый", "text-decoration:", "overline")}),
        sub("Имя шрифта", {pageStyle("Arial", "font-family:", "\"Arial\""),
                           pageStyle("Courier", "font-family:", "\"Courier\""),
                           pageStyle("Times New Roman", "font-family:", "\"Times New Roman\""),
                           cmd("Другое", AskPageFontName)}),
        sub("Цвет шрифта",
            {pageStyle("Черный", "color:", "#000000"), pageStyle("Белый", "color:", "#ffffff"),
             pageStyle("Красный", "color:", "#dc143c"), pageStyle("Синий", "color:", "#0000ff"),
             pageStyle("Зеленый", "color:", "#32cd32"),
             pageStyle("Темно-зеленый", "color:", "#006400"),
             pageStyle("Темно-синий", "color:", "#000080"),
             pageStyle("Темно-красный", "color:", "#b22222"),
             pageStyle("Желтый", "color:", "#ffd700"),
             pageStyle("Темно-желтый", "color:", "#e0c700"),
             pageStyle("Коричневый", "color:", "#a0522d"), cmd("Другой", ChoosePageFontColor)}),
        sub("Выравнивание", {pageStyle("По левому краю", "text-align:", "left"),
                             pageStyle("По правому краю", "text-align:", "right"),
                             pageStyle("По центру", "text-align:", "center"),
                             pageStyle("По обоим краям", "text-align:", "justify")}),
        sub("Отступы",
            {cmd("Начала абзаца", AskPageFirstLineIndent), cmd("От левого края", AskPageLeftIndent),
             cmd("От правого края", AskPageRightIndent),
             cmd("Междустрочный интервал", AskPageLineSpacing),
             cmd("Интервал между абзацами", AskPageParagraphSpacing)}),
    };
}

Entries fileMenu() {
    // The two conversions stay in the table but are hidden along with the separator above them, so
    // that no stray line is left at the end of the menu.
    return {
        cmd("Открыть текстовый файл", OpenTextFiles),
        cmd("Открыть файл HTML", OpenHtmlFileCommand),
        cmd("Сохранить", SaveCommand),
        cmd("Сохранить как...", SaveAsCommand),
        hidden(sep()),
        hidden(cmd("Преобразовать Text-->Html", ConvertDocumentTextCommand)),
        hidden(cmd("Преобразовать Html-->Text", HtmlToTextCommand)),
    };
}

Entries editorMenu() {
    // Two entries share a source line, but the list is flat and its order runs from left to right:
    // undo, separator, cut, copy, paste and so on.
    return {
        cmd("Отменить", UndoCommand),          sep(),
        cmd("Вырезать", CutCommand),           cmd("Копировать", CopyCommand),
        cmd("Вставить", PasteCommand),         cmd("Удалить", DeleteCommand),
        cmd("Выделить все", SelectAllCommand), hidden(cmd(" ")),
    };
}

Entries insertMenu() {
    // "Рисунок фона" stands here twice with the same command, visible at this level and hidden
    // under "Фон". The path given to FindMenuEntry decides which of them is found.
    return {
        sub("Рисунок", {picture("Без обтекания текстом", kPictureCentred),
                        picture("Обтекать текстом справа", kPictureFloatLeft),
                        picture("Обтекать текстом слева", kPictureFloatRight)}),
        sub("Ссылка",
            {cmd("HTTP и FTP адрес",
                 [](ProgramState& st) { MakeLinkFromSelection(st, kSelectHttpAddressMessage); }),
             cmd("E-mail адрес",
                 [](ProgramState& st) { MakeLinkFromSelection(st, kSelectEmailAddressMessage); }),
             hidden(cmd("FTP-адрес")), hidden(cmd("2х4")), hidden(cmd("3х4")), hidden(cmd("4х4")),
             hidden(cmd("Другая"))}),
        sub("Заголовок", headingLevels()),
        sub("Фон",
            {background("Белый", "#ffffff"), background("Светло-серый", "#e6e6e6"),
             background("Серый", "#c0c0c0"), background("Темно-серый", "#a0a0a0"),
             background("Светло-голубой", "#00ffff"), background("Голубой", "#00c0ff"),
             background("Светло-зеленый", "#80ff80"), background("Зеленый", "#00ff00"),
             background("Сине-зеленый", "#40e0d0"), background("Светло-фиолетовый", "#f0f8ff"),
             cmd("Выбрать цвет", ChooseBodyBgColor), hidden(sep()),
             hidden(cmd("Рисунок фона", SetBackgroundPicture))}),
        cmd("Рисунок фона", SetBackgroundPicture),
    };
}

}  // namespace

std::vector<MenuEntry> MainMenuTable() {
    // "Обработка" and "Установки" are actions without a command, as are the entries of "Справка",
    // so code that runs entries of this table has to expect an empty command.
    return {
        sub("Файл", fileMenu()),
        sub("Редактор", editorMenu()),
        sub("Вставка", insertMenu()),
        hidden(cmd("Обработка")),
        cmd("Установки"),
        sub("Кодировка", {recode("DOS-->Windows-1251", CodePage::Dos),
                          recode("KOI-->Windows-1251", CodePage::Koi),
                          recode("MAC-->Windows-1251", CodePage::Mac),
                          recode("ISO-->Windows-1251", CodePage::Iso)}),
        sub("Справка", captions({"О программе", "Работа с программой", "Кратко об Html"})),
    };
}

// Returned by value like the main table: two calls give two separate trees, and an entry found in
// one is not an entry of the other.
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

ButtonCommands MainWindowButtonCommands() {
    // The three commands are bound by position, so their order must match that of ButtonCommands.
    // The first is TextToHtmlCommand, not the ConvertDocumentTextCommand of the hidden menu entry.
    return {TextToHtmlCommand, HtmlToTextCommand, PreviewCommand};
}

// Walks down one level per caption: {"Файл", "Сохранить"} finds "Файл" among the top entries, then
// searches its children. The result points into the given tree, so it is good while that tree
// lives unchanged; passing a temporary table leaves it dangling after the statement. An empty path
// gives null.
const MenuEntry* FindMenuEntry(const std::vector<MenuEntry>& tree,
                               std::initializer_list<std::string_view> path) {
    const std::vector<MenuEntry>* level = &tree;
    const MenuEntry* found = nullptr;
    for (const std::string_view caption : path) {
        // The previous caption named an entry that is no submenu, so a path that goes on below it
        // leads nowhere.
        if (!level) return nullptr;
        // Without this reset a caption missing at this level would leave the parent from the
        // previous round in place and pass for a match.
        found = nullptr;
        // Captions must match exactly, byte for byte, and the first of several equal ones wins.
        // Separators are passed over since their caption is empty and an empty path element would
        // match them.
        for (const MenuEntry& e : *level)
            if (!e.isSeparator() && e.caption == caption) {
                found = &e;
                break;
            }
        if (!found) return nullptr;
        // A null level is no failure yet: if this was the last caption, the loop ends and the
        // action itself is returned.
        level = found->isSubmenu() ? &found->children : nullptr;
    }
    return found;
}

}  // namespace vantorel
