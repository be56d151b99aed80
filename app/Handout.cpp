/*
 * Turns a list of entries into handout pages. Each entry is replayed into its own board document
 * to get the picture with its strokes. That picture then becomes a JPEG page with a rastered
 * caption in one PDF, a picture file (or a two-layer PSD) in a folder, or a page sent to a
 * printer. The PDF path and the printer path share HandoutLayout and HandoutCaption, so both place
 * the picture and caption the same way. The job's Progress callback is asked before each entry and
 * once at the end, and both exports remove what they made when it answers false or a step fails.
 */
#include "app/Handout.h"

#include "app/PictureFiles.h"
#include "board/BoardDocument.h"
#include "imagefiles/FMXBitmapEx.h"
#include "imagefiles/FMXPSD.h"
#include "imagefiles/FileIO.h"
#include "imagefiles/HandoutPdf.h"
#include "platform/Errors.h"
#include "platform/SafeFile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>

namespace {
// In points: half an inch around, a caption line of a quarter inch.
constexpr double Margin = 36;
constexpr double CaptionGap = 6;
constexpr double CaptionHeight = 18;
// Captions are rastered at print resolution.
constexpr double CaptionDpi = 300;

// Returns an empty array when encoding fails, with error set; callers treat empty as failure. The
// quality is clamped, so 150 is written as 100.
QByteArray Jpeg(const QImage &image, int quality, QString *error)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(qBound(0, quality, 100));
    // Three components whatever the picture's format: the PDF says so.
    if (!writer.write(image.convertToFormat(QImage::Format_RGB888))) {
        *error = writer.errorString();
        return {};
    }
    return bytes;
}

// A name for a file made from an entry's name: without the characters file
// systems refuse, never empty.
QString FileNameFor(const THandoutEntry &e, int index)
{
    // A file's base name drops only its last suffix, so "/x/cat.tar.png" gives "cat.tar"; an entry
    // without a path is named by its caption.
    QString base = e.Path.isEmpty() ? e.Caption : QFileInfo(e.Path).completeBaseName();
    for (QChar &c : base)
        if (c.unicode() < 32 || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    base = base.trimmed();
    // A name that is empty, "." or ".." after cleaning falls back to the entry's position, so
    // index 0 gives "page 1".
    if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String(".."))
        base = QStringLiteral("page %1").arg(index + 1);
    return base;
}

// With no callback, every entry goes ahead; otherwise the callback's answer decides.
bool Going(const THandoutJob &job, int done) { return !job.Progress || job.Progress(done, int(job.Entries.size())); }
} // namespace

// Worked through on A4 portrait in points (about 595 by 842, so unit is 1): the area is 36,36 and
// 523 wide by 842-72-6-18 = 746 high. A 1000x500 picture fits as 523x261.5 at the area's top. The
// caption follows the picture at y = 36+261.5+6 = 303.5, not the page's foot. On a printer page in
// pixels, unit grows by the same ratio, so the margins keep their share of the page.
THandoutPage HandoutLayout(const QSizeF &pageSize, const QSize &pictureSize)
{
    // The page's own units: the margins and caption scale with it, from points on A4.
    const double unit
        = qMin(pageSize.width(), pageSize.height()) / QPageSize(QPageSize::A4).size(QPageSize::Point).width();
    const double m = Margin * unit, gap = CaptionGap * unit, ch = CaptionHeight * unit;
    const QRectF area(m, m, pageSize.width() - 2 * m, pageSize.height() - 2 * m - gap - ch);
    // An empty picture size counts as 1x1, so scaling still yields a square of the area's width or
    // height instead of an empty rectangle.
    QSizeF fitted = QSizeF(pictureSize.isEmpty() ? QSize(1, 1) : pictureSize).scaled(area.size(), Qt::KeepAspectRatio);
    const QRectF picture(area.left() + (area.width() - fitted.width()) / 2, area.top(), fitted.width(),
                         fitted.height());
    return {picture, QRectF(area.left(), picture.bottom() + gap, area.width(), ch)};
}

QSizeF HandoutPageSize(const QSize &pictureSize, const QLocale &locale)
{
    const QSizeF page
        = QPageSize(locale.measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter : QPageSize::A4)
              .size(QPageSize::Point);
    // Only a picture strictly wider than high turns the page, so a square picture stays portrait.
    return pictureSize.width() > pictureSize.height() ? page.transposed() : page;
}

