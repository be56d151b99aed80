// How the checker judges: the written strokes, resampled evenly along their
// length, are mapped into the reference's box by an affine alignment held near
// no change, fitted to the strokes themselves. The written order (or an
// accepted one) is one explanation of the writing; the best assignment of
// written to reference strokes whatever their order is the other, found by
// alternating the assignment (Hungarian) and the alignment. The written order
// stands unless the other explains the writing clearly better, so one swapped
// pair does not spill over onto the strokes after it.
#include "StrokeCheck.h"
#include "StrokeData.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>

namespace tw::strokecheck {

const char *VerdictName(Verdict v)
{
    switch (v) {
    case Verdict::Correct: return "correct";
    case Verdict::StrokeCount: return "stroke-count";
    case Verdict::Order: return "order";
    case Verdict::Direction: return "direction";
    case Verdict::Unknown: break;
    }
    return "unknown";
}

namespace {

class MapSet final : public ReferenceSet
{
public:
    explicit MapSet(std::vector<std::pair<QString, Reference>> &&refs)
    {
        for (auto &[k, r] : refs)
            m_refs.insert_or_assign(k, std::move(r));
    }
    const Reference *Find(const QString &cell) const override
    {
        auto it = m_refs.find(cell.trimmed());
        if (it == m_refs.end()) {
            // The same character in another form: が as か and its mark,
            // half-width katakana, a radical's or a compatibility code point.
            it = m_refs.find(cell.trimmed().normalized(QString::NormalizationForm_KC));
        }
        return it == m_refs.end() ? nullptr : &it->second;
    }
    int Count() const override { return int(m_refs.size()); }
    std::vector<QString> Characters() const override
    {
        std::vector<QString> out;
        for (const auto &[k, r] : m_refs)
            out.push_back(k);
        std::sort(out.begin(), out.end(), [](const QString &a, const QString &b) { return a.toUcs4() < b.toUcs4(); });
        return out;
    }

private:
    std::map<QString, Reference> m_refs;
};

} // namespace

std::shared_ptr<const ReferenceSet> ReferenceSet::Load(const QString &path, QString *error)
{
    return Load(path, error, nullptr);
}

std::shared_ptr<const ReferenceSet> ReferenceSet::Load(const QString &path, QString *error, Fault *fault)
{
    auto fail = [&](Fault kind, const QString &why) -> std::shared_ptr<const ReferenceSet> {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, why);
        if (fault)
            *fault = kind;
        return nullptr;
    };
    QFile f(path);
    if (!f.exists())
        return fail(Fault::Missing, QStringLiteral("the stroke data file is missing"));
    if (!f.open(QIODevice::ReadOnly))
        return fail(Fault::Unreadable, f.errorString());
    // The file of every jouyou kanji is well under a megabyte.
    constexpr qint64 kMaxSize = 64 << 20;
    if (f.size() > kMaxSize)
        return fail(Fault::Damaged, QStringLiteral("the file is too large to be stroke data"));
    const QByteArray bytes = f.read(kMaxSize + 1);
    if (bytes.size() != f.size())
        return fail(Fault::Unreadable, QStringLiteral("the file cannot be read whole"));
    std::vector<std::pair<QString, Reference>> refs;
    QString reason;
    if (!ParseStrokeData(bytes, &refs, &reason))
        return fail(Fault::Damaged, QStringLiteral("the stroke data is damaged: %1").arg(reason));
    if (error)
        error->clear();
    if (fault)
        *fault = Fault::None;
    return std::make_shared<MapSet>(std::move(refs));
}

std::shared_ptr<const ReferenceSet> ReferenceSet::FromReferences(std::vector<std::pair<QString, Reference>> refs)
{
    return std::make_shared<MapSet>(std::move(refs));
}

