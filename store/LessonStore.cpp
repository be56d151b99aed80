/*
 * Opens the kept-strokes database: a private folder, a lock file, and a write connection whose
 * damaged or foreign file is moved aside. Then comes the schema, the session row, expiry of old
 * histories and a read-only connection, and only then the writer thread. The window-thread calls
 * (Save, Forget, the session calls) put their work in fields of Impl under mutex m and wake the
 * writer through wake. Flush waits on idle until the writer has nothing left. Save splits a
 * history into chunks and reuses the chunks it gave for the same key last time.
 */
#include "store/LessonStore.h"

#include "store/HistoryCodec.h"
#include "store/StoreImpl.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <bit>
#include <chrono>
#include <cstring>

namespace {
// Ends every message that means the store cannot be used.
QString KeptOnlyInMemory()
{
    return QCoreApplication::translate("KeptStrokes", "Drawing goes on; strokes are kept only until the program ends.");
}

// Reads the session row, then marks it not clean so that a run that never
// reaches MarkCleanExit is known as such next time. After a run that ended
// while it resumed its lesson, the session becomes the white board: a run
// ending before this one opens anything must not lead the next into the
// same lesson again.
int ReadSession(sqlite3 *db, TLessonSession &last)
{
    {
        TSqlStatement row(db, "SELECT file, entry, clean FROM session WHERE id = 1");
        const int rc = row.Step();
        // With no row (a new file), last keeps its defaults: a clean exit, the white board and
        // entry -1.
        if (rc == SQLITE_ROW) {
            last.file = row.Text(0);
            last.entry = int(row.Int(1));
            last.cleanExit = row.Int(2) == SessionClean;
            last.diedResuming = row.Int(2) == SessionResuming;
            // Stepping to the end resets the statement before the same row is written below.
            row.Run();
        } else if (rc != SQLITE_DONE) {
            return rc;
        }
    }
    // One row, id 1, written with clean = 0. After diedResuming its file is empty and entry -1,
    // the white board. Run reports SQLITE_OK when it is done.
    return TSqlStatement(db, "INSERT INTO session(id, file, entry, clean) VALUES(1, ?1, ?2, 0) "
                             "ON CONFLICT(id) DO UPDATE SET clean = 0, file = ?1, entry = ?2")
        .Bind(1, last.diedResuming ? QString() : last.file)
        .Bind(2, last.diedResuming ? -1 : last.entry)
        .Run();
}

} // namespace

namespace {
// The same arrays, not only equal ones: a snapshot holds them, so they
// cannot have changed under it.
bool SharesChunk(const std::vector<TPWRec> &chunk, std::vector<TPWRec>::const_iterator from, int n)
{
    // A chunk of another length cannot stand for these records.
    if (int(chunk.size()) != n)
        return false;
    for (const TPWRec &a : chunk) {
        // from moves through the history in step with the chunk. Arrays are compared by address
        // and length, not content, so a check costs the same however long the strokes are.
        const TPWRec &b = *from++;
        if (a.Points.constData() != b.Points.constData() || a.Points.size() != b.Points.size()
            || a.Lines.constData() != b.Lines.constData() || a.Lines.size() != b.Lines.size()
            || a.Pressure.constData() != b.Pressure.constData() || a.Pressure.size() != b.Pressure.size()
            || a.Menu != b.Menu || !MatSameBits(a.Trans, b.Trans) || a.Style.Smoothing != b.Style.Smoothing
            || a.Style.NumberFont.constData() != b.Style.NumberFont.constData())
            return false;
    }
    return true;
}
} // namespace

// The cheap fields are compared first. Points are equal when both records use one array, when they
// are empty, or when their bytes match.
bool SameRec(const TPWRec &a, const TPWRec &b)
{
    if (a.Menu != b.Menu || !MatSameBits(a.Trans, b.Trans) || a.Lines != b.Lines || !(a.Style == b.Style)
        || a.Points.size() != b.Points.size() || a.Pressure != b.Pressure)
        return false;
    // The board's own arrays are shared with what was written; a copied
    // history (after switching pictures) has equal contents in new arrays.
    return a.Points.constData() == b.Points.constData() || a.Points.isEmpty()
           || std::memcmp(a.Points.constData(), b.Points.constData(), size_t(a.Points.size()) * sizeof(QPointF)) == 0;
}

