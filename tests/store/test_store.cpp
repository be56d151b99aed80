// The lessons' store: what is saved comes back after a restart (redo too),
// histories belong to their files, a store of the earlier schema is brought
// up; damaged, foreign, read-only and full stores, expiry, Forget, and the
// session that tells a crash from a clean exit.
#include "store/LessonStore.h"

#include "StoreSamples.h"
#include "store/HistoryCodec.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <atomic>
#include <memory>
#include <sqlite3.h>
#include <sys/mount.h>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {
struct TOpened {
    std::unique_ptr<LessonStore> store = std::make_unique<LessonStore>();
    QSignalSpy problems{store.get(), &LessonStore::Problem};
    explicit TOpened(const QString &path, int days = 180, qint64 bytes = qint64(512) << 20)
    {
        store->SetLimits(days, bytes);
        store->Open(path);
    }
};

// Runs SQL on a store's file from outside, as another program would.
QString Sql(const QString &path, const QByteArray &sql)
{
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    QString result;
    sqlite3_exec(
        db, sql.constData(),
        [](void *out, int, char **values, char **) {
            *static_cast<QString *>(out) += QString::fromUtf8(values[0] ? values[0] : "null") + QLatin1Char(';');
            return 0;
        },
        &result, nullptr);
    sqlite3_close(db);
    return result;
}

TPWRecArray Strokes(int n, int points = 200)
{
    TPWRecArray h;
    h.RecInit();
    for (int i = 0; i < n; ++i)
        h.RecAddLine(MakeMenuItem(pwPn, 0xFF000000u + quint32(i), 4), Walk(points, float(i), 7.5f));
    return h;
}

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

struct TMount { // a tmpfs for as long as the test runs; root only
    QString dir;
    bool ok = false;
    TMount(const QString &where, const char *options) : dir(where)
    {
        QDir().mkpath(dir);
        ok = ::geteuid() == 0 && ::mount("tmpfs", QFile::encodeName(dir).constData(), "tmpfs", 0, options) == 0;
    }
    ~TMount()
    {
        if (ok)
            ::umount2(QFile::encodeName(dir).constData(), MNT_DETACH);
    }
};
} // namespace

class TestStore : public QObject
{
    Q_OBJECT
    QTemporaryDir tmp;
    QString Db(const QString &name = QStringLiteral("lessons.db")) const { return tmp.filePath(name); }

private slots:
    void init() { QDir(tmp.path()).removeRecursively(), QDir().mkpath(tmp.path()); }

    void historiesComeBackAfterRestart()
    {
        TPWRecArray mixed = MixedHistory(), grown = Strokes(3);
        {
            TOpened s(Db());
            QVERIFY(s.store->IsOpen());
            s.store->Save(BoardKey(), mixed);
            TPWRecArray queued;
            QVERIFY(s.store->Load(BoardKey(), queued)); // from memory or the file, the same
            CompareHistories(queued, mixed);
            s.store->Save(QStringLiteral("p:1:x"), grown);
            QVERIFY(s.store->Flush());
            // Later changes rewrite from the first changed record: undo twice, then a new stroke drops the redo.
            grown.RecAddLine(MakeMenuItem(pwMk, 5, 9), Walk(10, 1, 1));
            s.store->Save(QStringLiteral("p:1:x"), grown);
            grown.RecUndo();
            grown.RecUndo();
            grown.RecAddEraseAll();
            s.store->Save(QStringLiteral("p:1:x"), grown);
            QVERIFY(s.store->Flush());
            QCOMPARE(s.problems.count(), 0);
        }
        QCOMPARE(Sql(Db(), "SELECT count(*) FROM records r JOIN histories h ON h.id = r.hid WHERE h.key = 'p:1:x'"),
                 QStringLiteral("3;")); // undo twice, then erase-all: c = 2
        TOpened s(Db());
        TPWRecArray board, picture, none;
        QVERIFY(s.store->Load(BoardKey(), board));
        CompareHistories(board, mixed);
        QVERIFY(board.RecCanRedo()); // the undone records survived
        board.RecRedo();
        QVERIFY(s.store->Load(QStringLiteral("p:1:x"), picture));
        CompareHistories(picture, grown);
        QVERIFY(!s.store->Load(QStringLiteral("p:2:y"), none));
        QCOMPARE(Sql(Db(), "PRAGMA integrity_check"), QStringLiteral("ok;"));
    }

