// SPDX-License-Identifier: GPL-2.0-or-later
// Both menu trees as built in the window, against the program's captions: every entry,
// separator, submenu and hidden entry in order.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSet>

#include "app/access_letters.h"
#include "app/document_editor.h"
#include "app/main_window.h"
#include "commands/program_state.h"
#include "tests/support/test_support.h"

namespace vantorel {
namespace {

// One line per entry, two spaces of indent per level; "---" a separator; "~" marks a
// hidden entry; an entry's shortcut follows it in brackets; a submenu's entries follow it one
// level deeper.
void describe(const QList<QAction*>& actions, int depth, std::string& out) {
    for (QAction* a : actions) {
        // The indent is written before the hidden mark, so a hidden entry at depth 2 starts with
        // four spaces and then "~".
        out += std::string(static_cast<size_t>(depth) * 2, ' ');
        if (!a->isVisible()) out += '~';
        out += a->isSeparator() ? "---" : WithoutAccessLetter(a->text()).toStdString();
        // PortableText spells the keys the same way whatever the platform or language, so the
        // expected trees can hold "Ctrl+O" as plain text.
        if (!a->shortcut().isEmpty())
            out += " [" + a->shortcut().toString(QKeySequence::PortableText).toStdString() + "]";
        out += '\n';
        // The entry's own line is finished first, so its submenu follows directly below it. A
        // submenu is walked even when the entry that opens it is hidden.
        if (a->menu()) describe(a->menu()->actions(), depth + 1, out);
    }
}

// The comparison is exact to the byte. The hidden entry whose caption is a blank needs the space
// after its "~", so trimming trailing blanks here breaks the test. The closing bracket stands on a
// line of its own to give the last entry its newline.
const char* const kMainMenu = R"(Файл
  Открыть текстовый файл
  Открыть файл HTML [Ctrl+O]
  Сохранить [Ctrl+S]
  Сохранить как... [Ctrl+Shift+S]
  ---
  Недавние файлы
  ---
  Преобразовать Text-->Html [Ctrl+Return]
  Преобразовать Html-->Text [Ctrl+Shift+Return]
  Браузер [F9]
Редактор
  Отменить
  Отменить шаг [Ctrl+Z]
  Повторить [Ctrl+Shift+Z]
  ---
  Вырезать
  Копировать
  Вставить
  Удалить
  Выделить все
  ---
  Просмотр [F5]
  ~ 
  ---
  Найти... [Ctrl+F]
  Заменить... [Ctrl+H]
  Найти далее [F3]
  Найти назад [Shift+F3]
  Перейти к строке... [Ctrl+G]
  ---
  Номера строк
  Перенос строк
  ---
  Проверка орфографии
Вставка
  Рисунок
    Без обтекания текстом
    Обтекать текстом справа
    Обтекать текстом слева
  Ссылка
    HTTP и FTP адрес
    E-mail адрес
    ~FTP-адрес
    ~2х4
    ~3х4
    ~4х4
    ~Другая
  Заголовок
    H1
    H2
    H3
    H4
    H5
    H6
  Фон
    Белый
    Светло-серый
    Серый
    Темно-серый
    Светло-голубой
    Голубой
    Светло-зеленый
    Зеленый
    Сине-зеленый
    Светло-фиолетовый
    Выбрать цвет
    ~---
    ~Рисунок фона
  Рисунок фона
  Оглавление
~Обработка
Установки
Кодировка
  DOS-->Windows-1251
  KOI-->Windows-1251
  MAC-->Windows-1251
  ISO-->Windows-1251
Справка
  О программе
  Работа с программой
  Кратко об Html
)";

// The four font submenus that the whole text, the paragraph and the selection share.
std::string styleFamily(int depth) {
    // Depth 1 puts the four submenu captions after two spaces and their entries after four,
    // matching what describe() writes.
    const std::string in(static_cast<size_t>(depth) * 2, ' ');
    const std::string in2 = in + "  ";
    std::string s;
    s += in + "Размер шрифта\n";
    for (const char* c : {"8pt", "9pt", "10pt", "11pt", "12pt", "14pt", "16pt", "Другой"})
        s += in2 + c + "\n";
    s += in + "Стиль шрифта\n";
    for (const char* c : {"Утолщенный", "Курсив", "Подчеркнутый", "Надчеркнутый"})
        s += in2 + c + "\n";
    s += in + "Имя шрифта\n";
    for (const char* c : {"Arial", "Courier", "Times New Roman", "Другое"}) s += in2 + c + "\n";
    s += in + "Цвет шрифта\n";
    for (const char* c :
         {"Черный", "Белый", "Красный", "Синий", "Зеленый", "Темно-зеленый", "Темно-синий",
          "Темно-красный", "Желтый", "Темно-желтый", "Коричневый", "Другой"})
        s += in2 + c + "\n";
    return s;
}

// The window's context menu: the editor's own entries, then the tree of the tables.
std::string contextMenuText() {
    std::string s =
        "Вырезать [Ctrl+X]\nКопировать [Ctrl+C]\nВставить [Ctrl+V]\nВыделить все [Ctrl+A]\n---\n";
    // "Весь текст" comes last here because the level-one lines appended next are its submenu.
    s += "Отмена (Undo)\n---\nВесь текст\n";
    s += styleFamily(1);
    // The literal begins with the two spaces of a level-one entry. It ends with "Абзац" at level
    // zero, which becomes the parent of the styleFamily() lines that follow.
    s += R"(  Выравнивание
    По левому краю
    По правому краю
    По центру
    По обоим краям
  Отступы
    Начала абзаца
    От левого края
    От правого края
    Междустрочный интервал
    Интервал между абзацами
Заголовки
  Изменить размер шрифта
    12pt
    14pt
    16pt
    18pt
    20pt
    24pt
    30pt
    36pt
    48pt
  Изменить цвет шрифта
    Черный
    Темно-синий
    Темно-красный
    Темно-зеленый
    Темно-коричневый
    Другой
  Изменить стиль шрифта
    Обычный
    Курсив
    Подчеркнутый
  Изменить имя шрифта
    Arial
    Courier
    Times New Roman
  Выравнивание
    По левому краю
    По правому краю
    По центру
  Преобразовать абзац в заголовок
    H1
    H2
    H3
    H4
    H5
    H6
  Преобразовать заголовок в абзац
Абзац
)";
    s += styleFamily(1);
    // The paragraph's indents have four entries, one fewer than the whole text's: the spacing
    // between paragraphs is not among them. That is why this block is written out again and not
    // shared.
    s += R"(  Выравнивание
    По левому краю
    По правому краю
    По центру
    По обоим краям
  Отступы
    Начала абзаца
    От левого края
    От правого края
    Междустрочный интервал
Выделенный текст
)";
    s += styleFamily(1);
    // The selection has no alignment or indents. After its last entry the text returns to level
    // zero for the separator and the two paragraph commands.
    s += "  Авторский формат\n---\nОбъединить абзацы\nРазъединить абзацы\n";
    return s;
}

