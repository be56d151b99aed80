// The stroke data file: the one the build makes holds what the checker
// needs; a missing or damaged one gives no references and a reason naming
// the file, never a crash.
#include "strokecheck/StrokeCheck.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tw::strokecheck;

namespace {

// Appends v as four bytes, least significant first, the order used for every number in the header
// and index built below.
void put32(QByteArray &b, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b += char((v >> (8 * i)) & 0xFF);
}

// A file of the given characters, each a record of raw bytes.
QByteArray File(const std::vector<std::pair<quint32, QByteArray>> &records, quint32 version = 1)
{
    // The 8-byte tag, a 4-byte version and a 4-byte record count make a 16-byte header. An 8-byte
    // index entry per record follows: its character code, then its record's offset from the start
    // of the data. The records come after the index, in the same order.
    QByteArray head("TWSTROKE");
    put32(head, version);
    put32(head, quint32(records.size()));
    QByteArray body;
    // The first record begins just past the index. With one record that is 16 + 8 = 24.
    const quint32 start = quint32(16 + 8 * records.size());
    for (const auto &[code, rec] : records) {
        put32(head, code);
        // Each offset is that start plus the bytes already in body, so the records sit back to
        // back.
        put32(head, start + quint32(body.size()));
        body += rec;
    }
    return head + body;
}

// 十: two strokes, crossing, and the order with the vertical first.
QByteArray Cross(char firstOfVariant = 1, char secondOfVariant = 0)
{
    // The first byte is the stroke count, which the "no strokes" row zeroes. The last two bytes
    // are the stroke order of the one variant, read back as {1, 0} in aGoodSmallFileReads.
    // Cross(2, 0) therefore names a stroke past the two, and Cross(1, 1) names one twice.
    QByteArray r;
    r += char(2);
    r += char(1);
    r += char(1); // grade
    r += char(2);
    r += QByteArray::fromHex("28 6c a0 6c").replace(' ', "");
    r += char(2);
    r += QByteArray::fromHex("6c 28 6c a0").replace(' ', "");
    r += firstOfVariant;
    r += secondOfVariant;
    return r;
}

QString Write(const QTemporaryDir &dir, const QByteArray &bytes)
{
    // The name is fixed and Truncate is used, so each write replaces the last one in the same
    // directory. everyCutOfTheRealFileFailsCleanly relies on this when it writes every cut to one
    // path.
    const QString path = dir.filePath(QStringLiteral("strokes.dat"));
    QFile f(path);
    // qFatal stops the whole run, so a setup failure here can never pass for a Load failure.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

} // namespace

class TestStrokeData : public QObject
{
    Q_OBJECT
private slots:
    void theBuiltFileHoldsSchoolKanjiAndKana()
    {
        QString error;
        // Passing error lets a failed load print Load's own reason.
        const auto refs = ReferenceSet::Load(QStringLiteral(TW_STROKE_DATA_BUILD_PATH), &error);
        QVERIFY2(refs, qPrintable(error));
        QVERIFY(error.isEmpty());
        // Only grades 1 to 6 are counted; entries with any other grade are left out of the total.
        int school = 0;
        for (const QString &c : refs->Characters()) {
            const int g = refs->Find(c)->grade;
            school += g >= 1 && g <= 6;
        }
        QCOMPARE(school, 1026);
        // U+3041 to U+3096 is the hiragana letter range and U+30A1 to U+30FA the katakana one.
        // Each must be found, and a failure prints the missing character.
        for (char32_t c = 0x3041; c <= 0x3096; ++c)
            QVERIFY2(refs->Find(QString::fromUcs4(&c, 1)), qPrintable(QString::fromUcs4(&c, 1)));
        for (char32_t c = 0x30A1; c <= 0x30FA; ++c)
            QVERIFY2(refs->Find(QString::fromUcs4(&c, 1)), qPrintable(QString::fromUcs4(&c, 1)));
        const Reference *learn = refs->Find(QStringLiteral("学"));
        QVERIFY(learn);
        QCOMPARE(learn->grade, 1);
        QCOMPARE(learn->strokes.size(), size_t(8));
        // Centre lines in the 109 box, in writing order: 学 starts at the top left.
        for (const Stroke &s : learn->strokes)
            for (const QPointF &p : s)
                QVERIFY(p.x() >= 0 && p.x() <= 109 && p.y() >= 0 && p.y() <= 109);
        // Y grows downwards, so a first point with y under 40 means the first stroke begins in the
        // upper part of the 109 box.
        QVERIFY(learn->strokes[0].front().y() < 40);
        // The cell's text, as the word list shows it, finds its character.
        QVERIFY(refs->Find(QStringLiteral(" 学 ")));
        // Other forms of a character find it too.
        QCOMPARE(refs->Find(QStringLiteral("か\u3099")), refs->Find(QStringLiteral("が")));
        QCOMPARE(refs->Find(QStringLiteral("ｶ")), refs->Find(QStringLiteral("カ")));
        QCOMPARE(refs->Find(QStringLiteral("\u2F1D")), refs->Find(QStringLiteral("口")));
        // Lookup is per character, so a two-character word yields null.
        QVERIFY(!refs->Find(QStringLiteral("学校")));
    }

