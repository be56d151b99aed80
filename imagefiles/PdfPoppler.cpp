// The PDF module: documents read and pages rendered by Poppler's Qt 6 binding.
#include "imagefiles/PdfEngine.h"

#include <poppler-qt6.h>

#include <memory>

namespace {
// Poppler writes what it finds wrong in a document to the terminal; the
// teacher gets the reason in a message instead.
void Quiet(const QString &, const QVariant &) { }

// Poppler calls this while drawing, with the payload given to renderToImage. The payload holds, as
// an integer, the address of the render's stop function, and drawing is given up once that
// function returns true.
bool ShouldStop(const QVariant &payload)
{
    const auto *stop = reinterpret_cast<const std::function<bool()> *>(payload.value<quintptr>());
    return (*stop)();
}

// Owns one Poppler document and opens a new Poppler page object for each query or render; that
// page object is released when the call returns.
class TPopplerDocument final : public TPdfDocument
{
public:
    explicit TPopplerDocument(std::unique_ptr<Poppler::Document> doc) : m_doc(std::move(doc)) { }
    bool Locked() const override { return m_doc->isLocked(); }
    int PageCount() const override { return m_doc->numPages(); }
    QSizeF PageSize(int page) const override
    {
        const std::unique_ptr<Poppler::Page> p = m_doc->page(page);
        return p ? p->pageSizeF() : QSizeF();
    }
    QImage Render(int page, double xres, double yres, int x, int y, int w, int h,
                  const std::function<bool()> &stop) const override
    {
        const std::unique_ptr<Poppler::Page> p = m_doc->page(page);
        if (!p)
            return {};
        // With no stop test the render runs to the end. When there is one, its address stays valid
        // because renderToImage returns before Render does.
        if (!stop)
            return p->renderToImage(xres, yres, x, y, w, h);
        const QVariant payload = QVariant::fromValue(reinterpret_cast<quintptr>(&stop));
        return p->renderToImage(xres, yres, x, y, w, h, Poppler::Page::Rotate0, nullptr, nullptr, ShouldStop, payload);
    }

private:
    std::unique_ptr<Poppler::Document> m_doc;
};
} // namespace

extern "C" Q_DECL_EXPORT TPdfDocument *tw_pdf_open(const QByteArray &data)
{
    // The handler that silences Poppler's messages is installed once per process, on the first
    // open, by this static initialiser.
    static const bool quieted = [] {
        Poppler::setDebugErrorFunction(Quiet, QVariant());
        return true;
    }();
    (void)quieted;
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::loadFromData(data);
    // Bytes that Poppler cannot read give null rather than an exception.
    if (!doc)
        return nullptr;
    doc->setPaperColor(Qt::white);
    doc->setRenderHint(Poppler::Document::Antialiasing, true);
    doc->setRenderHint(Poppler::Document::TextAntialiasing, true);
    return new TPopplerDocument(std::move(doc));
}