// The folder is declared first because the window's locations are built from its path. Members are
// destroyed in reverse order, so the window goes before its folder.
struct Window {
    test::TempDir dir;
    MainWindow window{Locations::ForProgramDir(dir.path())};
};

TEST(MenuTrees, MainMenuHasEveryEntryInOrder) {
    Window w;
    std::string built;
    describe(w.window.menuBar()->actions(), 0, built);
    EXPECT_EQ(built, kMainMenu);
}

TEST(MenuTrees, ContextMenuHasEveryEntryInOrderAndNoneHidden) {
    Window w;
    std::string built;
    describe(w.window.contextMenu()->actions(), 0, built);
    EXPECT_EQ(built, contextMenuText());
    // The expected text holds no "~", so this adds nothing to the comparison but a failure that
    // names a hidden entry as the cause.
    EXPECT_EQ(built.find('~'), std::string::npos);
}

// Every visible entry of every menu has an access letter while its caption has a letter left,
// none taken twice in one menu, and the captions stay the tables' ones besides it. The recent
// files' menu, skip, numbers its entries itself.
void expectAccessLetters(QWidget* menu, const std::string& path, const QMenu* skip) {
    // The set is new in each call, so a letter may be used again in another menu or submenu.
    QSet<QChar> taken;
    for (QAction* a : menu->actions()) {
        // A hidden entry takes no part: its letter is neither checked nor counted as taken.
        if (a->isSeparator() || !a->isVisible()) continue;
        const QString text = a->text();
        // Finds the "&" that stands before a letter. In "Сохранить &как..." it is at index 10, and
        // the access letter "к" at 11.
        const qsizetype amp = text.indexOf(QRegularExpression(QStringLiteral("&[^&]")));
        const std::string caption = path + " > " + WithoutAccessLetter(text).toStdString();
        if (amp < 0) {
            // Only when every letter of the caption is another entry's ("48pt" after "14pt",
            // "18pt", "24pt", "36pt").
            for (const QChar c : WithoutAccessLetter(text))
                if (c.isLetterOrNumber()) {
                    // The set holds the letters of the entries above this one, so an entry may go
                    // without a letter only if those above it have used up its characters.
                    EXPECT_TRUE(taken.contains(c.toLower())) << caption;
                }
            continue;
        }
        EXPECT_FALSE(taken.contains(text[amp + 1].toLower())) << caption;
        // Kept in lower case, since "Ф" and "ф" are the same key to the user.
        taken.insert(text[amp + 1].toLower());
        // The caption is passed on as the path, so a failure deep in the tree names the menus
        // leading to it. The skipped menu's own entry has been checked by now; its contents are
        // not.
        if (a->menu() && a->menu() != skip) expectAccessLetters(a->menu(), caption, skip);
    }
}

