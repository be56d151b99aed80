// Rendering of each pen kind into the pen layer, checked on its pixels.
#include "board/PWImage.h"

#include <QPainter>
#include <QtTest>
#include <cmath>
#include <cstring>

namespace {
TPathData Path(const QVector<QPointF> &pts)
{
    TPathData p;
    for (int i = 0; i < pts.size(); ++i) {
        if (i == 0)
            p.MoveTo(pts[i]);
        else
            p.LineTo(pts[i]);
    }
    return p;
}

bool Smoothing = true; // how the boards made next draw

// A board showing a white picture at zoom 1, so control and picture coordinates agree.
struct Board {
    TPWImage b;
    explicit Board(int w = 200, int h = 150)
    {
        TRenderStyle style;
        style.Smoothing = Smoothing;
        b.SetRenderStyle(style);
        b.resize(w, h);
        b.PWResize();
        b.Init(w, h);
        b.ZoomPosSet();
    }
    // Records and renders one stroke as a finished pointer stroke would.
    void Add(const TPWMenuItem &pen, const QVector<QPointF> &pts)
    {
        TPathData path = Path(pts);
        b.Document().History().RecAddLine(pen, path, b.RenderStyle());
        b.DrawRec(pen, path);
    }
    QRgb At(int x, int y) const { return qUnpremultiply(b.PenBitmap().pixel(x, y)); }
    int AlphaAt(int x, int y) const { return qAlpha(b.PenBitmap().pixel(x, y)); }
    bool Empty() const
    {
        const QImage &img = b.PenBitmap();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixel(x, y) != 0)
                    return false;
        return true;
    }
};

struct SmoothingOff {
    SmoothingOff() { Smoothing = false; }
    ~SmoothingOff() { Smoothing = true; }
};

// Points every spacing pixels along a polyline, as pointer events come
// from a pen moving at a steady speed; the polyline's ends are among them.
QVector<QPointF> Resample(const QVector<QPointF> &line, double spacing)
{
    QVector<QPointF> pts{line.first()};
    double carried = 0; // length since the last point
    for (int i = 1; i < line.size(); ++i) {
        const QPointF a = line[i - 1], b = line[i];
        const double len = std::hypot(b.x() - a.x(), b.y() - a.y());
        double at = spacing - carried;
        for (; at <= len; at += spacing)
            pts << a + (b - a) * (at / len);
        carried = len - (at - spacing);
    }
    if (pts.last() != line.last())
        pts << line.last();
    return pts;
}

// A curve given by a function of 0..1, finely cut into a polyline.
template<class F> QVector<QPointF> Curve(F f)
{
    QVector<QPointF> line;
    for (int i = 0; i <= 2000; ++i)
        line << f(i / 2000.0);
    return line;
}

// The strokes a teacher draws that smoothing must not reshape, at a spacing
// of pointer events.
QVector<QPointF> Shape(const QString &name, double spacing)
{
    if (name == "W")
        return Resample({{40, 60}, {110, 240}, {200, 90}, {290, 240}, {360, 60}}, spacing);
    if (name == "tick")
        return Resample({{60, 150}, {130, 240}, {340, 50}}, spacing);
    if (name == "circle")
        return Resample(Curve([](double t) {
                            return QPointF(200 + 100 * std::cos(2 * M_PI * t), 150 + 100 * std::sin(2 * M_PI * t));
                        }),
                        spacing);
    if (name == "handwriting") // a row of loops, as a joined-up "ellll"
        return Resample(Curve([](double t) {
                            const double a = 4 * 2 * M_PI * t;
                            return QPointF(60 + 40 * a / (2 * M_PI) * 1.7 - 45 * std::sin(a), 150 + 90 * std::cos(a));
                        }),
                        spacing);
    // Zigzags turning at every point or at every second one.
    const int every = name == "zigzag 1" ? 1 : 2;
    QVector<QPointF> pts;
    const double dx = spacing * 0.6, dy = spacing * 0.8;
    for (int i = 0; 40 + i * dx <= 360 && i < 60; ++i)
        pts << QPointF(40 + i * dx, 150 + ((i / every) % 2 ? dy : 0) - dy / 2);
    return pts;
}

// Draws a stroke through the board's pointer handlers; returns the screen
// image as the preview left it just before the release.
QImage DrawStroke(TPWImage &b, const QVector<QPointF> &pts)
{
    b.PWMouseDown(Single(pts[0].x()), Single(pts[0].y()));
    for (int i = 1; i < pts.size(); ++i)
        b.PWMouseMove(Single(pts[i].x()), Single(pts[i].y()));
    QImage preview = b.Bitmap().copy();
    b.PWMouseUp(Single(pts.last().x()), Single(pts.last().y()));
    return preview;
}

