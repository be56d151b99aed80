#include "imagefiles/PdfPages.h"

#include "imagefiles/FileIO.h"
#include "platform/Bitmap.h"
#include "platform/Errors.h"

#include "imagefiles/PdfEngine.h"

#include <QCoreApplication>
#include <QFont>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sched.h>
#include <unistd.h>
#endif

namespace {
QString Reason(const char *text) { return QCoreApplication::translate("Files", text); }

std::unique_ptr<TPdfDocument> Open(const QByteArray &data)
{
    const TPdfOpen open = PdfOpener(nullptr);
    return std::unique_ptr<TPdfDocument>(open ? open(data) : nullptr);
}

std::atomic_int g_budgetMs{PdfPageBudgetMs};

} // namespace

int PdfPageBudget() { return g_budgetMs.load(); }
void SetPdfPageBudget(int ms) { g_budgetMs.store(std::max(ms, 1)); }

QImage PdfPageNotDrawn(const QSize &pixels, bool stopped)
{
    QImage img(pixels.expandedTo(QSize(1, 1)), BitmapFormat);
    img.fill(QColor(0xE8, 0xE8, 0xE8));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const int margin = std::max(1, std::min(img.width(), img.height()) / 16);
    p.setPen(QPen(QColor(0xA0, 0xA0, 0xA0), std::max(1, margin / 8)));
    p.drawRect(img.rect().adjusted(margin / 2, margin / 2, -margin / 2, -margin / 2));
    QFont font = p.font();
    font.setPixelSize(std::max(6, img.width() / 22));
    p.setFont(font);
    p.setPen(QColor(0x40, 0x40, 0x40));
    const QString text
        = stopped
              ? Reason(QT_TRANSLATE_NOOP("Files", "The drawing of this page was stopped."))
              : Reason(QT_TRANSLATE_NOOP("Files", "This page is too complex to be drawn in time, so it is not shown."));
    p.drawText(img.rect().adjusted(margin, margin, -margin, -margin), Qt::AlignCenter | Qt::TextWordWrap, text);
    p.end();
    return ToBitmap(img);
}

// Opening a document costs more than rendering a small page of it (its fonts
// are found and loaded anew), so documents are kept for the next render: as
// many as renders ran at once.
struct TPdfPages::DocumentPool {
    std::mutex mutex;
    std::vector<std::unique_ptr<TPdfDocument>> idle;
    std::set<int> tooComplex; // pages that ran past the budget: not drawn again
};

namespace {
// A document of the pool's for one render, back in the pool afterwards.
class Lease
{
public:
    Lease(std::mutex &mutex, std::vector<std::unique_ptr<TPdfDocument>> &idle, const QByteArray &data)
        : m_mutex(mutex), m_idle(idle)
    {
        {
            const std::lock_guard lock(m_mutex);
            if (!m_idle.empty()) {
                m_doc = std::move(m_idle.back());
                m_idle.pop_back();
            }
        }
        if (!m_doc)
            m_doc = Open(data);
    }
    ~Lease()
    {
        if (!m_doc)
            return;
        const std::lock_guard lock(m_mutex);
        m_idle.push_back(std::move(m_doc));
    }
    Lease(const Lease &) = delete;
    Lease &operator=(const Lease &) = delete;
    TPdfDocument *get() const { return m_doc.get(); }

private:
    std::mutex &m_mutex;
    std::vector<std::unique_ptr<TPdfDocument>> &m_idle;
    std::unique_ptr<TPdfDocument> m_doc;
};
} // namespace

namespace {
// One drawing of a page, shared by the thread that draws and the caller
// waiting for it.
struct Drawing {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    QImage image;
    std::atomic_bool stop{false};
    std::atomic_int thread{0}; // the drawing thread's id, once it runs
};

// A drawing given up on runs on until Poppler next asks, which a hostile page
// may put off for minutes: it takes only what the computer would leave idle,
// so that the window's thread, and the pages drawn after it, are never kept
// waiting by it.
void Abandon(Drawing &drawing)
{
    drawing.stop.store(true);
#ifdef __linux__
    if (const int tid = drawing.thread.load()) {
        sched_param param{};
        sched_setscheduler(tid, SCHED_IDLE, &param);
    }
#endif
}

void Started(Drawing &drawing)
{
#ifdef __linux__
    drawing.thread.store(int(gettid()));
    // Given up on before it started: the caller could not yet name it.
    if (drawing.stop.load()) {
        sched_param param{};
        sched_setscheduler(0, SCHED_IDLE, &param);
    }
#else
    (void)drawing;
#endif
}

enum class Outcome { Drawn, Late, Stopped };
} // namespace

