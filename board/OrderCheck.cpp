/*
 * Judges the stroke order of a word picture cell by cell and draws what it finds. Update gathers
 * the pen-order strokes after the last erase-all and maps them from the turned picture back to
 * upright coordinates. It files each stroke under the cell its first point lies in, and feeds
 * every known cell's checker only the difference from what it was fed before; the wrong strokes'
 * circles and the complete cells become the marks. Expected and Models read the same checkers and
 * references for hints and models. The drawing functions paint marks, hints and model strokes in
 * upright coordinates for a painter that maps them to its device.
 */
#include "board/OrderCheck.h"

#include "board/PWRender.h"
#include "platform/Bitmap.h"
#include "strokecheck/StrokeCheck.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace sc = tw::strokecheck;

namespace {
// The teacher's red pencil.
const QColor MarkRed(0xE0, 0x20, 0x1B);

// Cell i's square in upright picture coordinates: the cells sit side by side along x, starting at
// 0.
QRectF CellBox(int i) { return QRectF(i * TOrderCheck::CellSize, 0, TOrderCheck::CellSize, TOrderCheck::CellSize); }

// The cell index of an upright x, clamped to 0..cells-1; NaN or a negative x goes to 0. With cells
// 3, x = 1230 gives 2, and x = 1700 also gives 2.
int CellOf(double x, int cells)
{
    if (!std::isfinite(x) || x < 0)
        return 0;
    return int(std::min(double(cells - 1), std::trunc(x / TOrderCheck::CellSize)));
}

// Only these verdicts get a ring and a cross.
bool Wrong(sc::Verdict v)
{
    return v == sc::Verdict::Order || v == sc::Verdict::Direction || v == sc::Verdict::StrokeCount;
}

std::vector<QPointF> Placed(const sc::Stroke &s, const QPointF &origin)
{
    std::vector<QPointF> out;
    out.reserve(s.size());
    for (const QPointF &p : s)
        out.push_back(p + origin);
    return out;
}
} // namespace

// The state of a cell, kept across updates: fed mirrors what the checker holds, so Feed can push
// and pop only the difference.
struct TOrderCheck::Cell {
    std::unique_ptr<sc::Checker> checker;
    std::vector<sc::Stroke> fed; // the strokes pushed, in cell coordinates
    std::vector<int> records; // the record each came from
    std::vector<TOrderWrong> circles; // each one's number circle, upright
};

TOrderCheck::TOrderCheck() = default;
TOrderCheck::~TOrderCheck() = default;

void TOrderCheck::SetReferences(TOrderReferences source)
{
    m_source = std::move(source);
    // Forgetting the answer makes the new source be asked again at the next stroke.
    m_asked = false;
    m_refs.reset();
    Reset();
}

void TOrderCheck::Reset()
{
    m_checkers.clear();
    m_cells.clear();
    m_marks.clear();
}

namespace {
// The pen-order strokes in effect, cell by cell in record order, in cell
// coordinates; with the records they came from and their numbers' circles.
struct CellStrokes {
    std::vector<sc::Stroke> strokes;
    std::vector<int> records;
    std::vector<TOrderWrong> circles;
};

std::vector<CellStrokes> Gather(int n, const TPWRecArray &recs, int turn)
{
    // Upright, the word picture is n cells wide and one cell high; the inverse of its turn maps
    // recorded points back to upright.
    const QSize upright(n * TOrderCheck::CellSize, TOrderCheck::CellSize);
    const QTransform toUpright = UprightToTurned(turn, upright).inverted();
    // Odd turns show the picture on its side; the circle radius is sized against the picture as
    // shown.
    const QSize shown = turn % 2 ? upright.transposed() : upright;
    std::vector<CellStrokes> cells(static_cast<size_t>(n));
    const StrokeMoves moves = recs.RecMoves();
    for (int j = recs.RecLastEraseAll() + 1; j <= recs.p; ++j) {
        const TPWRec &rec = recs.Rec[size_t(j)];
        if (rec.Menu.PenType != pwFuMk)
            continue;
        const TPolygon pts = recs.RecPoints(j, moves);
        if (pts.isEmpty())
            continue;
        const QPointF start = toUpright.map(pts.first());
        // A stroke belongs to the cell its first point lies in, and all its points are taken
        // relative to that cell, so they may reach outside the cell's box.
        CellStrokes &cell = cells[size_t(CellOf(start.x(), n))];
        const QPointF origin = CellBox(CellOf(start.x(), n)).topLeft();
        sc::Stroke s;
        s.reserve(size_t(pts.size()));
        for (const QPointF &p : pts)
            s.push_back(toUpright.map(p) - origin);
        cell.strokes.push_back(std::move(s));
        cell.records.push_back(j);
        cell.circles.push_back({start, OrderMarkRadius(StrokeThickness(rec.Menu), shown)});
    }
    return cells;
}
} // namespace

