// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/preview_pane.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QHideEvent>
#include <QImage>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QThread>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "app/document_editor.h"
#include "core/cp1251.h"
#include "core/files.h"
#include "core/picture_path.h"

namespace vantorel {
namespace {

// A slice of the page ends at the first top-level block after this many characters: laying
// out a slice and putting it in takes well under a millisecond per thousand characters.
constexpr int kSliceCharacters = 4000;
// Slices are put in for this long in one turn of the event loop, then the window's other
// events have their turn.
constexpr int kSliceBudgetMs = 8;
// The page laid out this far past the place to show is shown; the rest follows.
constexpr int kShownAhead = 12000;
// The width of the pane settles for this long before the page is laid out to the new width.
constexpr int kRewrapDelayMs = 150;

}  // namespace

// A page's document. The one parsed on the worker reads its pictures and stylesheets through
// the program's file reader (regular files only: a FIFO or a device is never opened, and a
// picture that cannot be read shows as missing); the one laid out on the window's thread reads
// no file and takes its pictures from those the parse read. The marks of the page tie its
// positions to the document's bytes.
class PageDocument final : public QTextDocument {
public:
    using Pictures = QHash<QUrl, QImage>;

    PageDocument(std::shared_ptr<Pictures> pictures, bool readsFiles)
        : pictures_(std::move(pictures)), readsFiles_(readsFiles) {
        setUndoRedoEnabled(false);
    }

    // An empty document with what source has beside its text: the same pictures, marks,
    // slices, root frame (the body's background and margins), font and base folder.
    static PageDocument* emptyLike(const PageDocument& source) {
        auto* d = new PageDocument(source.pictures_, false);
        d->marks_ = source.marks_;
        d->sliceEnds_ = source.sliceEnds_;
        d->setBaseUrl(source.baseUrl());
        d->setDefaultFont(source.defaultFont());
        d->setDocumentMargin(source.documentMargin());
        d->rootFrame()->setFrameFormat(source.rootFrame()->frameFormat());
        return d;
    }

    // After the parse, on the worker: the marks found, the pictures of the page read, the
    // background picture composed over the background colour, the slices cut; then no more
    // files are read. documentSize: the bytes of the editor's document.
    void prepare(const std::vector<size_t>& markPlaces, size_t documentSize) {
        findMarks(markPlaces, documentSize);
        readPictures();
        composeBackground();
        cutSlices();
        readsFiles_ = false;
    }

    // The document position of documentPos (bytes of the editor's document), between the
    // marks around it in proportion.
    int positionOf(size_t documentPos) const {
        const auto after =
            std::upper_bound(marks_.begin(), marks_.end(), documentPos,
                             [](size_t p, const std::pair<size_t, int>& m) { return p < m.first; });
        const std::pair<size_t, int> before =
            after == marks_.begin() ? std::pair<size_t, int>(0, 0) : *std::prev(after);
        if (after == marks_.end()) return before.second;
        const double share = static_cast<double>(documentPos - before.first) /
                             static_cast<double>(std::max<size_t>(1, after->first - before.first));
        return before.second + static_cast<int>(share * (after->second - before.second));
    }

    // Where the slices of the page end, in order; the last is the end of the page.
    const std::vector<int>& sliceEnds() const { return sliceEnds_; }
    // How much of the page is in (for a document built slice by slice).
    int builtTo = 0;

protected:
    QVariant loadResource(int type, const QUrl& name) override {
        const QUrl url = baseUrl().resolved(name);
        // A picture is never null: given none, Qt would open the name itself, on the
        // window's thread, and wait there for a FIFO's writer without end.
        if (type == QTextDocument::ImageResource) {
            if (const auto known = pictures_->constFind(url); known != pictures_->constEnd())
                return *known;
            if (!readsFiles_) return PreviewPane::MissingPicture();
            QImage image;
            if (const auto bytes = readLocal(url)) image.loadFromData(*bytes);
            if (image.isNull()) image = PreviewPane::MissingPicture();
            pictures_->insert(url, image);
            return image;
        }
        if (type == QTextDocument::StyleSheetResource && readsFiles_) {
            const auto bytes = readLocal(url);
            if (!bytes) return {};
            QStringDecoder utf8(QStringDecoder::Utf8);
            QString css = utf8(*bytes);
            if (utf8.hasError())
                css = DocumentEditor::toWidgetText(std::string_view(bytes->data(), bytes->size()));
            return css;
        }
        return {};
    }

private:
    static std::optional<QByteArray> readLocal(const QUrl& url) {
        if (!url.isLocalFile()) return std::nullopt;
        ReadResult read = ReadFileBytes(QFile::encodeName(url.toLocalFile()).toStdString());
        if (!read.ok()) return std::nullopt;
        return QByteArray(read.bytes.data(), static_cast<qsizetype>(read.bytes.size()));
    }