TEST(MenuTrees, EveryEntryHasAnAccessLetterOfItsOwn) {
    Window w;
    expectAccessLetters(w.window.menuBar(), "", w.window.recentFilesMenu());
    expectAccessLetters(w.window.contextMenu(), "context", nullptr);
    // The path is given in plain captions, although the text of the action found carries its "&".
    QAction* file = FindMenuAction(w.window.menuBar()->actions(), {"Файл"});
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->text(), QString::fromUtf8("&Файл"));
    QAction* saveAs = FindMenuAction(w.window.menuBar()->actions(), {"Файл", "Сохранить как..."});
    ASSERT_NE(saveAs, nullptr);
    EXPECT_EQ(saveAs->text(), QString::fromUtf8("Сохранить &как..."));  // С is Сохранить's
}

TEST(MenuTrees, SettingsStandsOnTheBarWithoutSubmenu) {
    Window w;
    QAction* settings = FindMenuAction(w.window.menuBar()->actions(), {"Установки"});
    ASSERT_NE(settings, nullptr);
    // describe() writes the same line for a plain entry and for one with an empty submenu, so the
    // tree comparison alone would not tell them apart.
    EXPECT_EQ(settings->menu(), nullptr);
}

TEST(MenuTrees, BothUndoEntriesPutTheSnapshotBack) {
    for (auto path : {std::initializer_list<const char*>{"Редактор", "Отменить"},
                      std::initializer_list<const char*>{"Отмена (Undo)"}}) {
        Window w;
        w.window.documentEditor()->setText("before");
        // Taken between the two texts, so the snapshot holds "before" while the editor goes on to
        // "after".
        TakeUndoSnapshot(w.window.state());
        w.window.documentEditor()->setText("after");
        QAction* undo = FindMenuAction(w.window.menuBar()->actions(), path);
        // The second path is an entry of the context menu, so the search of the bar finds nothing
        // and this one supplies the action.
        if (!undo) undo = FindMenuAction(w.window.contextMenu()->actions(), path);
        ASSERT_NE(undo, nullptr);
        undo->trigger();
        EXPECT_EQ(w.window.documentEditor()->text(), "before");
    }
}

TEST(MenuTrees, EditorEntriesRunTheirCommands) {
    Window w;
    DocumentEditor* e = w.window.documentEditor();
    e->setText("one\r\ntwo");
    FindMenuAction(w.window.menuBar()->actions(), {"Редактор", "Выделить все"})->trigger();
    EXPECT_EQ(e->selectedText(), "one\r\ntwo");
    // Deletes the selection made by the step above, which is the whole text, so the order of the
    // two commands matters.
    FindMenuAction(w.window.menuBar()->actions(), {"Редактор", "Удалить"})->trigger();
    EXPECT_EQ(e->text(), "");
    // The delete command must have taken a snapshot before changing the text. With no snapshot,
    // value_or gives an empty string and the comparison fails.
    EXPECT_EQ(UndoSnapshotText(w.window.state()).value_or(""), "one\r\ntwo");
}

}  // namespace
}  // namespace vantorel
