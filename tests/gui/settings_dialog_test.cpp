// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/settings_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/cp1251.h"
#include "tests/gui/dialog_driver.h"

namespace vantorel {
namespace {

using test::TypeText;
using test::WhenModal;

// Finds a drop-down list by its number in the object name, so list(d, 7) looks for "ComboBox7".
// The result is null when the dialog has no such child. The first test asserts that lists 1 to 11
// exist, while other tests use the pointer directly, so renaming a list in the dialog breaks them
// here.
QComboBox* list(QWidget* dialog, int n) {
    return dialog->findChild<QComboBox*>(QStringLiteral("ComboBox%1").arg(n));
}
// Same lookup for the edit boxes. Boxes 1 to 4 hold numbers (first-line indent, left margin, line
// interval, paragraph spacing) and box 5 holds the path of the background picture.
QLineEdit* box(QWidget* dialog, int n) {
    return dialog->findChild<QLineEdit*>(QStringLiteral("EditBox%1").arg(n));
}
// Looks for the button base class, so click() and text() work whichever button class the dialog
// uses. A name that matches nothing gives null.
QAbstractButton* button(QWidget* dialog, const char* name) {
    return dialog->findChild<QAbstractButton*>(name);
}
// Copies the entry texts in list order, so one comparison checks the count, the order and the
// wording together.
QStringList entries(QComboBox* combo) {
    QStringList all;
    for (int i = 0; i < combo->count(); ++i) all.append(combo->itemText(i));
    return all;
}
// Builds the expected Russian texts from UTF-8 literals. Entry order is kept, which matters
// because the tests select by index.
QStringList utf8List(std::initializer_list<const char*> texts) {
    QStringList all;
    for (const char* t : texts) all.append(QString::fromUtf8(t));
    return all;
}

// Opens the dialog over owner, lets act do what the user does, then closes it by the named
// button ("ApplyButton", "CancelButton") or, for "", by the title-bar button.
void useDialog(QWidget& owner, ConversionSettings& settings,
               std::function<void(SettingsDialog*)> act, const char* closeBy) {
    // Copied into a string that the lambda below captures by value, so the callback does not
    // depend on the caller's pointer.
    const std::string closer = closeBy;
    // Registered before the dialog is opened, because ShowSettingsDialog returns after the dialog
    // has been closed. Registered afterwards, the callback would come too late to act on it.
    WhenModal([act, closer](QWidget* modal) {
        auto* dialog = qobject_cast<SettingsDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        // A failed ASSERT inside act returns from act alone, so the closing below still runs and
        // the test is not left waiting in an open dialog.
        act(dialog);
        if (closer.empty())
            dialog->close();
        else
            button(dialog, closer.c_str())->click();
    });
    // The settings go in by reference. The dialog is filled from them, and storing writes back to
    // the same object, which is why callers compare it right after this call.
    ShowSettingsDialog(&owner, settings);
}

// Fixes the whole visible state for DefaultSettings: captions, list contents, selected indexes,
// numbers and ticks. A changed default or a reordered list shows up here first, and the other
// tests rely on these indexes.
TEST(SettingsDialog, ControlsAfterTheFirstFilling) {
    QWidget owner;
    ConversionSettings settings = DefaultSettings();
    // No dialog belongs to a fresh owner until the first use. The check after the use below shows
    // that opening is what builds it.
    EXPECT_EQ(BuiltSettingsDialog(&owner), nullptr);
    useDialog(
        owner, settings,
        [](SettingsDialog* d) {
            EXPECT_EQ(d->windowTitle(), "Настроки конвертирования");
            // The 22 presets take indexes 0 to 21, from "Черный" to "Белый", so an entry added for
            // a colour outside the presets lands at index 22.
            const QStringList colours =
                utf8List({"Черный",       "Темно-синий",    "Темно-красный", "Темно-зеленый",
                          "Сине-зеленый", "Фиолетовый",     "Коричневый",    "Светло-коричневый",
                          "Желтый",       "Светло-желтый",  "Зеленый",       "Светло-зеленый",
                          "Красный",      "Светло-красный", "Оранжевый",     "Синий",
                          "Светло-синий", "Светло-голубой", "Темно-серый",   "Серый",
                          "Светло-серый", "Белый"});
            // The background list holds the same presets backwards: "Белый" is index 0 and
            // "Черный" is index 21. One index therefore means different colours in list 5 and in
            // lists 4 and 9.
            QStringList reversed = colours;
            std::reverse(reversed.begin(), reversed.end());
            // The start-up colours "#0" and "#e0e0e0" match no preset: each is its list's own
            // entry, after the presets, and selected.
            reversed.append("#e0e0e0");
            QStringList fontColours = colours;
            fontColours.append("#0");
            const QStringList fonts = {"Arial", "Courier", "'Times New Roman'"};
            // Each row gives the list number, its entries and the index selected for the default
            // settings. Row 1 selects index 2, which is "10", and row 7 selects index 3, which is
            // "16".
            const struct {
                int n;
                QStringList entries;
                int selected;
            } lists[] = {
                {1, {"8", "9", "10", "11", "12", "14", "16", "18"}, 2},
                {2, utf8List({"Обычный", "Утолщенный", "Курсив"}), 0},
                {3, fonts, 0},
                {4, fontColours, 22},
                {5, reversed, 22},
                {6, utf8List({"По левому краю", "По центру", "По правому краю", "По ширине"}), 0},
                {7, {"10", "12", "14", "16", "18", "20", "24", "30", "36"}, 3},
                {8, fonts, 0},
                {9, fontColours, 22},
                {10, utf8List({"По левому краю", "По центру", "По правому краю"}), 1},
                {11, utf8List({"Обычный", "Курсив", "Подчеркнутый"}), 0},
            };
            for (const auto& l : lists) {
                QComboBox* combo = list(d, l.n);
                // Asserted before the pointer is used, so a missing list fails with its number
                // instead of crashing the test program.
                ASSERT_NE(combo, nullptr) << l.n;
                EXPECT_EQ(entries(combo), l.entries) << l.n;
                EXPECT_EQ(combo->currentIndex(), l.selected) << l.n;
                EXPECT_FALSE(combo->isEditable()) << l.n;
            }
            // The first element is a filler that lets the array be indexed by box number. Box 4
            // shows "10" because it holds the sum of the top and bottom margins, 5 and 5.
            const char* numbers[] = {"", "15", "12", "12", "10", ""};
            for (int n = 1; n <= 5; ++n) EXPECT_EQ(box(d, n)->text(), numbers[n]) << n;
            const struct {
                const char* name;
                const char* caption;
                bool ticked;
            } boxes[] = {
                {"KeepFormatting", "Оставить авторское форматирование", false},
                {"AutoRecode", "Автоперекодировка", false},
                {"AutoUrls", "Автораспознавание URL", false},
                {"RemoveLineBreaks", "Удалять лишние переносы строк", true},
                {"RemoveSpaces", "Удалять лишние пробелы", true},
                {"Typography", "Типографские кавычки и тире", false},
                {"Escape", "Экранировать <, > и &&", false},  // "&&" shows one "&"
            };
            for (const auto& b : boxes) {
                auto* check = d->findChild<QCheckBox*>(b.name);
                ASSERT_NE(check, nullptr) << b.name;
                EXPECT_EQ(check->text(), QString::fromUtf8(b.caption));
                EXPECT_EQ(check->isChecked(), b.ticked) << b.name;
            }
            EXPECT_EQ(button(d, "DefaultsButton")->text(), "Настройки по умолчанию");
            EXPECT_EQ(button(d, "ApplyButton")->text(), "Применить");
            EXPECT_EQ(button(d, "CancelButton")->text(), "Отмена");
            EXPECT_EQ(button(d, "BrowseButton")->text(), "...");
            EXPECT_EQ(d->findChild<QGroupBox*>("PageGroup")->title(),
                      "Установки для  HTML-страницы: шрифт и интервалы (размеры в пунктах)");
            EXPECT_EQ(d->findChild<QGroupBox*>("BackgroundGroup")->title(),
                      "Установки фона и выравнивания текста в абзацах");
            EXPECT_EQ(d->findChild<QGroupBox*>("OptionsGroup")->title(), "Прочие настройки");
            EXPECT_EQ(d->findChild<QGroupBox*>("TodayGroup")->title(), "Современный текст");
            EXPECT_EQ(d->findChild<QGroupBox*>("HeadingGroup")->title(),
                      "Настройки для заголовков");
            QStringList labels;
            // The labels are checked by text and not by object name. The comparison covers the
            // whole string, so the trailing spaces in captions such as "Отступ слева " have to
            // match too.
            for (QLabel* label : d->findChildren<QLabel*>()) labels.append(label->text());
            for (const char* caption :
                 {"Размер шрифта", "Стиль шрифта", "Имя шрифта", "Цвет шрифта",
                  "Отступ первой строки абзаца", "Отступ слева ", "Междустрочный интервал ",
                  "Межабзацный интервал ", "Цвет фона", "Выравнивание", "Рисунок фона"})
                EXPECT_TRUE(labels.contains(QString::fromUtf8(caption))) << caption;
        },
        "CancelButton");
    // Cancelled: nothing stored; the dialog stays built and hidden.
    EXPECT_EQ(settings, DefaultSettings());
    // The pointer stays valid after closing, since closing hides the dialog and does not delete
    // it. A later opening with this owner reuses it.
    SettingsDialog* built = BuiltSettingsDialog(&owner);
    ASSERT_NE(built, nullptr);
    EXPECT_FALSE(built->isVisible());
}

TEST(SettingsDialog, CaptionsReadableGroupCaptionsBold) {
    QWidget owner;
    ConversionSettings settings = DefaultSettings();
    useDialog(
        owner, settings,
        [](SettingsDialog* d) {
            // Every caption and every list entry has the room it asks for.
            for (QWidget* w : d->findChildren<QWidget*>()) {
                // A hidden widget takes up no room on screen, so its size says nothing about
                // whether its text can be read.
                if (!w->isVisible()) continue;
                const std::string name = w->objectName().toStdString();
                // Tested first because a QPushButton is also a QAbstractButton and would otherwise
                // fall into the size hint check of the next branch.
                if (auto* push = qobject_cast<QPushButton*>(w)) {
                    // A push button's hint has a minimum width; its text needs less.
                    EXPECT_GE(push->width(),
                              push->fontMetrics().horizontalAdvance(push->text()) + 8)
                        << name;
                } else if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) ||
                           qobject_cast<QComboBox*>(w)) {
                    EXPECT_GE(w->width(), w->sizeHint().width()) << name;
                }
                // Heights are checked for line edits as well, which the width check leaves out. A
                // line edit's width hint does not follow from its text, so the number boxes get
                // their own width check below.
                if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) ||
                    qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w)) {
                    EXPECT_GE(w->height(), w->minimumSizeHint().height()) << name;
                }
            }
            // The number boxes show three characters whole.
            for (int n = 1; n <= 4; ++n)
                EXPECT_GE(box(d, n)->width(),
                          box(d, n)->fontMetrics().horizontalAdvance("-88") + 8);
            for (QGroupBox* group : d->findChildren<QGroupBox*>()) {
                // The group captions are drawn in the font of the group box itself, so a bold
                // caption means a bold group font.
                EXPECT_TRUE(group->font().bold()) << group->objectName().toStdString();
                // Qt child widgets inherit the font of their parent. Unless the dialog sets a
                // plain font for the contents, the bold of the caption would spread to the labels,
                // lists and boxes inside.
                for (QWidget* child : group->findChildren<QWidget*>())
                    EXPECT_FALSE(child->font().bold()) << child->objectName().toStdString();
            }
            auto* heading = d->findChild<QGroupBox*>("HeadingGroup");
            // The heading group has a navy caption and the page group must not. The palette is
            // inherited like the font, so the labels inside the heading group are checked for not
            // taking the navy over.
            EXPECT_EQ(heading->palette().color(QPalette::WindowText), QColor(0, 0, 128));
            auto* page = d->findChild<QGroupBox*>("PageGroup");
            EXPECT_NE(page->palette().color(QPalette::WindowText), QColor(0, 0, 128));
            for (QLabel* label : heading->findChildren<QLabel*>())
                EXPECT_NE(label->palette().color(QPalette::WindowText), QColor(0, 0, 128));
        },
        "CancelButton");
}

