// Reading a kept history back: from memory while it still waits to be
// written, otherwise from the file, trusting no record that does not decode.
#include "platform/FileName.h"
#include "store/HistoryCodec.h"

#include "store/StoreImpl.h"
#include <QCoreApplication>
#include <QFileInfo>
#include <functional>

namespace {
void FromSnapshot(const TStoreSnapshot &s, TPWRecArray &history)
{
    history.Rec.clear();
    const int count = s.c + 1;
    history.Rec.reserve(size_t(count));
    for (const TRecChunk &chunk : s.chunks) // shares the arrays; whoever changes them detaches
        history.Rec.insert(history.Rec.end(), chunk->begin(), chunk->end());
    history.p = s.p;
    history.c = s.c;
}

// An edit record moves earlier strokes only.
bool FitsAt(const TPWRec &rec, int index)
{
    for (qint32 line : rec.Lines)
        if (line >= index)
            return false;
    return true;
}

struct TReadResult {
    bool found = false;
    int p = -1;
    int c = -1;
    int damagedAt = -1; // the first record not trusted, or -1
    QString why;
};

int ReadRecords(sqlite3 *db, TStoredHistory &out, TReadResult &res)
{
    TSqlStatement rows(db, "SELECT idx, data FROM records WHERE hid = ? AND idx >= 0 AND idx <= ? ORDER BY idx");
    rows.Bind(1, out.id).Bind(2, res.c);
    int rc = SQLITE_ROW;
    while ((rc = rows.Step()) == SQLITE_ROW) {
        const int expected = int(out.recs.size());
        TStoredRec rec;
        const QByteArray blob = rows.Blob(1);
        if (rows.Int(0) != expected) {
            res.why = QCoreApplication::translate("KeptStrokes", "a record is missing");
        } else if (DecodeRecord(blob, rec.rec, &res.why)) {
            if (FitsAt(rec.rec, expected)) {
                rec.bytes = blob.size();
                out.recs.push_back(std::move(rec));
                continue;
            }
            res.why = QCoreApplication::translate("KeptStrokes", "a move names a stroke after it");
        }
        res.damagedAt = expected;
        rows.Run();
        return SQLITE_OK;
    }
    if (rc != SQLITE_DONE)
        return rc;
    if (int(out.recs.size()) <= res.c) {
        res.damagedAt = int(out.recs.size());
        res.why = QCoreApplication::translate("KeptStrokes", "records are missing");
    }
    return SQLITE_OK;
}

int ReadHistory(sqlite3 *db, const QString &key, TStoredHistory &out, TReadResult &res)
{
    TSqlStatement head(db, "SELECT id, p, c FROM histories WHERE key = ?");
    int rc = head.Bind(1, key).Step();
    if (rc != SQLITE_ROW)
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    res.found = true;
    out.id = head.Int(0);
    res.p = int(std::clamp<qint64>(head.Int(1), -1, std::numeric_limits<int>::max()));
    res.c = int(std::clamp<qint64>(head.Int(2), -1, std::numeric_limits<int>::max() - 1));
    head.Run();
    rc = ReadRecords(db, out, res);
    // Validated against what could be read: -1 <= p <= c < count.
    res.c = std::min(res.c, int(out.recs.size()) - 1);
    res.p = std::min(res.p, res.c);
    return rc;
}

// The history a file with none of its own takes: the one of its content
// whose own file is gone, when there is exactly one (the file was moved or
// renamed); with none gone, one kept before files were told apart, to copy.
// Two gone leave no telling which was this file: it starts clean.
struct TSource {
    QString key;
    bool move = false;
};

int FindSource(sqlite3 *db, const QString &key, const QString &content,
               const std::function<bool(const QString &)> &inUse, TSource &out)
{
    TSqlStatement rows(db, "SELECT key, file FROM histories WHERE content = ? AND key <> ?");
    rows.Bind(1, content).Bind(2, key);
    QStringList gone;
    QString byContent;
    int rc = SQLITE_ROW;
    while ((rc = rows.Step()) == SQLITE_ROW) {
        const QString k = rows.Text(0), file = rows.Text(1);
        if (file.isEmpty())
            byContent = k;
        else if (!inUse(k) && !FileExists(file))
            gone << k;
    }
    if (rc != SQLITE_DONE)
        return rc;
    if (gone.size() == 1)
        out = {gone.first(), true};
    else if (gone.isEmpty() && !byContent.isEmpty())
        out = {byContent, false};
    return SQLITE_OK;
}

// The history kept for key; for a file with none, the one it takes.
int ReadOwnOrTaken(sqlite3 *db, const QString &key, const std::function<bool(const QString &)> &inUse,
                   TStoredHistory &read, TReadResult &res, TSource &source)
{
    int rc = ReadHistory(db, key, read, res);
    QString content, file;
    if (rc != SQLITE_OK || res.found || !SplitFileKey(key, &content, &file))
        return rc;
    rc = FindSource(db, key, content, inUse, source);
    if (rc == SQLITE_OK && !source.key.isEmpty())
        rc = ReadHistory(db, source.key, read, res);
    return rc;
}
} // namespace