void TOrderCheck::Update(const QStringList &cells, const TPWRecArray &recs, int turn)
{
    // With no source or no word, there are no checkers and no marks.
    if (!m_source || cells.isEmpty()) {
        Reset();
        return;
    }
    const int n = int(cells.size());
    std::vector<CellStrokes> written = Gather(n, recs, turn);
    const bool any
        = std::any_of(written.begin(), written.end(), [](const CellStrokes &c) { return !c.strokes.empty(); });
    if (any && !m_asked) {
        // The data is read when it is first needed, not when the switch is turned on.
        m_asked = true;
        m_refs = m_source();
    }
    // A null answer is kept: m_asked stays set, so nothing is marked until SetReferences asks
    // again.
    if (!m_refs) {
        Reset();
        return;
    }
    // Another word drops every checker; the same word keeps its checkers and what they were fed.
    if (cells != m_cells) {
        m_checkers.clear();
        m_cells = cells;
    }
    // Resizing keeps the checkers already built; a cell without one gets it below, for its
    // character in a CellSize square at the origin.
    m_checkers.resize(size_t(n));
    m_marks.clear();
    for (int i = 0; i < n; ++i) {
        auto &cell = m_checkers[size_t(i)];
        if (!cell) {
            cell = std::make_unique<Cell>();
            cell->checker = std::make_unique<sc::Checker>(m_refs, cells[i], QRectF(0, 0, CellSize, CellSize));
        }
        CellStrokes &now = written[size_t(i)];
        // Records and circles are replaced on every update, even for unknown characters, which
        // Expected then skips.
        cell->records = std::move(now.records);
        cell->circles = std::move(now.circles);
        if (!cell->checker->Known())
            continue; // an unknown character is never marked
        Feed(*cell, now.strokes);
        const sc::Judgement &j = cell->checker->Now();
        TOrderCell marks;
        marks.Index = i;
        marks.Box = CellBox(i);
        // Verdicts and circles pair by index; any beyond the shorter list go unmarked.
        for (size_t k = 0; k < j.strokes.size() && k < cell->circles.size(); ++k)
            if (Wrong(j.strokes[k].verdict))
                marks.Wrong.push_back(cell->circles[k]);
        marks.Done = j.complete;
        // A cell with neither a complete judgement nor a wrong stroke gets no entry.
        if (marks.Done || !marks.Wrong.empty())
            m_marks.push_back(std::move(marks));
    }
}

void TOrderCheck::Feed(Cell &cell, const std::vector<tw::strokecheck::Stroke> &now)
{
    // Only what differs from what was fed is taken back and pushed anew.
    size_t same = 0;
    // The common prefix stays: with a, b, c fed and a, b, d, e now, c is popped and d and e are
    // pushed.
    while (same < now.size() && same < cell.fed.size() && now[same] == cell.fed[same])
        ++same;
    if (same == 0 && !cell.fed.empty()) {
        // All of it goes (an erase-all, another word's strokes): at once, not stroke by stroke.
        cell.checker->Clear();
        cell.fed.clear();
    }
    while (cell.fed.size() > same) {
        cell.checker->Pop();
        cell.fed.pop_back();
    }
    for (size_t k = same; k < now.size(); ++k) {
        cell.checker->Push(now[k]);
        cell.fed.push_back(now[k]);
    }
}

// Searches every known cell for the record's position; the result is empty when that stroke is not
// judged wrong or its expected index lies outside the model.
std::vector<QPointF> TOrderCheck::Expected(int record) const
{
    for (size_t i = 0; i < m_checkers.size(); ++i) {
        const Cell *cell = m_checkers[i].get();
        if (!cell || !cell->checker->Known())
            continue;
        for (size_t k = 0; k < cell->records.size(); ++k) {
            if (cell->records[k] != record)
                continue;
            const sc::Judgement &j = cell->checker->Now();
            if (k >= j.strokes.size() || !Wrong(j.strokes[k].verdict))
                return {};
            const int e = j.strokes[k].expected;
            const std::vector<sc::Stroke> model = cell->checker->ModelStrokes();
            if (e < 0 || size_t(e) >= model.size())
                return {};
            // The model stroke comes in cell coordinates and is moved onto its cell.
            return Placed(model[size_t(e)], CellBox(int(i)).topLeft());
        }
    }
    return {};
}

