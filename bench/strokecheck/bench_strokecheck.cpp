// The stroke-order checker on writing made with a hand's variation (see
// HandWriting.h): how often its verdicts are right, and how long a verdict
// takes. The figures are reported on held-out characters (grades 4-6 and the
// kana); --set=tune runs the grades 1-3 the checker was tuned on.
//   bench_strokecheck [--set=report|tune] [--hand=wide|lines] [--verbose] [Google Benchmark flags]
// --hand=wide writes with more variation than the figures are made with
// (hooks, noisy points, curves cornered), --hand=lines also makes every
// stroke a straight line from its start to its end.
#include "BenchShort.h"
#include "HandWriting.h"

#include "strokecheck/StrokeCheck.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>

using namespace tw::strokecheck;
using handwriting::Error;

namespace {

// Loaded once in main before any other function here runs; each of them reads characters and
// references only through it.
std::shared_ptr<const ReferenceSet> g_refs;
// The same box is used for writing every sample and for judging it, so the written strokes and the
// references share coordinates.
const QRectF kCell(40, 60, 180, 180);

// Looks only at the first code point: the hiragana and katakana blocks count as kana. An empty
// string gives 0, which is not kana.
bool isKana(const QString &c)
{
    const uint u = c.toUcs4().value(0);
    return (u >= 0x3041 && u <= 0x3096) || (u >= 0x30A1 && u <= 0x30FA);
}

// The tuning set is grades 1-3. The report set is grades 4-6 plus every kana whatever its grade. A
// short run keeps every 25th: of 100 characters, indices 0, 25, 50 and 75.
std::vector<QString> chooseSet(bool tune)
{
    std::vector<QString> out;
    for (const QString &c : g_refs->Characters()) {
        const int g = g_refs->Find(c)->grade;
        if (tune ? (g >= 1 && g <= 3) : ((g >= 4 && g <= 6) || isKana(c)))
            out.push_back(c);
    }
    if (BenchShort()) {
        std::vector<QString> few;
        for (size_t i = 0; i < out.size(); i += 25)
            few.push_back(out[i]);
        return few;
    }
    return out;
}

// Per error kind: n samples judged, right when the whole verdict matched the kind, named when it
// also blamed the first wrong stroke.
struct Tally {
    int n = 0, right = 0, named = 0;
};

// Both swaps expect an order verdict, and missing or extra strokes expect a count verdict; a value
// outside the switch gives Unknown.
Verdict expectedVerdict(Error e)
{
    switch (e) {
    case Error::None: return Verdict::Correct;
    case Error::SwapNeighbours:
    case Error::SwapFar: return Verdict::Order;
    case Error::Reversed: return Verdict::Direction;
    case Error::Missing:
    case Error::Extra: return Verdict::StrokeCount;
    }
    return Verdict::Unknown;
}

// Takes v by value so sorting leaves the caller's list alone. The index is floor(q·n) capped at
// n−1: with 200 timings, q=0.99 picks index 198, and q=1.0 picks 200, capped to 199, the maximum.
double percentile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * double(v.size())))];
}