bool LessonStore::Load(const QString &key, TPWRecArray &history)
{
    if (!d->open)
        return false;
    int forgets = 0;
    {
        std::lock_guard lock(d->m);
        auto it = d->pending.find(key);
        const bool inMemory
            = it != d->pending.end()
              || (d->inflightForgets == d->forgetsAsked && (it = d->inflight.find(key)) != d->inflight.end());
        if (inMemory) {
            FromSnapshot(it->second, history);
            return it->second.c >= 0;
        }
        if (d->forgetsDone != d->forgetsAsked)
            return false; // the file still holds what the teacher asked to forget
        forgets = d->forgetsDone;
    }
    TStoredHistory read;
    read.forgets = forgets;
    TReadResult res;
    int rc = SQLITE_OK;
    QString reason;
    TSource source;
    // Written or moved in this run: not a history some file left behind.
    const auto inUse = [this](const QString &k) {
        if (d->movedAway.count(k))
            return true;
        std::lock_guard lock(d->m);
        return d->pending.count(k) > 0 || d->inflight.count(k) > 0;
    };
    {
        std::lock_guard lock(d->readMutex);
        rc = SqlExec(d->rdb, "BEGIN");
        if (rc == SQLITE_OK)
            rc = ReadOwnOrTaken(d->rdb, key, inUse, read, res, source);
        if (rc != SQLITE_OK)
            reason = SqlReason(rc, d->rdb);
        SqlExec(d->rdb, "COMMIT");
    }
    if (rc != SQLITE_OK) {
        if (d->reportedDamage.insert(QString()).second) // once, whichever history it was
            emit Problem(QCoreApplication::translate("KeptStrokes", "Kept strokes cannot be read: %1.").arg(reason));
        return false;
    }
    if (!res.found)
        return false;
    history.Rec.clear();
    for (const TStoredRec &r : read.recs)
        history.Rec.push_back(r.rec);
    const int kept = res.c + 1;
    history.Rec.resize(size_t(kept));
    history.p = res.p;
    history.c = res.c;
    if (res.damagedAt >= 0) {
        // Not seeded: the next save rewrites the history whole.
        if (d->reportedDamage.insert(key).second)
            emit Problem(QCoreApplication::translate(
                             "KeptStrokes", "Some kept strokes were damaged (%1): the %2 strokes before them are back, "
                                            "the rest were left out.")
                             .arg(res.why)
                             .arg(res.damagedAt));
    }
    const bool copy = !source.key.isEmpty() && !source.move;
    {
        std::lock_guard lock(d->m);
        if (source.move) { // the history goes under the file's key, row and all
            d->moves.emplace_back(source.key, key);
            d->movedAway.insert(source.key);
        }
        if (res.damagedAt < 0 && !copy)
            d->seeds[key] = std::move(read);
        d->touches.insert(copy ? source.key : key);
    }
    d->wake.notify_one();
    if (copy) // the file's own from now on
        Save(key, history);
    return res.c >= 0;
}