QImage HandoutCaption(const QString &name, int page, int pages, const QSize &pixels)
{
    QImage img(pixels.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font = p.font();
    // The text is two thirds of the line's height: 75 pixels give 50-pixel text.
    font.setPixelSize(qMax(1, pixels.height() * 2 / 3));
    p.setFont(font);
    p.setPen(QColor(0x30, 0x30, 0x30));
    const QString number = QStringLiteral("%1 / %2").arg(page).arg(pages);
    const QRect r = img.rect();
    // Room is kept on the right for the number plus a gap as wide as the line is high; the name is
    // elided in its middle to fit what is left.
    const int numberWidth = p.fontMetrics().horizontalAdvance(number) + pixels.height();
    p.drawText(r.adjusted(0, 0, -numberWidth, 0), Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(name, Qt::ElideMiddle, r.width() - numberWidth));
    p.drawText(r, Qt::AlignRight | Qt::AlignVCenter, number);
    return img;
}

// One source is used, checked in this order: the word, the file, the Render callback, then the
// picture held in the entry. The document is made fresh for each call, so no state passes from one
// entry to the next.
QImage RenderHandoutEntry(const THandoutEntry &entry, const QString &wordFont, QImage *picture, QImage *pens,
                          const TOrderReferences &strokeOrder)
{
    TBoardDocument doc;
    doc.SetOrderReferences(strokeOrder);
    doc.SetUndoStoreBudget(0); // one replay, no undo
    doc.SetWordFont(wordFont);
    if (!entry.Word.isEmpty()) {
        doc.SetWord(entry.Word, entry.History);
    } else if (!entry.Path.isEmpty()) {
        TFMXBitmapEx bmp;
        bmp.LoadFromFileEx(entry.Path, 0);
        doc.SetPicture(bmp, entry.History);
    } else if (entry.Render) {
        doc.SetPicture(entry.Render(), entry.History);
    } else {
        doc.SetPicture(entry.Picture, entry.History);
    }
    // The layers are taken before any marks are drawn, so a folder's layered file never carries
    // the marks.
    if (picture)
        *picture = doc.Picture();
    if (pens)
        *pens = doc.PenLayer();
    const std::vector<TOrderCell> &marks = doc.OrderMarks();
    if (marks.empty())
        return doc.Display();
    // The marks go on the page as the board shows them, never into the layers.
    QImage shown = doc.Display().copy();
    QPainter p(&shown);
    p.setTransform(doc.OrderTransform());
    DrawOrderMarks(p, marks);
    return shown;
}

THandoutResult ExportHandoutPdf(const THandoutJob &job, const QString &path, QString *error)
{
    // Through the safe writer: the PDF appears whole or not at all, and a
    // failed write keeps the system's reason ("No space left on device").
    SafeFileWriter file(path);
    if (!file.create()) {
        *error = SaveErrorText(path, file.reason());
        return THandoutResult::Failed;
    }
    // Takes the writer's own reason when it has one, else a general message. It discards the
    // partly written file in both cases.
    const auto writeFailed = [&] {
        *error = SaveErrorText(path, file.failed()
                                         ? file.reason()
                                         : QCoreApplication::translate("Files", "the data could not be written"));
        file.discard();
        return THandoutResult::Failed;
    };
    THandoutPdf pdf(&file);
    const int n = int(job.Entries.size());
    for (int i = 0; i < n; ++i) {
        // The check comes before each page, so the callback sees how many pages are done; a cancel
        // discards the file.
        if (!Going(job, i)) {
            file.discard();
            return THandoutResult::Cancelled;
        }
        const THandoutEntry &e = job.Entries[i];
        QByteArray jpeg;
        QSize size;
        // A FileError while rendering leaves jpeg empty, just as a failed encoding does, so the
        // single check below handles both.
        try {
            const QImage shown = RenderHandoutEntry(e, job.WordFont, nullptr, nullptr, job.StrokeOrder);
            size = shown.size();
            jpeg = Jpeg(shown, job.JpegQuality, error);
        } catch (const FileError &fault) {
            *error = fault.message();
        }
        if (jpeg.isEmpty()) {
            file.discard();
            return THandoutResult::Failed;
        }
        // The default locale picks A4 or Letter for each page; the orientation follows each
        // picture.
        const QSizeF page = HandoutPageSize(size);
        const THandoutPage layout = HandoutLayout(page, size);
        // Points become pixels at 300 per inch: a 523x18-point caption is rastered at about
        // 2179x75 pixels.
        const QSize captionPixels = (layout.Caption.size() * CaptionDpi / 72).toSize();
        if (!pdf.AddPage(page, jpeg, size, layout.Picture, HandoutCaption(e.Caption, i + 1, n, captionPixels),
                         layout.Caption))
            return writeFailed();
    }
    // Finish must complete before commit, so the file appears only once the PDF is whole.
    if (!pdf.Finish())
        return writeFailed();
    if (!file.commit()) {
        *error = SaveErrorText(path, file.reason());
        return THandoutResult::Failed;
    }
    // The last progress call comes after the commit; its answer is ignored, since the file already
    // exists.
    Going(job, n);
    return THandoutResult::Done;
}

// written serves as the result and as the record for undo: on a cancel or failure, undo removes
// every name in it and clears it.
THandoutResult ExportHandoutFolder(const THandoutJob &job, const QString &folder, QStringList *written, QString *error)
{
    const int n = int(job.Entries.size());
    auto undo = [written] {
        for (const QString &f : *written)
            QFile::remove(f);
        written->clear();
    };
    for (int i = 0; i < n; ++i) {
        if (!Going(job, i)) {
            undo();
            return THandoutResult::Cancelled;
        }
        const THandoutEntry &e = job.Entries[i];
        // The entry's name goes through SaveFileName for job.Kind and then through FreeFileName,
        // which, as the header says, never yields a file that is already there.
        const QString name = FreeFileName(SaveFileName(QDir(folder).filePath(FileNameFor(e, i)), job.Kind));
        try {
            QImage picture, pens;
            const QImage shown = RenderHandoutEntry(e, job.WordFont, &picture, &pens, job.StrokeOrder);
            // Kind 5 is written as a PSD of two layers, picture then pens, without the order
            // marks; every other kind is written from the composed image, and only kind 1 gets a
            // quality option.
            if (job.Kind == 5) {
                TPSDFile psd;
                psd.LayerCount = 2;
                psd.Layer.resize(2);
                psd.Layer[0].Bitmap = picture;
                psd.Layer[1].Bitmap = pens;
                if (!WritePSDLayers(name, psd))
                    throw FileError(QCoreApplication::translate("Files", "Unable to write to %1")
                                        .arg(QDir::toNativeSeparators(name)));
            } else {
                TFMXBitmapEx bmp;
                bmp = shown;
                bmp.SaveToFileEx(name, job.Kind == 1 ? QStringLiteral("quality=%1").arg(qBound(0, job.JpegQuality, 100))
                                                     : QString());
            }
            // A name is recorded only after its file is written, so undo removes only files that
            // this export finished.
            written->append(name);
        } catch (const FileError &fault) {
            *error = fault.message();
            undo();
            return THandoutResult::Failed;
        }
    }
    Going(job, n);
    return THandoutResult::Done;
}

// The range is clamped: a negative first starts at 0, and a last past the end stops at the last
// entry. An empty range prints nothing and never begins the painter.
void PrintHandout(QPagedPaintDevice &printer, const QVector<THandoutEntry> &entries, int first, int last,
                  const QString &wordFont, const TOrderReferences &strokeOrder)
{
    QPainter p;
    const int n = int(entries.size());
    for (int i = qMax(first, 0); i <= last && i < n; ++i) {
        const QImage shown = RenderHandoutEntry(entries[i], wordFont, nullptr, nullptr, strokeOrder);
        // The orientation is set before the page is started, so each page takes the orientation of
        // its own entry.
        printer.setPageOrientation(shown.width() > shown.height() ? QPageLayout::Landscape : QPageLayout::Portrait);
        // The first page begins the painter on the printer; each later one asks for a new page,
        // and a refusal in either case throws.
        if (p.isActive() ? !printer.newPage() : !p.begin(&printer))
            throw FileError(QCoreApplication::translate("Files", "The printer cannot be used."));
        // The paint rectangle is in device pixels, so the layout and the caption image are sized
        // in printer pixels rather than at CaptionDpi.
        const QRectF page = printer.pageLayout().paintRectPixels(printer.logicalDpiX());
        const THandoutPage layout = HandoutLayout(page.size(), shown.size());
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(layout.Picture, shown);
        p.drawImage(layout.Caption, HandoutCaption(entries[i].Caption, i + 1, n, layout.Caption.size().toSize()));
    }
    // The painter is ended only when at least one page was begun.
    if (p.isActive())
        p.end();
}
