// The board document on its own, without widgets: operation sequences of
// every kind leave layers that equal a replay of the history.
#include "../fuzz/board/BoardOps.h"

#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QtTest>

// Each slot hands byte sequences to boardops::Run, which returns an empty string when the run
// passes and a reason otherwise; a non-empty reason fails the slot with that text as its message.
class TestDocument : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs handMadeSequences once for each row added here, with the row's bytes in the
    // "ops" column.
    void handMadeSequences_data()
    {
        QTest::addColumn<QByteArray>("ops");
        // Operation bytes: 0/1 stroke, 2 undo, 3 redo, 4 erase-all, 5 turn,
        // 6 lasso, 7 move, 8 drop, 9 undo budget (see BoardOps.h).
        const QByteArray pen("\x00\x00\x01\x05\x00\x00\x03\x10\x10\x80\x80\xf0\x20", 13);
        // Each piece is built with an explicit length, so its zero bytes stay in the array and
        // count as operations.
        const QByteArray numbered("\x00\x0a\x00\x08\x00\x01\x02\x20\x20\x40\x40", 11);
        const QByteArray lasso("\x06\x03\x00\x00\xff\x00\xff\xff\x00\xff", 10);
        QTest::newRow("strokes, undo, redo") << QByteArray("\x00", 1) + pen + numbered + "\x02\x02\x03\x03";
        QTest::newRow("erase-all undone and redone")
            << QByteArray("\x00", 1) + pen + "\x04\x02\x03" + numbered + "\x02";
        QTest::newRow("turns between strokes")
            << QByteArray("\x01\x40", 2) + pen + "\x05\x01" + numbered + "\x05\x00\x02\x02";
        QTest::newRow("picked up, moved, dropped, undone")
            << QByteArray("\x02", 1) + pen + numbered + lasso + "\x07\x14\x00" + "\x08\x02\x02\x03";
        QTest::newRow("no undo patches") << QByteArray("\x00\x09\x00", 3) + pen + numbered + "\x02\x02\x03";
    }

    void handMadeSequences()
    {
        QFETCH(QByteArray, ops);
        // Run takes the bytes as unsigned; the length comes from the array rather than from a
        // terminator, so zero bytes inside are read too.
        const QString why = boardops::Run(reinterpret_cast<const uint8_t *>(ops.constData()), size_t(ops.size()));
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }

    void randomSequences()
    {
        // Fixed seeds: a failure names the sequence that shows it.
        for (quint32 seed = 1; seed <= 150; ++seed) {
            // The same seed always yields the same 200 bytes, so a failure reported with its seed
            // can be run again exactly.
            QRandomGenerator rng(seed);
            // The bytes are left unfilled here because the loop below overwrites each one.
            QByteArray ops(200, Qt::Uninitialized);
            for (char &c : ops)
                c = char(rng.bounded(256));
            const QString why = boardops::Run(reinterpret_cast<const uint8_t *>(ops.constData()), size_t(ops.size()));
            QVERIFY2(why.isEmpty(), qPrintable(QStringLiteral("seed %1, %2").arg(seed).arg(why)));
        }
    }

    // Each case checks four things: that WordCells with a limit of 64 gives the expected cell
    // count, that the first cell starts with the word's first code unit, that no cell exceeds 32
    // code units, and that no cell ends on a high surrogate.
    void wordCellsStayBoundedWhateverTheLine()
    {
        // A word list's line of one letter under 524,000 combining marks (a
        // megabyte): its one cell keeps the letter and a few of its marks.
        const QString marks(524'000, QChar(0x0301));
        // Both are single characters made of many code units, joined by zero-width joiners or tag
        // characters.
        const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466");
        const QString flag = QStringLiteral("\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F");
        const struct {
            const char *name;
            QString word;
            qsizetype cells;
        } cases[] = {
            {"a letter under a megabyte of marks", QStringLiteral("a") + marks, 1},
            {"then more letters", QStringLiteral("a") + marks + QStringLiteral("bc"), 1},
            {"a megabyte of letters", QString(1'000'000, QLatin1Char('x')), 64},
            {"marks after a whole word", QStringLiteral("ab") + marks, 2},
        };
        for (const auto &c : cases) {
            const QStringList cells = WordCells(c.word, 64);
            QVERIFY2(cells.size() == c.cells, c.name);
            QVERIFY2(cells.first().startsWith(c.word.at(0)), c.name);
            for (const QString &cell : cells)
                QVERIFY2(cell.size() <= 32 && !cell.back().isHighSurrogate(), c.name);
            // A document given the same word must agree with WordCells. Each cell adds 500 pixels
            // of width, so the 64 cells of the megabyte of letters make a picture 32,000 pixels
            // wide.
            TBoardDocument doc;
            doc.SetWord(c.word);
            QVERIFY2(doc.FuCount() == int(c.cells) && doc.Picture().width() == 500 * int(c.cells), c.name);
        }
        // Real words' longest characters stay whole, however many follow.
        const QString word = family + flag + QStringLiteral("z") + family;
        QCOMPARE(WordCells(word, 64), (QStringList{family, flag, QStringLiteral("z"), family}));
        // Forty repeats make 160 characters, more than the limit allows, so the count stops at 64.
        QCOMPARE(WordCells(word.repeated(40), 64).size(), 64);
        // Each repeat fills four cells, so cell 61 is the second cell of the sixteenth repeat. It
        // equals the flag only if every earlier character stayed whole.
        QCOMPARE(WordCells(word.repeated(40), 64).at(61), flag);
    }

    void fuzzCorpus()
    {
        // The fuzzer's seeds and every input that once broke it.
        const QString root = qEnvironmentVariable("TW_SOURCE_DIR") + QStringLiteral("/fuzz/board");
        QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
        int files = 0;
        while (it.hasNext()) {
            const QString path = it.next();
            // Source, header and text files are skipped; every other file under the root is read
            // as one raw operation sequence.
            if (path.endsWith(QLatin1String(".h")) || path.endsWith(QLatin1String(".cpp"))
                || path.endsWith(QLatin1String(".txt")))
                continue;
            QFile f(path);
            // A file that cannot be opened fails the test instead of being skipped.
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray ops = f.readAll();
            const QString why = boardops::Run(reinterpret_cast<const uint8_t *>(ops.constData()), size_t(ops.size()));
            QVERIFY2(why.isEmpty(), qPrintable(path + QStringLiteral(": ") + why));
            ++files;
        }
        // Without this check, an empty or wrong root would let the slot pass having run nothing.
        QVERIFY2(files > 0, "the fuzzer's corpus is missing");
    }
};

QTEST_MAIN(TestDocument)
#include "test_document.moc"
