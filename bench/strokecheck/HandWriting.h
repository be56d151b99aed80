// Writing made from the reference strokes with a hand's variation: the whole
// character scaled, slanted, sheared and moved in its cell; each stroke with
// jittered ends, a slow wobble, ends stopping short or running over, and the
// pen sampled unevenly. Optionally one error: two strokes swapped, one
// reversed, one left out or one added. Deterministic for a seed.
#pragma once

#include "strokecheck/StrokeCheck.h"

#include <QRectF>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

namespace handwriting {

using tw::strokecheck::Reference;
using tw::strokecheck::Stroke;

class Random
{
public:
    explicit Random(std::uint64_t seed) : m_gen(seed) { }
    double uniform(double lo, double hi) { return lo + (hi - lo) * double(m_gen() >> 11) * (1.0 / 9007199254740992.0); }
    int below(int n) { return int(m_gen() % std::uint64_t(n)); }

private:
    std::mt19937_64 m_gen;
};

enum class Error { None, SwapNeighbours, SwapFar, Reversed, Missing, Extra };

inline const char *ErrorName(Error e)
{
    switch (e) {
    case Error::None: return "none";
    case Error::SwapNeighbours: return "swap-neighbours";
    case Error::SwapFar: return "swap-far";
    case Error::Reversed: return "reversed";
    case Error::Missing: return "missing";
    case Error::Extra: return "extra";
    }
    return "?";
}

constexpr double kBox = 109.0;

inline double Length(const Stroke &s)
{
    double l = 0;
    for (size_t i = 1; i < s.size(); ++i)
        l += std::hypot(s[i].x() - s[i - 1].x(), s[i].y() - s[i - 1].y());
    return l;
}

// Points every `step` along the line, both ends kept.
inline Stroke Dense(const Stroke &s, double step)
{
    Stroke out;
    if (s.empty())
        return out;
    out.push_back(s.front());
    double carry = 0;
    for (size_t i = 1; i < s.size(); ++i) {
        const QPointF a = s[i - 1], b = s[i];
        const double seg = std::hypot(b.x() - a.x(), b.y() - a.y());
        double t = step - carry;
        while (t <= seg) {
            out.push_back(a + (b - a) * (t / seg));
            t += step;
        }
        carry = seg - (t - step);
    }
    if (out.back() != s.back())
        out.push_back(s.back());
    return out;
}

// Two strokes a writer could not tell apart: nearly the same line in the same place.
inline bool Alike(const Stroke &a, const Stroke &b)
{
    const int n = 12;
    auto at = [n](const Stroke &s) {
        const Stroke d = Dense(s, std::max(0.05, Length(s) / (n * 4)));
        std::vector<QPointF> out;
        for (int k = 0; k < n; ++k)
            out.push_back(d[std::min(d.size() - 1, size_t(double(k) / (n - 1) * (d.size() - 1) + 0.5))]);
        return out;
    };
    const auto pa = at(a), pb = at(b);
    double fwd = 0, rev = 0;
    for (int k = 0; k < n; ++k) {
        fwd += std::hypot(pa[k].x() - pb[k].x(), pa[k].y() - pb[k].y());
        rev += std::hypot(pa[k].x() - pb[n - 1 - k].x(), pa[k].y() - pb[n - 1 - k].y());
    }
    return std::min(fwd, rev) / n < 5.0;
}

struct Sample {
    std::vector<Stroke> strokes; // in the cell's pixels
    Error error = Error::None;
    int firstWrong = -1; // 0-based written stroke the error shows at first, -1 count errors
};

// How far a hand strays; the defaults are the benchmark's, a wider one
// shows how the checker copes beyond them.
struct Variation {
    double scaleLo = 0.85, scaleHi = 1.1;
    double slantDegrees = 6;
    double shear = 0.1;
    double offset = 0.08; // of the cell
    double jitter = 2.5; // units of the 109 box, each end
    double wobbleLo = 0.4, wobbleHi = 1.6;
    double ends = 0.1; // of the stroke, each end
    double sampleLo = 3, sampleHi = 9; // pixels between the pen's points
    double hook = 0; // chance of a short hook added at a stroke's end
    double pointNoise = 0; // pixels each reported point strays on its own
    double straighten = 0; // units: curves replaced by corners this far off
    double strokeShift = 0; // units each stroke as a whole lands off the others
};

inline Variation WideVariation()
{
    Variation v;
    v.scaleLo = 0.7;
    v.scaleHi = 1.15;
    v.slantDegrees = 10;
    v.shear = 0.18;
    v.offset = 0.12;
    v.jitter = 3.5;
    v.wobbleHi = 2.5;
    v.ends = 0.18;
    v.sampleLo = 2;
    v.sampleHi = 14;
    v.hook = 0.3;
    v.pointNoise = 1.0;
    v.straighten = 3.0;
    v.strokeShift = 4.0;
    return v;
}

// Each stroke a straight line from its start to its end, as writing made
// from start and end points alone would be, with the wide variation.
inline Variation LinesVariation()
{
    Variation v = WideVariation();
    v.straighten = 1e9;
    return v;
}

struct Hand {
    double scale, slant, shear, dx, dy;
};

inline Hand DrawHand(Random &rnd, const Variation &v)
{
    return {rnd.uniform(v.scaleLo, v.scaleHi), rnd.uniform(-v.slantDegrees, v.slantDegrees) * std::numbers::pi / 180,
            rnd.uniform(-v.shear, v.shear), rnd.uniform(-v.offset, v.offset) * kBox,
            rnd.uniform(-v.offset, v.offset) * kBox};
}

// One reference stroke as a hand writes it, in the cell's pixels.
// Douglas-Peucker: the corners of a line, curves within tol of straight.
inline Stroke Corners(const Stroke &s, double tol)
{
    if (s.size() < 3)
        return s;
    std::vector<bool> keep(s.size(), false);
    keep.front() = keep.back() = true;
    std::vector<std::pair<size_t, size_t>> todo{{0, s.size() - 1}};
    while (!todo.empty()) {
        const auto [a, b] = todo.back();
        todo.pop_back();
        const QPointF d = s[b] - s[a];
        const double ll = d.x() * d.x() + d.y() * d.y();
        double best = -1;
        size_t bi = a;
        for (size_t k = a + 1; k < b; ++k) {
            const QPointF p = s[k] - s[a];
            const double t = ll > 0 ? std::clamp((p.x() * d.x() + p.y() * d.y()) / ll, 0.0, 1.0) : 0.0;
            const double dist = std::hypot(p.x() - t * d.x(), p.y() - t * d.y());
            if (dist > best) {
                best = dist;
                bi = k;
            }
        }
        if (best > tol) {
            keep[bi] = true;
            todo.push_back({a, bi});
            todo.push_back({bi, b});
        }
    }
    Stroke out;
    for (size_t k = 0; k < s.size(); ++k)
        if (keep[k])
            out.push_back(s[k]);
    return out;
}

inline Stroke WriteStroke(const Stroke &ref, const Hand &hand, const QRectF &cell, Random &rnd, const Variation &v)
{
    Stroke s = Dense(v.straighten > 0 ? Corners(Dense(ref, 0.5), v.straighten) : ref, 0.5);
    if (s.size() < 2)
        s = {ref.front(), ref.front() + QPointF(0.01, 0.01)};
    const double len = Length(s);
    // Ends stop short or run over by up to a tenth of the stroke, each.
    for (int end = 0; end < 2; ++end) {
        const double change = rnd.uniform(-v.ends, v.ends) * len;
        if (change < 0) {
            double cut = -change;
            while (s.size() > 2 && cut > 0) {
                cut -= std::hypot(s[s.size() - 1].x() - s[s.size() - 2].x(), s[s.size() - 1].y() - s[s.size() - 2].y());
                s.pop_back();
            }
        } else if (change > 0) {
            // Straight on along the last few units' direction.
            size_t b = s.size() - 1;
            double back = 0;
            while (b > 0 && back < 3.0) {
                back += std::hypot(s[b].x() - s[b - 1].x(), s[b].y() - s[b - 1].y());
                --b;
            }
            QPointF dir = s.back() - s[b];
            const double n = std::hypot(dir.x(), dir.y());
            if (n > 1e-9) {
                dir /= n;
                for (double t = 0.5; t <= change; t += 0.5)
                    s.push_back(s.back() + dir * 0.5);
            }
        }
        std::reverse(s.begin(), s.end());
    }
    // A slow wobble across the stroke, and ends that land a little off.
    // A flick at the end, as a hurried pen leaves.
    if (v.hook > 0 && rnd.uniform(0, 1) < v.hook && s.size() >= 2) {
        QPointF dir = s.back() - s[s.size() - 2];
        const double n = std::hypot(dir.x(), dir.y());
        if (n > 1e-9) {
            dir /= n;
            const double turn = rnd.uniform(120, 160) * std::numbers::pi / 180 * (rnd.below(2) ? 1 : -1);
            const QPointF h(std::cos(turn) * dir.x() - std::sin(turn) * dir.y(),
                            std::sin(turn) * dir.x() + std::cos(turn) * dir.y());
            const double hl = rnd.uniform(2, 6);
            for (double t = 0.5; t <= hl; t += 0.5)
                s.push_back(s.back() + h * 0.5);
        }
    }
    const double amp = rnd.uniform(v.wobbleLo, v.wobbleHi);
    const double wave = rnd.uniform(40, 90);
    const double phase = rnd.uniform(0, 2 * std::numbers::pi);
    const QPointF shift(rnd.uniform(-v.strokeShift, v.strokeShift), rnd.uniform(-v.strokeShift, v.strokeShift));
    const QPointF j0 = shift + QPointF(rnd.uniform(-v.jitter, v.jitter), rnd.uniform(-v.jitter, v.jitter));
    const QPointF j1 = shift + QPointF(rnd.uniform(-v.jitter, v.jitter), rnd.uniform(-v.jitter, v.jitter));
    const double total = std::max(1e-9, Length(s));
    Stroke moved;
    double along = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (i > 0)
            along += std::hypot(s[i].x() - s[i - 1].x(), s[i].y() - s[i - 1].y());
        const size_t a = i > 0 ? i - 1 : 0, b = std::min(s.size() - 1, i + 1);
        QPointF t = s[b] - s[a];
        const double tn = std::hypot(t.x(), t.y());
        const QPointF normal = tn > 1e-9 ? QPointF(-t.y() / tn, t.x() / tn) : QPointF();
        const double f = along / total;
        moved.push_back(s[i] + normal * (amp * std::sin(2 * std::numbers::pi * along / wave + phase)) + j0 * (1 - f)
                        + j1 * f);
    }
    // The whole hand: size, slant and shear about the centre, then the offset.
    const double c = kBox / 2, cs = std::cos(hand.slant), sn = std::sin(hand.slant);
    const double px = cell.width() / kBox, py = cell.height() / kBox;
    Stroke placed;
    for (const QPointF &p : moved) {
        double x = (p.x() - c) * hand.scale, y = (p.y() - c) * hand.scale;
        x += hand.shear * y;
        const double rx = cs * x - sn * y, ry = sn * x + cs * y;
        placed.emplace_back(cell.x() + (rx + c + hand.dx) * px, cell.y() + (ry + c + hand.dy) * py);
    }
    // The pen reports a point every 3 to 9 pixels.
    Stroke sampled{placed.front()};
    double next = rnd.uniform(v.sampleLo, v.sampleHi), run = 0;
    for (size_t i = 1; i < placed.size(); ++i) {
        run += std::hypot(placed[i].x() - placed[i - 1].x(), placed[i].y() - placed[i - 1].y());
        if (run >= next) {
            sampled.push_back(placed[i]);
            run = 0;
            next = rnd.uniform(v.sampleLo, v.sampleHi);
        }
    }
    if (sampled.back() != placed.back())
        sampled.push_back(placed.back());
    if (v.pointNoise > 0)
        for (QPointF &p : sampled)
            p += QPointF(rnd.uniform(-v.pointNoise, v.pointNoise), rnd.uniform(-v.pointNoise, v.pointNoise));
    return sampled;
}