namespace {

// Everything is compared in the reference's 109 x 109 box.
constexpr double kBox = 109.0;
constexpr double kCentre = kBox / 2;
// Points a stroke is resampled to, evenly along its length.
constexpr int kN = 16;
using Shape = std::array<QPointF, kN>;

// How far a hand strays, in units of the box: the spread of a point about
// where the aligned reference puts it, and of the alignment's matrix and shift
// about no change at all. Their ratios weigh the alignment's prior against
// the strokes written.
constexpr double kPointSigma = 3.0;
constexpr double kMatrixSigma = 0.2;
constexpr double kShiftSigma = 10.0;
constexpr double kMatrixWeight = kPointSigma * kPointSigma / (kMatrixSigma * kMatrixSigma);
constexpr double kShiftWeight = kPointSigma * kPointSigma / (kShiftSigma * kShiftSigma);
// The written order stands unless another assignment of the strokes explains
// the writing better by this much (squared units summed over the strokes).
constexpr double kOrderMargin = 50.0;
// A stroke is taken as reversed only when that fits clearly better, and only
// when it is long enough for its direction to show.
constexpr double kReverseRatio = 0.5;
constexpr double kReverseMinLength = 12.0;
// Hooks: a sharp turn this short at either end is left out.
constexpr double kHookMax = 9.0;
constexpr double kHookShare = 0.2;

double dist2(QPointF a, QPointF b)
{
    const double dx = a.x() - b.x(), dy = a.y() - b.y();
    return dx * dx + dy * dy;
}

double polyLength(const Stroke &s)
{
    double len = 0;
    for (size_t i = 1; i < s.size(); ++i)
        len += std::sqrt(dist2(s[i - 1], s[i]));
    return len;
}

// The stroke without a short end that turns back sharply: a hook, which a
// pupil may or may not write and the reference may or may not show.
Stroke trimHooks(Stroke s)
{
    for (int pass = 0; pass < 2; ++pass) {
        const double total = polyLength(s);
        const double hookMax = std::min(kHookMax, kHookShare * total);
        if (s.size() >= 3 && hookMax > 0) {
            // Walk in from the end: the corner is where the tail turns against
            // the body most.
            double tail = 0;
            int best = -1;
            double bestCos = -0.3; // turns of more than about 107 degrees
            const QPointF end = s.back();
            for (int c = int(s.size()) - 2; c >= 1; --c) {
                tail += std::sqrt(dist2(s[c], s[c + 1]));
                if (tail > hookMax)
                    break;
                // The body's direction just before the corner, over a few units.
                int b = c - 1;
                double back = std::sqrt(dist2(s[b], s[c]));
                while (b > 0 && back < 5.0) {
                    back += std::sqrt(dist2(s[b - 1], s[b]));
                    --b;
                }
                const QPointF in = s[c] - s[b];
                const QPointF out = end - s[c];
                const double n = std::sqrt(QPointF::dotProduct(in, in) * QPointF::dotProduct(out, out));
                if (n <= 1e-9 || tail < 1.0)
                    continue;
                const double cosTurn = QPointF::dotProduct(in, out) / n;
                if (cosTurn < bestCos) {
                    bestCos = cosTurn;
                    best = c;
                }
            }
            if (best > 0)
                s.resize(best + 1);
        }
        std::reverse(s.begin(), s.end());
    }
    return s;
}

Shape resample(const Stroke &s)
{
    Shape out;
    if (s.empty()) {
        out.fill(QPointF(kCentre, kCentre));
        return out;
    }
    const double total = polyLength(s);
    if (s.size() == 1 || total <= 1e-9) {
        out.fill(s.front());
        return out;
    }
    size_t seg = 0;
    double acc = 0;
    double segLen = std::sqrt(dist2(s[0], s[1]));
    for (int j = 0; j < kN; ++j) {
        const double t = total * j / (kN - 1);
        while (seg + 2 < s.size() && acc + segLen < t) {
            acc += segLen;
            ++seg;
            segLen = std::sqrt(dist2(s[seg], s[seg + 1]));
        }
        const double f = segLen > 0 ? std::clamp((t - acc) / segLen, 0.0, 1.0) : 0.0;
        out[j] = s[seg] + f * (s[seg + 1] - s[seg]);
    }
    return out;
}

struct Prepared {
    Shape shape;
    double length = 0;
};

// Points closer than a quarter unit to the one before say nothing about the
// shape; without them a stroke holds at most four points a unit of length,
// however often the pen reported.
Stroke thinned(const Stroke &s)
{
    constexpr double kMinStep2 = 0.25 * 0.25;
    Stroke out;
    out.reserve(std::min<size_t>(s.size(), 4096));
    for (const QPointF &p : s)
        if (out.empty() || dist2(p, out.back()) >= kMinStep2)
            out.push_back(p);
    if (s.size() > 1 && out.back() != s.back()) {
        if (out.size() > 1)
            out.back() = s.back();
        else
            out.push_back(s.back());
    }
    return out;
}

Prepared prepare(const Stroke &s)
{
    Prepared p;
    const Stroke t = trimHooks(thinned(s));
    p.shape = resample(t);
    p.length = polyLength(t);
    return p;
}

// Where the written strokes sit in the reference's box: an affine map about
// the box's centre.
struct Align {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    QPointF map(QPointF p) const
    {
        const double x = p.x() - kCentre, y = p.y() - kCentre;
        return {a * x + b * y + kCentre + tx, c * x + d * y + kCentre + ty};
    }
    double prior() const
    {
        return kMatrixWeight * ((a - 1) * (a - 1) + b * b + c * c + (d - 1) * (d - 1))
               + kShiftWeight * (tx * tx + ty * ty);
    }
};

// Where a stroke starts and ends says most about which stroke it is: the
// ends stay put however the pupil curves, corners or wobbles between them.
constexpr double kEndWeight = 24.0;
constexpr double kWeightSum = kN - 2 + 2 * kEndWeight;
constexpr double pointWeight(int k) { return (k == 0 || k == kN - 1) ? kEndWeight : 1.0; }

// A pupil places each stroke a little off the others as well: of how far a
// stroke as a whole lies off its reference stroke, this share counts.
constexpr double kOwnShiftShare = 0.6;

// Weighted mean squared distance of corresponding points, the written shape
// already mapped, its own shift counted in part; reversed compares it with
// the reference run backwards.
double pairCost(const Shape &w, const Shape &r, bool reversed)
{
    double sum = 0, mx = 0, my = 0;
    for (int k = 0; k < kN; ++k) {
        const QPointF d = w[k] - r[reversed ? kN - 1 - k : k];
        sum += pointWeight(k) * (d.x() * d.x() + d.y() * d.y());
        mx += pointWeight(k) * d.x();
        my += pointWeight(k) * d.y();
    }
    mx /= kWeightSum;
    my /= kWeightSum;
    return sum / kWeightSum - (1 - kOwnShiftShare) * (mx * mx + my * my);
}

struct Pair {
    int written;
    int ref;
    bool reversed;
};

// Solves each row of the map by least squares with the prior pulling it to
// no change: three unknowns a row, so three equations.
Align fitAlign(const std::vector<Shape> &written, const std::vector<Prepared> &refs, const std::vector<Pair> &pairs)
{
    double m[3][3] = {{kMatrixWeight, 0, 0}, {0, kMatrixWeight, 0}, {0, 0, kShiftWeight}};
    double bx[3] = {kMatrixWeight, 0, 0};
    double by[3] = {0, kMatrixWeight, 0};
    for (const Pair &p : pairs) {
        const Shape &w = written[p.written];
        const Shape &r = refs[p.ref].shape;
        for (int k = 0; k < kN; ++k) {
            const QPointF q = r[p.reversed ? kN - 1 - k : k];
            const double v[3] = {w[k].x() - kCentre, w[k].y() - kCentre, 1.0};
            const double qx = q.x() - kCentre, qy = q.y() - kCentre;
            for (int i = 0; i < 3; ++i) {
                const double wk = pointWeight(k) / kWeightSum;
                for (int j = 0; j < 3; ++j)
                    m[i][j] += v[i] * v[j] * wk;
                bx[i] += v[i] * qx * wk;
                by[i] += v[i] * qy * wk;
            }
        }
    }
    auto solve = [&](const double rhs[3], double out[3]) {
        // Cramer's rule: the matrix is symmetric positive definite thanks to the prior.
        auto det3 = [](const double a[3][3]) {
            return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0])
                   + a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
        };
        const double det = det3(m);
        for (int col = 0; col < 3; ++col) {
            double t[3][3];
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    t[i][j] = j == col ? rhs[i] : m[i][j];
            out[col] = det3(t) / det;
        }
    };
    double rx[3], ry[3];
    solve(bx, rx);
    solve(by, ry);
    Align al;
    al.a = rx[0];
    al.b = rx[1];
    al.tx = rx[2];
    al.c = ry[0];
    al.d = ry[1];
    al.ty = ry[2];
    return al;
}