// Poppler asks whether to stop only between the operators of a content
// stream, and forms drawn within forms may go for minutes between two
// asks: the page is drawn on a thread of its own, and the caller stops
// waiting for it at the deadline. The thread ends at Poppler's next ask and
// gives its document back to the pool.
static Outcome DrawWithin(const std::shared_ptr<TPdfPages::DocumentPool> &pool, const QByteArray &data, int budgetMs,
                          const std::atomic_bool *stop,
                          const std::function<QImage(TPdfDocument &, const std::function<bool()> &)> &draw,
                          QImage *image)
{
    auto drawing = std::make_shared<Drawing>();
    std::thread([drawing, pool, data, draw] {
        Started(*drawing);
        QImage img;
        try {
            const Lease doc(pool->mutex, pool->idle, data);
            if (doc.get())
                img = draw(*doc.get(), [&drawing] { return drawing->stop.load(std::memory_order_relaxed); });
        } catch (...) {
            img = QImage();
        }
        const std::lock_guard lock(drawing->mutex);
        drawing->image = std::move(img);
        drawing->done = true;
        drawing->finished.notify_all();
    }).detach();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(budgetMs);
    std::unique_lock lock(drawing->mutex);
    Outcome outcome = Outcome::Drawn;
    while (!drawing->done) {
        if (stop && stop->load()) {
            outcome = Outcome::Stopped;
            break;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= end) {
            outcome = Outcome::Late;
            break;
        }
        // A stop from outside is seen within a few hundredths of a second.
        drawing->finished.wait_until(lock, std::min(end, now + std::chrono::milliseconds(20)));
    }
    if (drawing->done) {
        *image = std::move(drawing->image);
        return Outcome::Drawn;
    }
    Abandon(*drawing);
    return outcome;
}

TPdfPages TPdfPages::Load(const QString &fileName) { return FromData(ReadWholeFile(fileName), fileName); }

TPdfPages TPdfPages::FromData(const QByteArray &data, const QString &fileName)
{
    TPdfPages pages;
    pages.m_fileName = fileName;
    if (!data.startsWith("%PDF-") && !data.left(1024).contains("%PDF-"))
        throw FileError(OpenErrorText(fileName, Reason(QT_TRANSLATE_NOOP("Files", "it is not a PDF document"))));
    QString missing;
    if (!PdfOpener(&missing))
        throw FileError(OpenErrorText(
            fileName, Reason(QT_TRANSLATE_NOOP("Files", "the PDF reader cannot be loaded (%1)")).arg(missing)));
    std::unique_ptr<TPdfDocument> doc = Open(data);
    if (!doc)
        throw FileError(OpenErrorText(fileName, Reason(QT_TRANSLATE_NOOP("Files", "the PDF document is damaged"))));
    if (doc->Locked())
        throw FileError(
            OpenErrorText(fileName, Reason(QT_TRANSLATE_NOOP("Files", "the PDF document is protected by a password"))));
    const int n = doc->PageCount();
    if (n <= 0)
        throw FileError(OpenErrorText(fileName, Reason(QT_TRANSLATE_NOOP("Files", "the PDF document has no pages"))));
    pages.m_pageSizes.reserve(n);
    for (int i = 0; i < n; ++i) {
        QSizeF size = doc->PageSize(i);
        // A page without a usable size is shown as a sheet of A4.
        if (!(size.width() > 0 && size.height() > 0) || !std::isfinite(size.width()) || !std::isfinite(size.height()))
            size = QSizeF(595, 842);
        pages.m_pageSizes.append(size);
    }
    pages.m_data = data;
    pages.m_pool = std::make_shared<DocumentPool>();
    pages.m_pool->idle.push_back(std::move(doc)); // the first render takes it
    return pages;
}