    // Strokes are written when the board rests, but a board that never rests
    // must not keep them from the file: while strokes keep coming, earlier
    // ones reach it, and the last reach it without a Flush or a close. What
    // another program reads from the file is what a crash would leave.
    void strokesReachTheFileWhileTheBoardNeverRests()
    {
        TOpened s(Db());
        const auto inFile = [this] {
            return Sql(Db(), "SELECT count(*) FROM records r JOIN histories h ON h.id = r.hid WHERE h.key = 'board'")
                .chopped(1)
                .toInt();
        };
        // Another program watches the file while the board saves without a pause.
        std::atomic<bool> seen = false, done = false;
        std::thread watcher([&] {
            while (!done && !seen)
                seen = inFile() > 0;
        });
        TPWRecArray h;
        h.RecInit();
        const QDeadlineTimer giveUp(60000);
        while (!seen && !giveUp.hasExpired()) {
            if (h.c < 2000) // then the same history again: a board as busy, less to write
                h.RecAddLine(MakeMenuItem(pwPn, 0xFF000000u + quint32(h.c + 1), 4), Walk(20, float(h.c), 3));
            s.store->Save(BoardKey(), h);
        }
        done = true;
        watcher.join();
        QVERIFY2(seen, "no stroke was written while strokes kept coming");
        QTRY_COMPARE_WITH_TIMEOUT(inFile(), h.c + 1, 30000);
        QCOMPARE(s.problems.count(), 0);
    }

    void changesAnywhereInALongHistoryAreKept()
    {
        TPWRecArray h = Strokes(150, 5);
        {
            TOpened s(Db());
            s.store->Save(BoardKey(), h);
            h.Rec[3].Points[0] = QPointF(-1, -2); // a record far below the end changes
            s.store->Save(BoardKey(), h);
            QVERIFY(s.store->Flush());
            TPWRecArray copy;
            RecCopy(h, copy); // the same records in new arrays
            for (int i = 0; i < 40; ++i)
                copy.RecUndo();
            copy.RecAddLine(MakeMenuItem(pwEr, 0, 30), Walk(3, 1, 1));
            s.store->Save(BoardKey(), copy);
            h = copy;
        }
        TOpened s(Db());
        TPWRecArray back;
        QVERIFY(s.store->Load(BoardKey(), back));
        CompareHistories(back, h);
        QCOMPARE(back.Rec[3].Points[0], QPointF(-1, -2));
        QCOMPARE(Sql(Db(), "SELECT count(*) FROM records"), QStringLiteral("111;"));
    }

    void keysFollowContent()
    {
        const QByteArray a("picture A"), b("picture B");
        QDir().mkpath(tmp.filePath("one"));
        QDir().mkpath(tmp.filePath("two"));
        QVERIFY(WriteFile(tmp.filePath("one/cat.png"), a) && WriteFile(tmp.filePath("two/cat.png"), b));
        QVERIFY(WriteFile(tmp.filePath("two/renamed.png"), a));
        const QString keyA = PictureKey(tmp.filePath("one/cat.png"));
        QVERIFY(keyA.startsWith(QStringLiteral("p:9:")));
        QVERIFY(keyA != PictureKey(tmp.filePath("two/cat.png"))); // same name, other folder
        QCOMPARE(PictureKey(tmp.filePath("two/renamed.png")), keyA); // moved and renamed
        QVERIFY(WriteFile(tmp.filePath("one/cat.png"), a + "!"));
        QVERIFY(PictureKey(tmp.filePath("one/cat.png")) != keyA); // changed
        QVERIFY(::mkfifo(QFile::encodeName(tmp.filePath("pipe.png")).constData(), 0600) == 0);
        for (const char *name : {"pipe.png", "missing.png", "one"}) {
            QString error;
            QVERIFY(PictureKey(tmp.filePath(QLatin1String(name)), &error).isEmpty());
            QVERIFY2(!error.isEmpty(), name);
        }
        QVERIFY(WordKey("a\nb\n", 0) != WordKey("a\nb\n", 1));
        QVERIFY(WordKey("a\nb\n", 0) != WordKey("a\nc\n", 0));
    }