// Prints the accuracy and timing figures and returns the exit status: 1 if the incremental checker
// and the whole judgement ever disagreed, else 0.
int accuracy(bool tune, bool verbose, const handwriting::Variation &variation)
{
    const std::vector<QString> chars = chooseSet(tune);
    const std::vector<QString> all = g_refs->Characters();
    // Correct writing is listed three times, each with its own seed, so three of every eight
    // samples per character are error-free.
    const Error kinds[] = {Error::None,    Error::None,     Error::None,    Error::SwapNeighbours,
                           Error::SwapFar, Error::Reversed, Error::Missing, Error::Extra};
    std::map<Error, Tally> tally;
    std::vector<double> strokeMs, wholeMs;
    int mismatches = 0;
    int samples = 0;
    // The program's marks while writing: on correct writing any mark is a false
    // alarm; an order or direction error should show when its stroke is written.
    int alongN = 0, alongAlarms = 0, shownN = 0, shownAtOnce = 0;
    for (size_t ci = 0; ci < chars.size(); ++ci) {
        const QString &ch = chars[ci];
        const Reference &ref = *g_refs->Find(ch);
        const uint code = ch.toUcs4().value(0);
        for (size_t k = 0; k < std::size(kinds); ++k) {
            // Each character, kind and set gives the same seed on every run, so the figures
            // repeat. The tuning flag keeps the two sets' samples apart even for a shared
            // character.
            const std::uint64_t seed = (std::uint64_t(code) << 8) ^ (k * 0x9E3779B97F4A7C15ULL) ^ (tune ? 0x5555 : 0);
            // The second reference handed to Write is picked from the whole set, stepping with the
            // character's code and the kind.
            const Reference &other = *g_refs->Find(all[(code * 7 + k) % all.size()]);
            const handwriting::Sample s = handwriting::Write(ref, kCell, kinds[k], seed, other, variation);
            // Write may not produce the asked error for this character; such a sample is skipped
            // and counted nowhere.
            if (s.error != kinds[k])
                continue;
            ++samples;
            QElapsedTimer t;
            t.start();
            // Only the whole judgement is timed here; building the checker below is not.
            const Judgement whole = JudgeWhole(g_refs, ch, kCell, s.strokes);
            wholeMs.push_back(t.nsecsElapsed() / 1e6);
            // The program's path: a verdict after every stroke.
            Checker c(g_refs, ch, kCell);
            // alarmed records whether correct writing was ever marked; shown records whether the
            // error was reported right as its first wrong stroke went in.
            bool alarmed = false, shown = false;
            for (const Stroke &st : s.strokes) {
                // Restarted per stroke, so each timing covers one Push and the Now that follows
                // it.
                t.restart();
                c.Push(st);
                const Judgement &now = c.Now();
                strokeMs.push_back(t.nsecsElapsed() / 1e6);
                // Only the first mark on a correct sample is printed.
                if (verbose && kinds[k] == Error::None && !alarmed && now.verdict != Verdict::Correct)
                    std::printf("  %s marked while writing: %s at stroke %d after %d of %zu\n", qPrintable(ch),
                                VerdictName(now.verdict), now.stroke + 1, c.Count(), ref.strokes.size());
                alarmed = alarmed || now.verdict != Verdict::Correct;
                // The moment the first wrong stroke has just been pushed. Shown needs both the
                // expected verdict and that stroke blamed.
                if (c.Count() == s.firstWrong + 1) {
                    shown = now.verdict == expectedVerdict(kinds[k]) && now.stroke == s.firstWrong;
                    if (verbose && !shown)
                        std::printf("  %s %s not shown at once: %s at stroke %d after %d of %zu\n", qPrintable(ch),
                                    handwriting::ErrorName(kinds[k]), VerdictName(now.verdict), now.stroke + 1,
                                    c.Count(), ref.strokes.size());
                }
            }
            // Correct samples feed the false-alarm rate; error samples with a known first wrong
            // stroke feed the shown-at-once rate.
            if (kinds[k] == Error::None) {
                ++alongN;
                alongAlarms += alarmed;
            } else if (s.firstWrong >= 0) {
                ++shownN;
                shownAtOnce += shown;
            }
            // Finish after the last push must agree with JudgeWhole in both verdict and stroke;
            // each disagreement counts and makes the run fail.
            const Judgement inc = c.Finish();
            if (inc.verdict != whole.verdict || inc.stroke != whole.stroke)
                ++mismatches;
            Tally &ta = tally[kinds[k]];
            ++ta.n;
            const bool right = whole.verdict == expectedVerdict(kinds[k]);
            ta.right += right;
            // Named requires the verdict to be right and the blamed stroke to be the first wrong
            // one.
            ta.named += right && whole.stroke == s.firstWrong;
            // A failure is printed when the verdict is wrong, or when an error with a first wrong
            // stroke had another stroke blamed.
            if (verbose && !(right && (s.firstWrong < 0 || whole.stroke == s.firstWrong)))
                std::printf("  %s %-16s got %-12s stroke %d, wrong at %d of %zu\n", qPrintable(ch),
                            handwriting::ErrorName(kinds[k]), VerdictName(whole.verdict), whole.stroke + 1,
                            s.firstWrong + 1, ref.strokes.size());
        }
    }
    // An empty denominator gives 0 % instead of dividing by zero.
    auto pct = [](int a, int b) { return b ? 100.0 * a / b : 0.0; };
    int n = 0, right = 0;
    for (auto &[e, ta] : tally) {
        n += ta.n;
        right += ta.right;
    }
    // Indexing the map inserts an empty Tally for any kind never sampled. Such kinds count as zero
    // and still appear with 0 % in the per-kind lines below.
    const Tally &ok = tally[Error::None];
    const int countN = tally[Error::Missing].n + tally[Error::Extra].n;
    const int countRight = tally[Error::Missing].right + tally[Error::Extra].right;
    const int wrongN = tally[Error::SwapNeighbours].n + tally[Error::SwapFar].n + tally[Error::Reversed].n;
    const int wrongNamed
        = tally[Error::SwapNeighbours].named + tally[Error::SwapFar].named + tally[Error::Reversed].named;
    std::printf("Stroke order on %s: %zu characters, %d written samples\n",
                tune ? "grades 1-3 (tuning)" : "grades 4-6 and kana (held out)", chars.size(), samples);
    std::printf("  characters judged right        %6.2f %%  (%d of %d; target >= 99.0)\n", pct(right, n), right, n);
    // False alarms are correct samples whose whole verdict was not Correct.
    std::printf("  false alarms on correct writing %5.2f %%  (%d of %d; target <= 0.5)\n", pct(ok.n - ok.right, ok.n),
                ok.n - ok.right, ok.n);
    std::printf("  count errors judged count errors %5.2f %% (%d of %d; target 100)\n", pct(countRight, countN),
                countRight, countN);
    std::printf("  first wrong stroke named        %6.2f %%  (%d of %d order and direction errors; target >= 97)\n",
                pct(wrongNamed, wrongN), wrongNamed, wrongN);
    // The stroke to blame is named for order and direction errors only.
    for (auto &[e, ta] : tally) {
        const bool blames = e == Error::SwapNeighbours || e == Error::SwapFar || e == Error::Reversed;
        std::printf("    %-16s %6.2f %% right", handwriting::ErrorName(e), pct(ta.right, ta.n));
        if (blames)
            std::printf(", %6.2f %% with the stroke named", pct(ta.named, ta.n));
        std::printf(" (%d)\n", ta.n);
    }
    std::printf("  incremental and whole differ    %d times\n", mismatches);
    std::printf("  while writing: correct writing ever marked %.2f %% (%d of %d); an order or direction error\n"
                "    shown when its stroke is written %.2f %% (%d of %d)\n",
                pct(alongAlarms, alongN), alongAlarms, alongN, pct(shownAtOnce, shownN), shownAtOnce, shownN);
    std::printf("  a stroke's verdict   p50 %.3f ms, p99 %.3f ms, max %.3f ms (target p99 <= 10)\n",
                percentile(strokeMs, 0.5), percentile(strokeMs, 0.99), percentile(strokeMs, 1.0));
    std::printf("  a whole character    p50 %.3f ms, p99 %.3f ms, max %.3f ms\n", percentile(wholeMs, 0.5),
                percentile(wholeMs, 0.99), percentile(wholeMs, 1.0));
    std::fflush(stdout);
    // Flushed before the benchmark library starts writing its own output.
    return mismatches == 0 ? 0 : 1;
}

