// SPDX-License-Identifier: GPL-2.0-or-later
// Both menu trees as built in the window, against the program's captions: every entry,
// separator, submenu and hidden entry in order.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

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
        out += std::string(static_cast<size_t>(depth) * 2, ' ');
        if (!a->isVisible()) out += '~';
        out += a->isSeparator() ? "---" : a->text().toStdString();
        if (!a->shortcut().isEmpty())
            out += " [" + a->shortcut().toString(QKeySequence::PortableText).toStdString() + "]";
        out += '\n';
        if (a->menu()) describe(a->menu()->actions(), depth + 1, out);
    }
}

const char* const kMainMenu = R"(Файл
  Открыть текстовый файл
  Открыть файл HTML [Ctrl+O]
  Сохранить [Ctrl+S]
  Сохранить как... [Ctrl+Shift+S]
  ---
  Недавние файлы
  ~---
  ~Преобразовать Text-->Html
  ~Преобразовать Html-->Text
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

std::string contextMenuText() {
    std::string s = "Отмена (Undo)\n---\nВесь текст\n";
    s += styleFamily(1);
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
    s += "  Авторский формат\n---\nОбъединить абзацы\nРазъединить абзацы\n";
    return s;
}

struct Window {
    test::TempDir dir;
    MainWindow window{Locations::ForProgramDir(dir.path())};
};

QAction* findAction(const QList<QAction*>& actions, std::initializer_list<const char*> path) {
    QList<QAction*> level = actions;
    QAction* found = nullptr;
    for (const char* caption : path) {
        found = nullptr;
        for (QAction* a : level)
            if (a->text() == QString::fromUtf8(caption)) found = a;
        if (!found) return nullptr;
        level = found->menu() ? found->menu()->actions() : QList<QAction*>{};
    }
    return found;
}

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
    EXPECT_EQ(built.find('~'), std::string::npos);
}

TEST(MenuTrees, SettingsStandsOnTheBarWithoutSubmenu) {
    Window w;
    QAction* settings = findAction(w.window.menuBar()->actions(), {"Установки"});
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->menu(), nullptr);
}

TEST(MenuTrees, BothUndoEntriesPutTheSnapshotBack) {
    for (auto path : {std::initializer_list<const char*>{"Редактор", "Отменить"},
                      std::initializer_list<const char*>{"Отмена (Undo)"}}) {
        Window w;
        w.window.documentEditor()->setText("before");
        TakeUndoSnapshot(w.window.state());
        w.window.documentEditor()->setText("after");
        QAction* undo = findAction(w.window.menuBar()->actions(), path);
        if (!undo) undo = findAction(w.window.contextMenu()->actions(), path);
        ASSERT_NE(undo, nullptr);
        undo->trigger();
        EXPECT_EQ(w.window.documentEditor()->text(), "before");
    }
}

TEST(MenuTrees, EditorEntriesRunTheirCommands) {
    Window w;
    DocumentEditor* e = w.window.documentEditor();
    e->setText("one\r\ntwo");
    findAction(w.window.menuBar()->actions(), {"Редактор", "Выделить все"})->trigger();
    EXPECT_EQ(e->selectedText(), "one\r\ntwo");
    findAction(w.window.menuBar()->actions(), {"Редактор", "Удалить"})->trigger();
    EXPECT_EQ(e->text(), "");
    EXPECT_EQ(UndoSnapshotText(w.window.state()).value_or(""), "one\r\ntwo");
}

}  // namespace
}  // namespace vantorel