    template <class Visit>
    void eachFragment(Visit visit) const {
        for (QTextBlock b = begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it) visit(it.fragment());
    }

    // The file a picture's name in the page stands for: a file: address as it says, any other
    // name as the program writes picture paths into pages (PicturePathFromPage), beside the
    // page when it is relative. None for an address of another scheme (a drive letter is none).
    std::optional<std::filesystem::path> pictureFile(const QString& name) const {
        const QUrl url(name);
        if (url.scheme() == QLatin1String("file"))
            return std::filesystem::path(QFile::encodeName(url.toLocalFile()).toStdString());
        if (url.scheme().size() > 1) return std::nullopt;
        // The name as the page's bytes: Windows-1251, another character as its UTF-8 bytes
        // written %XX, as the program writes it.
        std::string bytes;
        for (const char32_t c : name.toStdU32String()) {
            if (const int b = UnicodeToCp1251(c); b >= 0) {
                bytes += static_cast<char>(b);
                continue;
            }
            std::string utf8;
            AppendUtf8(utf8, c);
            for (const char u : utf8)
                bytes += QStringLiteral("%%1")
                             .arg(static_cast<unsigned char>(u), 2, 16, QChar(u'0'))
                             .toStdString();
        }
        std::filesystem::path file = PicturePathFromPage(bytes);
        if (file.is_relative())
            file = std::filesystem::path(QFile::encodeName(baseUrl().toLocalFile()).toStdString()) /
                   file;
        return file;
    }

    // The picture name stands for, read once and kept where Qt looks it up.
    QImage readPicture(const QString& name) {
        const QUrl key = baseUrl().resolved(QUrl(name));
        if (const auto known = pictures_->constFind(key); known != pictures_->constEnd())
            return *known;
        QImage image;
        if (const auto file = pictureFile(name)) {
            const ReadResult read = ReadFileBytes(*file);
            if (read.ok())
                image.loadFromData(reinterpret_cast<const uchar*>(read.bytes.data()),
                                   static_cast<int>(read.bytes.size()));
        }
        if (image.isNull()) image = PreviewPane::MissingPicture();
        pictures_->insert(key, image);
        return image;
    }

    void readPictures() {
        eachFragment([this](const QTextFragment& f) {
            const QTextCharFormat format = f.charFormat();
            if (format.isImageFormat()) readPicture(format.toImageFormat().name());
        });
    }

    // Qt keeps the body's colour and drops its picture when a page gives both; the picture's
    // name stays on the text the body passes it down to. A browser shows the picture over the
    // colour, which shows through where the picture is transparent, and no picture at all
    // for one it cannot read (where Qt would tile the picture of a missing one).
    void composeBackground() {
        QTextFrameFormat root = rootFrame()->frameFormat();
        QBrush brush = root.background();
        std::optional<QString> first;
        QString last;
        eachFragment([&](const QTextFragment& f) {
            last = f.charFormat().stringProperty(QTextFormat::BackgroundImageUrl);
            if (!first) first = last;
        });
        QImage picture;
        if (first && !first->isEmpty() && *first == last) {
            // Read as the page's own pictures are (the parse took its name for an address).
            pictures_->remove(baseUrl().resolved(QUrl(*first)));
            picture = readPicture(*first);
        } else if (brush.style() == Qt::TexturePattern) {
            picture = brush.textureImage();
        }
        const bool shown = !picture.isNull() && picture != PreviewPane::MissingPicture();
        if (brush.style() == Qt::TexturePattern) {
            brush = shown ? QBrush(picture) : QBrush();
        } else if (brush.style() == Qt::SolidPattern && shown) {
            QImage tile(picture.size(), QImage::Format_ARGB32_Premultiplied);
            tile.fill(brush.color());
            QPainter painter(&tile);
            painter.drawImage(0, 0, picture);
            painter.end();
            brush = QBrush(tile);
        } else {
            return;
        }
        root.setBackground(brush);
        rootFrame()->setFrameFormat(root);
    }