// How far two images of one size are apart beyond anti-aliasing: the
// pixels of either that differ by more than 96 in a channel from every pixel
// around the same place in the other (a curve drawn along another path of
// the same shape may stray by a fraction of a pixel), and by how much at most.
struct Difference {
    int largest = 0;
    int pixels = 0;
};
Difference Compare(const QImage &a0, const QImage &b0)
{
    const QImage a = a0.convertToFormat(QImage::Format_ARGB32), b = b0.convertToFormat(QImage::Format_ARGB32);
    Difference d;
    const auto distance = [](const QImage &u, int x, int y, const QImage &v) {
        const uchar *p = u.constScanLine(y) + 4 * x;
        int best = 255;
        for (int yy = qMax(y - 1, 0); yy <= qMin(y + 1, v.height() - 1); ++yy)
            for (int xx = qMax(x - 1, 0); xx <= qMin(x + 1, v.width() - 1); ++xx) {
                const uchar *q = v.constScanLine(yy) + 4 * xx;
                int m = 0;
                for (int c = 0; c < 4; ++c)
                    m = qMax(m, qAbs(int(p[c]) - int(q[c])));
                best = qMin(best, m);
            }
        return best;
    };
    for (int y = 0; y < a.height(); ++y) {
        const uchar *p = a.constScanLine(y), *q = b.constScanLine(y);
        for (int x = 0; x < a.width(); ++x) {
            if (std::memcmp(p + 4 * x, q + 4 * x, 4) == 0)
                continue;
            const int m = qMax(distance(a, x, y, b), distance(b, x, y, a));
            d.largest = qMax(d.largest, m);
            d.pixels += m > 96;
        }
    }
    return d;
}
} // namespace

class TestRender : public QObject
{
    Q_OBJECT
private slots:

    void rainbowSegmentsTakeTheColoursInOrder()
    {
        SmoothingOff off;
        Board t(260, 40);
        QVector<QPointF> pts;
        for (int i = 0; i < 9; ++i)
            pts << QPointF(10 + 30 * i, 20);
        t.Add(MakeMenuItem(pwRbPn, 0xFF000000, 6), pts);
        const QRgb expected[8]
            = {0xFFFF00FF, 0xFFFF0000, 0xFFFF6600, 0xFFFFFF00, 0xFF00FF00, 0xFF0000FF, 0xFF6666CC, 0xFFFF00FF};
        for (int i = 0; i < 8; ++i)
            QCOMPARE(t.At(25 + 30 * i, 20), expected[i]);
    }