    void damagedFilesGiveAReason_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        // A single valid record for U+5341. The cut and patched rows below start from these bytes.
        const QByteArray good = File({{0x5341, Cross()}});
        QTest::newRow("empty") << QByteArray() << "not a stroke data file";
        // A PNG signature padded to 24 bytes: long enough to hold a header, but with the wrong
        // tag.
        QTest::newRow("another file") << QByteArray("\x89PNG\r\n\x1a\n0000000000000000", 24)
                                      << "not a stroke data file";
        QTest::newRow("newer version") << File({{0x5341, Cross()}}, 2) << "version 2";
        // Twenty bytes is the 16-byte header plus half of the only 8-byte index entry.
        QTest::newRow("cut in the index") << good.left(20) << "cut short";
        // Dropping 3 bytes keeps the index whole, but the record now runs past the end.
        QTest::newRow("cut in a record") << good.left(good.size() - 3) << "past the end";
        QTest::newRow("order beyond the strokes") << File({{0x5341, Cross(2, 0)}}) << "not one of its strokes";
        QTest::newRow("a stroke twice in an order") << File({{0x5341, Cross(1, 1)}}) << "not one of its strokes";
        // Index codes must ascend, so U+5341 listed before U+4E00 is refused.
        QTest::newRow("index out of order") << File({{0x5341, Cross()}, {0x4E00, Cross()}}) << "out of order";
        QTest::newRow("a surrogate") << File({{0xD800, Cross()}}) << "not a character";
        QByteArray noStrokes = Cross();
        noStrokes[0] = 0;
        QTest::newRow("no strokes") << File({{0x5341, noStrokes}}) << "no strokes";
        QByteArray outside = good;
        // The index starts at byte 16, and the code fills bytes 16 to 19. Byte 20 is therefore the
        // low byte of the record's offset; setting it to 0xFF makes the offset 255, past the
        // data's end.
        outside[20] = char(0xFF);
        QTest::newRow("record outside") << outside << "outside the file";
        QByteArray huge = good;
        // Bytes 12 and 13 are the low bytes of the count, which goes from 1 to 0xFFFF. An index of
        // 65535 entries needs 16 + 8 × 65535 bytes, so Load must report the data cut short rather
        // than read past it.
        huge[12] = char(0xFF);
        huge[13] = char(0xFF);
        QTest::newRow("count too large") << huge << "cut short";
    }
    void damagedFilesGiveAReason()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = Write(dir, bytes);
        QString error;
        ReferenceSet::Fault fault = ReferenceSet::Fault::None;
        // Every row must fail with fault Damaged, which tells these apart from a missing file.
        QVERIFY(!ReferenceSet::Load(path, &error, &fault));
        // The reason must begin with the path, so the message names the file.
        QVERIFY2(error.startsWith(path), qPrintable(error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        QCOMPARE(fault, ReferenceSet::Fault::Damaged);
    }

    void aGoodSmallFileReads()
    {
        QTemporaryDir dir;
        // Error is pre-filled so that a successful load which leaves it untouched fails the
        // isEmpty check.
        QString error = QStringLiteral("stale");
        const auto refs = ReferenceSet::Load(Write(dir, File({{0x4E00, Cross()}, {0x5341, Cross()}})), &error);
        QVERIFY2(refs, qPrintable(error));
        QVERIFY(error.isEmpty());
        // Both records hold the same Cross bytes, under two different codes.
        QCOMPARE(refs->Count(), 2);
        const Reference *ten = refs->Find(QStringLiteral("十"));
        QVERIFY(ten);
        QCOMPARE(ten->strokes[0].front(), QPointF(20, 54));
        QCOMPARE(ten->strokes[1].back(), QPointF(54, 80));
        // The extra parentheses stop the commas inside the braced list from splitting the macro's
        // arguments.
        QVERIFY((ten->variants == std::vector<std::vector<int>>{{1, 0}}));
    }

    void missingOrUnreadableFiles()
    {
        QTemporaryDir dir;
        QString error;
        const QString missing = dir.filePath(QStringLiteral("none.dat"));
        ReferenceSet::Fault fault = ReferenceSet::Fault::None;
        QVERIFY(!ReferenceSet::Load(missing, &error, &fault));
        QVERIFY2(error.startsWith(missing) && error.contains(QStringLiteral("missing")), qPrintable(error));
        QCOMPARE(fault, ReferenceSet::Fault::Missing);
        // A folder where the file should be cannot be read as one.
        QVERIFY(!ReferenceSet::Load(dir.path(), &error, &fault));
        QVERIFY2(error.startsWith(dir.path()), qPrintable(error));
        // Any fault other than None or Missing is accepted here.
        QVERIFY(fault != ReferenceSet::Fault::None && fault != ReferenceSet::Fault::Missing);
    }

    void everyCutOfTheRealFileFailsCleanly()
    {
        QFile f(QStringLiteral(TW_STROKE_DATA_BUILD_PATH));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray all = f.readAll();
        QTemporaryDir dir;
        for (qsizetype cut :
             {qsizetype(0), qsizetype(15), qsizetype(16), qsizetype(1000), all.size() / 2, all.size() - 1}) {
            QString error;
            QVERIFY(!ReferenceSet::Load(Write(dir, all.left(cut)), &error));
            QVERIFY(!error.isEmpty());
        }
    }
};

// Runs the tests with a core application only, without a GUI.
QTEST_GUILESS_MAIN(TestStrokeData)
#include "test_strokedata.moc"