// Impl is given this so that it can emit the store's signals.
LessonStore::LessonStore(QObject *parent) : QObject(parent), d(std::make_unique<Impl>(this)) { }

LessonStore::~LessonStore()
{
    // Up to two seconds for queued strokes to reach the disk, then Close stops the writer.
    Flush(2000);
    d->Close();
}

bool LessonStore::Open(const QString &path)
{
    // A store already open stays on its first path, and a new path is ignored.
    if (d->open)
        return true;
    d->path = path;
    if (!MakePrivateFolder(QFileInfo(path).absolutePath())) {
        d->OpenProblem(
            QCoreApplication::translate("KeptStrokes", "Strokes cannot be kept: the folder %1 cannot be made. ")
                .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath()))
            + KeptOnlyInMemory());
        return false;
    }
    // The lock beside the database keeps a second instance from writing the same file.
    d->lock = std::make_unique<QLockFile>(path + QStringLiteral(".lock"));
    // Only a lock whose program has ended is taken over, however old a
    // lock of one still running is.
    d->lock->setStaleLockTime(0);
    // tryLock(0) does not wait: a busy lock fails at once.
    if (!d->lock->tryLock(0)) {
        const QLockFile::LockError error = d->lock->error();
        d->lock.reset();
        const QString name = QDir::toNativeSeparators(path);
        d->OpenProblem(
            (error == QLockFile::LockFailedError
                 ? QCoreApplication::translate("KeptStrokes", "Strokes are not kept this time: another window of the "
                                                              "program uses the file of kept strokes %1. ")
                       .arg(name)
                 : QCoreApplication::translate("KeptStrokes", "Strokes cannot be kept in %1: %2. ")
                       .arg(name, error == QLockFile::PermissionError
                                      ? QCoreApplication::translate("KeptStrokes",
                                                                    "the file or its folder may only be read")
                                      : QCoreApplication::translate("KeptStrokes",
                                                                    "the file cannot be opened or made")))
            + KeptOnlyInMemory());
        return false;
    }
    // OpenFile reports its own failure and has already closed what it opened.
    if (!d->OpenFile(path))
        return false;
    // Starts from the session ReadSession wrote: the last lesson, or the white board after
    // diedResuming.
    d->current = d->last.diedResuming ? TSessionRow{} : TSessionRow{d->last.file, d->last.entry, false};
    d->open = true;
    d->NoteFileIdentity();
    // The writer starts only once open is true and both connections are set.
    d->writer = std::thread([this] { d->Run(); });
    return true;
}