// A character of 30 strokes: the longest reference, filled up with strokes
// of others in the same box.
Reference thirtyStrokes()
{
    // Starts from the first reference with the most strokes and drops its variants. It then
    // appends strokes of references in set order until there are 30. With 23 strokes, 7 are added.
    // A reference already holding 30 or more is kept as it is, without trimming.
    Reference big;
    for (const QString &c : g_refs->Characters())
        if (g_refs->Find(c)->strokes.size() > big.strokes.size())
            big = *g_refs->Find(c);
    big.variants.clear();
    for (const QString &c : g_refs->Characters()) {
        if (big.strokes.size() >= 30)
            break;
        for (const Stroke &s : g_refs->Find(c)->strokes)
            if (big.strokes.size() < 30)
                big.strokes.push_back(s);
    }
    return big;
}

// Pushes every stroke but the last once. Each iteration times pushing the last stroke and reading
// its verdict. Pop restores the shorter state outside the timing, so each iteration starts alike.
void BM_StrokeVerdict(benchmark::State &state)
{
    // The last stroke of a 20-stroke kanji of grade 4 (議): the slowest verdict
    // a school kanji asks for.
    const QString ch = QStringLiteral("議");
    const Reference &ref = *g_refs->Find(ch);
    const handwriting::Sample s = handwriting::Write(ref, kCell, Error::None, 42, ref);
    Checker c(g_refs, ch, kCell);
    for (size_t i = 0; i + 1 < s.strokes.size(); ++i)
        c.Push(s.strokes[i]);
    for (auto _ : state) {
        c.Push(s.strokes.back());
        benchmark::DoNotOptimize(c.Now().verdict);
        state.PauseTiming();
        c.Pop();
        (void)c.Now();
        state.ResumeTiming();
    }
    state.counters["strokes"] = double(s.strokes.size());
}

