// strokecheck [--data FILE] [INPUT]: one written character a line as JSON in,
// one verdict a line out, in order. A malformed line gets an error line and
// the others go on; the exit status is 0 unless the input cannot be read.
#include "strokecheck/JsonLines.h"
#include "strokecheck/StrokeCheck.h"
#include "strokecheck/StrokeData.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>

using namespace tw::strokecheck;

// Reads the options into a reference-data path and an input path, loads the reference set (from a
// default path when none is given), opens the input, then streams it in 64 KiB chunks through a
// line splitter. The splitter's callback turns each line into exactly one output line, either a
// judgment or an error for an overlong line. A failed reference load is reported but does not stop
// the run; bad arguments end it with status 2.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // mid(1) drops the program name so only real arguments are scanned.
    QStringList args = app.arguments().mid(1);
    QString dataPath;
    QString inputPath;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        // A trailing "--data" with no value fails this test and, since it starts with '-', ends at
        // the unknown-argument branch with status 2.
        if (a == QLatin1String("--data") && i + 1 < args.size()) {
            dataPath = args[++i];
        } else if (a.startsWith(QLatin1String("--data="))) {
            // The seven characters of "--data=" are stripped; "--data=" alone leaves an empty
            // path, which then falls back to the default below.
            dataPath = a.mid(7);
        } else if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            std::fputs(
                "usage: strokecheck [--data FILE] [INPUT.jsonl]\n"
                "Reads one written character a line as JSON (from INPUT or standard input):\n"
                "  {\"id\": ..., \"char\": \"X\", \"box\": [x, y, w, h], \"strokes\": [[[x, y], ...], ...]}\n"
                "and writes one line each: {\"id\": ..., \"verdict\": \"correct\" | \"stroke-count\" | \"order\" |\n"
                "\"direction\" | \"unknown\", \"stroke\": k | null}, or {\"id\": ..., \"error\": \"reason\"}.\n",
                stdout);
            return 0;
        } else if (inputPath.isEmpty() && (a == QLatin1String("-") || !a.startsWith(QLatin1Char('-')))) {
            inputPath = a;
        } else {
            std::fprintf(stderr, "strokecheck: unknown argument %s (try --help)\n", qPrintable(a));
            return 2;
        }
    }
    if (dataPath.isEmpty())
        dataPath = DefaultStrokeDataPath(QCoreApplication::applicationDirPath(),
                                         QString::fromUtf8(TW_STROKE_DATA_BUILD_PATH),
                                         QString::fromUtf8(TW_STROKE_DATA_FROM_PROGRAM));
    QString error;
    const std::shared_ptr<const ReferenceSet> refs = ReferenceSet::Load(dataPath, &error);
    // Without reference data every character is unknown: the lines still get
    // their answers, and the reason is told once.
    if (!refs)
        std::fprintf(stderr, "strokecheck: %s\n", qPrintable(error));

    QFile in;
    // No input argument, or "-", means standard input.
    if (inputPath.isEmpty() || inputPath == QLatin1String("-")) {
        if (!in.open(stdin, QIODevice::ReadOnly)) {
            std::fprintf(stderr, "strokecheck: standard input cannot be read\n");
            return 1;
        }
    } else {
        in.setFileName(inputPath);
        if (!in.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "strokecheck: %s: %s\n", qPrintable(inputPath), qPrintable(in.errorString()));
            return 1;
        }
    }
    // The same limits bound the splitter and are passed on to each judgment.
    const LineLimits limits;
    LineSplitter lines(limits.maxLineBytes, [&](const QByteArray &line, bool tooLong) {
        const QByteArray out
            = tooLong ? ErrorLine("null", QStringLiteral("the line is longer than %1 bytes").arg(limits.maxLineBytes))
                      : JudgeLine(refs, line, limits);
        std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
        std::fputc('\n', stdout);
    });
    QByteArray buf(1 << 16, Qt::Uninitialized);
    while (true) {
        const qint64 got = in.read(buf.data(), buf.size());
        if (got < 0) {
            std::fprintf(stderr, "strokecheck: reading failed: %s\n", qPrintable(in.errorString()));
            // Answers already written are flushed before the failure exit.
            std::fflush(stdout);
            return 1;
        }
        if (got == 0)
            break;
        lines.feed(buf.constData(), got);
    }
    // Called once, after read reports end of input.
    lines.finish();
    std::fflush(stdout);
    return 0;
}