std::vector<Shape> mapAll(const std::vector<Prepared> &written, int n, const Align &al)
{
    std::vector<Shape> out(n);
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < kN; ++k)
            out[i][k] = al.map(written[i].shape[k]);
    return out;
}

// Minimum-cost assignment of rows to distinct columns, rows <= columns
// (the potentials method, O(rows^2 columns)).
std::vector<int> assignRows(const std::vector<double> &cost, int rows, int cols)
{
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> u(rows + 1, 0), v(cols + 1, 0);
    std::vector<int> p(cols + 1, 0), way(cols + 1, 0);
    for (int i = 1; i <= rows; ++i) {
        p[0] = i;
        int j0 = 0;
        std::vector<double> minv(cols + 1, inf);
        std::vector<bool> used(cols + 1, false);
        do {
            used[j0] = true;
            const int i0 = p[j0];
            double delta = inf;
            int j1 = 0;
            for (int j = 1; j <= cols; ++j) {
                if (used[j])
                    continue;
                const double cur = cost[(i0 - 1) * cols + (j - 1)] - u[i0] - v[j];
                if (cur < minv[j]) {
                    minv[j] = cur;
                    way[j] = j0;
                }
                if (minv[j] < delta) {
                    delta = minv[j];
                    j1 = j;
                }
            }
            for (int j = 0; j <= cols; ++j) {
                if (used[j]) {
                    u[p[j]] += delta;
                    v[j] -= delta;
                } else {
                    minv[j] -= delta;
                }
            }
            j0 = j1;
        } while (p[j0] != 0);
        do {
            const int j1 = way[j0];
            p[j0] = p[j1];
            j0 = j1;
        } while (j0);
    }
    std::vector<int> rowToCol(rows, -1);
    for (int j = 1; j <= cols; ++j)
        if (p[j] > 0)
            rowToCol[p[j] - 1] = j - 1;
    return rowToCol;
}