    // A picture's strokes belong to its file. Each case draws on the files
    // of "drawn" (one history each, the strokes counted from 1 in order), then
    // changes the folder as a teacher would, opens the store again and loads
    // the files of "expect": file=n has the n-stroke history, file=0 none.
    void historiesBelongToTheirFile_data()
    {
        QTest::addColumn<QStringList>("drawn");
        QTest::addColumn<QStringList>("change"); // "mv a b", "cp a b", "rm a", "edit a"
        QTest::addColumn<QStringList>("expect");
        QTest::newRow("same path, same content") << QStringList{"a"} << QStringList{} << QStringList{"a=1"};
        QTest::newRow("renamed") << QStringList{"a"} << QStringList{"mv a b"} << QStringList{"b=1"};
        QTest::newRow("moved, then a copy put back") // taken along, not copied
            << QStringList{"a"} << QStringList{"mv a b"} << QStringList{"b=1", "cp b a", "a=0"};
        QTest::newRow("copied to a second place")
            << QStringList{"a"} << QStringList{"cp a b"} << QStringList{"b=0", "a=1"};
        QTest::newRow("two copies keep their own")
            << QStringList{"a", "b"} << QStringList{"cp a b"} << QStringList{"a=1", "b=2"};
        QTest::newRow("moved, the other copy still there")
            << QStringList{"a", "b"} << QStringList{"cp a b", "mv a c"} << QStringList{"c=1", "b=2"};
        QTest::newRow("moved, two histories of its content gone")
            << QStringList{"a", "b"} << QStringList{"cp a b", "mv a c", "rm b"} << QStringList{"c=0"};
        QTest::newRow("changed in place") << QStringList{"a"} << QStringList{"edit a"} << QStringList{"a=0"};
        QTest::newRow("emptied, its copy moved away")
            << QStringList{"a", "b"} << QStringList{"cp a b", "empty a", "mv b c"} << QStringList{"a=0", "c=2"};
    }
    void historiesBelongToTheirFile()
    {
        QFETCH(QStringList, drawn);
        QFETCH(QStringList, change);
        QFETCH(QStringList, expect);
        const QString dir = tmp.filePath(QStringLiteral("pictures"));
        QVERIFY(QDir().mkpath(dir));
        const auto at = [&](const QString &name) { return dir + QLatin1Char('/') + name; };
        const auto key = [&](const QString &name) { return FileKey(PictureKey(at(name)), at(name)); };
        const auto act = [&](const QString &step) {
            const QStringList w = step.split(QLatin1Char(' '));
            if (w[0] == QLatin1String("mv"))
                return QFile::rename(at(w[1]), at(w[2]));
            if (w[0] == QLatin1String("cp")) {
                QFile::remove(at(w[2]));
                return QFile::copy(at(w[1]), at(w[2]));
            }
            if (w[0] == QLatin1String("rm"))
                return QFile::remove(at(w[1]));
            if (w[0] == QLatin1String("edit"))
                return WriteFile(at(w[1]), "a worksheet, drawn over");
            return false;
        };
        {
            TOpened s(Db());
            for (int i = 0; i < drawn.size(); ++i) {
                QVERIFY(WriteFile(at(drawn[i]), "a worksheet"));
                s.store->Save(key(drawn[i]), Strokes(i + 1));
            }
            QVERIFY(s.store->Flush());
        }
        for (const QString &step : change) {
            if (step.startsWith(QLatin1String("empty "))) { // the teacher erased all its strokes
                TOpened s(Db());
                TPWRecArray none;
                none.RecInit();
                s.store->Save(key(step.mid(6)), none);
                QVERIFY(s.store->Flush());
            } else {
                QVERIFY2(act(step), qPrintable(step));
            }
        }
        for (const QString &check : expect) {
            if (!check.contains(QLatin1Char('='))) {
                QVERIFY2(act(check), qPrintable(check));
                continue;
            }
            // A new run each time: what a load took along is on the file by then.
            TOpened s(Db());
            const QString name = check.section(QLatin1Char('='), 0, 0);
            const int n = check.section(QLatin1Char('='), 1).toInt();
            TPWRecArray h;
            QCOMPARE(s.store->Load(key(name), h), n > 0);
            if (n > 0)
                CompareHistories(h, Strokes(n));
            QVERIFY(s.store->Flush());
            QCOMPARE(s.problems.count(), 0);
        }
    }