// Applied untouched, the dialog stores what it was filled with: the colours no preset matches
// were replaced by "Черный" and "Белый" before, and the number boxes by their fixed values.
TEST(SettingsDialog, ApplyUntouchedKeepsTheSettings) {
    ConversionSettings start = DefaultSettings();
    // A second set with values that differ from the defaults, including three colours outside the
    // presets and a negative margin. It shows that storing does not push such values to the
    // nearest choice.
    ConversionSettings odd = DefaultSettings();
    odd.textindent = "7";
    odd.marginleft = "-3";
    odd.lineheight = "20";
    // Equal margins survive the trip through the single spacing box: 8 and 8 are shown as 16, and
    // halving gives 8 and 8 again. Unequal margins or an odd sum would not come back the same.
    odd.margintop = odd.marginbottom = "8";
    odd.fontcolor = "#FF8000";
    odd.hcolor = "";
    odd.bgcolor = "#abcdef";
    // Iterates over pointers so that the dialog works on the real objects and not on copies. Each
    // round has its own owner and so a newly built dialog.
    for (ConversionSettings* settings : {&start, &odd}) {
        QWidget owner;
        // Must be taken before the call, which may write to the same object.
        const ConversionSettings before = *settings;
        useDialog(
            owner, *settings, [](SettingsDialog*) {}, "ApplyButton");
        EXPECT_EQ(*settings, before);
    }
}