struct Hypothesis {
    std::vector<Pair> pairs;
    Align align;
    double cost = std::numeric_limits<double>::infinity();
};

double totalCost(const std::vector<Shape> &mapped, const std::vector<Prepared> &refs, std::vector<Pair> &pairs,
                 const Align &al)
{
    double sum = al.prior();
    for (Pair &p : pairs) {
        const double f = pairCost(mapped[p.written], refs[p.ref].shape, false);
        const double r = pairCost(mapped[p.written], refs[p.ref].shape, true);
        p.reversed = r < f;
        sum += std::min(f, r);
    }
    return sum;
}

// The written strokes taken as the given reference strokes, one for one: the
// alignment fitted to them, and what is left unexplained.
Hypothesis fixedHypothesis(const std::vector<Prepared> &written, int n, const std::vector<Prepared> &refs,
                           const std::vector<int> &order)
{
    Hypothesis h;
    for (int i = 0; i < n; ++i)
        h.pairs.push_back({i, order[i], false});
    std::vector<Shape> raw = mapAll(written, n, Align());
    Align al;
    for (int iter = 0; iter < 2; ++iter) {
        std::vector<Shape> mapped = mapAll(written, n, al);
        totalCost(mapped, refs, h.pairs, al); // picks each pair's direction
        al = fitAlign(raw, refs, h.pairs);
    }
    h.align = al;
    h.cost = totalCost(mapAll(written, n, al), refs, h.pairs, al);
    return h;
}

// The assignment of written to reference strokes that explains the writing
// best, whatever their order: alternately the best assignment for the
// alignment and the best alignment for the assignment.
Hypothesis freeHypothesis(const std::vector<Prepared> &written, int n, const std::vector<Prepared> &refs,
                          const Align &start)
{
    const int m = int(refs.size());
    std::vector<Shape> raw = mapAll(written, n, Align());
    Hypothesis best;
    Align al = start;
    std::vector<double> cost(size_t(n) * m);
    for (int iter = 0; iter < 3; ++iter) {
        std::vector<Shape> mapped = mapAll(written, n, al);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < m; ++j)
                cost[size_t(i) * m + j]
                    = std::min(pairCost(mapped[i], refs[j].shape, false), pairCost(mapped[i], refs[j].shape, true));
        const std::vector<int> cols = assignRows(cost, n, m);
        Hypothesis h;
        for (int i = 0; i < n; ++i)
            h.pairs.push_back({i, cols[i], false});
        h.align = al;
        h.cost = totalCost(mapped, refs, h.pairs, al);
        if (h.cost < best.cost)
            best = h;
        al = fitAlign(raw, refs, h.pairs);
        Hypothesis refit = h;
        refit.align = al;
        refit.cost = totalCost(mapAll(written, n, al), refs, refit.pairs, al);
        if (refit.cost < best.cost)
            best = refit;
    }
    return best;
}

} // namespace

