// strokecheck from outside: one line out for every line in, in order, with
// the verdicts the library gives; malformed lines get an error line and the
// rest go on; the exit status says only whether the input could be read.
#include "strokecheck/JsonLines.h"
#include "strokecheck/StrokeCheck.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace tw::strokecheck;

namespace {

// Outcome of one run: the exit code, or -1 when the program did not exit normally, so a crash
// never equals the 0 or 1 the tests expect; standard output as lines; standard error kept whole
// for substring checks.
struct Run {
    int status = -1;
    QList<QByteArray> lines;
    QByteArray errors;
};

// Starts the built program with the given arguments, writes all of input, then waits up to two
// minutes; failing to start or finish aborts the whole test run through qFatal instead of failing
// one check.
Run Strokecheck(const QStringList &args, const QByteArray &input = QByteArray())
{
    QProcess p;
    p.start(QStringLiteral(TW_STROKECHECK_PROGRAM), args);
    if (!p.waitForStarted())
        qFatal("strokecheck does not start");
    p.write(input);
    // Closing the write channel gives the program end of input; without it a program reading to
    // the end would wait until the two-minute limit.
    p.closeWriteChannel();
    if (!p.waitForFinished(120000))
        qFatal("strokecheck does not end");
    Run r;
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    QByteArray out = p.readAllStandardOutput();
    // Dropping one final newline keeps split from yielding a trailing empty line: "a\nb\n" gives
    // ["a", "b"]. Empty output is mapped to an empty list, because splitting an empty array gives
    // one empty element.
    if (out.endsWith('\n'))
        out.chop(1);
    r.lines = out.isEmpty() ? QList<QByteArray>() : out.split('\n');
    r.errors = p.readAllStandardError();
    return r;
}

// 口 as a JSON line: its three strokes in the unit box, in the given order.
QByteArray Mouth(const char *id, const QByteArray &strokes)
{
    // The id is pasted in as raw JSON text, so callers pass either a quoted string such as
    // "\"up\"" or a bare number such as "2".
    return QByteArray("{\"id\": ") + id + ", \"char\": \"口\", \"box\": [0, 0, 109, 109], \"strokes\": " + strokes
           + "}\n";
}
// The three strokes of 口 in a 109-unit box: the left side downwards, the top turning down the
// right side, and the bottom from left to right. kLeftUp is kLeft backwards.
const QByteArray kLeft = "[[24,30],[25,55],[26,80]]";
const QByteArray kTop = "[[26,30],[55,29],[84,28],[82,55],[80,80]]";
const QByteArray kBottom = "[[27,78],[55,78],[80,77]]";
const QByteArray kLeftUp = "[[26,80],[25,55],[24,30]]";

// Aborts unless the line parses as a JSON object, so a call is itself the check that an output
// line is JSON.
QJsonObject Json(const QByteArray &line)
{
    QJsonParseError e;
    const QJsonDocument d = QJsonDocument::fromJson(line, &e);
    if (e.error != QJsonParseError::NoError || !d.isObject())
        qFatal("not a JSON object: %s", line.constData());
    return d.object();
}

} // namespace

