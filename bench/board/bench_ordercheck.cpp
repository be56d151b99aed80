// The stroke-order check as the board runs it: a pen-order stroke's pen-up
// (recording, drawing, judging the cell and repainting its marks) with the
// check on, beside the same strokes with it off, on a word of two 20-stroke
// kanji written from their models; and the same with the first two strokes
// of each swapped (every stroke after them judged, the faint model shown).
#include "board/PWImage.h"
#include "strokecheck/StrokeCheck.h"

#include "BenchMain.h"
#include "BenchShort.h"

#include <QElapsedTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <ctime>

namespace {
const QString Word = QStringLiteral("議論");

std::shared_ptr<const tw::strokecheck::ReferenceSet> Refs()
{
    static const auto refs = [] {
        QString error;
        auto r = tw::strokecheck::ReferenceSet::Load(QStringLiteral(TW_STROKE_DATA_BUILD_PATH), &error);
        if (!r)
            qFatal("%s", qPrintable(error));
        return r;
    }();
    return refs;
}

// The models as the pointer would give them: a point every 6 picture pixels.
std::vector<QVector<QPointF>> Written(bool swapped)
{
    std::vector<QVector<QPointF>> out;
    for (auto [box, strokes] : OrderModels(Refs(), WordCells(Word, 2))) {
        if (swapped)
            std::swap(strokes[0], strokes[1]);
        for (const auto &s : strokes) {
            QVector<QPointF> pts{s.front()};
            for (size_t i = 1; i < s.size(); ++i) {
                const QPointF a = s[i - 1], b = s[i];
                const int n = std::max(1, int(std::hypot(b.x() - a.x(), b.y() - a.y()) / 6));
                for (int k = 1; k <= n; ++k)
                    pts << a + (b - a) * (double(k) / n);
            }
            out.push_back(pts);
        }
    }
    return out;
}

// The thread's own time, in ms: what the pen-up costs whatever else the machine runs.
double ThreadMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double Percentile(std::vector<double> v, double q)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5))];
}

// Arg 0: the check on (1) or off (0); arg 1: the first two strokes of each character swapped.
void BM_PenOrderStrokeUp(benchmark::State &state)
{
    const bool on = state.range(0) != 0;
    TPWImage b;
    b.resize(1600, 900);
    b.PWResize();
    b.SetWord(Word);
    b.ZoomPosSet();
    b.SetOrderReferences(on ? TOrderReferences([] { return Refs(); }) : TOrderReferences());
    b.SetCrPen(MakeMenuItem(pwFuMk, 0, 20));
    const std::vector<QVector<QPointF>> strokes = Written(state.range(1) != 0);
    std::vector<double> ms, cpu;
    for (auto _ : state) {
        for (const QVector<QPointF> &s : strokes) {
            state.PauseTiming();
            QPointF p = b.PictureToScreen(s[0]);
            b.PWMouseDown(Single(p.x()), Single(p.y()));
            for (int i = 1; i < s.size(); ++i) {
                p = b.PictureToScreen(s[i]);
                b.PWMouseMove(Single(p.x()), Single(p.y()));
            }
            state.ResumeTiming();
            QElapsedTimer t;
            t.start();
            const double c = ThreadMs();
            b.PWMouseUp(Single(p.x()), Single(p.y()));
            cpu.push_back(ThreadMs() - c);
            ms.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        state.PauseTiming();
        b.EraseAll();
        state.ResumeTiming();
    }
    state.counters["strokes"] = double(ms.size());
    state.counters["p50_ms"] = Percentile(ms, 0.5);
    state.counters["p99_ms"] = Percentile(ms, 0.99);
    state.counters["max_ms"] = Percentile(ms, 1);
    state.counters["cpu_p50_ms"] = Percentile(cpu, 0.5);
    state.counters["cpu_p99_ms"] = Percentile(cpu, 0.99);
    state.counters["cpu_max_ms"] = Percentile(cpu, 1);
}
BENCHMARK(BM_PenOrderStrokeUp)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchShort() ? 1 : 20);
} // namespace

int main(int argc, char **argv) { return RunWidgetBenchmarks(argc, argv); }