struct Checker::Impl {
    std::shared_ptr<const ReferenceSet> refs;
    const Reference *ref = nullptr;
    QRectF box;
    std::vector<Prepared> refShapes;
    std::vector<std::vector<int>> orders; // the reference's own order first
    // The written strokes in the reference's box twice over when the cell is
    // not square: a pupil writes square in a long cell, a program that draws
    // the reference into it stretches it; whichever fits better is judged.
    std::vector<Prepared> square;
    std::vector<Prepared> stretched;
    mutable Judgement now;
    mutable bool dirty = true;

    bool isSquare() const { return std::abs(box.width() - box.height()) <= 0.02 * std::max(box.width(), box.height()); }

    // The cell's shorter side spans the box, centred, so a character keeps
    // its proportions in a long cell.
    QPointF toSquare(QPointF p) const
    {
        const double side = std::max(1e-9, std::min(box.width(), box.height()));
        const double s = kBox / side;
        return {(p.x() - box.center().x()) * s + kCentre, (p.y() - box.center().y()) * s + kCentre};
    }
    QPointF toStretched(QPointF p) const
    {
        return {(p.x() - box.center().x()) * kBox / std::max(1e-9, box.width()) + kCentre,
                (p.y() - box.center().y()) * kBox / std::max(1e-9, box.height()) + kCentre};
    }

    struct Assessment {
        std::vector<StrokeJudgement> strokes;
        double cost = std::numeric_limits<double>::infinity();
    };
    Assessment assess(const std::vector<Prepared> &written, int k) const;
    void judge() const;
};

// The first k written strokes against the reference: the written order (or
// an accepted one) stands unless another assignment explains the writing
// clearly better.
Checker::Impl::Assessment Checker::Impl::assess(const std::vector<Prepared> &written, int k) const
{
    Hypothesis bestFixed;
    int bestOrder = 0;
    for (size_t o = 0; o < orders.size(); ++o) {
        Hypothesis h = fixedHypothesis(written, k, refShapes, orders[o]);
        if (h.cost < bestFixed.cost) {
            bestFixed = std::move(h);
            bestOrder = int(o);
        }
    }
    Hypothesis freeH = freeHypothesis(written, k, refShapes, bestFixed.align);
    Hypothesis fromNothing = freeHypothesis(written, k, refShapes, Align());
    if (fromNothing.cost < freeH.cost)
        freeH = std::move(fromNothing);
    const bool orderStands = bestFixed.cost <= freeH.cost + kOrderMargin;
    const Hypothesis &h = orderStands ? bestFixed : freeH;
    const std::vector<Shape> mapped = mapAll(written, k, h.align);
    // Among the accepted orders, the one the writing follows longest.
    if (!orderStands) {
        int longest = -1;
        for (size_t o = 0; o < orders.size(); ++o) {
            int run = 0;
            while (run < k && h.pairs[run].ref == orders[o][run])
                ++run;
            if (run > longest) {
                longest = run;
                bestOrder = int(o);
            }
        }
    }
    Assessment out;
    out.cost = std::min(bestFixed.cost, freeH.cost);
    out.strokes.resize(k);
    const std::vector<int> &order = orders[bestOrder];
    for (int i = 0; i < k; ++i) {
        StrokeJudgement &s = out.strokes[i];
        const Pair &p = h.pairs[i];
        s.matched = p.ref;
        s.expected = order[i];
        if (p.ref != order[i]) {
            s.verdict = Verdict::Order;
            continue;
        }
        const double f = pairCost(mapped[i], refShapes[p.ref].shape, false);
        const double r = pairCost(mapped[i], refShapes[p.ref].shape, true);
        const bool reversed = refShapes[p.ref].length >= kReverseMinLength && r < kReverseRatio * f;
        s.verdict = reversed ? Verdict::Direction : Verdict::Correct;
    }
    return out;
}