std::vector<std::pair<QRectF, std::vector<std::vector<QPointF>>>> TOrderCheck::Models() const
{
    return OrderModels(m_refs, m_cells);
}

std::vector<std::pair<QRectF, std::vector<std::vector<QPointF>>>>
OrderModels(const std::shared_ptr<const sc::ReferenceSet> &refs, const QStringList &cells)
{
    std::vector<std::pair<QRectF, std::vector<std::vector<QPointF>>>> out;
    if (!refs)
        return out;
    for (int i = 0; i < int(cells.size()); ++i) {
        // Each cell gets a checker of its own, independent of any history; unknown characters and
        // those with no model strokes are left out.
        const sc::Checker checker(refs, cells[i], QRectF(0, 0, TOrderCheck::CellSize, TOrderCheck::CellSize));
        if (!checker.Known())
            continue;
        std::vector<std::vector<QPointF>> strokes;
        for (const sc::Stroke &s : checker.ModelStrokes())
            strokes.push_back(Placed(s, CellBox(i).topLeft()));
        if (!strokes.empty())
            out.emplace_back(CellBox(i), std::move(strokes));
    }
    return out;
}

QTransform UprightToTurned(int turn, const QSize &upright)
{
    const qreal w = upright.width(), h = upright.height();
    // Turns are taken modulo 4, negative ones too: -1 becomes 3.
    switch (((turn % 4) + 4) % 4) {
    case 1: return QTransform(0, 1, -1, 0, h, 0); // (x, y) -> (h - y, x)
    case 2: return QTransform(-1, 0, 0, -1, w, h);
    case 3: return QTransform(0, -1, 1, 0, 0, w); // (x, y) -> (y, w - x)
    default: return QTransform();
    }
}

// ---- drawing -------------------------------------------------------------------

namespace {
// The hanamaru's place and size in a cell.
constexpr double FlowerInset = 72, FlowerRadius = 54;

QPen RedPen(double width)
{
    QPen pen(MarkRed, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}
} // namespace

QRectF OrderCellArea(const TOrderCell &cell)
{
    // A ring around a number near the edge reaches a little past the cell.
    return cell.Box.adjusted(-40, -40, 40, 40);
}

void DrawOrderMarks(QPainter &p, const std::vector<TOrderCell> &marks)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setBrush(Qt::NoBrush);
    for (const TOrderCell &cell : marks) {
        for (const TOrderWrong &w : cell.Wrong) {
            // For a circle of radius r = 20: a ring of radius 29 drawn 6.4 wide, and a cross
            // centred 34 right and 34 up with arms reaching 12 each way; small circles keep pen
            // widths of at least 3 and 2.5.
            const double r = w.Radius;
            p.setPen(RedPen(std::max(3.0, r * 0.32)));
            p.drawEllipse(w.At, r * 1.45, r * 1.45);
            // The cross sits on the ring's upper right, where the number's circle leaves room.
            const QPointF c = w.At + QPointF(r * 1.7, -r * 1.7);
            const double h = r * 0.6;
            p.setPen(RedPen(std::max(2.5, r * 0.3)));
            p.drawLine(c + QPointF(-h, -h), c + QPointF(h, h));
            p.drawLine(c + QPointF(-h, h), c + QPointF(h, -h));
        }
        if (cell.Done) {
            // QRectF's right() is x + width, so the flower's centre stands 72 in from the cell's
            // top right corner.
            const QPointF c(cell.Box.right() - FlowerInset, cell.Box.top() + FlowerInset);
            p.setPen(RedPen(7));
            p.drawEllipse(c, FlowerRadius * 0.62, FlowerRadius * 0.62);
            // The outer ring in petals, as a teacher draws it in one go.
            QPainterPath petals;
            // The petals are 72 segments, closed by drawing k = 72 back onto the start;
            // |sin(4.5a)| repeats every 2π/9, giving nine petals with a radius between 49.68 and
            // 54 around an inner ring of radius 33.48.
            constexpr int n = 9;
            for (int k = 0; k <= n * 8; ++k) {
                const double a = 2 * M_PI * k / (n * 8);
                const double rr = FlowerRadius * (0.92 + 0.08 * std::abs(std::sin(a * n / 2)));
                const QPointF q = c + QPointF(rr * std::cos(a), rr * std::sin(a));
                if (k == 0)
                    petals.moveTo(q);
                else
                    petals.lineTo(q);
            }
            p.drawPath(petals);
        }
    }
    p.restore();
}

