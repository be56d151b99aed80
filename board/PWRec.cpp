#include "PWRec.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

TAr3x3 MatIdentity() { return {1, 0, 0, 0, 1, 0, 0, 0, 1}; }

TAr3x3 MatTranslate(Single tx, Single ty) { return {1, 0, tx, 0, 1, ty, 0, 0, 1}; }

TAr3x3 MatRotate(Single a)
{
    const Single c = std::cos(a), s = std::sin(a);
    return {c, -s, 0, s, c, 0, 0, 0, 1};
}

TAr3x3 MatMul(const TAr3x3 &a, const TAr3x3 &b)
{
    TAr3x3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            Single s = 0;
            for (int k = 0; k < 3; ++k)
                s += a[i * 3 + k] * b[k * 3 + j];
            r[i * 3 + j] = s;
        }
    return r;
}

QPointF MatApply(const QPointF &p, const TAr3x3 &m)
{
    const Single x = Single(p.x()), y = Single(p.y());
    const Single nx = m[0] * x + m[1] * y + m[2];
    const Single ny = m[3] * x + m[4] * y + m[5];
    return QPointF(nx, ny);
}

bool MatIsIdentity(const TAr3x3 &m)
{
    return m[0] == 1 && m[4] == 1 && m[8] == 1 && m[1] == 0 && m[2] == 0 && m[3] == 0 && m[5] == 0 && m[6] == 0
           && m[7] == 0;
}

bool MatSameBits(const TAr3x3 &a, const TAr3x3 &b)
{
    for (size_t i = 0; i < a.size(); ++i)
        if (std::bit_cast<quint32>(a[i]) != std::bit_cast<quint32>(b[i]))
            return false;
    return true;
}

TAr3x3 MatTurnAt(Single cx, Single cy, Single a)
{
    return MatMul(MatMul(MatTranslate(cy, cx), MatRotate(a)), MatTranslate(-cx, -cy));
}

void TPWRecArray::RecInit()
{
    p = c = -1;
    Rec.clear();
}

void TPWRecArray::RecClear()
{
    p = c = -1;
    Rec.clear();
    Rec.shrink_to_fit();
}

int TPWRecArray::RecNext()
{
    p = p + 1;
    c = p;
    if (p >= int(Rec.size()))
        Rec.resize(Rec.size() + 100);
    return p;
}

void TPWRecArray::RecAddLine(const TPWMenuItem &pen, const TPathData &path, const TRenderStyle &style,
                             const TPressure &pressure)
{
    if (path.Count() < 1)
        return;
    TPWRec &r = Rec[RecNext()];
    r.Menu = pen;
    r.Points.resize(path.Count());
    for (int i = 0; i < path.Count(); ++i)
        r.Points[i] = path.at(i).pt;
    if (pressure.size() == path.Count())
        r.Pressure = TPressure(pressure.begin(), pressure.end());
    else
        r.Pressure.clear();
    r.Lines.clear();
    r.Trans = MatIdentity();
    r.Style = style;
}

void TPWRecArray::RecAddEdit(const TAr3x3 &m, const TLines &indices)
{
    if (indices.isEmpty() || MatIsIdentity(m))
        return;
    TPWRec &r = Rec[RecNext()];
    r.Menu.PenType = pwEdit;
    r.Points.clear();
    r.Pressure.clear();
    r.Lines = indices;
    r.Trans = m;
}

void TPWRecArray::RecAddTurn(bool right, Single w, Single h)
{
    const Single a = Single(M_PI / 2);
    TPWRec &r = Rec[RecNext()];
    r.Menu.PenType = right ? pwTurnR : pwTurnL;
    r.Trans = MatTurnAt(w / 2, h / 2, right ? a : -a);
    r.Points.clear();
    r.Pressure.clear();
    r.Lines.clear();
}

void TPWRecArray::RecAddEraseAll()
{
    TPWRec &r = Rec[RecNext()];
    r.Menu = MakeMenuItem(pwEraseAll, 0xFFFFFFFF, 1, sdSolid);
    r.Points.clear();
    r.Pressure.clear();
    r.Lines.clear();
    r.Trans = MatIdentity();
}

int TPWRecArray::RecLastEraseAll() const
{
    for (int j = p; j >= 0; --j)
        if (Rec[j].Menu.PenType == pwEraseAll)
            return j;
    return -1;
}

bool TPWRecArray::RecHasStrokes() const
{
    for (int j = RecLastEraseAll() + 1; j <= p; ++j)
        if (IsStrokeRec(Rec[j].Menu.PenType))
            return true;
    return false;
}