    // A store kept by content only, as the program wrote it before files
    // were told apart: it opens, and every file of a kept content, each copy
    // too, shows its strokes; from then on each copy's are its own.
    void storeKeptByContentIsBroughtUp()
    {
        const QString a = tmp.filePath(QStringLiteral("class1/sheet.png"));
        const QString b = tmp.filePath(QStringLiteral("class2/sheet.png"));
        const QString list = tmp.filePath(QStringLiteral("words.txt"));
        QVERIFY(QDir().mkpath(tmp.filePath(QStringLiteral("class1"))));
        QVERIFY(QDir().mkpath(tmp.filePath(QStringLiteral("class2"))));
        QVERIFY(WriteFile(a, "a worksheet") && WriteFile(b, "a worksheet") && WriteFile(list, "cat\ndog\n"));
        const TPWRecArray sheet = Strokes(3), board = MixedHistory(), dog = Strokes(1);
        QByteArray sql = "CREATE TABLE histories(id INTEGER PRIMARY KEY, key TEXT NOT NULL UNIQUE,"
                         " p INT NOT NULL, c INT NOT NULL, touched INT NOT NULL, bytes INT NOT NULL);"
                         "CREATE INDEX histories_touched ON histories(touched);"
                         "CREATE TABLE records(hid INT NOT NULL, idx INT NOT NULL, data BLOB NOT NULL,"
                         " PRIMARY KEY(hid, idx));"
                         "CREATE TABLE session(id INTEGER PRIMARY KEY CHECK(id = 1), file TEXT, entry INT, clean INT);"
                         "INSERT INTO session VALUES(1, 'words.txt', 1, 1);"
                         "PRAGMA user_version = 1414987777;"; // 0x54570001
        const QList<std::pair<QString, const TPWRecArray *>> kept{
            {PictureKey(a), &sheet}, {BoardKey(), &board}, {WordKey("cat\ndog\n", 1), &dog}};
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        for (int id = 0; id < kept.size(); ++id) {
            const TPWRecArray &h = *kept[id].second;
            sql += QStringLiteral("INSERT INTO histories VALUES(%1, '%2', %3, %4, %5, 100);")
                       .arg(id + 1)
                       .arg(kept[id].first)
                       .arg(h.p)
                       .arg(h.c)
                       .arg(now)
                       .toUtf8();
            for (int i = 0; i <= h.c; ++i)
                sql += QStringLiteral("INSERT INTO records VALUES(%1, %2, X'%3');")
                           .arg(id + 1)
                           .arg(i)
                           .arg(QString::fromLatin1(EncodeRecord(h.Rec[size_t(i)]).toHex()))
                           .toUtf8();
        }
        Sql(Db(), sql);
        QCOMPARE(Sql(Db(), "SELECT count(*) FROM records"), QStringLiteral("%1;").arg(sheet.c + board.c + dog.c + 3));
        {
            TOpened s(Db());
            QVERIFY2(s.store->IsOpen() && s.problems.isEmpty(),
                     qPrintable(s.problems.isEmpty() ? QString() : s.problems[0][0].toString()));
            QCOMPARE(s.store->LastSession().entry, 1);
            TPWRecArray h;
            QVERIFY(s.store->Load(FileKey(PictureKey(a), a), h));
            CompareHistories(h, sheet);
            QVERIFY(s.store->Load(BoardKey(), h));
            CompareHistories(h, board);
            QVERIFY(s.store->Load(FileKey(WordKey("cat\ndog\n", 1), list), h));
            CompareHistories(h, dog);
            QVERIFY(!s.store->Load(FileKey(WordKey("cat\ndog\n", 0), list), h));
            // The first class's copy is erased: its own history, empty, stays so.
            TPWRecArray none;
            none.RecInit();
            s.store->Save(FileKey(PictureKey(a), a), none);
            QVERIFY(s.store->Flush());
        }
        QCOMPARE(Sql(Db(), "PRAGMA user_version"), QStringLiteral("1414987778;"));
        QCOMPARE(Sql(Db(), "PRAGMA integrity_check"), QStringLiteral("ok;"));
        TOpened s(Db());
        TPWRecArray h;
        QVERIFY(!s.store->Load(FileKey(PictureKey(a), a), h));
        QVERIFY(s.store->Load(FileKey(PictureKey(b), b), h)); // the second class's copy
        CompareHistories(h, sheet);
        QVERIFY(s.store->Load(FileKey(WordKey("cat\ndog\n", 1), list), h));
        CompareHistories(h, dog);
        QCOMPARE(s.problems.count(), 0);
    }