class TestStrokecheckCli : public QObject
{
    Q_OBJECT
private slots:
    // Every input line, good or bad, must get exactly one answer line in input order, and the exit
    // status stays 0.
    void linesInLinesOut()
    {
        QByteArray in;
        in += Mouth("\"right\"", "[" + kLeft + "," + kTop + "," + kBottom + "]");
        in += Mouth("2", "[" + kTop + "," + kLeft + "," + kBottom + "]");
        in += Mouth("\"up\"", "[" + kLeftUp + "," + kTop + "," + kBottom + "]");
        in += Mouth("\"short\"", "[" + kLeft + "," + kTop + "]");
        in += Mouth("\"long\"", "[" + kLeft + "," + kTop + "," + kBottom + "," + kBottom + "]");
        in += "{\"id\": \"latin\", \"char\": \"Q\", \"box\": [0, 0, 10, 10], \"strokes\": [[[1, 1]]]}\n";
        in += "not json at all\n";
        in += "{\"id\": \"nobox\", \"char\": \"口\", \"strokes\": []}\n";
        in += "\n";
        in += "{\"id\": \"bad utf-8 \xC3\x28\", \"char\": \"口\"}\n";
        in += "{\"id\": \"deep\", \"x\": " + QByteArray(200, '[') + QByteArray(200, ']') + "}\n";
        in += "{\"id\": \"big\", \"char\": \"口\", \"box\": [0, 0, 1e300, 10], \"strokes\": []}\n";
        in += "{\"id\": \"flat box\", \"char\": \"口\", \"box\": [0, 0, 0, 10], \"strokes\": []}\n";
        in += "{\"id\": \"point\", \"char\": \"口\", \"box\": [0, 0, 9, 9], \"strokes\": [[[1]]]}\n";
        in += "{\"id\": \"empty stroke\", \"char\": \"口\", \"box\": [0, 0, 9, 9], \"strokes\": [[]]}\n";
        in += "{\"id\": \"trailing\", \"char\": \"口\", \"box\": [0, 0, 9, 9], \"strokes\": []} x\n";
        in += "{\"id\": \"escaped\", \"char\": \"\\u53e3\", \"box\": [0, 0, 109, 109], \"extra\": {\"a\": [true, "
              "null]},"
              " \"strokes\": ["
              + kLeft + "," + kTop + "," + kBottom + "]}"; // no newline at the end
        const Run r = Strokecheck({}, in);
        QCOMPARE(r.status, 0);
        const QList<QByteArray> expect = {
            R"({"id": "right", "verdict": "correct", "stroke": null})",
            R"({"id": 2, "verdict": "order", "stroke": 1})",
            R"({"id": "up", "verdict": "direction", "stroke": 1})",
            R"({"id": "short", "verdict": "stroke-count", "stroke": null})",
            R"({"id": "long", "verdict": "stroke-count", "stroke": 4})",
            R"({"id": "latin", "verdict": "unknown", "stroke": null})",
        };
        // The 17 lines are 6 verdicts, 10 error lines (one of them for the blank line), and the
        // final line, which is answered although it has no newline.
        QCOMPARE(r.lines.size(), 17);
        for (int i = 0; i < expect.size(); ++i)
            QCOMPARE(r.lines[i], expect[i]);
        // The ten error lines in input order. nullptr marks lines where no id could be read (not
        // JSON, blank, invalid UTF-8), whose id must come out as JSON null.
        const char *errorIds[]
            = {nullptr, "nobox", nullptr, nullptr, "deep", "big", "flat box", "point", "empty stroke", "trailing"};
        for (int i = 0; i < int(std::size(errorIds)); ++i) {
            // Error lines start right after the six verdict lines, at index 6.
            const QJsonObject o = Json(r.lines[expect.size() + i]);
            QVERIFY2(!o.value(QStringLiteral("error")).toString().isEmpty(), r.lines[expect.size() + i].constData());
            if (errorIds[i])
                QCOMPARE(o.value(QStringLiteral("id")).toString(), QString::fromUtf8(errorIds[i]));
            else
                QVERIFY(o.value(QStringLiteral("id")).isNull());
        }
        QCOMPARE(r.lines.last(), QByteArray(R"({"id": "escaped", "verdict": "correct", "stroke": null})"));
    }