// The number boxes open on the stored values, the paragraph spacing as the two margins added.
TEST(SettingsDialog, NumberBoxesShowTheStoredValues) {
    QWidget owner;
    ConversionSettings settings = DefaultSettings();
    settings.textindent = "7";
    settings.marginleft = "0";
    // One digit more than the box accepts. Opening and applying is enough to shorten the stored
    // value to "123", without the user typing anything.
    settings.lineheight = "1234";
    settings.margintop = "3";
    settings.marginbottom = "4";
    useDialog(
        owner, settings,
        [](SettingsDialog* d) {
            EXPECT_EQ(box(d, 1)->text(), "7");
            EXPECT_EQ(box(d, 2)->text(), "0");
            EXPECT_EQ(box(d, 3)->text(), "123");  // as the box's check leaves it
            EXPECT_EQ(box(d, 4)->text(), "7");
        },
        "ApplyButton");
    EXPECT_EQ(settings.lineheight, "123");
    // The box showed 3 + 4 = 7. Applying halves it in whole numbers, 7 / 2 = 3, and gives both
    // margins that value, so the difference between them and the odd point are lost.
    EXPECT_EQ(settings.margintop, "3");
    EXPECT_EQ(settings.marginbottom, "3");
}

// The dialog opens on what the settings hold, each time: what a cancelled use left in the
// controls is gone, and what the colour and picture commands stored meanwhile is shown, so
// that "Применить" keeps it. The dialog itself is built once.
TEST(SettingsDialog, FilledFromTheSettingsEachTimeItOpens) {
    QWidget owner;
    ConversionSettings settings = DefaultSettings();
    useDialog(
        owner, settings,
        [](SettingsDialog* d) {
            // Index 5 is "14", while the default is "10". The next opening must show "10" again,
            // although the same dialog object is reused.
            list(d, 1)->setCurrentIndex(5);
            box(d, 5)->setText(QStringLiteral("/tmp/брошено.gif"));
        },
        "CancelButton");
    EXPECT_EQ(settings, DefaultSettings());
    // Kept for comparison with the pointer after the next use, which proves that the dialog was
    // reused and not rebuilt.
    SettingsDialog* first = BuiltSettingsDialog(&owner);

    // "Выбрать цвет", "Цвет шрифта" > "Другой" and "Рисунок фона" store their choices.
    settings.bgcolor = "#FF8000";
    settings.fontcolor = "#12AB34";
    // Settings hold the path in Windows-1251 bytes, while the box shows Unicode text. The test
    // needs the conversion here so that the box can be compared with the readable path.
    settings.bgimage = Utf8ToCp1251("/home/u/Рисунки/фон.png");
    // Copied after the direct changes and before the dialog runs, so applying an untouched dialog
    // can be compared with exactly what was chosen.
    const ConversionSettings chosen = settings;
    useDialog(
        owner, settings,
        [](SettingsDialog* d) {
            EXPECT_EQ(list(d, 1)->currentText(), "10");
            EXPECT_EQ(list(d, 5)->currentText(), "#FF8000");
            EXPECT_EQ(list(d, 4)->currentText(), "#12AB34");
            EXPECT_EQ(box(d, 5)->text(), "/home/u/Рисунки/фон.png");
        },
        "ApplyButton");
    EXPECT_EQ(BuiltSettingsDialog(&owner), first);
    EXPECT_EQ(settings, chosen);

    // Applied edits are what the next opening shows, as they are stored.
    useDialog(
        owner, settings, [](SettingsDialog* d) { list(d, 1)->setCurrentIndex(5); }, "ApplyButton");
    EXPECT_EQ(settings.fontsize, "14");
    // Changed behind the dialog's back after an applied use. The next opening has to show both the
    // applied size "14" and this colour, so the refill must read the settings and not remember its
    // last state.
    settings.bgcolor = "#ABCDEF";
    useDialog(
        owner, settings,
        [](SettingsDialog* d) {
            EXPECT_EQ(list(d, 1)->currentText(), "14");
            EXPECT_EQ(list(d, 5)->currentText(), "#ABCDEF");
        },
        "CancelButton");
    EXPECT_EQ(settings.bgcolor, "#ABCDEF");
}