// The character written with the given error, or without one when the
// character cannot have it (then error comes back None and the caller skips
// it). `other` gives the extra stroke.
inline Sample Write(const Reference &ref, const QRectF &cell, Error error, std::uint64_t seed, const Reference &other,
                    const Variation &v = Variation())
{
    Random rnd(seed);
    Sample out;
    const int m = int(ref.strokes.size());
    std::vector<int> order(m);
    for (int i = 0; i < m; ++i)
        order[i] = i;
    std::vector<bool> reversed(m, false);
    int extraAt = -1;
    switch (error) {
    case Error::None: break;
    case Error::SwapNeighbours:
    case Error::SwapFar: {
        std::vector<std::pair<int, int>> pairs;
        for (int i = 0; i < m; ++i)
            for (int j = i + 1; j < m; ++j)
                if (((j == i + 1) == (error == Error::SwapNeighbours)) && !Alike(ref.strokes[i], ref.strokes[j]))
                    pairs.emplace_back(i, j);
        if (pairs.empty())
            return out;
        // A swap that gives an order the reference accepts is no error; else
        // the error shows where the writing leaves the accepted order it
        // follows longest.
        std::vector<std::vector<int>> accepted = ref.variants;
        accepted.push_back(order);
        std::vector<std::pair<int, int>> errors;
        for (const auto &[i, j] : pairs) {
            std::vector<int> swapped = order;
            std::swap(swapped[i], swapped[j]);
            if (std::find(accepted.begin(), accepted.end(), swapped) == accepted.end())
                errors.emplace_back(i, j);
        }
        if (errors.empty())
            return out;
        const auto [i, j] = errors[rnd.below(int(errors.size()))];
        std::swap(order[i], order[j]);
        out.firstWrong = 0;
        for (const std::vector<int> &a : accepted) {
            int run = 0;
            while (run < m && a[run] == order[run])
                ++run;
            out.firstWrong = std::max(out.firstWrong, run);
        }
        break;
    }
    case Error::Reversed: {
        std::vector<int> longOnes;
        for (int i = 0; i < m; ++i)
            if (Length(ref.strokes[i]) > 0.15 * kBox)
                longOnes.push_back(i);
        if (longOnes.empty())
            return out;
        const int k = longOnes[rnd.below(int(longOnes.size()))];
        reversed[k] = true;
        out.firstWrong = k;
        break;
    }
    case Error::Missing: {
        if (m < 2)
            return out;
        order.erase(order.begin() + rnd.below(m));
        break;
    }
    case Error::Extra: {
        if (other.strokes.empty())
            return out;
        extraAt = rnd.below(m + 1);
        break;
    }
    }
    out.error = error;
    const Hand hand = DrawHand(rnd, v);
    for (size_t w = 0; w <= order.size(); ++w) {
        if (int(w) == extraAt)
            out.strokes.push_back(WriteStroke(other.strokes[rnd.below(int(other.strokes.size()))], hand, cell, rnd, v));
        if (w == order.size())
            break;
        Stroke s = ref.strokes[order[w]];
        if (reversed[order[w]])
            std::reverse(s.begin(), s.end());
        out.strokes.push_back(WriteStroke(s, hand, cell, rnd, v));
    }
    return out;
}

} // namespace handwriting
