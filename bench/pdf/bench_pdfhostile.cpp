// The window's longest unanswered moment while a page that takes hours to
// draw is opened: a document whose page draws a form four times, each form
// the next four times, LEVELS deep (5 and 6 by default). A timer of the
// window's thread ticks every 5 ms while the document is opened and its
// page selected again; the longest gap between two ticks is the window's
// longest unanswered moment (the goal: under 100 ms), beside the time until
// the page (or the notice in its place) shows.
//
// usage: bench_pdfhostile [RUNS [LEVELS...]]   (3 runs, levels 5 and 6 by default)
#include "app/MainFrm.h"
#include "settings/Settings.h"

#include "BenchShort.h"
#include "PdfFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
struct Figures {
    double longestGapMs = 0;
    double shownMs = 0;
};

Figures Once(TWBDMainFrm &w, const QString &doc, bool reopen)
{
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    timer.start(5);
    clock.start();
    w.RunGuarded([&] {
        if (reopen)
            w.PictureSelect(0);
        else
            w.ImageOpen(doc);
    });
    const qint64 shown = clock.nsecsElapsed();
    longest = std::max(longest, shown - last);
    timer.stop();
    return {longest / 1e6, shown / 1e6};
}
} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : (BenchShort() ? 1 : 3);
    std::vector<int> levels;
    for (int i = 2; i < argc; ++i)
        levels.push_back(std::max(1, std::atoi(argv[i])));
    if (levels.empty())
        levels = BenchShort() ? std::vector<int>{2} : std::vector<int>{5, 6};

    QTemporaryDir dir;
    SetSettingsFolder(dir.filePath(QStringLiteral("config")));
    SetDefaultSettings();
    TWBDMainFrm::MessageSink = [](const QString &m) { std::printf("message: %s\n", qPrintable(m)); };
    TWBDMainFrm w;
    w.resize(1024, 728);
    w.show();
    std::printf("page budget %d ms\n", PdfPageBudget());
    for (const int n : levels) {
        const QString doc = dir.filePath(QStringLiteral("nested%1.pdf").arg(n));
        if (!WritePdf(doc, MakeNestedFormPdf(n)))
            return 1;
        for (int run = 0; run < runs; ++run)
            for (const bool reopen : {false, true}) {
                const Figures f = Once(w, doc, reopen);
                std::printf("levels %d (%lld bytes) %-6s run %d: longest unanswered %.1f ms, shown after %.0f ms\n", n,
                            static_cast<long long>(QFileInfo(doc).size()), reopen ? "select" : "open", run + 1,
                            f.longestGapMs, f.shownMs);
                std::fflush(stdout);
            }
    }
    TWBDMainFrm::MessageSink = nullptr;
    return 0;
}