// Covers a null owner: the dialog is still kept between uses, can be found with a null owner, and
// is refilled on the second opening.
TEST(SettingsDialog, WithoutOwnerBuiltOnceToo) {
    ConversionSettings settings = DefaultSettings();
    for (int use = 0; use < 2; ++use) {
        // WhenModal is called directly because useDialog takes its owner by reference and cannot
        // pass null. The callback has to be registered again for each of the two openings.
        WhenModal([use](QWidget* modal) {
            auto* d = qobject_cast<SettingsDialog*>(modal);
            ASSERT_NE(d, nullptr);
            // the edit of the first, cancelled use is not shown by the second
            EXPECT_EQ(list(d, 7)->currentText(), "16");
            // Index 0 is "10". If the refill were missing, the second round would find "10" in the
            // check above instead of "16".
            if (use == 0) list(d, 7)->setCurrentIndex(0);
            button(d, "CancelButton")->click();
        });
        ShowSettingsDialog(nullptr, settings);
    }
    EXPECT_NE(BuiltSettingsDialog(nullptr), nullptr);
    EXPECT_EQ(settings.hfontsize, "16");
}

// A colour no preset matches (an upper-case code from the colour dialog among them) is shown
// as its code, as the last entry of its list, whole, and kept; a preset chosen instead is
// stored, and the next opening shows the list as that setting fills it, without the own entry.
TEST(SettingsDialog, AColourNoPresetMatchesIsShownAsItsCode) {
    QWidget owner;
    ConversionSettings settings = DefaultSettings();
    settings.fontcolor = "#FF8000";
    // The preset "Красный" is stored as "#dc143c", as seen further down. The upper-case spelling
    // of the same colour does not match it, so matching is case-sensitive and this code gets an
    // entry of its own.
    settings.hcolor = "#DC143C";
    settings.bgcolor = "";
    useDialog(
        owner, settings,
        [](SettingsDialog* d) {
            const struct {
                int n;
                const char* shown;
            } rows[] = {{4, "#FF8000"}, {9, "#DC143C"}, {5, "(не задан)"}};
            for (const auto& r : rows) {
                QComboBox* combo = list(d, r.n);
                // The 22 presets plus the one added entry make 23, and the added one is selected
                // at index 22.
                EXPECT_EQ(combo->count(), 23) << r.n;
                EXPECT_EQ(combo->currentIndex(), 22) << r.n;
                EXPECT_EQ(combo->currentText(), QString::fromUtf8(r.shown)) << r.n;
                EXPECT_GE(combo->width(),
                          combo->fontMetrics().horizontalAdvance(combo->currentText()) + 8)
                    << r.n;
            }
        },
        "");
    // The title-bar button stores just as the apply button does, so these checks cover a full trip
    // through the added entries and not merely an abandoned dialog.
    EXPECT_EQ(settings.fontcolor, "#FF8000");
    EXPECT_EQ(settings.hcolor, "#DC143C");
    EXPECT_EQ(settings.bgcolor, "");

    useDialog(
        owner, settings, [](SettingsDialog* d) { list(d, 4)->setCurrentIndex(12); }, "ApplyButton");
    // Index 12 in the font colour list is "Красный". Choosing the preset stores its lower-case
    // code, while the heading colour, left alone, keeps its upper-case one.
    EXPECT_EQ(settings.fontcolor, "#dc143c");
    EXPECT_EQ(settings.hcolor, "#DC143C");
    useDialog(
        owner, settings,
        [](SettingsDialog* d) {
            // The font colour now matches a preset, so its list is back to 22 entries. List 9
            // still needs its added entry at index 22, which shows that the lists are handled
            // separately.
            EXPECT_EQ(list(d, 4)->count(), 22);
            EXPECT_EQ(list(d, 4)->currentIndex(), 12);
            EXPECT_EQ(list(d, 9)->itemText(22), "#DC143C");
        },
        "ApplyButton");
    EXPECT_EQ(settings.fontcolor, "#dc143c");
    EXPECT_EQ(settings.hcolor, "#DC143C");
}