void DrawOrderHint(QPainter &p, const std::vector<QPointF> &stroke, qreal opacity)
{
    // Nothing is drawn for an empty stroke or an opacity of 0 or less; an opacity above 1 is
    // clamped to 1.
    if (stroke.empty() || opacity <= 0)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setOpacity(std::clamp(opacity, 0.0, 1.0));
    const QColor ink(0x30, 0x70, 0xD0);
    QPainterPath path;
    path.moveTo(stroke.front());
    for (size_t i = 1; i < stroke.size(); ++i)
        path.lineTo(stroke[i]);
    QPen pen(ink, 16);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawEllipse(stroke.front(), 14, 14);
    // Where it goes: a head at its end, along its last stretch.
    if (stroke.size() >= 2) {
        const QPointF tip = stroke.back();
        QPointF from = stroke.front();
        // Walks back from the next-to-last point to the first one at least 30 from the tip, so the
        // head follows that last stretch rather than a final short segment; failing that, the head
        // points from the first point.
        for (size_t i = stroke.size() - 1; i-- > 0;)
            if (std::hypot(tip.x() - stroke[i].x(), tip.y() - stroke[i].y()) >= 30) {
                from = stroke[i];
                break;
            }
        const double len = std::hypot(tip.x() - from.x(), tip.y() - from.y());
        // When the tip and the chosen point coincide, no head is drawn.
        if (len > 0) {
            const QPointF d = (tip - from) / len, n(-d.y(), d.x());
            QPolygonF head;
            // The head reaches 18 past the tip, its base 14 behind it and 18 to either side.
            head << tip + d * 18 << tip - d * 14 + n * 18 << tip - d * 14 - n * 18;
            p.drawPolygon(head);
        }
    }
    p.restore();
}

namespace {
constexpr double ModelWidth = 18, ModelNumberRadius = 17, ModelNumberBack = 24;
} // namespace

void DrawModelStroke(QPainter &p, const std::vector<QPointF> &stroke, double part, int number,
                     const QString &fontFamily)
{
    if (stroke.empty())
        return;
    double total = 0;
    for (size_t i = 1; i < stroke.size(); ++i)
        total += std::hypot(stroke[i].x() - stroke[i - 1].x(), stroke[i].y() - stroke[i - 1].y());
    // part measures length, not points: with segments of 30 and 50 and part 0.5, 40 is left, so
    // the first segment is drawn whole and 10/50 of the second.
    double left = std::clamp(part, 0.0, 1.0) * total;
    QPainterPath path;
    path.moveTo(stroke.front());
    for (size_t i = 1; i < stroke.size() && left > 0; ++i) {
        const QPointF a = stroke[i - 1], b = stroke[i];
        const double d = std::hypot(b.x() - a.x(), b.y() - a.y());
        if (d <= left) {
            path.lineTo(b);
            left -= d;
        } else {
            path.lineTo(a + (b - a) * (left / d));
            left = 0;
        }
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(QColor::fromRgba(OrderColor(TAlphaColor(number))), ModelWidth);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    // The number stands just before the stroke's start, as in a book of
    // characters: strokes that start together keep their numbers apart.
    QPointF at = stroke.front();
    // The number goes 24 back from the start, opposite the direction to the first point at least
    // 15 away; a stroke that never gets that far keeps its number on the start.
    for (const QPointF &q : stroke) {
        const double d = std::hypot(q.x() - at.x(), q.y() - at.y());
        if (d >= 15) {
            at = stroke.front() - (q - stroke.front()) * (ModelNumberBack / d);
            break;
        }
    }
    DrawOrderNumber(p, at, Single(ModelNumberRadius), number, fontFamily);
    p.restore();
}

QRectF ModelStrokeArea(const std::vector<QPointF> &stroke)
{
    if (stroke.empty())
        return {};
    double x0 = stroke.front().x(), x1 = x0, y0 = stroke.front().y(), y1 = y0;
    for (const QPointF &q : stroke) {
        x0 = std::min(x0, q.x());
        x1 = std::max(x1, q.x());
        y0 = std::min(y0, q.y());
        y1 = std::max(y1, q.y());
    }
    // The margin, 24 + 17 × 1.2 + 2 = 46.4, leaves room for the number placed 24 back at 1.2 times
    // its radius, and for half of the 18-wide pen.
    const double m = ModelNumberBack + ModelNumberRadius * 1.2 + 2;
    return QRectF(x0 - m, y0 - m, x1 - x0 + 2 * m, y1 - y0 + 2 * m);
}
