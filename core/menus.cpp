#include "core/menus.h"

#include "convert/codepages.h"
#include "convert/html_to_text.h"
#include "convert/links.h"
#include "convert/text_files.h"
#include "convert/text_to_html.h"
#include "core/document_commands.h"
#include "markup/headings.h"
#include "markup/paragraph_style.h"

namespace vantorel {
namespace {

using Entries = std::vector<MenuEntry>;

MenuEntry cmd(std::string caption, Command command = {}) {
    return {MenuEntry::Kind::Action, std::move(caption), std::move(command), true, {}};
}

MenuEntry sub(std::string caption, Entries children) {
    return {MenuEntry::Kind::Submenu, std::move(caption), {}, true, std::move(children)};
}

MenuEntry sep() { return {MenuEntry::Kind::Separator, {}, {}, true, {}}; }

MenuEntry hidden(MenuEntry e) {
    e.visible = false;
    return e;
}

// Entries of one family, none wired yet: the markup commands hang on these captions.
Entries captions(std::initializer_list<const char*> list) {
    Entries out;
    for (const char* c : list) out.push_back(cmd(c));
    return out;
}

MenuEntry recode(std::string caption, CodePage from) {
    return cmd(std::move(caption), [from](ProgramState& st) { RecodeCommand(st, from); });
}

Entries fontSizes() {
    return captions({"8pt", "9pt", "10pt", "11pt", "12pt", "14pt", "16pt", "Другой"});
}
Entries fontStyles() { return captions({"Утолщенный", "Курсив", "Подчеркнутый", "Надчеркнутый"}); }
Entries fontNames() { return captions({"Arial", "Courier", "Times New Roman", "Другое"}); }
Entries fontColors() {
    return captions({"Черный", "Белый", "Красный", "Синий", "Зеленый", "Темно-зеленый",
                     "Темно-синий", "Темно-красный", "Желтый", "Темно-желтый", "Коричневый",
                     "Другой"});
}
Entries alignments(bool justified) {
    Entries e = captions({"По левому краю", "По правому краю", "По центру"});
    if (justified) e.push_back(cmd("По обоим краям"));
    return e;
}
Entries headingLevels() {
    Entries e;
    for (const char level : std::string_view("123456"))
        e.push_back(
            cmd(std::string("H") + level, [level](ProgramState& st) { MakeHeading(st, level); }));
    return e;
}

// "Абзац": each item writes one declaration into the style attribute of the paragraph tag.
MenuEntry paragraphStyle(std::string caption, const char* property, const char* value) {
    return cmd(std::move(caption),
               [property, value](ProgramState& st) { SetParagraphStyle(st, property, value); });
}
MenuEntry askParagraphStyle(std::string caption, const char* property, const char* promptCaption,
                            const char* question, const char* suffix) {
    return cmd(std::move(caption), [=](ProgramState& st) {
        AskParagraphStyle(st, property, promptCaption, question, suffix);
    });
}
Entries paragraphMenu() {
    Entries sizes;
    for (const char* size : {"8pt", "9pt", "10pt", "11pt", "12pt", "14pt", "16pt"})
        sizes.push_back(paragraphStyle(size, "font-size:", size));
    sizes.push_back(askParagraphStyle("Другой", "font-size:", "Ввод размера шрифта",
                                      "Введите размер шрифта (1-2 цифры):", "pt"));
    const std::pair<const char*, const char*> colors[] = {
        {"Черный", "#000000"},       {"Белый", "#ffffff"},         {"Красный", "#dc143c"},
        {"Синий", "#0000ff"},        {"Зеленый", "#32cd32"},       {"Темно-зеленый", "#006400"},
        {"Темно-синий", "#000080"},  {"Темно-красный", "#b22222"}, {"Желтый", "#ffd700"},
        {"Темно-желтый", "#e0c700"}, {"Коричневый", "#a0522d"}};
    Entries colorEntries;
    for (const auto& [caption, code] : colors)
        colorEntries.push_back(paragraphStyle(caption, "color:", code));
    colorEntries.push_back(cmd("Другой", ChooseParagraphColor));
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
    return cmd(std::move(caption),
               [declaration](ProgramState& st) { SetHeadingStyle(st, declaration); });
}
Entries headingMenu() {
    Entries sizes;
    for (const char* size :
         {"12pt", "14pt", "16pt", "18pt", "20pt", "24pt", "30pt", "36pt", "48pt"})
        sizes.push_back(cmd(size, [size](ProgramState& st) {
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

Entries fileMenu() {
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
    return {
        cmd("Отменить", UndoCommand),          sep(),
        cmd("Вырезать", CutCommand),           cmd("Копировать", CopyCommand),
        cmd("Вставить", PasteCommand),         cmd("Удалить", DeleteCommand),
        cmd("Выделить все", SelectAllCommand), hidden(cmd(" ")),
    };
}

Entries insertMenu() {
    return {
        sub("Рисунок", captions({"Без обтекания текстом", "Обтекать текстом справа",
                                 "Обтекать текстом слева"})),
        sub("Ссылка",
            {cmd("HTTP и FTP адрес",
                 [](ProgramState& st) { MakeLinkFromSelection(st, kSelectHttpAddressMessage); }),
             cmd("E-mail адрес",
                 [](ProgramState& st) { MakeLinkFromSelection(st, kSelectEmailAddressMessage); }),
             hidden(cmd("FTP-адрес")), hidden(cmd("2х4")), hidden(cmd("3х4")), hidden(cmd("4х4")),
             hidden(cmd("Другая"))}),
        sub("Заголовок", headingLevels()),
        sub("Фон", {cmd("Белый"), cmd("Светло-серый"), cmd("Серый"), cmd("Темно-серый"),
                    cmd("Светло-голубой"), cmd("Голубой"), cmd("Светло-зеленый"), cmd("Зеленый"),
                    cmd("Сине-зеленый"), cmd("Светло-фиолетовый"), cmd("Выбрать цвет"),
                    hidden(sep()), hidden(cmd("Рисунок фона"))}),
        cmd("Рисунок фона"),
    };
}

}  // namespace

std::vector<MenuEntry> MainMenuTable() {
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

std::vector<MenuEntry> ContextMenuTable() {
    return {
        cmd("Отмена (Undo)", UndoCommand),
        sep(),
        sub("Весь текст",
            {sub("Размер шрифта", fontSizes()), sub("Стиль шрифта", fontStyles()),
             sub("Имя шрифта", fontNames()), sub("Цвет шрифта", fontColors()),
             sub("Выравнивание", alignments(true)),
             sub("Отступы", captions({"Начала абзаца", "От левого края", "От правого края",
                                      "Междустрочный интервал", "Интервал между абзацами"}))}),
        sub("Заголовки", headingMenu()),
        sub("Абзац", paragraphMenu()),
        sub("Выделенный текст", {sub("Размер шрифта", fontSizes()),
                                 sub("Стиль шрифта", fontStyles()), sub("Имя шрифта", fontNames()),
                                 sub("Цвет шрифта", fontColors()), cmd("Авторский формат")}),
        sep(),
        cmd("Объединить абзацы"),
        cmd("Разъединить абзацы"),
    };
}

ButtonCommands MainWindowButtonCommands() {
    return {TextToHtmlCommand, HtmlToTextCommand, PreviewCommand};
}

const MenuEntry* FindMenuEntry(const std::vector<MenuEntry>& tree,
                               std::initializer_list<std::string_view> path) {
    const std::vector<MenuEntry>* level = &tree;
    const MenuEntry* found = nullptr;
    for (const std::string_view caption : path) {
        if (!level) return nullptr;
        found = nullptr;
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