QSize TPdfPages::PixelSize(int page, int side) const
{
    const QSizeF pt = PageSize(page);
    if (pt.isEmpty() || side <= 0)
        return {1, 1};
    double scale = side / std::max(pt.width(), pt.height());
    const double pixels = pt.width() * scale * pt.height() * scale;
    if (pixels > double(PdfMaxPagePixels))
        scale *= std::sqrt(double(PdfMaxPagePixels) / pixels);
    return {std::max(1, int(std::lround(pt.width() * scale))), std::max(1, int(std::lround(pt.height() * scale)))};
}

QImage TPdfPages::RenderPart(int page, int pageSide, const QRectF &part, const QSize &pixels) const
{
    if (page < 0 || page >= PageCount() || part.isEmpty() || pixels.isEmpty()
        || qint64(pixels.width()) * pixels.height() > PdfMaxPagePixels)
        return {};
    const QSize base = PixelSize(page, pageSide);
    const QSizeF pt = PageSize(page);
    const double scale = pixels.width() / part.width(); // new pixels a page pixel
    // Beyond this the view shows less than a page pixel's worth of detail per screen pixel anyway.
    if (!(scale > 0) || scale > 64)
        return {};
    const double xres = 72.0 * base.width() * scale / pt.width();
    const double yres = 72.0 * base.height() * scale / pt.height();
    {
        const std::lock_guard lock(m_pool->mutex);
        if (m_pool->tooComplex.count(page))
            return {};
    }
    const int x = int(std::lround(part.x() * scale)), y = int(std::lround(part.y() * scale));
    QImage img;
    const Outcome outcome = DrawWithin(
        m_pool, m_data, std::min(PdfPartBudgetMs, PdfPageBudget()), nullptr,
        [=](TPdfDocument &doc, const std::function<bool()> &stop) {
            return doc.Render(page, xres, yres, x, y, pixels.width(), pixels.height(), stop);
        },
        &img);
    // Half a sharp view is worse than the page enlarged.
    return outcome != Outcome::Drawn || img.isNull() ? QImage() : ToBitmap(img);
}

QImage TPdfPages::Render(int page, int side, const std::atomic_bool *stop, bool *drawn) const
{
    if (drawn)
        *drawn = false;
    if (page < 0 || page >= PageCount())
        throw FileError(
            OpenErrorText(m_fileName, Reason(QT_TRANSLATE_NOOP("Files", "the PDF document has no such page"))));
    const QSize px = PixelSize(page, side);
    const QSizeF pt = PageSize(page);
    {
        const std::lock_guard lock(m_pool->mutex);
        if (m_pool->tooComplex.count(page))
            return PdfPageNotDrawn(px, false);
    }
    // Resolutions in dots per inch that make the page exactly px.
    const double xres = 72.0 * px.width() / pt.width();
    const double yres = 72.0 * px.height() / pt.height();
    QImage img;
    const Outcome outcome = DrawWithin(
        m_pool, m_data, PdfPageBudget(), stop,
        [=](TPdfDocument &doc, const std::function<bool()> &halt) {
            return doc.Render(page, xres, yres, 0, 0, px.width(), px.height(), halt);
        },
        &img);
    if (outcome == Outcome::Late) {
        // Drawn again it would take as long, and keep a thread busy meanwhile.
        const std::lock_guard lock(m_pool->mutex);
        m_pool->tooComplex.insert(page);
    }
    if (outcome != Outcome::Drawn)
        return PdfPageNotDrawn(px, outcome == Outcome::Stopped);
    if (img.isNull())
        throw FileError(OpenErrorText(
            m_fileName, Reason(QT_TRANSLATE_NOOP("Files", "a page of the PDF document cannot be shown"))));
    if (img.size() != px) {
        // Rounding may leave a pixel out or over: the page keeps its size.
        QImage sized(px, BitmapFormat);
        sized.fill(Qt::white);
        QPainter painter(&sized);
        painter.drawImage(0, 0, img);
        painter.end();
        img = sized;
    }
    if (drawn)
        *drawn = true;
    return ToBitmap(img);
}
