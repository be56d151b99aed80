// Stroke rendering: one history record into a layer.
#include "board/PWRender.h"

#include "platform/Bitmap.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// Widths beyond this come only from edited settings files; the stroker
// would spend its time on shapes far larger than any picture.
constexpr Single MaxThickness = 10000;

QRect GrownRect(const QRectF &bounds, double margin)
{
    return bounds.adjusted(-margin, -margin, margin, margin).toAlignedRect();
}

QPen SegmentPen(TAlphaColor color, double w, TStrokeDash dash) { return StrokePen(color, w, dash, true); }

// Starts drawing a stroke on the scratch layer: only R is used, and it starts as fill.
// The scratch layer gets the pen layer's size when a stroke first needs it;
// its content is never read outside the area filled here.
void BeginScratch(QPainter &p, QImage &scratch, const QSize &size, const QRect &R, const QColor &fill)
{
    if (scratch.size() != size || scratch.format() != BitmapFormat)
        scratch = QImage(size, BitmapFormat);
    p.begin(&scratch);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(R, fill);
    PreparePainter(p); // back to SourceOver
}
// Undoes a stroke's drawing on the scratch layer's mask: where the mask is
// dark the pen layer loses its ink.
void ApplyEraserMask(QImage &layer, const QImage &mask, const QRect &R)
{
    // Outside R the mask is white and keeps every byte.
    for (int y = R.top(); y <= R.bottom(); ++y) {
        const quint32 *m0 = reinterpret_cast<const quint32 *>(mask.constScanLine(y));
        quint32 *pen = reinterpret_cast<quint32 *>(layer.scanLine(y));
        for (int x = R.left(); x <= R.right(); ++x) {
            const quint32 m = (m0[x] >> 16) & 0xFF;
            if (m == 0xFF)
                continue;
            quint32 v = pen[x] & (m | (m << 8) | (m << 16) | (m << 24));
            // The masked bytes must stay a valid premultiplied colour (no
            // channel above alpha), or blending them would overflow.
            const quint32 a = v >> 24;
            quint32 r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
            if (r > a || g > a || b > a) {
                r = qMin(r, a);
                g = qMin(g, a);
                b = qMin(b, a);
                v = (a << 24) | (r << 16) | (g << 8) | b;
            }
            pen[x] = v;
        }
    }
}

// One record being drawn: where, in what style, and the area it may touch.
// levels: the pressure at each point of the path as drawn (arrow heads
// included), 0..1; empty for a stroke without pressure.
// seg: for each point of the path as drawn, the captured segment the piece
// ending at it belongs to: rainbow colours and brush widths change at
// captured points, however finely smoothing divides the way between them.
// widths: the speed brush's width of each captured segment.
struct Job {
    QImage &layer;
    QImage &scratch;
    const TRenderStyle &style;
    QRect R;
    std::vector<Single> levels;
    std::vector<int> seg;
    std::vector<Single> widths;
    // The first curved points of the path are joined by the smoothing's
    // curves (none: by straight lines); the arrow heads after them are not.
    int curved = 0;

    // The pressure of the segment ending at point i.
    Single Level(int i) const { return (levels[size_t(i - 1)] + levels[size_t(i)]) / 2; }
    void Pen(const TPWMenuItem &menu, const TPathData &path, Single opacity) const;
    void PressurePen(const TPWMenuItem &menu, const TPathData &path, Single opacity) const;
    void Rainbow(const TPWMenuItem &menu, const TPathData &path, Single opacity) const;
    void Brush(const TPWMenuItem &menu, const TPathData &path, Single opacity, bool numbered) const;
    void Eraser(const TPWMenuItem &menu, const TPathData &path) const;
};

void Job::Pen(const TPWMenuItem &menu, const TPathData &path, Single opacity) const
{
    const Single w = StrokeThickness(menu);
    if (w <= 0 || path.Count() < 2)
        return;
    if (!levels.empty()) {
        PressurePen(menu, path, opacity);
        return;
    }
    QPainter p(&layer);
    PreparePainter(p);
    p.setPen(SegmentPen(menu.PenColor, w, menu.PenDash));
    p.setBrush(Qt::NoBrush);
    p.setOpacity(opacity);
    // One path: its own overlaps blend once.
    p.drawPath(curved > 0 ? SmoothPainterPath(path, curved) : path.toPainterPath());
}

