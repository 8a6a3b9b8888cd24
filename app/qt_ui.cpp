// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/qt_ui.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include "app/document_viewer.h"
#include "app/settings_dialog.h"
#include "app/value_prompt.h"
#include "commands/document_commands.h"

namespace vantorel {
namespace {

QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QStringList QtNameFilters(std::string_view filterList) {
    const QStringList parts = fromUtf8(filterList).split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts).join(u' ');
        filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
    }
    return filters;
}

QtUi::QtUi(QWidget* owner, QLabel* status, QProgressBar* progress)
    : owner_(owner), status_(status), progress_(progress), dialog_(new QFileDialog(owner)) {
    dialog_->setWindowModality(Qt::WindowModal);
    dialog_->setDefaultSuffix(QString());
}

void QtUi::showNotice(std::string_view text) {
    // No owner window: the box is titled with the program's name, not the window caption.
    // Like the colour dialog it is application-modal (exec() without an owner): the command
    // that shows it waits inside it, so the main window takes no other command meanwhile.
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Vantorel"), fromUtf8(text),
                    QMessageBox::Ok);
    box.exec();
}

std::string QtUi::askValue(std::string_view caption, std::string_view question) {
    return AskValue(owner_, caption, question);
}

// The colour dialog has no owner window and is application-modal: the command that asked for
// the colour waits inside it for the answer, so the main window must not run another command
// on the same document until it is closed.
std::string QtUi::chooseColorCode() { return colors_.chooseColorCode(nullptr); }

FileDialogResult QtUi::runFileDialog(FileDialogMode mode, std::string_view filterList) {
    const bool open = mode == FileDialogMode::Open;
    dialog_->setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog_->setFileMode(open ? QFileDialog::ExistingFiles : QFileDialog::AnyFile);
    dialog_->setOption(QFileDialog::DontConfirmOverwrite, false);
    const QStringList filters = QtNameFilters(filterList);
    dialog_->setNameFilters(filters);
    if (!filters.isEmpty())
        dialog_->selectNameFilter(filters.value(filterIndex_ < filters.size() ? filterIndex_ : 0));
    dialog_->selectFile(QString());
    if (dialog_->exec() != QDialog::Accepted) return {};

    filterIndex_ =
        std::max<int>(0, static_cast<int>(filters.indexOf(dialog_->selectedNameFilter())));
    const QStringList files = dialog_->selectedFiles();
    if (files.isEmpty()) return {};
    // Each file's whole path, separated by CR.
    QStringList paths;
    for (const QString& f : files) paths << QDir::cleanPath(f);
    return {true, paths.join(u'\r').toStdString()};
}

void QtUi::setStatusText(std::string_view text) {
    status_->setText(fromUtf8(text));
    // Commands run without returning to the event loop; show the text now.
    status_->repaint();
}

void QtUi::setParagraphsText(std::string_view text) {
    if (!paragraphs) return;
    paragraphs->setText(fromUtf8(text));
    paragraphs->repaint();
}

void QtUi::setProgress(int percent) {
    // QProgressBar paints itself at once on each visible change; a few times a second is all
    // the eye needs while a command runs, and painting at every step slows a long conversion
    // down. A step held back is shown as soon as the program is idle again.
    constexpr qint64 kPaintIntervalMs = 40;
    pendingProgress_ = percent;
    if (percent == 0 || !sincePaint_.isValid() || sincePaint_.elapsed() >= kPaintIntervalMs) {
        showPendingProgress();
        return;
    }
    if (!progressQueued_) {
        progressQueued_ = true;
        QTimer::singleShot(0, progress_, [this] { showPendingProgress(); });
    }
}

void QtUi::showPendingProgress() {
    progressQueued_ = false;
    if (pendingProgress_ < 0) return;
    progress_->setValue(pendingProgress_);
    pendingProgress_ = -1;
    sincePaint_.start();
}

std::string QtUi::clipboardText() { return QGuiApplication::clipboard()->text().toStdString(); }

void QtUi::setClipboardText(std::string_view text) {
    QGuiApplication::clipboard()->setText(fromUtf8(text));
}

int QtUi::askChoice(std::string_view question, const std::vector<std::string>& answers) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Vantorel"), fromUtf8(question),
                    QMessageBox::NoButton, owner_);
    std::vector<QAbstractButton*> buttons;
    for (size_t i = 0; i < answers.size(); ++i) {
        // The first answer is the default; the last is what Escape and the title-bar button
        // give.
        const QMessageBox::ButtonRole role = i == 0 ? QMessageBox::AcceptRole
                                             : i + 1 == answers.size()
                                                 ? QMessageBox::RejectRole
                                                 : QMessageBox::DestructiveRole;
        buttons.push_back(box.addButton(fromUtf8(answers[i]), role));
    }
    if (!buttons.empty()) {
        box.setDefaultButton(qobject_cast<QPushButton*>(buttons.front()));
        box.setEscapeButton(buttons.back());
    }
    box.exec();
    for (size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i]) return static_cast<int>(i);
    return -1;
}

bool QtUi::openInBrowser(const std::filesystem::path& file) {
    const QUrl url = QUrl::fromLocalFile(QString::fromStdString(file.string()));
    // xdg-open tells by its exit status whether it found a program that took the page; Qt's
    // own opening only tells whether xdg-open could be started.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) return QDesktopServices::openUrl(url);
    // No parent: closing the program must not end the browser xdg-open may have become.
    auto* process = new QProcess;
    process->setProgram(opener);
    process->setArguments({url.toString()});
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    auto* since = new QElapsedTimer;
    since->start();
    QObject::connect(process, &QProcess::finished, owner_,
                     [this, process, since](int code, QProcess::ExitStatus status) {
                         // A browser that xdg-open waited for and that ended badly much later
                         // did open; only a quick failure is xdg-open's own.
                         constexpr qint64 kOpeningMs = 15000;
                         const bool failed = status != QProcess::NormalExit || code != 0;
                         if (failed && since->elapsed() < kOpeningMs)
                             showNotice(kBrowserFailedMessage);
                         delete since;
                         process->deleteLater();
                     });
    process->start();
    if (!process->waitForStarted(5000)) {
        delete since;
        delete process;
        return false;
    }
    return true;
}

void QtUi::noteOpenedFile(const std::string& path) {
    if (onFileOpened) onFileOpened(path);
}

void QtUi::togglePreviewPane() {
    if (onTogglePreviewPane) onTogglePreviewPane();
}

void QtUi::showHelpDocument(const RtfDocument& document) { ShowHelpViewer(document); }

void QtUi::runSettingsDialog(ConversionSettings& settings) { ShowSettingsDialog(owner_, settings); }

}  // namespace vantorel
