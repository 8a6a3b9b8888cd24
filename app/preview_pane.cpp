// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/preview_pane.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QScrollBar>
#include <QTextDocument>
#include <QThread>

#include "app/document_editor.h"

namespace vantorel {
namespace {

// A page's document: a picture is read from a local file and nothing else is loaded.
class PreviewDocument final : public QTextDocument {
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int type, const QUrl& name) override {
        if (type != QTextDocument::ImageResource) return {};
        const QUrl url = baseUrl().resolved(name);
        if (!url.isLocalFile()) return {};
        // A QImage, unlike a QPixmap, may be used outside the GUI thread, where setHtml() runs.
        QImage image;
        if (!image.load(url.toLocalFile())) return {};
        return image;
    }
};

}  // namespace

PreviewPane::PreviewPane(QWidget* parent) : QTextBrowser(parent) {
    setObjectName(QStringLiteral("PreviewPane"));
    setOpenLinks(false);
    setOpenExternalLinks(false);
    // The editor keeps the keyboard; the pane is read with the mouse.
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QTextBrowser::anchorClicked, this,
            [this](const QUrl& url) { emit linkClicked(url.toString()); });
}

PreviewPane::~PreviewPane() {
    // The worker's lambda uses this to post its result, so the pane must outlive the run.
    if (worker_) worker_->wait();
}

void PreviewPane::render(std::string document, PageMaker makePage, const QUrl& baseFolder) {
    Request request{std::move(document), std::move(makePage), baseFolder};
    // worker_ stays set until adopt() runs, so one page is made at a time. If B and then C arrive
    // while A renders, C overwrites B and only A and C are shown.
    if (worker_) {
        waiting_ = std::move(request);
        return;
    }
    start(std::move(request));
}

void PreviewPane::start(Request request) {
    QThread* gui = thread();
    worker_ = QThread::create([this, gui, r = std::move(request)] {
        const PreviewExcerpt shown = r.makePage(r.document);
        auto* doc = new PreviewDocument;
        doc->setBaseUrl(r.base);
        doc->setHtml(DocumentEditor::toWidgetText(shown.page));
        // Only the thread that owns an object may push it to another, and the object must have no
        // parent; adopt() therefore sets the parent later.
        doc->moveToThread(gui);
        // Posted before the thread emits finished, so adopt() clears worker_ before the queued
        // deleteLater destroys the thread object.
        QMetaObject::invokeMethod(
            this, [this, doc, f = shown.place] { adopt(doc, f); }, Qt::QueuedConnection);
    });
    connect(worker_, &QThread::finished, worker_, &QObject::deleteLater);
    worker_->start(QThread::LowPriority);
}

void PreviewPane::adopt(QTextDocument* page, double fraction) {
    worker_ = nullptr;
    page->setParent(this);
    QTextDocument* old = page_;
    page_ = page;
    setDocument(page);
    if (old) old->deleteLater();
    scrollToFraction(fraction);
    ++pagesShown_;
    emit pageShown();
    if (waiting_) {
        Request next = std::move(*waiting_);
        // Moving the value out leaves the optional engaged; without the reset the same request
        // would be started again after each page.
        waiting_.reset();
        start(std::move(next));
    }
}

void PreviewPane::scrollToFraction(double fraction) {
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(static_cast<int>(fraction * bar->maximum()));
}

}  // namespace vantorel
