// SPDX-License-Identifier: GPL-2.0-or-later
// The Qt Ui: filter lists, the shared file dialog's result forms and remembered filter, the
// notice box and the colour dialog blocking the program, the status line and the progress bar.
#include "app/qt_ui.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "commands/document_commands.h"
#include "tests/gui/dialog_driver.h"
#include "tests/support/test_support.h"

namespace vantorel {
namespace {

TEST(QtUi, FilterListsBecomeQtNameFilters) {
    struct Row {
        std::string list;
        QStringList filters;
    };
    const Row rows[] = {
        {std::string(kHtmlFileFilter),
         {QString::fromUtf8("Файлы HTML (*.htm *.html *.dhtml *.shtml *.phtml)")}},
        {std::string(kSaveTextFilter),
         {QString::fromUtf8("Текстовый файл (*.txt)"), QString::fromUtf8("Файл HTML (*.htm)")}},
        {std::string(kSavePageFilter),
         {QString::fromUtf8("Файл HTML (*.htm)"), QString::fromUtf8("Текстовый файл (*.txt)")}},
        {"Текстовые файлы TXT|*.txt|Все файлы|*.*",
         {QString::fromUtf8("Текстовые файлы TXT (*.txt)"), QString::fromUtf8("Все файлы (*.*)")}},
        {"", {}},
    };
    for (const auto& r : rows) EXPECT_EQ(QtNameFilters(r.list), r.filters) << r.list;
}

TEST(QtUi, TheSuffixOfANameFilterIsItsFirstPatternsExtension) {
    const struct {
        const char* filter;
        const char* suffix;
    } rows[] = {
        {"Файл HTML (*.htm)", "htm"},
        {"Файлы HTML (*.htm *.html *.dhtml)", "htm"},
        {"Все файлы (*.*)", ""},
        {"Любые (*)", ""},
        {"Архивы (*.tar.gz)", ""},
        {"*.txt", "txt"},
        {"", ""},
    };
    for (const auto& r : rows)
        EXPECT_EQ(SuffixOfNameFilter(QString::fromUtf8(r.filter)), QString::fromUtf8(r.suffix))
            << r.filter;
}

struct Fixture {
    QWidget owner;
    QLabel status;
    QProgressBar progress;
    QtUi ui{&owner, &status, &progress};
};

// Runs the dialog and, once it shows, lets answer drive it; answer is called again until it
// says it is done (the dialog reads its folder in the background).
FileDialogResult runDialog(QtUi& ui, FileDialogMode mode, std::string_view filters,
                           const std::function<bool(QFileDialog*)>& answer,
                           const FileDialogStart& start = {}) {
    QTimer timer;
    timer.setInterval(10);
    QElapsedTimer waited;
    waited.start();
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QFileDialog* d = ui.fileDialog();
        if (!d->isVisible()) return;
        if (waited.elapsed() > 5000) {  // never hang the test run: give up as cancelled
            timer.stop();
            d->reject();
        } else if (answer(d)) {
            timer.stop();
        }
    });
    timer.start();
    return ui.runFileDialog(mode, filters, start);
}

QLineEdit* nameBoxOf(QFileDialog* d) {
    return d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

TEST(QtUi, FileDialogGivesTheWholePathOfEachFileSeparatedByCr) {
    test::TempDir dir;
    test::WriteBytes(dir / "a.htm", "a");
    test::WriteBytes(dir / "b.htm", "b");
    Fixture f;
    const QString folder = QString::fromStdString(dir.path().string());

    f.ui.fileDialog()->setDirectory(folder);
    const auto choose = [](const QString& names, qsizetype count) {
        // As the user types them into the name box.
        return [names, count](QFileDialog* d) {
            auto* nameBox = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!nameBox) return false;
            nameBox->setText(names);
            if (d->selectedFiles().size() != count) return false;
            QMetaObject::invokeMethod(d, "accept");
            return true;
        };
    };
    FileDialogResult one =
        runDialog(f.ui, FileDialogMode::Open, kHtmlFileFilter, choose(QStringLiteral("a.htm"), 1));
    EXPECT_TRUE(one.confirmed);
    EXPECT_EQ(one.text, (dir / "a.htm").string());

    FileDialogResult two = runDialog(f.ui, FileDialogMode::Open, kHtmlFileFilter,
                                     choose(QStringLiteral("\"a.htm\" \"b.htm\""), 2));
    EXPECT_TRUE(two.confirmed);
    EXPECT_EQ(two.text, (dir / "a.htm").string() + "\r" + (dir / "b.htm").string());

    // Files of another folder, named by their whole paths, keep their own folder.
    test::TempDir other;
    test::WriteBytes(other / "c.htm", "c");
    const QString c = QString::fromStdString((other / "c.htm").string());
    FileDialogResult apart = runDialog(f.ui, FileDialogMode::Open, kHtmlFileFilter,
                                       choose("\"a.htm\" \"" + c + "\"", 2));
    EXPECT_TRUE(apart.confirmed);
    EXPECT_EQ(apart.text, (dir / "a.htm").string() + "\r" + (other / "c.htm").string());

    FileDialogResult cancelled =
        runDialog(f.ui, FileDialogMode::Open, kHtmlFileFilter, [](QFileDialog* d) {
            d->reject();
            return true;
        });
    EXPECT_FALSE(cancelled.confirmed);
}

