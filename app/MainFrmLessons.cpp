// Kept lessons: every history goes to the store as it changes and comes back
// when its picture, word or the white board is shown again, also after the
// program was closed or crashed.
#include "app/MainFrm.h"
#include "platform/FileName.h"

#include "app/PictureFiles.h"
#include "app/SaveNotice.h"
#include "app/WorkerPool.h"

#include "settings/Settings.h"
#include "store/LessonStore.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

QString LessonStorePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/ORVEN PROJECT/TOVAREK WBD/lessons.db");
}

void TWBDMainFrm::SetLessonStore(LessonStore *store)
{
    m_store = store;
    if (!m_store)
        return;
    connect(m_store, &LessonStore::Problem, this, [this](const QString &message) {
        LessonNotice(message + tr("\nThe strokes stay on the board until the program closes."));
    });
    connect(m_store, &LessonStore::Notice, this, [this](const QString &message) { LessonNotice(message); });
    // The store opened while the splash was up, before anyone listened.
    for (const QString &note : m_store->TakeOpenNotes())
        StartNotice(note);
    if (isWBrd && !m_boardLooked) {
        LoadKeptBoardStrokes();
        PWImage->SrcBitmapRecPictSet(WBrdBitmapMake(), WBrdRecArray);
        PWImage->ZoomPosSet(this);
    }
}

bool TWBDMainFrm::Keeping() const { return m_store && m_store->IsOpen() && Settings().isKeepStrokes; }

void TWBDMainFrm::LoadKeptStrokes(int entry)
{
    if (!Keeping() || entry < 0 || entry >= PictureFiles.Files.size())
        return;
    m_store->SetSession(LastFile, entry);
    LoadKeptHistory(entry);
}

void TWBDMainFrm::LoadKeptHistory(int entry)
{
    if (!Keeping() || entry < 0 || entry >= PictureFiles.Files.size())
        return;
    TPictureFile &e = PictureFiles.Files[entry];
    if (e.StoreLooked)
        return;
    e.StoreLooked = true;
    // Strokes drawn in this run come first; the store has them too.
    const QString key = EntryKey(entry);
    if (!key.isEmpty() && e.PWRecArray.c < 0)
        m_store->Load(key, e.PWRecArray);
}

QString TWBDMainFrm::EntryKey(int entry)
{
    TPictureFile &e = PictureFiles.Files[entry];
    if (!e.StoreKeyMade) {
        // A picture is read once more for it: its strokes belong to its file
        // as it is, so a changed one starts clean and a moved one takes them along.
        if (PictureFiles.Pdf) {
            if (PictureFiles.DocumentKey.isEmpty())
                PictureFiles.DocumentKey = DocumentKey(PictureFiles.Pdf->Content());
            e.StoreKey = FileKey(PageKey(PictureFiles.DocumentKey, entry), PictureFiles.Pdf->FileName());
        } else if (isFuMode) {
            e.StoreKey = FileKey(WordKey(PictureFiles.ListContent, entry), LastFile);
        } else {
            const QString path = PictureFiles.Path + e.FileName;
            const QString content = PictureKey(path);
            e.StoreKey = content.isEmpty() ? QString() : FileKey(content, path);
        }
        e.StoreKeyMade = true;
    }
    return e.StoreKey;
}

void TWBDMainFrm::LoadKeptBoardStrokes()
{
    if (!Keeping())
        return;
    m_store->SetSession(LastFile, -1);
    if (m_boardLooked)
        return;
    m_boardLooked = true;
    if (WBrdRecArray.c < 0)
        m_store->Load(BoardKey(), WBrdRecArray);
}

void TWBDMainFrm::KeepBoardStrokes()
{
    if (!Keeping())
        return;
    if (isWBrd) {
        m_store->Save(BoardKey(), PWImage->PWRecArray());
    } else if (PictureIndex >= 0 && PictureIndex < PictureFiles.Files.size()) {
        const QString key = EntryKey(PictureIndex);
        if (!key.isEmpty())
            m_store->Save(key, PWImage->PWRecArray());
    }
}

void TWBDMainFrm::ForgetKeptStrokes()
{
    if (!m_store || !m_store->IsOpen())
        return;
    if (!AskYesNo(tr("Forget the strokes kept for every picture, word and the white board?\n"
                     "The strokes on the board now stay until the program closes.")))
        return;
    m_store->Forget();
}

void TWBDMainFrm::ResumeLastLesson()
{
    if (!Keeping())
        return;
    const TLessonSession last = m_store->LastSession();
    if (last.cleanExit)
        return;
    if (last.diedResuming && !last.file.isEmpty()) {
        StartNotice(tr("The program ended while it reopened %1 after it had not closed properly: the lesson starts "
                       "on the white board this time. Open the file again when you need it.")
                        .arg(QDir::toNativeSeparators(last.file)));
        return;
    }
    bool back = true;
    if (!last.file.isEmpty() && IsOrdinaryFile(last.file)) {
        // What ended the last run may be this very file (a picture that takes
        // all memory): the attempt is on the disk before it is made, so the
        // next start does not fall into the same end.
        if (!m_store->NoteResuming())
            return; // the store said why; without the note, no attempt
        // The file may have changed since: one that cannot be read any more
        // is told like any other, and the lesson starts on the white board.
        back = false;
        RunGuarded([&] {
            ImageOpen(last.file);
            if (last.entry < 0)
                WBrdShow();
            else if (last.entry != PictureIndex && last.entry < PictureFiles.Files.size())
                PictureSelect(last.entry);
            // The strip shows the picture's page with its tile lit, as when it was opened.
            PicturePanelResize();
            back = true;
        });
        WatchResume();
    }
    if (back)
        StartNotice(tr("The program did not close properly last time: the lesson is back with its strokes."));
}

void TWBDMainFrm::WatchResume()
{
    auto *watch = new QTimer(this);
    connect(watch, &QTimer::timeout, this, [this, watch] {
        if (IsListing() || !ThumbnailPool().WaitForDone(0))
            return;
        if (m_store)
            m_store->ResumeDone();
        watch->deleteLater();
    });
    watch->start(200);
}

void TWBDMainFrm::StartNotice(const QString &text)
{
    // Each shows all told so far: opening the lesson may run the window's
    // loop, and a notice shown then must not hide the ones before it.
    m_startNotices << text;
    if (m_startNoticeQueued)
        return;
    m_startNoticeQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_startNoticeQueued = false;
        LessonNotice(m_startNotices.join(QStringLiteral("\n\n")), 8000 * int(m_startNotices.size()));
    });
}

void TWBDMainFrm::LessonNotice(const QString &text, int milliseconds)
{
    m_saveNotice->Show(text, RectangleBG->geometry(), milliseconds);
}