bool LessonStore::Impl::OpenFile(const QString &file)
{
    TStoreFile kind = TStoreFile::New;
    int rc = OpenStoreConnection(file, false, &wdb, &kind);
    // The low byte is SQLite's primary code. The extended codes are switched on, so a corrupt
    // result may carry more bits.
    const int damage = rc & 0xFF;
    if (damage == SQLITE_CORRUPT || damage == SQLITE_NOTADB || kind == TStoreFile::Damaged
        || kind == TStoreFile::Foreign) {
        CloseStoreConnection(wdb);
        wdb = nullptr;
        const QString moved = MoveStoreAside(file);
        const QString name = QDir::toNativeSeparators(file);
        if (moved.isEmpty()) {
            OpenProblem(QCoreApplication::translate(
                            "KeptStrokes", "Strokes cannot be kept in %1: the file is damaged and cannot be moved "
                                           "aside. ")
                            .arg(name)
                        + KeptOnlyInMemory());
            return false;
        }
        // A file moved aside is told, and opening goes on with a new file.
        OpenProblem((kind == TStoreFile::Foreign
                             ? QCoreApplication::translate(
                                 "KeptStrokes", "%1 was not a file of kept strokes: it was moved aside as %2 and a "
                                                "new one was started.")
                             : QCoreApplication::translate(
                                 "KeptStrokes", "The file of kept strokes %1 was damaged: it was moved aside as %2 "
                                                "and a new one was started."))
                            .arg(name, QDir::toNativeSeparators(moved)));
        // The second open must find an empty new file; finding any other kind counts as a failure
        // to open.
        kind = TStoreFile::New;
        rc = OpenStoreConnection(file, false, &wdb, &kind);
        if (rc == SQLITE_OK && kind != TStoreFile::New)
            rc = SQLITE_CANTOPEN;
    }
    if (rc == SQLITE_OK && kind == TStoreFile::New)
        rc = CreateStoreSchema(wdb);
    else if (rc == SQLITE_OK)
        rc = UpgradeStoreSchema(wdb);
    if (rc == SQLITE_OK)
        rc = ReadSession(wdb, last);
    int byAge = 0, bySize = 0;
    if (rc == SQLITE_OK)
        rc = ExpireHistories(wdb, QDateTime::currentSecsSinceEpoch(), days, maxBytes, &byAge, &bySize);
    if (rc == SQLITE_OK)
        rc = OpenStoreConnection(file, true, &rdb, nullptr);
    // Any failed step gives one message with SQLite's reason. Close then lets go of both
    // connections and the lock.
    if (rc != SQLITE_OK) {
        OpenProblem(QCoreApplication::translate("KeptStrokes", "Strokes cannot be kept in %1: %2. ")
                            .arg(QDir::toNativeSeparators(file), SqlReason(rc, wdb))
                        + KeptOnlyInMemory());
        Close();
        return false;
    }
    // Strokes deleted unasked are told, however old.
    if (byAge > 0)
        openNotes << QCoreApplication::translate("KeptStrokes", "Strokes kept for %1 picture(s), word(s) or page(s) "
                                                                "were deleted at start: they were untouched for over "
                                                                "%2 days.")
                         .arg(byAge)
                         .arg(days);
    if (bySize > 0)
        openNotes << QCoreApplication::translate("KeptStrokes", "Strokes kept for %1 picture(s), word(s) or page(s) "
                                                                "were deleted at start, the longest untouched first: "
                                                                "all kept strokes together are held within %2 MB.")
                         .arg(bySize)
                         .arg(maxBytes >> 20);
    return true;
}

// Kept for TakeOpenNotes and emitted now, so a window connected early or late both hear it.
void LessonStore::Impl::OpenProblem(const QString &message)
{
    openNotes << message;
    emit q->Problem(message);
}

// stop is set under m so the waiting writer cannot miss it. The writer is joined before the
// connections it uses are closed. A second call finds nothing left to do.
void LessonStore::Impl::Close()
{
    if (writer.joinable()) {
        {
            std::lock_guard lock(m);
            stop = true;
        }
        wake.notify_all();
        writer.join();
    }
    CloseStoreConnection(rdb);
    CloseStoreConnection(wdb);
    rdb = wdb = nullptr;
    lock.reset();
    open = false;
}

bool LessonStore::IsOpen() const { return d->open; }