// The notice box and the colour dialog block the whole program while they are open: the
// command that opened them waits inside them.
TEST(QtUi, TheNoticeBoxAndTheColourDialogAreApplicationModal) {
    Fixture f;
    f.owner.show();
    const auto modalityOfNext = [](Qt::WindowModality& modality, QString& kind) {
        test::WhenModal([&modality, &kind](QWidget* modal) {
            modality = modal->windowModality();
            kind = QString::fromLatin1(modal->metaObject()->className());
            QMetaObject::invokeMethod(modal, "reject");
        });
    };
    Qt::WindowModality notice = Qt::NonModal, colour = Qt::NonModal;
    QString noticeKind, colourKind;
    modalityOfNext(notice, noticeKind);
    f.ui.showNotice("x");
    EXPECT_EQ(noticeKind, QStringLiteral("QMessageBox"));
    EXPECT_EQ(notice, Qt::ApplicationModal);
    modalityOfNext(colour, colourKind);
    EXPECT_EQ(f.ui.chooseColorCode(), "");
    EXPECT_EQ(colourKind, QStringLiteral("QColorDialog"));
    EXPECT_EQ(colour, Qt::ApplicationModal);
}

TEST(QtUi, TheFilterLastConfirmedIsPreselectedNextTime) {
    test::TempDir dir;
    Fixture f;
    QString preselected;
    f.ui.fileDialog()->setDirectory(QString::fromStdString(dir.path().string()));
    runDialog(f.ui, FileDialogMode::Save, kSaveTextFilter, [&](QFileDialog* d) {
        preselected = d->selectedNameFilter();
        d->selectNameFilter(QString::fromUtf8("Файл HTML (*.htm)"));
        auto* nameBox = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!nameBox) return false;
        nameBox->setText(QStringLiteral("page.htm"));
        if (d->selectedFiles().size() != 1) return false;
        QMetaObject::invokeMethod(d, "accept");
        return true;
    });
    EXPECT_EQ(preselected, QString::fromUtf8("Текстовый файл (*.txt)"));
    runDialog(f.ui, FileDialogMode::Save, kSaveTextFilter, [&](QFileDialog* d) {
        preselected = d->selectedNameFilter();
        d->reject();
        return true;
    });
    EXPECT_EQ(preselected, QString::fromUtf8("Файл HTML (*.htm)"));
    // An entry asked for is preselected whatever was confirmed last.
    FileDialogStart first;
    first.filter = 0;
    runDialog(
        f.ui, FileDialogMode::Save, kSaveTextFilter,
        [&](QFileDialog* d) {
            preselected = d->selectedNameFilter();
            d->reject();
            return true;
        },
        first);
    EXPECT_EQ(preselected, QString::fromUtf8("Текстовый файл (*.txt)"));
    // A list with fewer entries falls back to its first.
    runDialog(f.ui, FileDialogMode::Open, kHtmlFileFilter, [&](QFileDialog* d) {
        preselected = d->selectedNameFilter();
        d->reject();
        return true;
    });
    EXPECT_EQ(preselected, QString::fromUtf8("Файлы HTML (*.htm *.html *.dhtml *.shtml *.phtml)"));
}