    // The marks found (in order), taken out of the text; each keeps the place where it
    // stood. A page holding the mark's character of its own, or one whose markup Qt reorders,
    // is tied by its ends alone.
    void findMarks(const std::vector<size_t>& places, size_t documentSize) {
        std::vector<int> found;
        for (QTextBlock b = begin(); b.isValid(); b = b.next()) {
            const QString text = b.text();
            for (qsizetype at = text.indexOf(QChar(kPreviewMarkCharacter)); at >= 0;
                 at = text.indexOf(QChar(kPreviewMarkCharacter), at + 1))
                found.push_back(b.position() + static_cast<int>(at));
        }
        QTextCursor cursor(this);
        for (auto at = found.rbegin(); at != found.rend(); ++at) {
            cursor.setPosition(*at);
            cursor.deleteChar();
        }
        if (found.size() == places.size())
            for (size_t i = 0; i < found.size(); ++i) {
                const std::pair<size_t, int> mark(places[i], found[i] - static_cast<int>(i));
                if (marks_.empty() ||
                    (mark.first > marks_.back().first && mark.second >= marks_.back().second))
                    marks_.push_back(mark);
            }
        const int end = characterCount() - 1;
        if (marks_.empty() || (documentSize > marks_.back().first && end >= marks_.back().second))
            marks_.emplace_back(documentSize, end);
    }

    // A slice ends where a top-level block or table begins, so that none is cut.
    void cutSlices() {
        int from = 0;
        for (auto it = rootFrame()->begin(); !it.atEnd(); ++it) {
            const int at = it.currentFrame() ? it.currentFrame()->firstPosition() - 1
                                             : it.currentBlock().position();
            if (at - from >= kSliceCharacters) {
                sliceEnds_.push_back(at);
                from = at;
            }
        }
        sliceEnds_.push_back(characterCount() - 1);
    }

    std::shared_ptr<Pictures> pictures_;
    bool readsFiles_;
    std::vector<std::pair<size_t, int>> marks_;  // (document bytes, page position), in order
    std::vector<int> sliceEnds_;
};

PreviewPane::PreviewPane(QWidget* parent) : QStackedWidget(parent) {
    setObjectName(QStringLiteral("PreviewPane"));
    for (int i = 0; i < 2; ++i) {
        QTextBrowser*& v = views_[i];
        v = new QTextBrowser(this);
        blanks_[i] = new QTextDocument(v);
        v->setDocument(blanks_[i]);
        v->setOpenLinks(false);
        v->setOpenExternalLinks(false);
        // A page is laid out to a width the pane sets, in slices, rather than by the view
        // at every change of its width, which would lay out the whole page at once.
        v->setLineWrapMode(QTextEdit::FixedPixelWidth);
        v->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Clicked or reached with Tab, the pane is scrolled from the keyboard.
        v->setFocusPolicy(Qt::StrongFocus);
        connect(v, &QTextBrowser::anchorClicked, this,
                [this](const QUrl& url) { emit linkClicked(url.toString()); });
        addWidget(v);
    }
    views_[0]->setObjectName(QStringLiteral("PreviewView"));
    views_[1]->setObjectName(QStringLiteral("PreviewView"));
    setFocusProxy(views_[0]);
    slices_.setInterval(0);
    connect(&slices_, &QTimer::timeout, this, &PreviewPane::buildSlices);
    rewrap_.setSingleShot(true);
    rewrap_.setInterval(kRewrapDelayMs);
    connect(&rewrap_, &QTimer::timeout, this, &PreviewPane::rewrap);
}

PreviewPane::~PreviewPane() {
    if (worker_) worker_->wait();
    // The views let go of the pages before either is taken apart.
    slices_.stop();
    for (QTextBrowser* v : views_) v->setDocument(blankFor(v));
}

const QImage& PreviewPane::MissingPicture() {
    // Qt's own picture for one it could not find.
    static const QImage missing(
        QStringLiteral(":/qt-project.org/styles/commonstyle/images/file-16.png"));
    return missing;
}

QTextBrowser* PreviewPane::view() const { return static_cast<QTextBrowser*>(currentWidget()); }

QTextDocument* PreviewPane::blankFor(const QTextBrowser* v) const {
    return v == views_[0] ? blanks_[0] : blanks_[1];
}

QTextBrowser* PreviewPane::backView() const { return view() == views_[0] ? views_[1] : views_[0]; }

int PreviewPane::wrapWidth() const { return std::max(1, view()->viewport()->width()); }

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
        const MarkedPreviewPage made = r.makePage(r.document);
        auto* page = new PageDocument(std::make_shared<PageDocument::Pictures>(), true);
        page->setBaseUrl(r.base);
        page->setHtml(DocumentEditor::toWidgetText(made.page));
        page->prepare(made.marks, r.document.size());
        page->moveToThread(gui);
        QMetaObject::invokeMethod(
            this, [this, page] { adopt(page); }, Qt::QueuedConnection);
    });
    connect(worker_, &QThread::finished, worker_, &QObject::deleteLater);
    worker_->start(QThread::LowPriority);
}

