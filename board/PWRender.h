// The renderer: how one history record looks. Functions of the record and of
// explicit options only, so a history draws the same wherever and whenever
// it is replayed.
#pragma once

#include "board/PWRec.h"

#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRect>
#include <QStringList>
#include <vector>

class QPainter;

// What a rendering needs besides the record: the board's, the same for every
// record of a history.
struct TRenderOptions {
    Single MarkerOpacity = 0.4f;
    Single ArrowSize = 5;
    // Every record composites its scratch layer whole instead of only the
    // area it touched: the straightforward reference of the replay tests.
    bool WholeLayer = false;
};

// Where the points of a smoothed path lie on the stroke as captured.
struct TCurveMap {
    // For each point of the smoothed path: the captured segment (from
    // captured point seg to seg + 1) the piece ending at it belongs to, and
    // how far along that segment it lies, 0..1. A figure's first point has
    // the segment it begins and 0.
    std::vector<int> seg;
    std::vector<Single> t;
    // For each captured point, its index in the smoothed path.
    std::vector<int> node;
};

// Appends to out the points of the curve from captured point i of path to
// point i + 1, after point i: a centripetal Catmull-Rom curve through the
// captured points, in as many straight pieces as its bend needs, the last
// one ending on point i + 1 itself. at, if given, gets each point's
// fraction of the way along the segment. The curve depends on points i - 1
// to i + 2 only, so a segment is final once the point after it is known.
void CurveSegment(const TPathData &path, int i, std::vector<QPointF> &out, std::vector<Single> *at = nullptr);
// That curve as a cubic Bezier from p1 to p2, and how many straight pieces
// stand for it (1: a straight line). Only the first count points of path
// (all if negative) are its neighbours.
struct TCurve {
    QPointF p1, c1, c2, p2;
    int pieces = 1;
};
TCurve CurveOf(const TPathData &path, int i, int count = -1);
// The first count points of path joined by those curves, the rest by lines.
QPainterPath SmoothPainterPath(const TPathData &path, int count);
// Rounds the path between its points; it still passes through every one of
// them. map, if given, tells where the new points lie on the old path.
void PathSmooth(TPathData &path, TCurveMap *map = nullptr);
Single PointAngle(const QPointF &a, const QPointF &b);
void ArrowHeadPoints(const QPointF &tip, const QPointF &ref, Single w, Single s, QPointF &A, QPointF &B);
// The arrow heads point along the line from a reference point: by default
// the tenth point from the tip, or the far end of a shorter path; ref,
// when not negative, is the index of another one.
void PathArrowEnd(TPathData &path, Single w, Single s, int ref = -1);
void PathArrowStart(TPathData &path, Single w, Single s, int ref = -1);
// The radius of a pen-order number's circle on a picture of that size: at
// least the pen's half width and 8 pixels, and a 60th of the picture's
// shorter side, so the number reads across a classroom at the fit zoom.
Single OrderMarkRadius(Single w, const QSize &picture);
// Draws the numbered circle of pen-order strokes, at full strength whatever
// the stroke's opacity, its rim a thin dark outline.
void DrawOrderMark(QPainter &canvas, const QPointF &c, Single w, int n, const QString &fontFamily);
// The same circle of radius r, in the painter's coordinates.
void DrawOrderNumber(QPainter &canvas, const QPointF &c, Single r, int n, const QString &fontFamily);
// The first limit characters of a word as a reader sees them (grapheme
// clusters), one string each: what the word picture puts in one cell. The
// work is bounded whatever the word's length: a cell holds at most a few
// dozen UTF-16 units, and a cluster longer than that is cut.
QStringList WordCells(const QString &word, int limit);

// A pen's width as drawn: none for a width that is not positive, and
// never beyond what any picture could show.
Single StrokeThickness(const TPWMenuItem &menu);
// The colour a pen-order stroke numbered number is drawn in.
TAlphaColor OrderColor(TAlphaColor number);
// The speed-sensitive brush: the width of the segment a-b of a stroke of
// width w. press carries the pressure from segment to segment; a stroke
// starts it at 1024.
Single BrushWidth(Single w, const QPointF &a, const QPointF &b, Single &press);
// How much of a pen's width a stylus pressure level gives: a fifth at the
// lightest touch, the whole width at full pressure.
Single PressureScale(Single level);
// The brush at a real pressure: the width follows it instead of the speed.
Single PressureBrushWidth(Single w, Single level);

// The area of layer a record may touch, in whole pixels, clipped to it.
QRect RecordBounds(const TPWMenuItem &menu, const TPathData &path, const QRect &layer, const TRenderOptions &options);
// Renders one record into layer, in style (smoothing, the numbers' font).
// scratch is a work layer kept between calls; path is changed as drawn
// (smoothing, arrow heads). pressure, one level per point of path or empty,
// narrows pens, markers and rainbows and drives the brush.
// Returns the area that may have changed.
QRect RenderRecord(QImage &layer, QImage &scratch, const TPWMenuItem &menu, TPathData &path, const TRenderStyle &style,
                   const TRenderOptions &options, const TPressure &pressure = TPressure());