void Job::PressurePen(const TPWMenuItem &menu, const TPathData &path, Single opacity) const
{
    // Segment by segment, each as wide as its pressure, drawn opaque on the
    // scratch layer so that overlaps blend once when it is composited.
    const Single w = StrokeThickness(menu);
    if (R.isEmpty())
        return;
    {
        QPainter p;
        BeginScratch(p, scratch, layer.size(), R, Qt::transparent);
        double length = 0;
        for (int i = 1; i < path.Count(); ++i) {
            if (path.at(i).kind == TPathData::Move)
                continue;
            const QPointF a = path.at(i - 1).pt, b = path.at(i).pt;
            const double t = double(w * PressureScale(Level(i)));
            QPen pen = SegmentPen(menu.PenColor, t, menu.PenDash);
            if (menu.PenDash != sdSolid)
                pen.setDashOffset(length / t);
            p.setPen(pen);
            DrawLineOrDot(p, a, b);
            length += std::hypot(b.x() - a.x(), b.y() - a.y());
        }
    }
    QPainter p(&layer);
    DrawBitmap(p, scratch, R, R, opacity, false);
}

void Job::Rainbow(const TPWMenuItem &menu, const TPathData &path, Single opacity) const
{
    const Single w = StrokeThickness(menu);
    if (R.isEmpty() || w <= 0 || path.Count() < 2)
        return;
    {
        QPainter p;
        BeginScratch(p, scratch, layer.size(), R, Qt::transparent);
        // Each captured segment is a line of its own: its dashes begin anew.
        double along = 0;
        for (int i = 0; i + 1 < path.Count(); ++i) {
            const int s = seg[size_t(i) + 1];
            if (s != seg[size_t(i)])
                along = 0;
            const Single t = levels.empty() ? w : w * PressureScale(Level(i + 1));
            QPen pen = SegmentPen(RbColors[s % 7], t, menu.PenDash);
            if (menu.PenDash != sdSolid && t > 0)
                pen.setDashOffset(along / double(t));
            p.setPen(pen);
            const QPointF a = path.at(i).pt, b = path.at(i + 1).pt;
            DrawLineOrDot(p, a, b);
            along += std::hypot(b.x() - a.x(), b.y() - a.y());
        }
    }
    // Only R of the scratch layer holds anything; the rest would blend as nothing.
    QPainter p(&layer);
    DrawBitmap(p, scratch, R, R, opacity, false);
}

void Job::Brush(const TPWMenuItem &menu, const TPathData &path, Single opacity, bool numbered) const
{
    const Single w = StrokeThickness(menu);
    if (R.isEmpty() || path.Count() < 1)
        return;
    const TAlphaColor color = numbered ? OrderColor(menu.PenColor) : menu.PenColor;
    {
        QPainter p;
        BeginScratch(p, scratch, layer.size(), R, Qt::transparent);
        double along = 0;
        for (int i = 0; i + 1 < path.Count(); ++i) {
            const int s = seg[size_t(i) + 1];
            if (s != seg[size_t(i)])
                along = 0;
            const Single t = !levels.empty()  ? PressureBrushWidth(w, Level(i + 1))
                             : widths.empty() ? 0
                                              : widths[std::min(size_t(s), widths.size() - 1)];
            const QPointF a = path.at(i).pt, b = path.at(i + 1).pt;
            const double piece = std::hypot(b.x() - a.x(), b.y() - a.y());
            if (t <= 0) {
                along += piece;
                continue;
            }
            QPen pen = SegmentPen(color, t, menu.PenDash);
            if (menu.PenDash != sdSolid)
                pen.setDashOffset(along / double(t));
            p.setPen(pen);
            DrawLineOrDot(p, a, b);
            along += piece;
        }
    }
    QPainter p(&layer);
    DrawBitmap(p, scratch, R, R, opacity, false);
    // The number over its stroke at full strength: a marker's 40 % would
    // leave it grey and hard to read from the back of the room.
    if (numbered)
        DrawOrderMark(p, path.at(0).pt, w, int(qint32(menu.PenColor)), style.NumberFont);
}

void Job::Eraser(const TPWMenuItem &menu, const TPathData &path) const
{
    const Single w = StrokeThickness(menu);
    if (R.isEmpty() || w <= 0 || path.Count() < 2)
        return;
    {
        QPainter p;
        BeginScratch(p, scratch, layer.size(), R, QColor(255, 255, 255, 255));
        p.setPen(StrokePen(0xFF000000, w, sdSolid, true));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path.toPainterPath());
    }
    ApplyEraserMask(layer, scratch, R);
}
} // namespace