void Checker::Impl::judge() const
{
    dirty = false;
    now = {};
    const int n = int(square.size());
    now.strokes.assign(n, {});
    if (!ref) {
        now.verdict = Verdict::Unknown;
        for (StrokeJudgement &s : now.strokes)
            s.verdict = Verdict::Unknown;
        return;
    }
    const int m = int(refShapes.size());
    const int k = std::min(n, m);
    if (k > 0) {
        Assessment a = assess(square, k);
        if (!stretched.empty()) {
            Assessment b = assess(stretched, k);
            if (b.cost < a.cost)
                a = std::move(b);
        }
        std::copy(a.strokes.begin(), a.strokes.end(), now.strokes.begin());
    }
    for (int i = m; i < n; ++i)
        now.strokes[i] = {Verdict::StrokeCount, -1, -1};
    for (int i = 0; i < k; ++i) {
        if (now.strokes[i].verdict != Verdict::Correct) {
            now.stroke = i;
            now.verdict = now.strokes[i].verdict;
            break;
        }
    }
    if (n > m) {
        now.verdict = Verdict::StrokeCount;
        now.stroke = m;
    } else if (now.stroke < 0) {
        now.verdict = Verdict::Correct;
        now.complete = n == m;
    }
}

Checker::Checker(std::shared_ptr<const ReferenceSet> refs, const QString &cell, const QRectF &box)
    : d(std::make_unique<Impl>())
{
    d->refs = std::move(refs);
    d->ref = d->refs ? d->refs->Find(cell) : nullptr;
    d->box = box;
    if (d->ref) {
        for (const Stroke &s : d->ref->strokes)
            d->refShapes.push_back(prepare(s));
        std::vector<int> own(d->ref->strokes.size());
        for (size_t i = 0; i < own.size(); ++i)
            own[i] = int(i);
        d->orders.push_back(own);
        for (const std::vector<int> &v : d->ref->variants)
            if (v.size() == own.size())
                d->orders.push_back(v);
    }
}

Checker::~Checker() = default;
bool Checker::Known() const { return d->ref != nullptr; }

void Checker::Push(const Stroke &stroke)
{
    Stroke inBox;
    inBox.reserve(stroke.size());
    for (const QPointF &p : stroke)
        inBox.push_back(d->toSquare(p));
    d->square.push_back(prepare(inBox));
    if (!d->isSquare()) {
        inBox.clear();
        for (const QPointF &p : stroke)
            inBox.push_back(d->toStretched(p));
        d->stretched.push_back(prepare(inBox));
    }
    d->dirty = true;
}

void Checker::Pop()
{
    if (!d->square.empty()) {
        d->square.pop_back();
        if (!d->stretched.empty())
            d->stretched.pop_back();
        d->dirty = true;
    }
}

void Checker::Clear()
{
    d->square.clear();
    d->stretched.clear();
    d->dirty = true;
}

int Checker::Count() const { return int(d->square.size()); }

const Judgement &Checker::Now() const
{
    if (d->dirty)
        d->judge();
    return d->now;
}

Judgement Checker::Finish() const
{
    Judgement j = Now();
    if (!d->ref)
        return j;
    const int n = int(d->square.size());
    const int m = int(d->refShapes.size());
    // A count that differs decides, whatever else is wrong; with too few
    // strokes no single stroke is to blame.
    if (n < m) {
        j.verdict = Verdict::StrokeCount;
        j.stroke = -1;
        j.complete = false;
    }
    return j;
}

std::vector<Stroke> Checker::ModelStrokes() const
{
    std::vector<Stroke> out;
    if (!d->ref)
        return out;
    const double side = std::min(d->box.width(), d->box.height());
    const double s = side / kBox;
    for (const Stroke &st : d->ref->strokes) {
        Stroke placed;
        for (const QPointF &p : st)
            placed.push_back(d->box.center() + QPointF((p.x() - kCentre) * s, (p.y() - kCentre) * s));
        out.push_back(std::move(placed));
    }
    return out;
}

Judgement JudgeWhole(const std::shared_ptr<const ReferenceSet> &refs, const QString &cell, const QRectF &box,
                     const std::vector<Stroke> &strokes)
{
    Checker c(refs, cell, box);
    for (const Stroke &s : strokes)
        c.Push(s);
    return c.Finish();
}

} // namespace tw::strokecheck