void PreviewPane::adopt(PageDocument* page) {
    worker_ = nullptr;
    page->setParent(this);
    if (build_) endBuild(false);
    // A page made for a pane closed meanwhile is not laid out: opened again, the pane makes
    // its page anew.
    if (isHidden())
        release(page);
    else
        startBuild(page, std::nullopt);
    if (waiting_) {
        Request next = std::move(*waiting_);
        waiting_.reset();
        start(std::move(next));
    }
}

void PreviewPane::startBuild(PageDocument* source, std::optional<int> keepAtTop) {
    Build b;
    b.source = source;
    b.into = backView();
    b.shown = PageDocument::emptyLike(*source);
    b.shown->setParent(this);
    b.keepAtTop = keepAtTop;
    b.into->setLineWrapColumnOrWidth(wrapWidth());
    b.into->setDocument(b.shown);
    build_ = std::move(b);
    buildSlices();
    if (build_) slices_.start();
}

void PreviewPane::buildSlices() {
    Build& b = *build_;
    const std::vector<int>& ends = b.source->sliceEnds();
    QElapsedTimer clock;
    clock.start();
    while (b.next < ends.size() && clock.elapsed() < kSliceBudgetMs) {
        QTextCursor slice(b.source);
        slice.setPosition(b.next == 0 ? 0 : ends[b.next - 1]);
        slice.setPosition(ends[b.next], QTextCursor::KeepAnchor);
        QTextCursor end(b.shown);
        end.movePosition(QTextCursor::End);
        end.insertFragment(slice.selection());
        b.shown->builtTo = ends[b.next];
        ++b.next;
    }
    const bool done = b.next == ends.size();
    // The view's scroll bar follows the page as it grows.
    QScrollBar* bar = b.into->verticalScrollBar();
    const int height = static_cast<int>(b.shown->documentLayout()->documentSize().height());
    bar->setRange(0, std::max(0, height - b.into->viewport()->height()));
    if (!b.swapped) {
        const int target = b.keepAtTop ? *b.keepAtTop
                           : followed_ ? b.shown->positionOf(followed_->documentPos)
                                       : 0;
        if (done || b.shown->builtTo > target + kShownAhead) swapIn();
    } else if (followPending_ && followed_) {
        followPending_ =
            !place(b.into, b.shown->positionOf(followed_->documentPos), followed_->how);
    }
    if (done) endBuild(true);
}