void BM_Whole30(benchmark::State &state)
{
    // Wrapped in a set of its own under the name X, so JudgeWhole finds the padded reference by
    // that name.
    const Reference big = thirtyStrokes();
    auto refs = ReferenceSet::FromReferences({{QStringLiteral("X"), big}});
    const handwriting::Sample s = handwriting::Write(big, kCell, Error::None, 7, big);
    for (auto _ : state)
        benchmark::DoNotOptimize(JudgeWhole(refs, QStringLiteral("X"), kCell, s.strokes).verdict);
    state.counters["strokes"] = double(s.strokes.size());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bool tune = false, verbose = false;
    handwriting::Variation variation;
    // Keeps the program name and every argument not recognised here, for Google Benchmark to
    // parse.
    std::vector<char *> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        // Flags are read in order, so a later set or hand flag replaces an earlier one.
        if (std::strcmp(argv[i], "--set=tune") == 0)
            tune = true;
        else if (std::strcmp(argv[i], "--set=report") == 0)
            tune = false;
        else if (std::strcmp(argv[i], "--hand=wide") == 0)
            variation = handwriting::WideVariation();
        else if (std::strcmp(argv[i], "--hand=lines") == 0)
            variation = handwriting::LinesVariation();
        else if (std::strcmp(argv[i], "--verbose") == 0)
            verbose = true;
        else
            rest.push_back(argv[i]);
    }
    QString error;
    // The stroke data path is fixed at build time; a failed load prints the loader's message and
    // exits with 1.
    g_refs = ReferenceSet::Load(QString::fromUtf8(TW_STROKE_DATA_BUILD_PATH), &error);
    if (!g_refs) {
        std::fprintf(stderr, "bench_strokecheck: %s\n", qPrintable(error));
        return 1;
    }
    // The accuracy check runs before the benchmarks. Its status is what main returns, whatever the
    // timings show.
    const int status = accuracy(tune, verbose, variation);
    // Unless the run is short, only aggregates over the repetitions are reported, with min and max
    // added to them.
    benchmark::RegisterBenchmark("StrokeVerdict/last_of_20", BM_StrokeVerdict)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(BenchMinTime(0.5))
        ->Repetitions(BenchReps(5))
        ->ReportAggregatesOnly(!BenchShort())
        ->ComputeStatistics("min", [](const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); })
        ->ComputeStatistics("max", [](const std::vector<double> &v) { return *std::max_element(v.begin(), v.end()); });
    benchmark::RegisterBenchmark("WholeCharacter/30_strokes", BM_Whole30)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(BenchMinTime(0.5))
        ->Repetitions(BenchReps(5))
        ->ReportAggregatesOnly(!BenchShort())
        ->ComputeStatistics("min", [](const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); })
        ->ComputeStatistics("max", [](const std::vector<double> &v) { return *std::max_element(v.begin(), v.end()); });
    // Only the unrecognised arguments reach the benchmark library.
    int bargc = int(rest.size());
    benchmark::Initialize(&bargc, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return status;
}