// Closing by the title bar counts as accepting, so of the ways to close tested here "CancelButton"
// is the one that discards edits. The same edits are made twice and the results compared as a
// whole, then field by field against fixed values.
TEST(SettingsDialog, TitleBarCloseStoresAsApplyDoes) {
    ConversionSettings byApply = DefaultSettings();
    ConversionSettings byClose = DefaultSettings();
    const auto edit = [](SettingsDialog* d) {
        list(d, 2)->setCurrentIndex(2);
        // List 5 runs backwards from "Белый", so index 3 is "Темно-серый", stored as "#a0a0a0".
        list(d, 5)->setCurrentIndex(3);
        list(d, 11)->setCurrentIndex(2);
        d->findChild<QCheckBox*>("KeepFormatting")->setChecked(true);
        // An odd spacing again: 15 / 2 = 7 in whole numbers, so both margins become "7".
        box(d, 4)->setText("15");
    };
    // Two owners give two separate dialogs, so the second run cannot profit from what the first
    // left in its controls.
    QWidget owner1, owner2;
    useDialog(owner1, byApply, edit, "ApplyButton");
    useDialog(owner2, byClose, edit, "");
    EXPECT_EQ(byApply, byClose);
    EXPECT_EQ(byClose.fontstyle, "italic");
    EXPECT_EQ(byClose.bgcolor, "#a0a0a0");
    EXPECT_EQ(byClose.hfontstyle, "underline");
    EXPECT_TRUE(byClose.pre);
    EXPECT_EQ(byClose.margintop, "7");
    EXPECT_EQ(byClose.marginbottom, "7");
}

