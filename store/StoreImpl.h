// The store's inside, shared by its window-side calls and its writer thread.
// Private to store/.
#pragma once

#include "store/LessonStore.h"
#include "store/StoreDb.h"

#include <QLockFile>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>
#include <vector>

// A history as Save saw it: records 0..c sharing their point arrays with the
// board's (the board never writes into an array that is shared), and p, c.
// The records go in chunks that the next snapshot of the same history shares
// while they are unchanged, so that a stroke added to a long history copies
// one chunk.
using TRecChunk = std::shared_ptr<const std::vector<TPWRec>>;
constexpr int ChunkRecs = 64;
struct TStoreSnapshot {
    std::vector<TRecChunk> chunks;
    int p = -1;
    int c = -1;
    const TPWRec &At(int i) const { return (*chunks[size_t(i / ChunkRecs)])[size_t(i % ChunkRecs)]; }
};

// What the file holds for a key, as the writer last wrote or Load last read it.
struct TStoredRec {
    TPWRec rec;
    qint64 bytes = 0;
};
struct TStoredHistory {
    qint64 id = -1;
    std::vector<TStoredRec> recs;
    int forgets = 0; // Forget calls done when it was read
};

struct TSessionRow {
    QString file;
    int entry = -1;
    bool clean = false;
    bool resuming = false;
};
// The session row's clean column: a run that ended while it resumed the
// lesson is told apart from any other crash. Earlier versions read a
// non-zero value as a clean exit, so they do not resume such a lesson either.
enum TSessionState : int { SessionRunning = 0, SessionClean = 1, SessionResuming = 2 };

struct LessonStore::Impl {
    explicit Impl(LessonStore *owner) : q(owner) { }

    LessonStore *q;
    QString path;
    int days = 180;
    qint64 maxBytes = qint64(512) << 20;
    bool open = false;
    QStringList openNotes; // the window's side
    // Held while the store is open: a second program of the same account
    // (logged in twice) would otherwise write over this one's strokes.
    std::unique_ptr<QLockFile> lock;
    TLessonSession last;
    TSessionRow current; // the window's side: what SetSession said last
    std::set<QString> reportedDamage; // the window's side
    std::set<QString> movedAway; // the window's side: histories a moved file took, under their old keys
    QString sentKey; // the window's side: the history Save saw last, and its chunks
    TStoreSnapshot sent;

    sqlite3 *wdb = nullptr; // the writer's connection (Open's before the thread starts)
    sqlite3 *rdb = nullptr; // Load's, read-only: reads never wait for the writer
    std::mutex readMutex; // guards rdb
    std::thread writer;

    std::mutex m; // guards everything down to the writer's own
    std::condition_variable wake; // the writer waits for work
    std::condition_variable idle; // Flush waits for the writer
    std::map<QString, TStoreSnapshot> pending;
    // When Save queued the first of pending and the last: the writer waits
    // for the board to rest after the last, within a bound after the first.
    std::chrono::steady_clock::time_point firstSave, lastSave;
    std::map<QString, TStoreSnapshot> inflight; // being written; changed by the writer only
    int inflightForgets = 0; // the Forget calls done when inflight's batch is committed
    std::map<QString, TStoredHistory> seeds; // what Load read, for the writer to compare with
    std::optional<TSessionRow> session;
    std::set<QString> touches; // histories Load read: used, so not to expire as untouched
    std::vector<std::pair<QString, QString>> moves; // histories a moved file took: old key, new key
    int forgetsAsked = 0;
    int forgetsDone = 0;
    bool busy = false;
    bool stop = false;
    bool broken = false; // a write failed: nothing more is written
    bool unsynced = false; // commits made that may not be on the disk yet
    bool syncAsked = false; // Flush wants them there now
    std::vector<QString> problems; // for the window's thread
    std::vector<QString> notices; // for the window's thread
    // The file opened, as the system tells it: a file deleted under the
    // program is told from the one at its path.
    quint64 fileDevice = 0;
    quint64 fileInode = 0;
    std::vector<std::vector<TRecChunk>> released; // replaced snapshots, for the writer to let go

    // The writer's own.
    std::map<QString, TStoredHistory> written;

    bool OpenFile(const QString &file);
    // A problem met while opening: emitted, and kept for the window.
    void OpenProblem(const QString &message);
    void Close();
    void Run();
    // Whether a batch is to be written now; else it waited for one, and the writer looks again.
    bool BatchDue(std::unique_lock<std::mutex> &lock, std::chrono::steady_clock::time_point syncBy);
    bool Sync(std::unique_lock<std::mutex> &lock);
    void NoteFileIdentity();
    // Whether the file opened is still the one at its path.
    bool FileStillThere() const;
    // Makes the file again from the one deleted under the program, still
    // open; empty, or what went wrong.
    QString MakeFileAgain();
    void Fail(const QString &fault);
    QString WriteFault(int rc);
    QString WriteBatch(bool forget, const std::optional<TSessionRow> &row, const std::set<QString> &touched,
                       const std::vector<std::pair<QString, QString>> &moved);
    int WriteHistory(const QString &key, const TStoreSnapshot &snap, qint64 now);
    void ForgetOthers();
    void Deliver();
};

bool SameRec(const TPWRec &a, const TPWRec &b);
// A FileKey's content key and path; a key of content only (the white board's,
// or one kept before files were told apart) gives the key and no path.
bool SplitFileKey(const QString &key, QString *content, QString *file);