void LessonStore::Save(const QString &key, const TPWRecArray &history)
{
    if (!d->open)
        return;
    TStoreSnapshot snap;
    // c is kept below the array's capacity and p within -1..c. With chunks of N records, c = 2N
    // gives two full chunks and one of a single record.
    snap.c = std::min(history.c, history.Capacity() - 1);
    snap.p = std::clamp(history.p, -1, snap.c);
    // Chunks are reused only from the snapshot last sent for this same key. sent and sentKey are
    // touched only here, outside the lock.
    const TStoreSnapshot *prev = d->sentKey == key ? &d->sent : nullptr;
    for (int first = 0; first <= snap.c; first += ChunkRecs) {
        const int n = std::min(ChunkRecs, snap.c + 1 - first);
        const size_t k = size_t(first / ChunkRecs);
        const auto from = history.Rec.begin() + first;
        // An unchanged chunk is shared by pointer; a changed one gets a vector of its own.
        if (prev && k < prev->chunks.size() && SharesChunk(*prev->chunks[k], from, n))
            snap.chunks.push_back(prev->chunks[k]);
        else
            snap.chunks.push_back(std::make_shared<const std::vector<TPWRec>>(from, from + n));
    }
    d->sentKey = key;
    d->sent = snap;
    bool first = false;
    {
        std::lock_guard lock(d->m);
        d->lastSave = std::chrono::steady_clock::now();
        // An empty queue means the writer may be asleep with no time set to wake.
        first = d->pending.empty();
        if (first)
            d->firstSave = d->lastSave;
        // After the swap, snap holds the snapshot it replaced, or nothing for a new key.
        std::swap(d->pending[key], snap);
        // The snapshot it replaced goes to the writer to release: thousands
        // of records let go are not the window's work.
        if (!snap.chunks.empty())
            d->released.push_back(std::move(snap.chunks));
    }
    // A writer with strokes queued already wakes when their time comes:
    // waking it at every stroke would only take the processor from the board.
    if (first)
        d->wake.notify_one();
}

bool LessonStore::Flush(int ms)
{
    if (!d->open)
        return false;
    std::unique_lock lock(d->m);
    // Asks the writer to bring the log onto the disk as well, not only to commit.
    d->syncAsked = true;
    d->wake.notify_one();
    // False after ms without all of these, or when the store broke.
    const bool done = d->idle.wait_for(lock, std::chrono::milliseconds(ms), [this] {
        return d->broken
               || (d->pending.empty() && !d->busy && !d->session && d->forgetsDone == d->forgetsAsked && !d->unsynced
                   && d->touches.empty() && d->moves.empty());
    });
    return done && !d->broken;
}

void LessonStore::Forget()
{
    if (!d->open)
        return;
    {
        std::lock_guard lock(d->m);
        d->pending.clear();
        // A counter rather than a flag, so Flush waits until every Forget asked for is done.
        ++d->forgetsAsked;
        d->movedAway.clear();
    }
    d->wake.notify_one();
}

// Negative limits become 0. Days of 0 drop every history touched before now, and 0 bytes drops
// every history with any bytes.
void LessonStore::SetLimits(int days, qint64 bytes)
{
    d->days = std::max(days, 0);
    d->maxBytes = std::max<qint64>(bytes, 0);
}

TLessonSession LessonStore::LastSession() const { return d->last; }

void LessonStore::SetSession(const QString &file, int entry)
{
    // current is kept even while closed; only an open store queues it for the writer.
    d->current.file = file;
    d->current.entry = entry;
    d->current.clean = false;
    if (!d->open)
        return;
    {
        std::lock_guard lock(d->m);
        d->session = d->current;
    }
    d->wake.notify_one();
}

void LessonStore::MarkCleanExit()
{
    d->current.clean = true;
    if (!d->open)
        return;
    {
        std::lock_guard lock(d->m);
        d->session = d->current;
    }
    d->wake.notify_one();
}

// A closed store cannot note this, so the result is false.
bool LessonStore::NoteResuming()
{
    if (!d->open)
        return false;
    d->current.resuming = true;
    {
        std::lock_guard lock(d->m);
        d->session = d->current;
    }
    d->wake.notify_one();
    // True only once the resuming mark is written and synced.
    return Flush(2000);
}

void LessonStore::ResumeDone()
{
    // Without a NoteResuming before it, there is nothing to undo.
    if (!d->current.resuming)
        return;
    d->current.resuming = false;
    if (!d->open)
        return;
    {
        std::lock_guard lock(d->m);
        d->session = d->current;
    }
    d->wake.notify_one();
}

// The list is left empty, so each note is given once.
QStringList LessonStore::TakeOpenNotes() { return std::exchange(d->openNotes, {}); }
