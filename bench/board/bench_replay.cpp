// Opening a white board whose kept history is long: the replay that draws
// it must grow with the number of records, not with its square. Histories
// of 20,000 and 200,000 records without an erase-all (strokes of twelve
// points, a lasso move of a few earlier strokes every eighth record, and
// four quarter turns spread over them) are replayed whole; the figure is the
// ratio of the two times (linear: about 10).
#include "board/BoardDocument.h"

#include "BenchShort.h"

#include <QGuiApplication>
#include <QRandomGenerator>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <utility>

namespace {
constexpr int BoardW = 1920, BoardH = 1080;

TPWRecArray History(int records)
{
    QRandomGenerator rng(7);
    TPWRecArray h;
    const TPWMenuItem pen = MakeMenuItem(pwPn, 0xFF203080, 3);
    Single w = BoardW, hh = BoardH;
    int strokes = 0;
    for (int i = 0; i < records; ++i) {
        if (i > 0 && i % (records / 5) == 0) { // four turns: the board ends as it began
            h.RecAddTurn(true, w, hh);
            std::swap(w, hh);
        } else if (i % 8 == 7 && strokes > 0) {
            TLines lines;
            for (int k = 0; k < 3; ++k)
                lines << qint32(rng.bounded(h.p + 1));
            std::sort(lines.begin(), lines.end());
            h.RecAddEdit(MatTranslate(Single(rng.bounded(21) - 10), Single(rng.bounded(21) - 10)), lines);
        } else {
            TPathData path;
            QPointF pt(rng.bounded(double(w)), rng.bounded(double(hh)));
            for (int k = 0; k < 12; ++k) {
                if (k == 0)
                    path.MoveTo(pt);
                else
                    path.LineTo(pt);
                pt += QPointF(rng.bounded(9.0) - 4, rng.bounded(9.0) - 4);
            }
            h.RecAddLine(pen, path);
            ++strokes;
        }
    }
    return h;
}

void BM_OpenLongHistory(benchmark::State &state)
{
    const TPWRecArray history = History(int(state.range(0)));
    QImage board(BoardW, BoardH, QImage::Format_RGB32);
    board.fill(Qt::white);
    for (auto _ : state) {
        TBoardDocument doc;
        doc.SetPicture(board, history);
        benchmark::DoNotOptimize(doc.Display().constBits());
    }
    state.counters["records"] = double(state.range(0));
}
BENCHMARK(BM_OpenLongHistory)
    ->Arg(BenchShort() ? 200 : 20'000)
    ->Arg(BenchShort() ? 2'000 : 200'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(BenchReps(5));
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