    void damagedOrForeignFileIsMovedAside_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("garbage") << "garbage";
        QTest::newRow("truncated") << "truncated";
        QTest::newRow("foreign") << "foreign";
    }
    void damagedOrForeignFileIsMovedAside()
    {
        QFETCH(QString, kind);
        if (kind == QLatin1String("garbage")) {
            QVERIFY(WriteFile(Db(), QByteArray(5000, '\x5a')));
        } else if (kind == QLatin1String("foreign")) {
            Sql(Db(), "CREATE TABLE notes(a, b); INSERT INTO notes VALUES(1, 2)");
        } else {
            {
                TOpened s(Db());
                s.store->Save(BoardKey(), Strokes(60));
            }
            QFile f(Db());
            QVERIFY(f.size() > 40000);
            QVERIFY(f.resize(f.size() / 2));
        }
        TOpened s(Db());
        QVERIFY(s.store->IsOpen());
        QCOMPARE(s.problems.count(), 1);
        QVERIFY(s.problems.at(0).at(0).toString().contains(QStringLiteral("moved aside")));
        const QStringList moved = QDir(tmp.path()).entryList({QStringLiteral("lessons-damaged-*.db")});
        QCOMPARE(moved.size(), 1);
        // Told again to a window that connects after the store opened, naming where the old file went.
        const QStringList notes = s.store->TakeOpenNotes();
        QCOMPARE(notes.size(), 1);
        QVERIFY2(notes[0].contains(moved[0]), qPrintable(notes[0]));
        QVERIFY(s.store->TakeOpenNotes().isEmpty());
        const TPWRecArray h = Strokes(2);
        s.store->Save(BoardKey(), h);
        QVERIFY(s.store->Flush());
        TPWRecArray back;
        s.store.reset();
        TOpened again(Db());
        QVERIFY(again.store->Load(BoardKey(), back));
        CompareHistories(back, h);
        QCOMPARE(again.problems.count(), 0);
    }

    void damagedRecordIsLeftOut()
    {
        const TPWRecArray h = Strokes(5);
        {
            TOpened s(Db());
            s.store->Save(BoardKey(), h);
        }
        Sql(Db(), "UPDATE records SET data = x'01ff' WHERE idx = 3");
        TOpened s(Db());
        TPWRecArray back;
        QVERIFY(s.store->Load(BoardKey(), back));
        QCOMPARE(back.c, 2);
        QCOMPARE(back.p, 2);
        QCOMPARE(s.problems.count(), 1);
        // The next change rewrites the history whole.
        back.RecAddLine(MakeMenuItem(pwPn, 1, 1), Walk(3, 0, 0));
        s.store->Save(BoardKey(), back);
        QVERIFY(s.store->Flush());
        TPWRecArray again;
        QVERIFY(s.store->Load(BoardKey(), again));
        CompareHistories(again, back);
        QCOMPARE(s.problems.count(), 1);
    }

    void recordOfTooManyPointsIsLeftOutAsDamaged()
    {
        // Written before stored records had a limit: the records before it come back.
        TPWRecArray h = Strokes(5);
        h.Rec[3].Points = TPolygon(qsizetype(MaxRecordPoints) + 1, QPointF(3, 4));
        {
            TOpened s(Db());
            s.store->Save(BoardKey(), h);
        }
        TOpened s(Db());
        TPWRecArray back;
        QVERIFY(s.store->Load(BoardKey(), back));
        QCOMPARE(back.c, 2);
        QCOMPARE(back.p, 2);
        QCOMPARE(s.problems.count(), 1);
    }

    void unusableFolderMeansMemoryOnly()
    {
        TMount ro(tmp.filePath("ro"), "ro,size=64k");
        if (!ro.ok) {
            QVERIFY(::chmod(QFile::encodeName(ro.dir).constData(), 0555) == 0);
            if (::geteuid() == 0)
                QSKIP("a read-only folder needs a tmpfs mount, which is not allowed here");
        }
        for (const QString &path :
             {ro.dir + QStringLiteral("/lessons.db"), ro.dir + QStringLiteral("/sub/lessons.db")}) {
            TOpened s(path);
            QVERIFY(!s.store->IsOpen());
            QCOMPARE(s.problems.count(), 1);
            QCOMPARE(s.store->TakeOpenNotes(), QStringList{s.problems.at(0).at(0).toString()});
            s.store->Save(BoardKey(), Strokes(1));
            TPWRecArray h;
            QVERIFY(!s.store->Load(BoardKey(), h));
            QVERIFY(!s.store->Flush(10));
            s.store->Forget();
            s.store->SetSession(QStringLiteral("x.png"), 1);
            s.store->MarkCleanExit();
            QCOMPARE(s.problems.count(), 1);
        }
    }

    void fullDiskStopsWritingOnce()
    {
        TMount full(tmp.filePath("full"), "size=256k");
        if (!full.ok)
            QSKIP("a full disk is made with a small tmpfs, which needs root");
        TOpened s(full.dir + QStringLiteral("/lessons.db"));
        QVERIFY(s.store->IsOpen());
        TPWRecArray h;
        h.RecInit();
        for (int i = 0; i < 400 && s.problems.isEmpty(); ++i) {
            h.RecAddLine(MakeMenuItem(pwPn, 1, 2), Walk(200, float(i), 3));
            s.store->Save(BoardKey(), h);
            s.store->Flush(1000);
            QCoreApplication::processEvents();
        }
        QTRY_COMPARE(s.problems.count(), 1);
        QVERIFY(s.problems.at(0).at(0).toString().contains(QStringLiteral("disk is full")));
        // The lesson goes on in memory.
        h.RecAddLine(MakeMenuItem(pwPn, 1, 2), Walk(20, 0, 0));
        s.store->Save(BoardKey(), h);
        TPWRecArray back;
        QVERIFY(s.store->Load(BoardKey(), back));
        CompareHistories(back, h);
        QVERIFY(!s.store->Flush(100));
        s.store->MarkCleanExit();
        s.store.reset();
        QCOMPARE(s.problems.count(), 1);
        QCOMPARE(Sql(full.dir + QStringLiteral("/lessons.db"), "PRAGMA integrity_check"), QStringLiteral("ok;"));
    }

    void expiryByAgeThenSize()
    {
        {
            TOpened s(Db());
            for (const char *key : {"old", "older", "newer", "newest"})
                s.store->Save(QLatin1String(key), Strokes(4));
        }
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        Sql(Db(), QStringLiteral("UPDATE histories SET touched = %1 - CASE key WHEN 'old' THEN 181 * 86400 "
                                 "WHEN 'older' THEN 100 * 86400 WHEN 'newer' THEN 100 ELSE 0 END")
                      .arg(now)
                      .toUtf8());
        const qint64 one = Sql(Db(), "SELECT bytes FROM histories WHERE key = 'newest'").chopped(1).toLongLong();
        QVERIFY(one > 4 * 200);
        TOpened s(Db(), 180, 2 * one);
        TPWRecArray h;
        QVERIFY(!s.store->Load(QStringLiteral("old"), h)); // untouched too long
        QVERIFY(!s.store->Load(QStringLiteral("older"), h)); // the oldest beyond the size
        QVERIFY(s.store->Load(QStringLiteral("newer"), h));
        QVERIFY(s.store->Load(QStringLiteral("newest"), h));
        QCOMPARE(Sql(Db(), "SELECT count(*) FROM records"), QStringLiteral("8;"));
        // Told, one line for each reason.
        const QStringList notes = s.store->TakeOpenNotes();
        QCOMPARE(notes.size(), 2);
        QVERIFY2(notes[0].startsWith(QStringLiteral("Strokes kept for 1 ")) && notes[0].contains(QStringLiteral("180 days")),
                 qPrintable(notes[0]));
        QVERIFY2(notes[1].startsWith(QStringLiteral("Strokes kept for 1 ")), qPrintable(notes[1]));
        // Nothing dropped, nothing told.
        s.store.reset();
        TOpened again(Db());
        QVERIFY(again.store->TakeOpenNotes().isEmpty());
    }

    // A history opened again (only looked at, not drawn on) is in use: it
    // counts as touched then, and does not expire for the months before.
    void openingTouchesAHistory()
    {
        {
            TOpened s(Db());
            s.store->Save(QStringLiteral("yearly"), Strokes(3));
        }
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        Sql(Db(), QStringLiteral("UPDATE histories SET touched = %1").arg(now - 170 * 86400).toUtf8());
        {
            TOpened s(Db());
            TPWRecArray h;
            QVERIFY(s.store->Load(QStringLiteral("yearly"), h));
            QVERIFY(s.store->Flush());
        }
        const qint64 touched = Sql(Db(), "SELECT touched FROM histories").chopped(1).toLongLong();
        QVERIFY2(touched >= now, qPrintable(QString::number(now - touched)));
    }

    void forgetEmptiesButKeepsTheSession()
    {
        {
            TOpened s(Db());
            s.store->Save(BoardKey(), Strokes(3));
            s.store->SetSession(QStringLiteral("a.png"), 2);
            QVERIFY(s.store->Flush());
            s.store->Forget();
            TPWRecArray h;
            QVERIFY(!s.store->Load(BoardKey(), h));
            const TPWRecArray after = Strokes(1);
            s.store->Save(QStringLiteral("w:x:1"), after);
            QVERIFY(s.store->Flush());
            QVERIFY(!s.store->Load(BoardKey(), h));
            QVERIFY(s.store->Load(QStringLiteral("w:x:1"), h));
        }
        QCOMPARE(Sql(Db(), "SELECT count(*) FROM histories"), QStringLiteral("1;"));
        TOpened s(Db());
        QCOMPARE(s.store->LastSession().file, QStringLiteral("a.png"));
    }

    // Kept strokes are the teacher's alone on a shared computer: the file,
    // its log and index for the user only, in a folder for the user only;
    // what an older run left readable by others is mended when opened.
    void readableByTheUserAlone()
    {
        const mode_t umaskBefore = ::umask(022);
        const QString folder = tmp.filePath("kept");
        const QString db = folder + QStringLiteral("/lessons.db");
        const auto mode = [](const QString &path) {
            struct stat st {};
            return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
        };
        for (const bool older : {false, true}) {
            if (older) {
                // An empty log and index, as a crash can leave them.
                for (const char *suffix : {"", "-wal", "-shm"}) {
                    const QString file = db + QLatin1String(suffix);
                    QVERIFY(QFile::exists(file) || WriteFile(file, QByteArray()));
                    QVERIFY(::chmod(QFile::encodeName(file).constData(), 0644) == 0);
                }
                QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
            }
            TOpened s(db);
            QVERIFY(s.store->IsOpen());
            s.store->Save(BoardKey(), Strokes(2));
            QVERIFY(s.store->Flush());
            QCOMPARE(mode(folder), 0700);
            for (const char *suffix : {"", "-wal", "-shm"})
                QCOMPARE(mode(db + QLatin1String(suffix)), 0600);
        }
        ::umask(umaskBefore);
    }

    void sessionTellsACrashFromACleanExit()
    {
        {
            TOpened s(Db());
            QVERIFY(s.store->LastSession().cleanExit); // a new store
            s.store->SetSession(QStringLiteral("/pics/a.png"), 3);
        } // closed without MarkCleanExit: as after a crash
        {
            TOpened s(Db());
            const TLessonSession last = s.store->LastSession();
            QVERIFY(!last.cleanExit);
            QCOMPARE(last.file, QStringLiteral("/pics/a.png"));
            QCOMPARE(last.entry, 3);
            s.store->MarkCleanExit();
        }
        TOpened s(Db());
        QVERIFY(s.store->LastSession().cleanExit);
        QCOMPARE(s.store->LastSession().entry, 3);
    }

    // Its file deleted while the program runs (or its whole folder): the
    // next sync finds it gone and makes it again with everything kept, and
    // says so; later strokes go into the new file.
    void deletedFileIsMadeAgain_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::newRow("lessons.db*") << false;
        QTest::newRow("the folder") << true;
    }
    void deletedFileIsMadeAgain()
    {
        QFETCH(bool, folder);
        const QString db = tmp.filePath("kept/lessons.db");
        const TPWRecArray picture = Strokes(3), board = Strokes(5);
        TOpened s(db);
        QSignalSpy notices(s.store.get(), &LessonStore::Notice);
        s.store->Save(QStringLiteral("p:1:x"), picture);
        s.store->Save(BoardKey(), Strokes(2));
        QVERIFY(s.store->Flush());
        if (folder) {
            QVERIFY(QDir(tmp.filePath("kept")).removeRecursively());
        } else {
            for (const char *suffix : {"", "-wal", "-shm"})
                QVERIFY(QFile::remove(db + QLatin1String(suffix)));
        }
        s.store->Save(BoardKey(), Strokes(4));
        QVERIFY(s.store->Flush());
        QTRY_COMPARE(notices.count(), 1);
        QVERIFY(notices.at(0).at(0).toString().contains(QStringLiteral("made again")));
        QVERIFY(QFile::exists(db));
        struct stat st {};
        QVERIFY(::stat(QFile::encodeName(db).constData(), &st) == 0);
        QCOMPARE(int(st.st_mode & 0777), 0600);
        s.store->Save(BoardKey(), board);
        QVERIFY(s.store->Flush());
        QCOMPARE(s.problems.count(), 0);
        s.store.reset();
        TOpened again(db);
        TPWRecArray h;
        QVERIFY(again.store->Load(QStringLiteral("p:1:x"), h));
        CompareHistories(h, picture);
        QVERIFY(again.store->Load(BoardKey(), h));
        CompareHistories(h, board);
        QCOMPARE(again.problems.count(), 0);
        QCOMPARE(Sql(db, "PRAGMA integrity_check"), QStringLiteral("ok;"));
    }

    // Two programs of one account (logged in twice) on one store: the
    // second keeps its strokes in memory and says why; the first's file is
    // left alone. A lock left by a program that was killed is taken over.
    void secondProgramKeepsItsStrokesInMemory()
    {
        const TPWRecArray first = Strokes(3);
        {
            TOpened one(Db());
            QVERIFY(one.store->IsOpen());
            TOpened two(Db());
            QVERIFY(!two.store->IsOpen());
            QCOMPARE(two.problems.count(), 1);
            QVERIFY(two.problems.at(0).at(0).toString().contains(QStringLiteral("another window")));
            QCOMPARE(two.store->TakeOpenNotes().size(), 1);
            two.store->Save(BoardKey(), Strokes(7));
            TPWRecArray h;
            QVERIFY(!two.store->Load(BoardKey(), h));
            two.store->MarkCleanExit();
            two.store.reset(); // closes first: must not take the first's lock with it
            one.store->Save(BoardKey(), first);
            QVERIFY(one.store->Flush());
            TOpened three(Db());
            QVERIFY(!three.store->IsOpen());
        }
        const pid_t child = ::fork();
        if (child == 0) {
            LessonStore store;
            if (store.Open(Db()))
                ::kill(::getpid(), SIGKILL);
            ::_exit(1);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        QVERIFY(QFile::exists(Db() + QStringLiteral(".lock")));
        TOpened s(Db());
        QVERIFY(s.store->IsOpen());
        QCOMPARE(s.problems.count(), 0);
        TPWRecArray h;
        QVERIFY(s.store->Load(BoardKey(), h));
        CompareHistories(h, first);
    }

    // A run killed while it brings its lesson back (a picture taking all
    // memory) is told at the next start, which does not try again; nor does
    // the start after it, should that one end before opening anything.
    void resumeThatEndedTheRunIsNotTriedAgain()
    {
        {
            TOpened s(Db());
            s.store->SetSession(QStringLiteral("/pics/a.png"), 2);
        } // a crash
        const pid_t child = ::fork();
        if (child == 0) { // really killed, with the note as it left it on the disk
            LessonStore store;
            if (store.Open(Db()) && !store.LastSession().cleanExit && store.NoteResuming()) {
                store.SetSession(QStringLiteral("/pics/a.png"), 3); // the resume selects its entry
                ::kill(::getpid(), SIGKILL);
            }
            ::_exit(1);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        {
            TOpened s(Db());
            const TLessonSession last = s.store->LastSession();
            QVERIFY(!last.cleanExit);
            QVERIFY(last.diedResuming);
            QCOMPARE(last.file, QStringLiteral("/pics/a.png"));
        } // ends again before anything is opened
        {
            TOpened s(Db());
            const TLessonSession last = s.store->LastSession();
            QVERIFY(!last.cleanExit && !last.diedResuming);
            QVERIFY(last.file.isEmpty()); // the white board: nothing to reopen
            // A resume that went through, then a crash much later: resumed again next time.
            s.store->SetSession(QStringLiteral("/pics/b.png"), 0);
            QVERIFY(s.store->NoteResuming());
            QCOMPARE(Sql(Db(), "SELECT clean FROM session"), QStringLiteral("2;"));
            s.store->ResumeDone();
            QVERIFY(s.store->Flush());
        }
        TOpened s(Db());
        QVERIFY(!s.store->LastSession().cleanExit && !s.store->LastSession().diedResuming);
        QCOMPARE(s.store->LastSession().file, QStringLiteral("/pics/b.png"));
    }
};

QTEST_GUILESS_MAIN(TestStore)
#include "test_store.moc"