// The save dialog opens in the folder it is given, with the name and the entry it is given; told
// no name, its name box is empty, whatever an earlier dialog (a picture's) left there.
TEST(QtUi, TheSaveDialogStartsWithTheFolderNameAndEntryGiven) {
    test::TempDir pictures, documents;
    test::WriteBytes(pictures / "picture.png", "png");
    Fixture f;
    f.ui.fileDialog()->setDirectory(QString::fromStdString(pictures.path().string()));
    const FileDialogResult picture =
        runDialog(f.ui, FileDialogMode::Open, "Файлы рисунков|*.png", [](QFileDialog* d) {
            QLineEdit* nameBox = nameBoxOf(d);
            if (!nameBox) return false;
            nameBox->setText(QStringLiteral("picture.png"));
            if (d->selectedFiles().size() != 1) return false;
            QMetaObject::invokeMethod(d, "accept");
            return true;
        });
    ASSERT_TRUE(picture.confirmed);

    struct Shown {
        QString folder, name, filter;
    };
    const auto shownBy = [&](std::string_view filters, const FileDialogStart& start) {
        Shown shown;
        runDialog(
            f.ui, FileDialogMode::Save, filters,
            [&](QFileDialog* d) {
                QLineEdit* nameBox = nameBoxOf(d);
                if (!nameBox) return false;
                shown = {d->directory().absolutePath(), nameBox->text(), d->selectedNameFilter()};
                d->reject();
                return true;
            },
            start);
        return shown;
    };
    Shown shown = shownBy(kSavePageFilter, {});
    EXPECT_EQ(shown.name, QString());

    FileDialogStart start;
    start.folder = documents.path().string();
    start.name = "рассказ.txt";
    start.filter = 1;
    shown = shownBy(kSavePageFilter, start);
    EXPECT_EQ(shown.folder, QString::fromStdString(documents.path().string()));
    EXPECT_EQ(shown.name, QString::fromUtf8("рассказ.txt"));
    EXPECT_EQ(shown.filter, QString::fromUtf8("Текстовый файл (*.txt)"));
}

// A name typed without an extension gets the selected entry's, also after the user changes the
// entry, and the dialog asks before it replaces the file of that name.
TEST(QtUi, ANameTypedWithoutAnExtensionGetsTheSelectedEntrysOne) {
    test::TempDir dir;
    Fixture f;
    FileDialogStart start;
    start.folder = dir.path().string();
    start.filter = 0;
    const auto saveTyped = [&](int entry) {
        return runDialog(
            f.ui, FileDialogMode::Save, kSavePageFilter,
            [entry](QFileDialog* d) {
                QLineEdit* nameBox = nameBoxOf(d);
                auto* types = d->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
                if (!nameBox || !types) return false;
                if (types->currentIndex() != entry) {
                    // As the user picks the entry from the list.
                    types->setCurrentIndex(entry);
                    emit types->activated(entry);
                    emit types->textActivated(types->itemText(entry));
                }
                nameBox->setText(QString::fromUtf8("рассказ"));
                QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
                return true;
            },
            start);
    };
    const FileDialogResult page = saveTyped(0);
    EXPECT_TRUE(page.confirmed);
    EXPECT_EQ(page.text, (dir / "рассказ.htm").string());
    EXPECT_EQ(page.filter, 0);
    const FileDialogResult text = saveTyped(1);
    EXPECT_EQ(text.text, (dir / "рассказ.txt").string());
    EXPECT_EQ(text.filter, 1);

    // рассказ.htm is there: the dialog asks about it, and "No" keeps it.
    test::WriteBytes(dir / "рассказ.htm", "old");
    QString asked;
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !asked.isEmpty()) return;
        asked = box->text();
        box->button(QMessageBox::No)->click();
        QTimer::singleShot(50, f.ui.fileDialog(), [&f] { f.ui.fileDialog()->reject(); });
    });
    answer.start();
    const FileDialogResult kept = saveTyped(0);
    EXPECT_FALSE(kept.confirmed);
    EXPECT_TRUE(asked.contains(QString::fromUtf8("рассказ.htm"))) << asked.toStdString();
    EXPECT_EQ(test::ReadBytes(dir / "рассказ.htm"), "old");
}

TEST(QtUi, StatusTextAndProgressReachTheirControls) {
    Fixture f;
    f.ui.setStatusText("Ожидание");
    EXPECT_EQ(f.status.text(), QString::fromUtf8("Ожидание"));
    // Steps come faster than the bar is painted; the last one is shown when idle.
    for (int p : {0, 10, 20, 30, 47}) f.ui.setProgress(p);
    QApplication::processEvents();
    EXPECT_EQ(f.progress.value(), 47);
    f.ui.setProgress(0);
    EXPECT_EQ(f.progress.value(), 0);
}

TEST(QtUi, ClipboardCarriesUtf8) {
    Fixture f;
    f.ui.setClipboardText("Привет\r\nмир");
    EXPECT_EQ(f.ui.clipboardText(), "Привет\r\nмир");
}

}  // namespace
}  // namespace vantorel