    void inputFromAFileAndUnreadableInput()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("in.jsonl"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(Mouth("1", "[" + kTop + "," + kLeft + "," + kBottom + "]"));
        f.close();
        // A file path argument is read instead of standard input.
        Run r = Strokecheck({path});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.lines, QList<QByteArray>{R"({"id": 1, "verdict": "order", "stroke": 1})"});
        // An unreadable input file is the one case with exit status 1: nothing on standard output,
        // and the path named on standard error.
        r = Strokecheck({dir.filePath(QStringLiteral("absent.jsonl"))});
        QCOMPARE(r.status, 1);
        QVERIFY(r.lines.isEmpty());
        QVERIFY(r.errors.contains("absent.jsonl"));
    }

    void aMissingDataFileIsToldAndEverythingIsUnknown()
    {
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("strokes.dat"));
        // The data path lies in a fresh temporary directory, so no file exists there. The program
        // still runs, names the path on standard error and answers unknown.
        const Run r = Strokecheck({QStringLiteral("--data"), data}, Mouth("1", "[" + kLeft + "]"));
        QCOMPARE(r.status, 0);
        QVERIFY(r.errors.contains(data.toUtf8()));
        QCOMPARE(r.lines, QList<QByteArray>{R"({"id": 1, "verdict": "unknown", "stroke": null})"});
    }

    // Each row breaks exactly one of the small limits set below, and reason is a substring the
    // error message must contain.
    void limitsBoundWhatALineMayHold_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("reason");
        QTest::newRow("strokes") << QByteArray(
            R"({"char": "口", "box": [0,0,9,9], "strokes": [[[1,1]],[[1,1]],[[1,1]]]})")
                                 << "more than 2 strokes";
        QTest::newRow("points in a stroke")
            << QByteArray(R"({"char": "口", "box": [0,0,9,9], "strokes": [[[1,1],[1,1],[1,1],[1,1],[1,1]]]})")
            << "more than 4 points";
        // Three points per stroke stays within maxPointsPerStroke 4, but six points in total
        // exceeds maxPoints 5.
        QTest::newRow("points") << QByteArray(
            R"({"char": "口", "box": [0,0,9,9], "strokes": [[[1,1],[1,1],[1,1]],[[1,1],[1,1],[1,1]]]})")
                                << "more than 5 points";
        QTest::newRow("depth") << QByteArray(R"({"x": [[[[[[1]]]]]]})") << "nested too deeply";
        // 1001 is one past maxCoordinate 1000.
        QTest::newRow("coordinate") << QByteArray(R"({"char": "口", "box": [0,0,9,9], "strokes": [[[1,1001]]]})")
                                    << "out of range";
        // Ten bytes of prefix, 200 letters and two closing bytes make 212 bytes, above
        // maxLineBytes 120.
        QTest::newRow("long line") << QByteArray(R"({"char": ")") + QByteArray(200, 'a') + "\"}"
                                   << "longer than";
        QTest::newRow("lone surrogate") << QByteArray(R"({"char": "\ud800"})") << "surrogate";
        // C0 AF is an overlong UTF-8 encoding, and ED A0 80 encodes a surrogate; strict UTF-8
        // rejects both.
        QTest::newRow("overlong utf-8") << QByteArray("{\"char\": \"\xC0\xAF\"}") << "UTF-8";
        QTest::newRow("encoded surrogate") << QByteArray("{\"char\": \"\xED\xA0\x80\"}") << "UTF-8";
        // Forty bytes of id against maxIdBytes 32.
        QTest::newRow("id too long") << QByteArray(R"({"id": ")") + QByteArray(40, 'i') + "\"}"
                                     << "id is too long";
    }
    void limitsBoundWhatALineMayHold()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, reason);
        LineLimits small;
        small.maxLineBytes = 120;
        small.maxDepth = 4;
        small.maxStrokes = 2;
        small.maxPointsPerStroke = 4;
        small.maxPoints = 5;
        small.maxCoordinate = 1000;
        small.maxIdBytes = 32;
        CharacterLine out;
        QString error;
        QVERIFY(!ParseCharacterLine(line, &out, &error, small));
        QVERIFY2(error.contains(reason), qPrintable(error));
        // The output line is JSON whatever the input was.
        Json(JudgeLine(nullptr, line, small));
    }

    void longLinesAreCutWithoutKeepingThem()
    {
        QList<QPair<QByteArray, bool>> got;
        // A line longer than the limit of 8 reaches the callback as an empty array with tooLong
        // set, so its bytes are never handed on.
        LineSplitter split(8, [&](const QByteArray &line, bool tooLong) { got.append({line, tooLong}); });
        // Traced: "short\r\n" gives "short" without the CR; the 20-byte line gives ("", true);
        // then "ok"; the blank line gives ("", false); "last" has no newline.
        const QByteArray in = "short\r\nmuch too long for it\nok\n\nlast";
        // Fed a byte at a time and whole, the same lines come out.
        for (char c : in)
            split.feed(&c, 1);
        // finish() hands on "last", the unterminated remainder.
        split.finish();
        const QList<QPair<QByteArray, bool>> expect
            = {{"short", false}, {"", true}, {"ok", false}, {"", false}, {"last", false}};
        QCOMPARE(got, expect);
        got.clear();
        // The same splitter, reused after finish(), must give the same lines from a single feed as
        // from byte-at-a-time feeding.
        split.feed(in.constData(), in.size());
        split.finish();
        QCOMPARE(got, expect);
    }
};

QTEST_GUILESS_MAIN(TestStrokecheckCli)
#include "test_strokecheck_cli.moc"
