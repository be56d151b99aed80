// Handing the lesson out: every entry with its strokes exported as one PDF
// or a folder of pictures, or printed.
#include "app/MainFrm.h"

#include "app/Handout.h"
#include "app/PrintEngine.h"
#include "app/SaveNotice.h"

#include "platform/Errors.h"
#include "settings/Settings.h"
#include "store/LessonStore.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QScopeGuard>
#include <QTimer>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>

// Builds one entry per list item, each with its strokes. An empty list gives a single white-board
// entry. The entry on the board takes the board's live history, unless the white board is up.
// Every other entry takes its stored history.
QVector<THandoutEntry> TWBDMainFrm::HandoutEntries()
{
    QVector<THandoutEntry> entries;
    if (PictureFiles.Files.isEmpty()) { // the white board alone
        THandoutEntry e;
        e.Caption = tr("White board");
        e.Picture = WBrdBitmapMake();
        // While the white board shows, its newest strokes live on the board, not yet in
        // WBrdRecArray.
        e.History = isWBrd ? PWImage->PWRecArray() : WBrdRecArray;
        entries.append(e);
        return entries;
    }
    for (int k = 0; k < PictureFiles.Files.size(); ++k) {
        THandoutEntry e;
        e.Caption = PictureFiles.Files[k].FileName;
        // Word lists draw the caption as a word. A document's pages are drawn through PageRender.
        // Pictures are read from the listed folder.
        if (isFuMode)
            e.Word = e.Caption;
        else if (const std::shared_ptr<const TPdfPages> pdf = PictureFiles.Pdf)
            e.Render = [this, pdf, k] { return PageRender(pdf, k); };
        else
            e.Path = PictureFiles.Path + e.Caption;
        if (k == PictureIndex && !isWBrd) {
            e.History = PWImage->PWRecArray();
        } else {
            // The store is asked once per entry, so entries never shown this run still hand out
            // their kept strokes.
            LoadKeptHistory(k);
            e.History = PictureFiles.Files[k].PWRecArray;
        }
        entries.append(e);
    }
    return entries;
}

void TWBDMainFrm::ExportExecute()
{
    QMessageBox ask(QMessageBox::Question, tr("Export"),
                    tr("Export every picture of the list with its strokes:\n"
                       "as one PDF file, or as a picture file each in a folder?"),
                    QMessageBox::Cancel, this);
    QPushButton *pdf = ask.addButton(tr("PDF file ..."), QMessageBox::AcceptRole);
    QPushButton *folder = ask.addButton(tr("Folder ..."), QMessageBox::AcceptRole);
    ask.setDefaultButton(pdf);
    ask.exec();
    const QString start = Settings().ImagePathDefault;
    // Cancel, or closing the question, leaves neither button clicked, so nothing is exported.
    if (ask.clickedButton() == pdf) {
        const QString name = QFileDialog::getSaveFileName(this, tr("Export as PDF"),
                                                          QDir(start).filePath(NowFileName() + QStringLiteral(".pdf")),
                                                          QStringLiteral("PDF (*.pdf)"));
        // A name typed without .pdf, in any letter case, gets .pdf added.
        if (!name.isEmpty())
            ExportTo(name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ? name : name + QStringLiteral(".pdf"),
                     true);
    } else if (ask.clickedButton() == folder) {
        const QString dir = QFileDialog::getExistingDirectory(this, tr("Export into a folder"), start);
        if (!dir.isEmpty())
            ExportTo(dir, false);
    }
}

// Returns true only when the handout finished. A cancel, a failure or a window close during the
// export all give false.
bool TWBDMainFrm::ExportTo(const QString &target, bool pdf)
{
    const SettingsModel &s = Settings();
    THandoutJob job;
    job.Entries = HandoutEntries();
    job.WordFont = s.BkFont;
    job.StrokeOrder = HandoutOrderReferences();
    job.JpegQuality = s.ImageJPEGQuality;
    job.Kind = s.ImageTypeDefault;
    QProgressDialog progress(tr("Exporting ..."), tr("Cancel"), 0, int(job.Entries.size()), this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    // Called per page. Updating the bar and running events lets a Cancel or a window close be
    // seen. Returning false stops the export.
    job.Progress = [this, &progress](int done, int) {
        progress.setValue(done);
        QApplication::processEvents();
        return !progress.wasCanceled() && !m_closeAfterExport;
    };
    QString error;
    QStringList written;
    m_closeAfterExport = false;
    m_exporting = true;
    THandoutResult r;
    {
        // The guard clears m_exporting even if the export throws, so a later close is no longer
        // treated as happening during an export.
        const auto ended = qScopeGuard([this] { m_exporting = false; });
        r = pdf ? ExportHandoutPdf(job, target, &error) : ExportHandoutFolder(job, target, &written, &error);
    }
    progress.close();
    // A close asked for during the export runs once control is back in the event loop, after the
    // progress dialog on this stack is gone.
    if (m_closeAfterExport) {
        m_closeAfterExport = false;
        QTimer::singleShot(0, this, &QWidget::close);
        return false;
    }
    if (r == THandoutResult::Failed) {
        ShowError(tr("The export failed: %1\nNothing was written.").arg(error));
        return false;
    }
    // Any other result, such as a cancel, ends quietly and returns false.
    if (r == THandoutResult::Done) {
        const QString where = QDir::toNativeSeparators(pdf ? target : QDir(target).absolutePath());
        m_saveNotice->Show(tr("Exported %1 page(s) to \"%2\"").arg(job.Entries.size()).arg(where),
                           RectangleBG->geometry(), 4000);
    }
    return r == THandoutResult::Done;
}

void TWBDMainFrm::PrintExecute()
{
    QString missing;
    // PrintAsker gives nothing when printing is unavailable, and fills missing with the reason.
    const TPrintAsk ask = PrintAsker(&missing);
    if (!ask) {
        ShowError(tr("Printing is not available: %1").arg(missing));
        return;
    }
    const QVector<THandoutEntry> entries = HandoutEntries();
    // The print dialog starts at the picture shown. On the white board, or with no picture chosen,
    // it starts at the first entry.
    const int current = isWBrd || PictureIndex < 0 ? 0 : PictureIndex;
    ask(this, int(entries.size()), current, [&](QPagedPaintDevice &printer, int first, int last) {
        // Errors raised while printing the chosen range are shown through RunGuarded rather than
        // escaping from the print dialog's callback.
        RunGuarded([&] { PrintHandout(printer, entries, first, last, Settings().BkFont, HandoutOrderReferences()); });
    });
}