TEST(SettingsDialog, NumberBoxesAreCheckedAsTyped) {
    QWidget owner;
    ConversionSettings settings = DefaultSettings();
    useDialog(
        owner, settings,
        [](SettingsDialog* d) {
            for (int n = 1; n <= 4; ++n) box(d, n)->clear();
            // Typed key by key, so the box's check runs on every intermediate text: the fourth
            // digit and the letter are dropped as they arrive.
            TypeText(box(d, 1), "1234");  // "123"
            TypeText(box(d, 2), "7x");    // "7"
            // Puts the three letters in at once, as pasting does, so the check meets a text that
            // never had a valid beginning.
            box(d, 3)->insert("abc");     // pasted: ""
            TypeText(box(d, 4), "12");    // then a letter before the last digit
            // Position 1 lies between the "1" and the "2", so the letter goes into the middle of
            // the text and not to its end.
            box(d, 4)->setCursorPosition(1);
            TypeText(box(d, 4), "a");
            EXPECT_EQ(box(d, 1)->text(), "123");
            EXPECT_EQ(box(d, 2)->text(), "7");
            EXPECT_EQ(box(d, 3)->text(), "");
            // A letter typed before the last digit stays, so the box can hold text that is not a
            // number. Code that reads the box must cope with this; on applying, this spacing gives
            // "0" for both margins.
            EXPECT_EQ(box(d, 4)->text(), "1a2");
            // The picture box takes any text.
            TypeText(box(d, 5), "/tmp/фон 1.gif");
        },
        "ApplyButton");
    EXPECT_EQ(settings.textindent, "123");
    EXPECT_EQ(settings.marginleft, "7");
    EXPECT_EQ(settings.lineheight, "");
    EXPECT_EQ(settings.margintop, "0");
    EXPECT_EQ(settings.marginbottom, "0");
    // A space in the picture path is stored as "%20", and the Cyrillic letters are stored as
    // Windows-1251 bytes.
    EXPECT_EQ(settings.bgimage, Utf8ToCp1251("/tmp/фон%201.gif"));
}

TEST(SettingsDialog, DefaultsButtonSetsControlsOnly) {
    QWidget owner;
    ConversionSettings settings = DefaultSettings();
    // This field and the heading size are set away from their usual values to show what the
    // defaults button leaves alone: after it is pressed and applied, check4 is still false and the
    // heading size is still "24".
    settings.check4 = false;
    settings.hfontsize = "24";
    settings.bgimage = "/tmp/pic.gif";
    settings.fontsize = "18";
    const ConversionSettings before = settings;
    useDialog(
        owner, settings,
        [&](SettingsDialog* d) {
            box(d, 3)->setText("30");
            button(d, "DefaultsButton")->click();
            EXPECT_TRUE(d->isVisible());
            EXPECT_EQ(settings, before);  // nothing stored yet
            EXPECT_EQ(box(d, 3)->text(), "12");
            EXPECT_EQ(list(d, 5)->currentText(), "Светло-серый");
            EXPECT_EQ(list(d, 1)->currentText(), "10");
        },
        "CancelButton");
    EXPECT_EQ(settings, before);
    // Cancelled, the defaults' choices are gone at the next opening; applied, they are stored.
    useDialog(
        owner, settings,
        [](SettingsDialog* d) {
            EXPECT_EQ(list(d, 1)->currentText(), "18");
            EXPECT_EQ(box(d, 5)->text(), "/tmp/pic.gif");
            button(d, "DefaultsButton")->click();
        },
        "ApplyButton");
    // The button's choices are not those of DefaultSettings. There "AutoRecode", which shows
    // check1, is unticked and the background is "#e0e0e0"; here check1 becomes true and the
    // background becomes the preset "#e6e6e6". Replacing the button's work with DefaultSettings
    // would break these checks.
    EXPECT_TRUE(settings.check1);
    EXPECT_TRUE(settings.check2);
    EXPECT_FALSE(settings.pre);
    EXPECT_FALSE(settings.check4);
    EXPECT_TRUE(settings.check5);
    EXPECT_EQ(settings.bgimage, "");
    EXPECT_EQ(settings.bgcolor, "#e6e6e6");
    EXPECT_EQ(settings.fontsize, "10");
    EXPECT_EQ(settings.lineheight, "12");
    EXPECT_EQ(settings.margintop, "5");
    EXPECT_EQ(settings.hfontsize, "24");
}