    void penOrderColoursFollowTheNumber_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<uint>("colour");
        QTest::newRow("1st magenta") << 1 << 0xFFFF00FFu;
        QTest::newRow("2nd red") << 2 << 0xFFFF0000u;
        QTest::newRow("3rd orange") << 3 << 0xFFFF6600u;
        QTest::newRow("8th magenta") << 8 << 0xFFFF00FFu;
    }
    void penOrderColoursFollowTheNumber()
    {
        QFETCH(int, number);
        QFETCH(uint, colour);
        SmoothingOff off;
        Board t;
        t.b.SetMKOpacity(1); // full strength, to read the colour back exactly
        t.Add(MakeMenuItem(pwFuMk, TAlphaColor(number), 8),
              {{20, 75}, {25, 75}, {30, 75}, {35, 75}, {40, 75}, {180, 75}});
        QCOMPARE(t.At(150, 75), QRgb(colour));
        // The numbered circle at the first point: white inside, with the black number or rim.
        QCOMPARE(qAlpha(t.At(20, 75 - 8 + 2)), 255);
        QCOMPARE(t.b.FuCounts()[0], number);
    }

    void arrowBarbs()
    {
        // Width 4: barbs of 5 pen widths, ending on whole pixels.
        QPointF A, B;
        ArrowHeadPoints(QPointF(100, 100), QPointF(0, 100), 4, 5, A, B);
        for (const QPointF &p : {A, B}) {
            QCOMPARE(p.x(), std::round(p.x()));
            QCOMPARE(p.y(), std::round(p.y()));
            QVERIFY(std::abs(std::hypot(p.x() - 100, p.y() - 100) - 20) < 0.75);
            QVERIFY(p.x() < 100); // they point back along the shaft
        }
        QCOMPARE(A, QPointF(83, 110));
        QCOMPARE(B, QPointF(83, 90));
        // A degenerate arrow (a click) opens downwards on the screen.
        QCOMPARE(PointAngle(QPointF(5, 5), QPointF(5, 5)), Single(3 * M_PI / 2));
        ArrowHeadPoints(QPointF(50, 50), QPointF(50, 50), 4, 5, A, B);
        QVERIFY(A.y() > 50 && B.y() > 50);
        QCOMPARE(A.x() + B.x(), 100.0);
    }

    void pointAngleQuadrants_data()
    {
        QTest::addColumn<QPointF>("b");
        QTest::addColumn<double>("angle");
        QTest::newRow("right") << QPointF(1, 0) << 0.0;
        QTest::newRow("up") << QPointF(0, -1) << M_PI / 2;
        QTest::newRow("left") << QPointF(-1, 0) << M_PI;
        QTest::newRow("down") << QPointF(0, 1) << 3 * M_PI / 2;
        QTest::newRow("down right") << QPointF(1, 1) << 7 * M_PI / 4;
    }
    void pointAngleQuadrants()
    {
        QFETCH(QPointF, b);
        QFETCH(double, angle);
        QVERIFY(std::abs(PointAngle(QPointF(0, 0), b) - angle) < 1e-5);
    }

    void oneAndTwoPointStrokes()
    {
        // A one-point stroke draws nothing for a pen, a head for an arrow.
        Board pen;
        pen.Add(MakeMenuItem(pwPn, 0xFF000000, 8), {{100, 75}});
        QVERIFY(pen.Empty());
        Board arrow;
        arrow.Add(MakeMenuItem(pwArPn0, 0xFF000000, 4), {{100, 75}});
        QVERIFY(!arrow.Empty());
        QCOMPARE(arrow.AlphaAt(105, 83), 255); // the head opens downwards
        QCOMPARE(arrow.AlphaAt(95, 83), 255);
        QCOMPARE(arrow.AlphaAt(100, 65), 0);
        // A click (two equal points) is a round dot of the pen's width.
        Board dot;
        dot.Add(MakeMenuItem(pwPn, 0xFF000000, 10), {{100, 75}, {100, 75}});
        QCOMPARE(dot.AlphaAt(100, 75), 255);
        QCOMPARE(dot.AlphaAt(103, 75), 255);
        QCOMPARE(dot.AlphaAt(100, 72), 255);
        QCOMPARE(dot.AlphaAt(104, 79), 0); // round, not square
        QCOMPARE(dot.AlphaAt(107, 75), 0);
    }

    void smoothing()
    {
        // The curve passes through every captured point and only rounds the way between them.
        TPathData p = Path({{0, 0}, {10, 10}, {20, 0}});
        TCurveMap map;
        PathSmooth(p, &map);
        QVERIFY(p.Count() > 3);
        QCOMPARE(map.node.size(), size_t(3));
        QCOMPARE(p.at(map.node[0]).pt, QPointF(0, 0));
        QCOMPARE(p.at(map.node[1]).pt, QPointF(10, 10));
        QCOMPARE(p.at(map.node[2]).pt, QPointF(20, 0));
        QCOMPARE(map.seg.size(), size_t(p.Count()));
        for (int i = 1; i < p.Count(); ++i) {
            QCOMPARE(map.seg[size_t(i)], i <= map.node[1] ? 0 : 1);
            // Within the box of the captured points: the ink stays where the pen went.
            QVERIFY(p.at(i).pt.y() >= 0 && p.at(i).pt.y() <= 10);
        }
        TPathData two = Path({{0, 0}, {10, 10}});
        PathSmooth(two);
        QCOMPARE(two.Count(), 2);
        QCOMPARE(two.at(1).pt, QPointF(10, 10));

        Board on;
        on.Add(MakeMenuItem(pwPn, 0xFF000000, 2), {{20, 20}, {60, 60}, {100, 20}});
        QCOMPARE(on.AlphaAt(60, 59), 255);
        QCOMPARE(on.AlphaAt(60, 20), 0);
        SmoothingOff off;
        Board raw;
        raw.Add(MakeMenuItem(pwPn, 0xFF000000, 2), {{20, 20}, {60, 60}, {100, 20}});
        QCOMPARE(raw.AlphaAt(40, 40), 255);
        QCOMPARE(raw.AlphaAt(60, 20), 0);
    }

    // Quick strokes keep their shape: the smoothed stroke covers every
    // captured point, the rainbow's colours change at them, and the preview
    // drawn while the pen moved is what stays after the release.
    void smoothedStrokesKeepTheirShape_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<double>("spacing");
        for (const char *shape : {"W", "tick", "zigzag 1", "zigzag 2", "circle", "handwriting"})
            for (double spacing : {3.0, 15.0, 30.0, 60.0})
                QTest::newRow(QByteArray(shape).append(", ").append(QByteArray::number(spacing)).append(" px").constData())
                    << QString::fromLatin1(shape) << spacing;
    }
    void smoothedStrokesKeepTheirShape()
    {
        QFETCH(QString, shape);
        QFETCH(double, spacing);
        const QVector<QPointF> pts = Shape(shape, spacing);
        QVERIFY(pts.size() >= 3);
        const TPWMenuItem pens[] = {MakeMenuItem(pwPn, 0xFF000000, 4), MakeMenuItem(pwMk, 0xFF2080FF, 12),
                                    MakeMenuItem(pwRbPn, 0xFF000000, 4), MakeMenuItem(pwFuPn, 0xFF000000, 6),
                                    MakeMenuItem(pwArPn1, 0xFF000000, 3)};
        for (const TPWMenuItem &pen : pens) {
            const QByteArray kind = QByteArray::number(int(pen.PenType));
            Board t(400, 300);
            t.b.SetCrPen(pen);
            const QImage preview = DrawStroke(t.b, pts);
            QCOMPARE(t.b.PWRecArray().p, 0);
            // The preview shows no arrow heads; everything else must match.
            if (pen.PenType != pwArPn1) {
                const Difference d = Compare(preview, t.b.Bitmap());
                QVERIFY2(d.pixels == 0, kind + ": " + QByteArray::number(d.pixels) + " pixels differ by up to "
                                            + QByteArray::number(d.largest));
            }
            // The brush thins when fast, so only the others must cover every point.
            if (pen.PenType == pwFuPn)
                continue;
            const int inked = pen.PenType == pwMk ? 90 : 255; // a marker is translucent
            // Where the stroke does not cross itself nor turn back within a
            // pen's width, each captured point shows its segment's colour.
            const bool colours = pen.PenType == pwRbPn && spacing >= 15 && shape != "circle" && shape != "handwriting";
            for (int i = 0; i < pts.size(); ++i) {
                const int x = int(std::floor(pts[i].x())), y = int(std::floor(pts[i].y()));
                QVERIFY2(t.AlphaAt(x, y) >= inked,
                         kind + ": point " + QByteArray::number(i) + " of " + QByteArray::number(pts.size()));
                if (colours && i + 1 < pts.size())
                    QCOMPARE(t.At(x, y), QRgb(RbColors[i % 7]));
            }
        }
    }

    void brushThinsWhenFast()
    {
        Single press = 1024;
        // Slow segments keep the full width.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(BrushWidth(20, QPointF(0, 0), QPointF(5, 0), press), Single(20));
        // Fast ones lose 30/1024 of it per segment, down to 10/1024.
        Single w = 20;
        for (int i = 1; i <= 40; ++i) {
            w = BrushWidth(20, QPointF(0, 0), QPointF(20, 0), press);
            QCOMPARE(w, Single(qMax(1024 - 30 * i, 10)) / 1024 * 20);
        }
        QCOMPARE(press, Single(10));
        // Slowing down brings it back by the same steps.
        QCOMPARE(BrushWidth(20, QPointF(0, 0), QPointF(1, 0), press), Single(40) / 1024 * 20);
    }

    void eraserClearsAndUndoBringsBack()
    {
        Board t;
        t.b.SetCrPen(MakeMenuItem(pwPn, 0xFFFF0000, 10));
        t.b.PWMouseDown(20, 75);
        t.b.PWMouseMove(180, 75);
        t.b.PWMouseUp(180, 75);
        QCOMPARE(t.At(100, 75), 0xFFFF0000u);
        t.b.SetCrPen(MakeMenuItem(pwEr, 0xFFFFFFFF, 30));
        t.b.PWMouseDown(100, 20);
        t.b.PWMouseMove(100, 130);
        t.b.PWMouseUp(100, 130);
        QCOMPARE(t.b.PenBitmap().pixel(100, 75), 0u);
        QCOMPARE(t.At(40, 75), 0xFFFF0000u);
        // The picture itself is untouched.
        QCOMPARE(t.b.SrcBitmap().pixel(100, 75), 0xFFFFFFFFu);
        // Every pixel stays a valid premultiplied colour at the eraser's rim.
        const QImage &pen = t.b.PenBitmap();
        for (int y = 0; y < pen.height(); ++y)
            for (int x = 0; x < pen.width(); ++x) {
                const QRgb v = pen.pixel(x, y);
                QVERIFY(qRed(v) <= qAlpha(v) && qGreen(v) <= qAlpha(v) && qBlue(v) <= qAlpha(v));
            }
        t.b.PWUndo();
        QCOMPARE(t.At(100, 75), 0xFFFF0000u);
    }

    void markerIsTranslucentAndDoesNotDarkenItself()
    {
        SmoothingOff off;
        Board t;
        // A stroke crossing itself blends once.
        t.Add(MakeMenuItem(pwMk, 0xFF0000FF, 10), {{20, 75}, {180, 75}, {100, 20}, {100, 130}});
        const int cross = t.AlphaAt(100, 75);
        QCOMPARE(cross, t.AlphaAt(40, 75));
        QVERIFY(std::abs(cross - 102) <= 1); // 0.4 of 255
        // A second marker stroke over it does darken.
        t.Add(MakeMenuItem(pwMk, 0xFF0000FF, 10), {{20, 75}, {180, 75}});
        QVERIFY(t.AlphaAt(40, 75) > cross + 40);
    }

    // A pen-order number reads across the room: at the marker's own
    // opacity its circle, rim and digits are drawn at full strength, and on
    // a large picture the circle grows with it, the replayed stroke alike.
    void orderNumbersReadAcrossTheRoom()
    {
        SmoothingOff off;
        Board t(1200, 900);
        QCOMPARE(OrderMarkRadius(4, QSize(1200, 900)), Single(15));
        t.Add(MakeMenuItem(pwFuMk, TAlphaColor(4), 8), {{300, 450}, {310, 450}, {320, 450}, {700, 450}});
        const QRgb rim = t.b.PenBitmap().pixel(300, 450 - 15);
        QCOMPARE(qAlpha(rim), 255);
        QVERIFY(qGray(rim) < 64);
        QCOMPARE(t.b.PenBitmap().pixel(300 - 10, 450 + 6), 0xFFFFFFFFu); // inside the circle, beside the digit
        QVERIFY(std::abs(qAlpha(t.b.PenBitmap().pixel(600, 450)) - 102) <= 1); // the stroke keeps the marker's 40 %
        const QImage drawn = t.b.PenBitmap().copy();
        t.b.RebuildAll();
        QCOMPARE(t.b.PenBitmap(), drawn);
    }

    void orderMarkGeometry()
    {
        // Width 4: a circle of radius 8 (the minimum).
        QImage img = NewBitmap(40, 40);
        {
            QPainter p(&img);
            DrawOrderMark(p, QPointF(20, 20), 4, 1, QString());
        }
        QCOMPARE(qAlpha(img.pixel(20, 12 + 3)), 255);
        QCOMPARE(qAlpha(img.pixel(20, 9)), 0);
        QCOMPARE(qAlpha(img.pixel(20 - 7, 20)), 255); // rim
    }

    void penSamples()
    {
        QImage img = NewBitmap(130, 30);
        auto draw = [&](const TPWMenuItem &pen) {
            img.fill(0);
            QPainter p(&img);
            PWMenuItemDraw(pen, p, QRectF(0, 0, 130, 30));
        };
        // A 40-wide pen in a 30-high rectangle is drawn 30 thick.
        draw(MakeMenuItem(pwPn, 0xFF000000, 40));
        QCOMPARE(img.pixel(65, 1), 0xFF000000u);
        // A marker's sample is as opaque as a pen's.
        draw(MakeMenuItem(pwMk, 0xFF00FF00, 10));
        QCOMPARE(img.pixel(65, 15), 0xFF00FF00u);
        // Pen order is magenta whatever its colour, and tapers.
        draw(MakeMenuItem(pwFuMk, 0xFF000000, 20));
        QCOMPARE(img.pixel(20, 15), 0xFFFF00FFu);
        QCOMPARE(img.pixel(20, 6), 0xFFFF00FFu);
        QCOMPARE(img.pixel(110, 6), 0xFFEEEEEEu);
        // A command kind: the grey rectangle alone.
        draw(MakeMenuItem(pwMove, 0xFF000000, 20));
        QCOMPARE(img.pixel(65, 15), 0xFFEEEEEEu);
    }
};

QTEST_MAIN(TestRender)
#include "test_render.moc"
