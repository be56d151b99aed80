#include "store/StoreDb.h"
#include "platform/FileName.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
// SQLite is loaded with the store, while the splash is up, rather than by
// the system's loader before the program's first line: a library less on the
// way to the first window. The pointers have the types of the header's own
// declarations, so a call through them is checked as a direct call would be.
// clang-format off
#define TW_SQLITE_FUNCTIONS(X) \
    X(bind_blob) X(bind_int64) X(bind_text) X(busy_timeout) X(close_v2) X(column_blob) X(column_bytes) \
    X(column_int64) X(column_text) X(errstr) X(exec) X(extended_result_codes) X(finalize) X(open_v2) \
    X(prepare_v2) X(reset) X(step) X(system_errno) X(wal_checkpoint_v2)
// clang-format on

struct TSqliteApi {
// NOLINTNEXTLINE(bugprone-macro-parentheses): the argument names a member here
#define TW_SQLITE_POINTER(name) decltype(&::sqlite3_##name) name = nullptr;
    TW_SQLITE_FUNCTIONS(TW_SQLITE_POINTER)
#undef TW_SQLITE_POINTER
    bool loaded = false;
    QString reason; // why it is not
};

TSqliteApi LoadSqlite()
{
    TSqliteApi api;
    QLibrary library(QStringLiteral("sqlite3"), 0);
    if (!library.load()) {
        api.reason = library.errorString();
        return api;
    }
    bool all = true;
#define TW_SQLITE_RESOLVE(name)                                                                                        \
    api.name = reinterpret_cast<decltype(api.name)>(library.resolve("sqlite3_" #name));                                \
    all = all && api.name;
    TW_SQLITE_FUNCTIONS(TW_SQLITE_RESOLVE)
#undef TW_SQLITE_RESOLVE
    api.loaded = all;
    if (!all)
        api.reason = library.errorString();
    return api; // the library stays loaded: QLibrary does not unload on destruction
}

// Loaded the first time; every call below comes after a connection was
// opened, which only happens once it is.
const TSqliteApi &Api()
{
    static const TSqliteApi api = LoadSqlite();
    return api;
}

// Marks the file as this program's, in the header's user version. The first
// kept histories by content only; the second keeps each file's under its path
// too (UpgradeStoreSchema brings the first up to it).
constexpr int StoreVersionByContent = 0x54570001;
constexpr int StoreVersion = 0x54570002;

// Whether the last run closed the store cleanly (its session row says so).
bool ClosedCleanly(sqlite3 *db)
{
    TSqlStatement session(db, "SELECT clean FROM session WHERE id = 1");
    return session.Step() == SQLITE_ROW && session.Int(0) == 1;
}

int CheckStoreFile(sqlite3 *db, TStoreFile &kind)
{
    TSqlStatement version(db, "PRAGMA user_version");
    TSqlStatement tables(db, "SELECT count(*), sum(name IN ('histories', 'records', 'session')) "
                             "FROM sqlite_master WHERE type = 'table'");
    int rc = version.Step();
    if (rc != SQLITE_ROW || (rc = tables.Step()) != SQLITE_ROW)
        return rc;
    if ((version.Int(0) == StoreVersion || version.Int(0) == StoreVersionByContent) && tables.Int(1) == 3)
        kind = TStoreFile::Ours;
    else if (version.Int(0) == 0 && tables.Int(0) == 0)
        kind = TStoreFile::New;
    else
        kind = TStoreFile::Foreign;
    // The whole file is read through only after a run that did not end
    // cleanly, when damage is to be feared: a check grows with the file
    // and must not hold up every start. Damage found later shows as an
    // error of the read or write that meets it.
    if (kind != TStoreFile::Ours || ClosedCleanly(db))
        return SQLITE_OK;
    TSqlStatement check(db, "PRAGMA quick_check");
    rc = check.Step();
    if (rc != SQLITE_ROW)
        return rc;
    if (check.Text(0) != QLatin1String("ok"))
        kind = TStoreFile::Damaged;
    return SQLITE_OK;
}
} // namespace

TSqlStatement::TSqlStatement(sqlite3 *db, const char *sql) { rc = Api().prepare_v2(db, sql, -1, &s, nullptr); }

TSqlStatement::~TSqlStatement() { Api().finalize(s); }

TSqlStatement &TSqlStatement::Bind(int i, qint64 v)
{
    if (s)
        Api().bind_int64(s, i, v);
    return *this;
}

TSqlStatement &TSqlStatement::Bind(int i, const QString &v)
{
    // Keys hold file names: a name's byte that is not UTF-8 is stored as
    // it is, so the name read back opens the same file.
    const QByteArray utf8 = FileNameBytes(v);
    if (s)
        Api().bind_text(s, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    return *this;
}

TSqlStatement &TSqlStatement::Bind(int i, const QByteArray &v)
{
    if (s)
        Api().bind_blob(s, i, v.constData(), int(v.size()), SQLITE_TRANSIENT);
    return *this;
}

int TSqlStatement::Step()
{
    if (!s)
        return rc;
    const int r = Api().step(s);
    if (r != SQLITE_ROW)
        Api().reset(s);
    return r;
}

int TSqlStatement::Run()
{
    int r = SQLITE_ROW;
    while (r == SQLITE_ROW)
        r = Step();
    return r == SQLITE_DONE ? SQLITE_OK : r;
}

qint64 TSqlStatement::Int(int col) const { return Api().column_int64(s, col); }

QString TSqlStatement::Text(int col) const
{
    const auto *text = reinterpret_cast<const char *>(Api().column_text(s, col));
    return FileNameFromBytes(QByteArrayView(text, Api().column_bytes(s, col)));
}

QByteArray TSqlStatement::Blob(int col) const
{
    const auto *data = static_cast<const char *>(Api().column_blob(s, col));
    return QByteArray(data, Api().column_bytes(s, col));
}

int SqlExec(sqlite3 *db, const char *sql) { return Api().exec(db, sql, nullptr, nullptr, nullptr); }

namespace {
// Takes group's and others' access from a file or folder of ours; missing
// ones are left alone.
void TakeOthersAccess(const QByteArray &name)
{
    struct stat st;
    if (::stat(name.constData(), &st) == 0 && (st.st_mode & 077) != 0)
        ::chmod(name.constData(), st.st_mode & 0700);
}

// The strokes of every pupil's work and the last opened file's path are the
// teacher's alone, also on a school computer shared with others. SQLite makes
// its log and index beside the file with the file's own mode, so the file is
// made by us, for the user alone, before SQLite would make it readable by all;
// files an older run left readable are mended.
void KeepStoreFilesPrivate(const QString &path)
{
    const QByteArray name = FileNameBytes(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
    for (const char *suffix : {"", "-wal", "-shm"})
        TakeOthersAccess(name + suffix);
}
} // namespace

bool MakePrivateFolder(const QString &folder)
{
    if (!QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder || (!QFileInfo(parent).isDir() && !MakePrivateFolder(parent)))
            return false;
        if (::mkdir(FileNameBytes(folder).constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    TakeOthersAccess(FileNameBytes(folder));
    return true;
}

int OpenStoreConnection(const QString &path, bool readOnly, sqlite3 **db, TStoreFile *kind)
{
    *db = nullptr;
    if (!Api().loaded)
        return SQLITE_CANTOPEN;
    if (!readOnly)
        KeepStoreFilesPrivate(path);
    const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    int rc = Api().open_v2(FileNameBytes(path).constData(), db, flags, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    Api().extended_result_codes(*db, 1);
    Api().busy_timeout(*db, 200);
    if (readOnly)
        return SQLITE_OK;
    // A commit reaches the log without waiting for the disk, so it survives a
    // crash of the program; the writer syncs the log soon after (SyncStore),
    // which bounds what a power cut can take. The page size only counts for a
    // new file, before the log is switched on.
    rc = SqlExec(*db, "PRAGMA page_size = 8192; PRAGMA synchronous = NORMAL");
    if (rc == SQLITE_OK)
        rc = CheckStoreFile(*db, *kind);
    if (rc != SQLITE_OK || *kind == TStoreFile::Damaged || *kind == TStoreFile::Foreign)
        return rc;
    TSqlStatement wal(*db, "PRAGMA journal_mode = WAL");
    rc = wal.Step();
    if (rc == SQLITE_ROW && wal.Text(0) != QLatin1String("wal"))
        return SQLITE_CANTOPEN;
    return rc == SQLITE_ROW ? SQLITE_OK : rc;
}

int SyncStore(sqlite3 *db, bool *complete)
{
    // A checkpoint syncs the log before copying it into the file. A reader
    // in the way keeps it from copying (and syncing) all of it: no fault,
    // only a reason to try again.
    int logFrames = 0, copied = 0;
    int rc = Api().wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copied);
    const bool busy = (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED;
    *complete = rc == SQLITE_OK && copied >= logFrames;
    return busy ? SQLITE_OK : rc;
}

int CreateStoreSchema(sqlite3 *db)
{
    // Records are kept in a table with row ids: their blobs are larger than
    // an index page holds, and an index-organised table would move each into
    // pages of its own.
    const QByteArray sql = QByteArray("BEGIN IMMEDIATE;"
                                      "CREATE TABLE histories(id INTEGER PRIMARY KEY, key TEXT NOT NULL UNIQUE,"
                                      " p INT NOT NULL, c INT NOT NULL, touched INT NOT NULL, bytes INT NOT NULL,"
                                      " content TEXT, file TEXT);"
                                      "CREATE INDEX histories_touched ON histories(touched);"
                                      "CREATE INDEX histories_content ON histories(content);"
                                      "CREATE TABLE records(hid INT NOT NULL, idx INT NOT NULL, data BLOB NOT NULL,"
                                      " PRIMARY KEY(hid, idx));"
                                      "CREATE TABLE session(id INTEGER PRIMARY KEY CHECK(id = 1), file TEXT,"
                                      " entry INT, clean INT);"
                                      "PRAGMA user_version = ")
                           + QByteArray::number(StoreVersion) + ";COMMIT;";
    const int rc = SqlExec(db, sql.constData());
    if (rc != SQLITE_OK)
        SqlExec(db, "ROLLBACK");
    return rc;
}

int UpgradeStoreSchema(sqlite3 *db)
{
    int version = 0;
    {
        TSqlStatement read(db, "PRAGMA user_version");
        const int rc = read.Step();
        if (rc != SQLITE_ROW)
            return rc;
        version = int(read.Int(0));
        read.Run();
    }
    if (version != StoreVersionByContent)
        return SQLITE_OK;
    // Histories kept by content keep their keys and get no file: each file
    // of that content without a history of its own gets a copy when it is
    // first opened, so every copy shows what it showed before.
    const QByteArray sql = QByteArray("BEGIN IMMEDIATE;"
                                      "ALTER TABLE histories ADD COLUMN content TEXT;"
                                      "ALTER TABLE histories ADD COLUMN file TEXT;"
                                      "UPDATE histories SET content = key;"
                                      "CREATE INDEX histories_content ON histories(content);"
                                      "PRAGMA user_version = ")
                           + QByteArray::number(StoreVersion) + ";COMMIT;";
    const int rc = SqlExec(db, sql.constData());
    if (rc != SQLITE_OK)
        SqlExec(db, "ROLLBACK");
    return rc;
}

QString MoveStoreAside(const QString &path)
{
    const QFileInfo info(path);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    const QString base = info.dir().filePath(info.completeBaseName() + QStringLiteral("-damaged-") + stamp);
    QString target = base + QStringLiteral(".db");
    for (int n = 2; QFileInfo::exists(target) && n < 100; ++n)
        target = base + QLatin1Char('-') + QString::number(n) + QStringLiteral(".db");
    if (!QFile::rename(path, target))
        return {};
    // The log may hold the last commits: it goes with the file. The shared
    // memory index is rebuilt from the log by whoever opens it.
    QFile::rename(path + QStringLiteral("-wal"), target + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    return target;
}

int CopyStoreTo(sqlite3 *db, const QString &path)
{
    // A log left there would be read into the new file as if it were its own.
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    KeepStoreFilesPrivate(path);
    if (QFileInfo(path).size() != 0)
        return SQLITE_CANTOPEN;
    return TSqlStatement(db, "VACUUM INTO ?").Bind(1, path).Run();
}

int ExpireHistories(sqlite3 *db, qint64 now, int days, qint64 maxBytes, int *byAge, int *bySize)
{
    *byAge = *bySize = 0;
    std::vector<qint64> drop;
    int old = 0;
    {
        TSqlStatement all(db, "SELECT id, touched, bytes FROM histories ORDER BY touched DESC, id DESC");
        qint64 total = 0;
        int rc = SQLITE_ROW;
        while ((rc = all.Step()) == SQLITE_ROW) {
            total += all.Int(2);
            const bool tooOld = all.Int(1) < now - qint64(days) * 86400;
            if (tooOld || total > maxBytes) {
                drop.push_back(all.Int(0));
                old += tooOld ? 1 : 0;
            }
        }
        if (rc != SQLITE_DONE)
            return rc;
    }
    if (drop.empty())
        return SQLITE_OK;
    int rc = SqlExec(db, "BEGIN IMMEDIATE");
    TSqlStatement records(db, "DELETE FROM records WHERE hid = ?");
    TSqlStatement history(db, "DELETE FROM histories WHERE id = ?");
    for (size_t i = 0; i < drop.size() && rc == SQLITE_OK; ++i) {
        rc = records.Bind(1, drop[i]).Run();
        if (rc == SQLITE_OK)
            rc = history.Bind(1, drop[i]).Run();
    }
    if (rc == SQLITE_OK)
        rc = SqlExec(db, "COMMIT");
    if (rc != SQLITE_OK) {
        SqlExec(db, "ROLLBACK");
        return rc;
    }
    *byAge = old;
    *bySize = int(drop.size()) - old;
    return rc;
}

void CloseStoreConnection(sqlite3 *db)
{
    if (db)
        Api().close_v2(db);
}

QString SqlReason(int rc, sqlite3 *db)
{
    if (!Api().loaded)
        return QCoreApplication::translate("KeptStrokes", "SQLite cannot be loaded (%1)").arg(Api().reason);
    const int system = db ? Api().system_errno(db) : 0;
    switch (rc & 0xFF) {
    case SQLITE_FULL: return QCoreApplication::translate("KeptStrokes", "the disk is full");
    case SQLITE_READONLY: return QCoreApplication::translate("KeptStrokes", "the file or its folder may only be read");
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return QCoreApplication::translate("KeptStrokes", "another program is using the file");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return QCoreApplication::translate("KeptStrokes", "the file is damaged");
    case SQLITE_NOMEM: return QCoreApplication::translate("KeptStrokes", "there is not enough memory");
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        if (system == ENOSPC)
            return QCoreApplication::translate("KeptStrokes", "the disk is full");
        if (system != 0)
            return QString::fromLocal8Bit(std::strerror(system));
        return (rc & 0xFF) == SQLITE_IOERR
                   ? QCoreApplication::translate("KeptStrokes", "the disk could not be read or written")
                   : QCoreApplication::translate("KeptStrokes", "the file cannot be opened or made");
    default: return QString::fromUtf8(Api().errstr(rc));
    }
}