Single StrokeThickness(const TPWMenuItem &menu)
{
    const Single w = menu.PenThickness;
    if (!(w > 0))
        return 0;
    return qMin(w, MaxThickness);
}

TAlphaColor OrderColor(TAlphaColor number)
{
    const qint64 n = qint64(qint32(number));
    return RbColors[int(((n - 1) % 7 + 7) % 7)];
}

Single BrushWidth(Single w, const QPointF &a, const QPointF &b, Single &press)
{
    const Single d = Single(std::hypot(b.x() - a.x(), b.y() - a.y()));
    Single target;
    if (d < 10)
        target = 1024;
    else
        target = qMin(Single(200 + 824 * (1 - (d - 10) / 5)), Single(1024));
    // A slow stroke keeps its width: the pressure only moves towards a different target.
    if (target > press)
        press += 30;
    else if (target < press)
        press -= 30;
    press = qBound(Single(10), press, Single(1024));
    return press / 1024 * w;
}

Single PressureScale(Single level) { return Single(0.2) + Single(0.8) * qBound(Single(0), level, Single(1)); }

Single PressureBrushWidth(Single w, Single level)
{
    // The same range as the speed-sensitive brush: from 10/1024 of the width to all of it.
    return qBound(Single(10) / 1024, level, Single(1)) * w;
}

// ---- geometry helpers ----------------------------------------------------------

namespace {
// How far a straight piece may stray from the curve it stands for, in pixels.
constexpr double CurveTolerance = 0.1;
// More pieces than this per segment would only cost time.
constexpr int MaxPieces = 64;

double Distance(const QPointF &a, const QPointF &b) { return std::hypot(b.x() - a.x(), b.y() - a.y()); }
bool Finite(const QPointF &p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }
} // namespace

TCurve CurveOf(const TPathData &path, int i, int count)
{
    const int n = count < 0 ? path.Count() : std::min(count, path.Count());
    TCurve c;
    c.p1 = path.at(i).pt;
    c.p2 = path.at(i + 1).pt;
    c.c1 = c.p1;
    c.c2 = c.p2;
    const QPointF p1 = c.p1, p2 = c.p2;
    const double d12 = Distance(p1, p2);
    const bool before = i > 0 && path.at(i).kind == TPathData::Line;
    const bool after = i + 2 < n && path.at(i + 2).kind == TPathData::Line;
    QPointF p0 = before ? path.at(i - 1).pt : p1;
    QPointF p3 = after ? path.at(i + 2).pt : p2;
    double d01 = Distance(p0, p1), d23 = Distance(p2, p3);
    if (!(d12 > 0) || !std::isfinite(d12) || !Finite(p0) || !Finite(p3) || !std::isfinite(d01) || !std::isfinite(d23))
        return c;
    // The curve never leaves the box of the points it is made from: the ink
    // stays where the pen went, and a stroke's area is that of its points.
    // (A Bezier curve lies within its control points.)
    double left = std::min(p1.x(), p2.x()), right = std::max(p1.x(), p2.x());
    double top = std::min(p1.y(), p2.y()), bottom = std::max(p1.y(), p2.y());
    const auto include = [&](const QPointF &p) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    };
    // At an end of the stroke, or beside a point captured twice, the curve
    // heads straight for its neighbour.
    if (d01 > 0)
        include(p0);
    else {
        p0 = 2 * p1 - p2;
        d01 = d12;
    }
    if (d23 > 0)
        include(p3);
    else {
        p3 = 2 * p2 - p1;
        d23 = d12;
    }
    // Centripetal knots (the square root of the distances): the curve
    // neither loops nor overshoots at a sharp turn, as a W's peaks are.
    const double t01 = std::sqrt(d01), t12 = std::sqrt(d12), t23 = std::sqrt(d23);
    const QPointF m1 = t12 * ((p1 - p0) / t01 - (p2 - p0) / (t01 + t12) + (p2 - p1) / t12);
    const QPointF m2 = t12 * ((p2 - p1) / t12 - (p3 - p1) / (t12 + t23) + (p3 - p2) / t23);
    const auto inBox
        = [&](const QPointF &q) { return QPointF(std::clamp(q.x(), left, right), std::clamp(q.y(), top, bottom)); };
    c.c1 = inBox(p1 + m1 / 3);
    c.c2 = inBox(p2 - m2 / 3);
    // A piece of parameter length h strays from the curve by at most about
    // |B''| h^2 / 8 across the chord; B'' of a cubic is largest at an end.
    // Pieces shorter than two pixels would show nothing more.
    const QPointF a0 = 6 * (p1 - 2 * c.c1 + c.c2), a1 = 6 * (c.c1 - 2 * c.c2 + p2);
    const QPointF u = (p2 - p1) / d12;
    const double bend = std::max(std::abs(u.x() * a0.y() - u.y() * a0.x()), std::abs(u.x() * a1.y() - u.y() * a1.x()));
    if (std::isfinite(bend) && bend > 8 * CurveTolerance) {
        c.pieces = int(std::ceil(std::sqrt(bend / (8 * CurveTolerance))));
        c.pieces = std::clamp(c.pieces, 1, std::clamp(int(d12 / 2), 1, MaxPieces));
    }
    return c;
}