// The pages' charset: a list in the options group, stored on apply, kept in the settings
// file and shown again from it; the defaults button chooses Windows-1251.
TEST(SettingsDialog, PageCharsetListStoresAndRestoresTheChoice) {
    // Searches inside the options group and not the whole dialog, so a list moved to another group
    // counts as missing. A missing group gives null too, which the first use asserts against.
    const auto charsetList = [](SettingsDialog* d) {
        auto* options = d->findChild<QGroupBox*>("OptionsGroup");
        return options ? options->findChild<QComboBox*>("PageCharset") : nullptr;
    };
    ConversionSettings settings = DefaultSettings();
    {
        // Lives until the end of this block. The second half creates another owner and therefore
        // another dialog, so the choice can reach it through the settings alone.
        QWidget owner;
        useDialog(
            owner, settings,
            [&](SettingsDialog* d) {
                QComboBox* charset = charsetList(d);
                ASSERT_NE(charset, nullptr);
                EXPECT_EQ(entries(charset), QStringList({"Windows-1251", "UTF-8"}));
                EXPECT_EQ(charset->currentIndex(), 0);
                EXPECT_FALSE(charset->isEditable());
                QStringList labels;
                for (QLabel* label :
                     d->findChild<QGroupBox*>("OptionsGroup")->findChildren<QLabel*>())
                    labels.append(label->text());
                EXPECT_TRUE(labels.contains(QString::fromUtf8("Кодировка страниц")));
                charset->setCurrentIndex(1);
            },
            "ApplyButton");
    }
    EXPECT_EQ(settings.charset, PageCharset::Utf8);
    // The next run reads the choice from the settings file.
    const ConversionSettings restored = ParseSettingsText(SettingsFileText(settings));
    EXPECT_EQ(restored, settings);
    settings = restored;
    QWidget owner;
    useDialog(
        owner, settings,
        [&](SettingsDialog* d) {
            EXPECT_EQ(charsetList(d)->currentText(), "UTF-8");
            // Pressed after the restored choice has been seen, so the change to "Windows-1251" is
            // the button's doing and not the list's initial state.
            button(d, "DefaultsButton")->click();
            EXPECT_EQ(charsetList(d)->currentText(), "Windows-1251");
        },
        "ApplyButton");
    EXPECT_EQ(settings.charset, PageCharset::Windows1251);
}

// The page kind and the table of contents: a list and a box in the options group, stored on
// apply and kept in the settings file; the defaults button chooses the classic page, no table.
TEST(SettingsDialog, PageKindListAndTableOfContentsBox) {
    const auto group = [](SettingsDialog* d) { return d->findChild<QGroupBox*>("OptionsGroup"); };
    ConversionSettings settings = DefaultSettings();
    {
        QWidget owner;
        useDialog(
            owner, settings,
            [&](SettingsDialog* d) {
                auto* kind = group(d)->findChild<QComboBox*>("PageKind");
                auto* toc = group(d)->findChild<QCheckBox*>("TableOfContents");
                ASSERT_NE(kind, nullptr);
                ASSERT_NE(toc, nullptr);
                EXPECT_EQ(entries(kind), QStringList({QString::fromUtf8("Классическая (HTML 4.0)"),
                                                      QString::fromUtf8("Современная (HTML5)")}));
                EXPECT_EQ(kind->currentIndex(), 0);
                EXPECT_EQ(toc->text(), QString::fromUtf8("Оглавление"));
                EXPECT_FALSE(toc->isChecked());
                QStringList labels;
                for (QLabel* label : group(d)->findChildren<QLabel*>())
                    labels.append(label->text());
                EXPECT_TRUE(labels.contains(QString::fromUtf8("Вид страницы")));
                kind->setCurrentIndex(1);
                toc->setChecked(true);
            },
            "ApplyButton");
    }
    EXPECT_EQ(settings.pageKind, PageKind::Html5);
    EXPECT_TRUE(settings.toc);
    // Pins the exact end of the file text: the page kind line comes before the table of contents
    // line, these are the last two, and both end with a carriage return and a line feed. A key
    // appended after them breaks this check.
    EXPECT_TRUE(SettingsFileText(settings).ends_with("template=html5\r\ntoc=true\r\n"));
    // From here on the choice comes from the parsed text, so the ticks and index checked below
    // prove both the writing and the reading.
    settings = ParseSettingsText(SettingsFileText(settings));
    QWidget owner;
    useDialog(
        owner, settings,
        [&](SettingsDialog* d) {
            EXPECT_EQ(group(d)->findChild<QComboBox*>("PageKind")->currentIndex(), 1);
            EXPECT_TRUE(group(d)->findChild<QCheckBox*>("TableOfContents")->isChecked());
            button(d, "DefaultsButton")->click();
        },
        "ApplyButton");
    EXPECT_EQ(settings.pageKind, PageKind::Classic);
    EXPECT_FALSE(settings.toc);
}