void PreviewPane::swapIn() {
    Build& b = *build_;
    QTextBrowser* old = view();
    auto* oldPage = dynamic_cast<PageDocument*>(old->document());
    if (b.keepAtTop) {
        place(b.into, *b.keepAtTop, Follow::AtTop);
    } else if (followed_) {
        // The place stays where it stood in the view before, when it was in view there.
        int offset = -1;
        if (oldPage) {
            const QTextBlock block =
                oldPage->findBlock(oldPage->positionOf(followed_->documentPos));
            const qreal y = oldPage->documentLayout()->blockBoundingRect(block).top();
            const int at = static_cast<int>(y) - old->verticalScrollBar()->value();
            if (at >= 0 && at < old->viewport()->height()) offset = at;
        }
        const int pos = b.shown->positionOf(followed_->documentPos);
        followPending_ = !place(b.into, pos, followed_->how, offset);
    }
    const bool focused = old->hasFocus();
    setCurrentWidget(b.into);
    setFocusProxy(b.into);
    if (focused) b.into->setFocus();
    b.swapped = true;
    old->setDocument(blankFor(old));
    release(oldPage);
    ++pagesShown_;
    emit pageShown();
}

void PreviewPane::endBuild(bool finished) {
    slices_.stop();
    Build b = std::move(*build_);
    build_.reset();
    if (!b.swapped) {
        b.into->setDocument(blankFor(b.into));
        release(b.shown);
    }
    release(b.source);
    if (finished) {
        ++pagesLaidOut_;
        emit pageLaidOut();
    }
}

void PreviewPane::release(PageDocument* page) {
    if (!page || (build_ && (page == build_->source || page == build_->shown))) return;
    for (QTextBrowser* v : views_)
        if (v->document() == page) return;
    // Taking a long page apart takes a while: a turn of its own.
    page->deleteLater();
}

void PreviewPane::hideEvent(QHideEvent* event) {
    QStackedWidget::hideEvent(event);
    // Closed by the user, the pane lays out nothing more (it is made anew when opened again);
    // hidden with a minimized window, it goes on.
    if (!event->spontaneous() && build_) endBuild(false);
}

void PreviewPane::resizeEvent(QResizeEvent* event) {
    QStackedWidget::resizeEvent(event);
    if (event->size().width() != event->oldSize().width()) rewrap_.start();
}

void PreviewPane::rewrap() {
    auto* page = dynamic_cast<PageDocument*>(view()->document());
    if (!page && !build_) return;
    const QTextBrowser* laidOut = build_ ? build_->into : view();
    if (laidOut->lineWrapColumnOrWidth() == wrapWidth()) return;
    // The page is laid out again from the page shown, or from the one being built, with the
    // place at the top of the view kept there (the old page's place, before a new page is in).
    PageDocument* source = build_ ? build_->source : page;
    std::optional<int> top;
    if (build_ && !build_->swapped)
        top = build_->keepAtTop;
    else
        top = view()->cursorForPosition(QPoint(0, 0)).position();
    if (build_) {
        build_->source = nullptr;  // kept for the new build
        endBuild(false);
    }
    startBuild(source, top);
}

void PreviewPane::follow(size_t documentPos, Follow how) {
    followed_ = Place{documentPos, how};
    // A page laid out anew to a new width then shows this place, not the old top.
    if (build_ && !build_->swapped) build_->keepAtTop.reset();
    auto* page = dynamic_cast<PageDocument*>(view()->document());
    followPending_ = page && !place(view(), page->positionOf(documentPos), how);
}

bool PreviewPane::place(QTextBrowser* v, int pos, Follow how, int keepOffset) const {
    auto* page = dynamic_cast<PageDocument*>(v->document());
    if (!page) return true;
    if (pos > page->builtTo) return false;
    const QTextBlock block = page->findBlock(pos);
    if (!block.isValid()) return true;
    qreal y = page->documentLayout()->blockBoundingRect(block).top();
    if (const QTextLayout* layout = block.layout(); layout && layout->lineCount() > 0) {
        const QTextLine line = layout->lineForTextPosition(pos - block.position());
        if (line.isValid()) y += line.y();
    }
    QScrollBar* bar = v->verticalScrollBar();
    const int height = v->viewport()->height();
    const int at = static_cast<int>(y);
    if (keepOffset >= 0) {
        bar->setValue(at - keepOffset);
    } else if (how == Follow::AtTop) {
        bar->setValue(at);
    } else if (at < bar->value() || at + v->fontMetrics().height() > bar->value() + height) {
        bar->setValue(at - height / 3);
    }
    return true;
}

}  // namespace vantorel