void CurveSegment(const TPathData &path, int i, std::vector<QPointF> &out, std::vector<Single> *at)
{
    const TCurve c = CurveOf(path, i);
    const int k = c.pieces;
    for (int j = 1; j < k; ++j) {
        const double s = double(j) / k, r = 1 - s;
        out.push_back(r * r * r * c.p1 + 3 * r * r * s * c.c1 + 3 * r * s * s * c.c2 + s * s * s * c.p2);
        if (at)
            at->push_back(Single(s));
    }
    out.push_back(c.p2);
    if (at)
        at->push_back(1);
}

QPainterPath SmoothPainterPath(const TPathData &path, int count)
{
    const int n = path.Count(), nc = std::min(count, n);
    QPainterPath pp;
    pp.reserve(n);
    QPointF start;
    bool degenerate = true; // the figure so far is a single point
    for (int i = 0; i < n; ++i) {
        const QPointF &q = path.at(i).pt;
        if (i == 0 || path.at(i).kind == TPathData::Move) {
            pp.moveTo(q);
            start = q;
            degenerate = true;
            continue;
        }
        const TCurve c = i < nc ? CurveOf(path, i - 1, nc) : TCurve();
        if (c.pieces > 1)
            pp.cubicTo(c.c1, c.c2, c.p2);
        else if (q != start || !degenerate)
            pp.lineTo(q);
        else // a click: Qt's stroker drops a figure of no length, a dot must stay
            pp.lineTo(DotEnd(q));
        degenerate = false;
    }
    return pp;
}

void PathSmooth(TPathData &path, TCurveMap *map)
{
    const int n = path.Count();
    if (map) {
        map->seg.clear();
        map->t.clear();
        map->node.assign(size_t(n), 0);
    }
    if (n < 1)
        return;
    TPathData q;
    q.reserve(n * 4);
    std::vector<QPointF> pts;
    std::vector<Single> at;
    const auto begin = [&](int i) {
        q.MoveTo(path.at(i).pt);
        if (map) {
            map->seg.push_back(i);
            map->t.push_back(0);
            map->node[size_t(i)] = q.Count() - 1;
        }
    };
    begin(0);
    for (int i = 1; i < n; ++i) {
        if (path.at(i).kind == TPathData::Move) {
            begin(i);
            continue;
        }
        pts.clear();
        at.clear();
        CurveSegment(path, i - 1, pts, map ? &at : nullptr);
        for (size_t j = 0; j < pts.size(); ++j) {
            q.LineTo(pts[j]);
            if (map) {
                map->seg.push_back(i - 1);
                map->t.push_back(at[j]);
            }
        }
        if (map)
            map->node[size_t(i)] = q.Count() - 1;
    }
    path = std::move(q);
}

Single PointAngle(const QPointF &a, const QPointF &b)
{
    const Single dx = Single(b.x() - a.x());
    const Single dy = Single(a.y() - b.y()); // y measured upwards
    const Single pi = Single(M_PI);
    if (dx == 0)
        return dy > 0 ? pi / 2 : 3 * pi / 2;
    if (dx > 0) {
        Single r = std::atan(dy / dx);
        if (dy < 0)
            r += 2 * pi;
        return r;
    }
    return std::atan(dy / dx) + pi;
}