TEST(SettingsDialog, OptionsForTextsOfTodayShownStoredAndDefaultOff) {
    QWidget owner;
    ConversionSettings settings = DefaultSettings();
    // Starts from values other than the defaults, so the first opening shows that the controls
    // follow the settings. The edits then reverse both ticks and change the list, so storing is
    // seen in each direction.
    settings.paragraphs = ParagraphConvention::Blank;
    settings.escape = true;
    const auto ticked = [](SettingsDialog* d, const char* name) {
        return d->findChild<QCheckBox*>(name)->isChecked();
    };
    const auto paragraphs = [](SettingsDialog* d) {
        return d->findChild<QComboBox*>("Paragraphs");
    };
    useDialog(
        owner, settings,
        [&](SettingsDialog* d) {
            ASSERT_NE(paragraphs(d), nullptr);
            ASSERT_EQ(paragraphs(d)->count(), 3);
            EXPECT_EQ(paragraphs(d)->itemText(0), QString::fromUtf8("Распознать по тексту"));
            EXPECT_EQ(paragraphs(d)->currentText(), QString::fromUtf8("Пустая строка"));
            EXPECT_FALSE(ticked(d, "Typography"));
            EXPECT_TRUE(ticked(d, "Escape"));
            // The entry index stands for a convention: index 1 is stored as Indent, and index 0,
            // which the defaults button selects, as Auto. Reordering the entries would change what
            // gets stored.
            paragraphs(d)->setCurrentIndex(1);
            d->findChild<QCheckBox*>("Typography")->setChecked(true);
            d->findChild<QCheckBox*>("Escape")->setChecked(false);
        },
        "ApplyButton");
    EXPECT_EQ(settings.paragraphs, ParagraphConvention::Indent);
    EXPECT_TRUE(settings.typography);
    EXPECT_FALSE(settings.escape);
    useDialog(
        owner, settings,
        [&](SettingsDialog* d) {
            // Pressed while the list is on Indent and "Typography" is ticked, so the reset of
            // these two is visible. "Escape" is already off and has to stay off.
            button(d, "DefaultsButton")->click();
            EXPECT_EQ(paragraphs(d)->currentIndex(), 0);
            for (const char* name : {"Typography", "Escape"}) EXPECT_FALSE(ticked(d, name)) << name;
        },
        "ApplyButton");
    EXPECT_EQ(settings.paragraphs, ParagraphConvention::Auto);
    EXPECT_FALSE(settings.typography || settings.escape);
}

TEST(SettingsDialog, BrowseFillsThePictureBoxUnlessCancelled) {
    QWidget owner;
    ConversionSettings settings = DefaultSettings();
    useDialog(
        owner, settings,
        [](SettingsDialog* d) {
            // The browse button takes its path from this replaceable function, so the test
            // supplies an answer without a file dialog opening on top of the modal one.
            d->choosePicture = [] { return QStringLiteral("/home/user/Рисунки/фон.jpg"); };
            button(d, "BrowseButton")->click();
            EXPECT_EQ(box(d, 5)->text(), "/home/user/Рисунки/фон.jpg");
            // A null string stands for a cancelled choice. The path from the first click must
            // survive it, both in the box and in the stored settings.
            d->choosePicture = [] { return QString(); };
            button(d, "BrowseButton")->click();
            EXPECT_EQ(box(d, 5)->text(), "/home/user/Рисунки/фон.jpg");
        },
        "ApplyButton");
    EXPECT_EQ(settings.bgimage, Utf8ToCp1251("/home/user/Рисунки/фон.jpg"));
}

TEST(SettingsDialog, FillsFromTheSettings) {
    QWidget owner;
    ConversionSettings settings = DefaultSettings();
    settings.lineheight = "20";
    // This size is not in the list, which goes from 12 to 14. The dialog selects "14", and
    // applying stores that, so an unlisted size changes even if the user touches nothing, unlike
    // an unlisted colour, which is kept.
    settings.hfontsize = "13";
    // A code that does match a preset is shown under its name and comes back unchanged after
    // applying.
    settings.hcolor = "#000080";
    settings.fontname = "Courier";
    settings.textalign = "justify";
    settings.bgimage = Utf8ToCp1251("/tmp/фон.gif");
    // Tied to the "AutoRecode" box below, which would be unticked with the default settings.
    settings.check1 = true;
    useDialog(
        owner, settings,
        [](SettingsDialog* d) {
            EXPECT_EQ(box(d, 3)->text(), "20");
            EXPECT_EQ(list(d, 7)->currentText(), "14");
            EXPECT_EQ(list(d, 9)->currentText(), "Темно-синий");
            EXPECT_EQ(list(d, 3)->currentText(), "Courier");
            EXPECT_EQ(list(d, 6)->currentText(), "По ширине");
            EXPECT_EQ(box(d, 5)->text(), "/tmp/фон.gif");
            EXPECT_TRUE(d->findChild<QCheckBox*>("AutoRecode")->isChecked());
        },
        "ApplyButton");
    EXPECT_EQ(settings.lineheight, "20");
    EXPECT_EQ(settings.hfontsize, "14");
    EXPECT_EQ(settings.hcolor, "#000080");
    EXPECT_EQ(settings.bgimage, Utf8ToCp1251("/tmp/фон.gif"));
}

}  // namespace
}  // namespace vantorel