namespace {
// The products of runs of consecutive turns, later turns on the left. A
// stroke is moved by every turn after it, and a lasso move between turns
// acts in the orientation of its moment, so a stroke's matrix takes the
// turns between its moves as runs: each run costs a logarithmic number of
// products instead of one per turn, whatever the number of turns.
class TurnRuns
{
public:
    explicit TurnRuns(std::vector<TAr3x3> turns) : m_turns(std::move(turns))
    {
        if (!m_turns.empty()) {
            m_node.resize(4 * m_turns.size());
            Build(1, 0, m_turns.size());
        }
    }
    size_t Count() const { return m_turns.size(); }
    // m = (turns b-1 ... a) * m; nothing is multiplied for an empty run, so a
    // matrix never meets an identity it did not have before.
    void Apply(size_t a, size_t b, TAr3x3 &m) const
    {
        if (a < b)
            Apply(1, 0, m_turns.size(), a, b, m);
    }

private:
    void Build(size_t node, size_t lo, size_t hi)
    {
        if (hi - lo == 1) {
            m_node[node] = m_turns[lo];
            return;
        }
        const size_t mid = lo + (hi - lo) / 2;
        Build(2 * node, lo, mid);
        Build(2 * node + 1, mid, hi);
        m_node[node] = MatMul(m_node[2 * node + 1], m_node[2 * node]);
    }
    void Apply(size_t node, size_t lo, size_t hi, size_t a, size_t b, TAr3x3 &m) const
    {
        if (b <= lo || hi <= a)
            return;
        if (a <= lo && hi <= b) {
            m = MatMul(m_node[node], m);
            return;
        }
        const size_t mid = lo + (hi - lo) / 2;
        Apply(2 * node, lo, mid, a, b, m); // the earlier turns first
        Apply(2 * node + 1, mid, hi, a, b, m);
    }

    std::vector<TAr3x3> m_turns;
    std::vector<TAr3x3> m_node;
};
} // namespace

StrokeMoves TPWRecArray::RecMoves() const
{
    StrokeMoves out;
    const size_t n = size_t(std::max(p + 1, 0));
    out.Trans.resize(n);
    out.Moved.assign(n, false);
    // since[r]: how many turns record r's matrix has taken so far, counting
    // from the first; the turns before a record never move it.
    std::vector<size_t> since(n);
    std::vector<TAr3x3> turns;
    for (size_t j = 0; j < n; ++j) {
        const TPWRec &rec = Rec[j];
        if (IsTurnRec(rec.Menu.PenType))
            turns.push_back(rec.Trans);
        since[j] = turns.size();
    }
    const TurnRuns runs(std::move(turns));
    size_t turnsSoFar = 0;
    for (size_t j = 0; j < n; ++j) {
        const TPWRec &rec = Rec[j];
        out.Trans[j] = rec.Trans;
        if (IsTurnRec(rec.Menu.PenType)) {
            ++turnsSoFar;
        } else if (rec.Menu.PenType == pwEdit) {
            // A move acts on earlier records only; one listed twice moves twice.
            for (const qint32 idx : rec.Lines) {
                if (idx < 0 || size_t(idx) >= j)
                    continue;
                TAr3x3 &m = out.Trans[size_t(idx)];
                runs.Apply(since[size_t(idx)], turnsSoFar, m);
                since[size_t(idx)] = turnsSoFar;
                m = MatMul(rec.Trans, m);
                out.Moved[size_t(idx)] = true;
            }
        }
    }
    for (size_t r = 0; r < n; ++r)
        if (since[r] < runs.Count()) {
            runs.Apply(since[r], runs.Count(), out.Trans[r]);
            out.Moved[r] = true;
        }
    return out;
}

TPolygon TPWRecArray::RecPoints(int r, const StrokeMoves &moves) const
{
    TPolygon pts = Rec[size_t(r)].Points;
    if (moves.IsMoved(r)) {
        const TAr3x3 &m = moves.Trans[size_t(r)];
        for (QPointF &pt : pts)
            pt = MatApply(pt, m);
    }
    return pts;
}

TPolygon TPWRecArray::RecPoints(int r) const
{
    // Nothing after the last record in effect moves it (the redo entries
    // beyond it do not count): the common case of the stroke just drawn.
    if (r >= p)
        return Rec[size_t(r)].Points;
    return RecPoints(r, RecMoves());
}

TPWMenuItem TPWRecArray::RecPath(int r, TPathData &path, const StrokeMoves &moves) const
{
    path.Clear();
    const TPolygon pts = RecPoints(r, moves);
    path.reserve(pts.size());
    for (int i = 0; i < pts.size(); ++i) {
        if (i == 0)
            path.MoveTo(pts[i]);
        else
            path.LineTo(pts[i]);
    }
    return Rec[size_t(r)].Menu;
}

TPWMenuItem TPWRecArray::RecPath(int r, TPathData &path) const
{
    if (r >= p)
        return RecPath(r, path, StrokeMoves());
    return RecPath(r, path, RecMoves());
}

int TPWRecArray::RecTurn() const
{
    int t = 0;
    for (int j = 0; j <= p; ++j) {
        if (Rec[j].Menu.PenType == pwTurnR)
            t = (t + 1) % 4;
        else if (Rec[j].Menu.PenType == pwTurnL)
            t = (t + 3) % 4;
    }
    return t;
}

void RecCopy(const TPWRecArray &source, TPWRecArray &destination)
{
    if (&source == &destination)
        return;
    destination.Rec.clear();
    destination.p = source.p;
    destination.c = source.c;
    destination.Rec.resize(source.c + 1);
    for (int i = 0; i <= source.c; ++i) {
        const TPWRec &s = source.Rec[i];
        TPWRec &d = destination.Rec[i];
        d.Menu = s.Menu;
        d.Trans = s.Trans;
        // QVector shares on copy; detach so the copy never aliases the source.
        d.Points = TPolygon(s.Points.begin(), s.Points.end());
        d.Pressure = TPressure(s.Pressure.begin(), s.Pressure.end());
        d.Lines = TLines(s.Lines.begin(), s.Lines.end());
        d.Style = s.Style;
    }
}