void ArrowHeadPoints(const QPointF &tip, const QPointF &ref, Single w, Single s, QPointF &A, QPointF &B)
{
    const Single d = PointAngle(tip, ref);
    const Single L = w * s;
    const Single a6 = Single(M_PI / 6);
    A = QPointF(tip.x() + double(RoundEven(L * std::cos(d + a6))), tip.y() - double(RoundEven(L * std::sin(d + a6))));
    B = QPointF(tip.x() + double(RoundEven(L * std::cos(d - a6))), tip.y() - double(RoundEven(L * std::sin(d - a6))));
}

void PathArrowEnd(TPathData &path, Single w, Single s, int ref)
{
    const int n = path.Count();
    if (n < 1)
        return;
    const QPointF tip = path.at(n - 1).pt;
    const QPointF from = path.at(ref >= 0 && ref < n ? ref : qMax(n - 11, 0)).pt;
    QPointF A, B;
    ArrowHeadPoints(tip, from, w, s, A, B);
    path.LineTo(A);
    path.MoveTo(tip);
    path.LineTo(B);
}

void PathArrowStart(TPathData &path, Single w, Single s, int ref)
{
    const int n = path.Count();
    if (n < 1)
        return;
    const QPointF tip = path.at(0).pt;
    const QPointF from = path.at(ref >= 0 && ref < n ? ref : n > 10 ? 10 : n - 1).pt;
    QPointF A, B;
    ArrowHeadPoints(tip, from, w, s, A, B);
    path.MoveTo(tip);
    path.LineTo(A);
    path.MoveTo(tip);
    path.LineTo(B);
}

Single OrderMarkRadius(Single w, const QSize &picture)
{
    const Single room = Single(std::min(picture.width(), picture.height())) / 60;
    return std::max({w / 2, Single(8), room});
}

void DrawOrderMark(QPainter &canvas, const QPointF &c, Single w, int n, const QString &fontFamily)
{
    const QPaintDevice *device = canvas.device();
    DrawOrderNumber(canvas, c, OrderMarkRadius(w, device ? QSize(device->width(), device->height()) : QSize()), n,
                    fontFamily);
}

void DrawOrderNumber(QPainter &canvas, const QPointF &c, Single r, int n, const QString &fontFamily)
{
    const QRectF R(c.x() - r, c.y() - r, 2 * r, 2 * r);
    canvas.save();
    canvas.setOpacity(1);
    canvas.setRenderHint(QPainter::Antialiasing, true);
    canvas.setPen(StrokePen(0xFF000000, std::max(Single(3), r / 8), sdSolid, true));
    canvas.setBrush(QColor(Qt::white));
    canvas.drawEllipse(R);
    QFont font(fontFamily);
    font.setBold(true);
    SetFontPixelSize(font, r * 2 / 1.4, canvas.device());
    canvas.setFont(font);
    canvas.setPen(QColor(Qt::black));
    canvas.drawText(R, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, QString::number(n));
    canvas.restore();
}

// ---- records -------------------------------------------------------------------

QRect RecordBounds(const TPWMenuItem &menu, const TPathData &path, const QRect &layer, const TRenderOptions &options)
{
    const TPWPenType k = menu.PenType;
    // The erase-all command's record has no points; it clears the whole layer all the same.
    if (k == pwEraseAll)
        return layer;
    if (path.Count() < 1)
        return QRect();
    if (!IsDrawingPen(k))
        return QRect();
    if (options.WholeLayer)
        return layer;
    const Single w = StrokeThickness(menu);
    double margin = w / 2 + 3; // half the width, and anti-aliasing
    if (k >= pwArPn0 && k <= pwArMk1)
        margin += double(w) * double(options.ArrowSize) + 2; // barbs end on whole pixels
    if (k == pwFuMk) { // the number's circle and its rim
        const Single r = OrderMarkRadius(w, layer.size());
        margin = qMax(margin, double(r) + double(std::max(Single(3), r / 8)) / 2 + 3);
    }
    return GrownRect(path.GetBounds(), margin) & layer;
}

