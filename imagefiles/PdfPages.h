// The pages of a PDF document as pictures, read through Poppler. The reader
// keeps the document's bytes and nothing of Poppler in sight: a render takes
// a Poppler document no other render is using (opened from the bytes when
// none is idle), so pages can be rendered on several threads at once.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QVector>

#include <atomic>
#include <memory>

// The longest side, in pixels, a page is rendered at for the board. It is the
// same on every screen, so that strokes, kept in the picture's pixels, stay
// in place when the document is opened again on another screen; 2048 fills a
// full-HD board twice over and a 4K board at fit zoom.
constexpr int PdfPageSide = 2048;
// No page is ever rendered larger than this many pixels, whatever its size.
constexpr qint64 PdfMaxPagePixels = qint64(PdfPageSide) * PdfPageSide;

// How long, in milliseconds, a page may take to draw before it is given up:
// a few bytes of PDF can ask for hours of drawing, and the lesson must go
// on. Ordinary pages, even dense maps, draw in well under a second.
constexpr int PdfPageBudgetMs = 5000;
// The budget every render of the process keeps to; tests shorten it.
int PdfPageBudget();
void SetPdfPageBudget(int ms);

// What a page that could not be drawn shows in its place, at its size: a
// grey sheet saying why (too complex to draw in time, or the drawing was
// stopped).
QImage PdfPageNotDrawn(const QSize &pixels, bool stopped);

class TPdfPages
{
public:
    // Reads and checks the document. Throws FileError naming the file and the
    // reason when it cannot be read, is damaged, asks for a password or has
    // no pages.
    static TPdfPages Load(const QString &fileName);
    // The same from bytes already read; fileName only names it in messages.
    static TPdfPages FromData(const QByteArray &data, const QString &fileName);

    int PageCount() const { return int(m_pageSizes.size()); }
    // The page's size in points as shown (its turn applied).
    QSizeF PageSize(int page) const { return m_pageSizes.value(page); }
    const QByteArray &Content() const { return m_data; }
    const QString &FileName() const { return m_fileName; }

    // The pixel size a page is rendered at when its longest side is side
    // pixels, with no more than PdfMaxPagePixels; at least 1 x 1.
    QSize PixelSize(int page, int side) const;
    // The page on white at PixelSize(page, side), as a bitmap. Safe to call
    // from several threads at once. Throws FileError when it cannot be rendered.
    // A page that takes longer than PdfPageBudget() to draw, or whose drawing
    // is stopped by setting *stop, is PdfPageNotDrawn at its size instead;
    // drawn, when given, tells which it was.
    QImage Render(int page, int side = PdfPageSide, const std::atomic_bool *stop = nullptr,
                  bool *drawn = nullptr) const;

    // The part (in the pixels of the page rendered at pageSide) of the page
    // rendered anew at pixels, for a sharp view when zoomed in. Null when it
    // cannot be rendered, would be larger than PdfMaxPagePixels or takes
    // longer than PdfPartBudgetMs to draw; never throws.
    QImage RenderPart(int page, int pageSide, const QRectF &part, const QSize &pixels) const;
    // The sharp view is drawn while the board is painted: it gives up sooner.
    static constexpr int PdfPartBudgetMs = 1000;

    // The reader's own: the documents idle between renders, shared with
    // the threads that draw.
    struct DocumentPool;

private:
    QByteArray m_data;
    std::shared_ptr<DocumentPool> m_pool; // the Poppler documents idle between renders
    QString m_fileName;
    QVector<QSizeF> m_pageSizes;
};