namespace {
// Where the points of a path drawn as captured lie on it.
void StraightMap(const TPathData &path, TCurveMap &map)
{
    const int nc = path.Count();
    map.seg.reserve(size_t(nc));
    map.t.reserve(size_t(nc));
    map.node.reserve(size_t(nc));
    for (int i = 0; i < nc; ++i) {
        const bool starts = i == 0 || path.at(i).kind == TPathData::Move;
        map.seg.push_back(starts ? i : i - 1);
        map.t.push_back(starts ? 0 : 1);
        map.node.push_back(i);
    }
}

// The pressure at each point of a path as drawn, 0..1: between two captured
// points it goes from the one's to the other's.
std::vector<Single> PathLevels(const std::vector<int> &seg, const std::vector<Single> &t, const TPressure &pressure)
{
    std::vector<Single> levels;
    levels.reserve(seg.size() + 7);
    const int nc = int(pressure.size());
    for (size_t j = 0; j < seg.size(); ++j) {
        const int s = seg[j];
        const Single a = Single(pressure[s]) / PressureFull;
        const Single b = s + 1 < nc ? Single(pressure[s + 1]) / PressureFull : a;
        levels.push_back(a + (b - a) * t[j]);
    }
    return levels;
}
} // namespace

QRect RenderRecord(QImage &layer, QImage &scratch, const TPWMenuItem &menu, TPathData &path, const TRenderStyle &style,
                   const TRenderOptions &options, const TPressure &pressure)
{
    // The curve stays within the box of the points it passes through.
    const QRect R = RecordBounds(menu, path, QRect(0, 0, layer.width(), layer.height()), options);
    const TPWPenType k = menu.PenType;
    const int nc = path.Count(); // the points as captured
    const bool pressed = k != pwEr && nc > 0 && pressure.size() == nc;
    Job job{layer, scratch, style, R, {}, {}, {}, 0};
    if ((k == pwFuPn || k == pwFuMk) && !pressed) {
        // The brush follows the speed between the captured points.
        const Single w = StrokeThickness(menu);
        Single press = 1024;
        job.widths.reserve(size_t(qMax(nc - 1, 0)));
        for (int i = 0; i + 1 < nc; ++i)
            job.widths.push_back(BrushWidth(w, path.at(i).pt, path.at(i + 1).pt, press));
    }
    // A plain line is stroked along the curves themselves, as cheap to draw
    // as the straight path; the others are drawn piece by piece.
    const bool plain = !pressed && (k == pwPn || k == pwMk || (k >= pwArPn0 && k <= pwArMk1));
    if (style.Smoothing && plain)
        job.curved = nc;
    TCurveMap map;
    if (style.Smoothing && k != pwEr && !plain)
        PathSmooth(path, &map);
    else
        StraightMap(path, map);
    const int n = path.Count(); // the points as drawn
    job.seg = std::move(map.seg);
    if (pressed)
        job.levels = PathLevels(job.seg, map.t, pressure);
    // The arrow heads point as they would on the path as captured.
    const int endRef = nc > 0 ? map.node[size_t(qMax(nc - 11, 0))] : -1;
    const auto startRef = [&] {
        const int raw = nc + 3 > 10 ? 10 : nc + 2; // on the captured path with its end's head
        return raw < nc ? map.node[size_t(raw)] : n + raw - nc;
    };
    const Single mk = options.MarkerOpacity;
    const Single arrow = options.ArrowSize;
    switch (k) {
    case pwPn: job.Pen(menu, path, 1); break;
    case pwMk: job.Pen(menu, path, mk); break;
    case pwEr: job.Eraser(menu, path); break;
    case pwRbPn: job.Rainbow(menu, path, 1); break;
    case pwRbMk: job.Rainbow(menu, path, mk); break;
    case pwArPn0:
    case pwArMk0:
        PathArrowEnd(path, menu.PenThickness, arrow, endRef);
        // The barbs are as wide as the line where they start.
        if (pressed)
            job.levels.resize(size_t(path.Count()), job.levels[size_t(n - 1)]);
        job.Pen(menu, path, k == pwArPn0 ? 1 : mk);
        break;
    case pwArPn1:
    case pwArMk1:
        PathArrowEnd(path, menu.PenThickness, arrow, endRef);
        if (pressed)
            job.levels.resize(size_t(path.Count()), job.levels[size_t(n - 1)]);
        if (nc > 0)
            PathArrowStart(path, menu.PenThickness, arrow, startRef());
        if (pressed)
            job.levels.resize(size_t(path.Count()), job.levels[0]);
        job.Pen(menu, path, k == pwArPn1 ? 1 : mk);
        break;
    case pwFuPn: job.Brush(menu, path, 1, false); break;
    case pwFuMk: job.Brush(menu, path, mk, true); break;
    case pwEraseAll: BitmapClear(layer, 0x00FFFFFF); break;
    default: break;
    }
    return R;
}
