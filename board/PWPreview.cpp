// The live preview: the stroke being drawn, on the screen image, while the
// pointer moves; the document draws it for good when the pointer lifts.
#include "board/PWImage.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// Widths beyond this come only from edited settings files.
constexpr Single MaxThickness = 10000;

QRect GrownRect(const QRectF &bounds, double margin)
{
    return bounds.adjusted(-margin, -margin, margin, margin).toAlignedRect();
}

QPen SegmentPen(TAlphaColor color, double w, TStrokeDash dash) { return StrokePen(color, w, dash, true); }
} // namespace

QPainter &TPWImage::Trail(QImage &on)
{
    if (m_trail.isActive() && m_trail.device() == &on)
        return m_trail;
    TrailEnd();
    m_trail.begin(&on);
    PreparePainter(m_trail);
    return m_trail;
}

QRectF TPWImage::PreviewRect() const
{
    // The stroke's bounds grow with each point: only the points added since
    // the last call are looked at, so a long stroke costs no more per move.
    const int n = GrPathData.Count();
    if (m_prvBoundsCount > n || m_prvBoundsCount == 0) {
        m_prvBoundsCount = 0;
        m_prvLo = m_prvHi = n > 0 ? GrPathData.at(0).pt : QPointF();
    }
    for (; m_prvBoundsCount < n; ++m_prvBoundsCount) {
        const QPointF &p = GrPathData.at(m_prvBoundsCount).pt;
        m_prvLo = QPointF(std::min(m_prvLo.x(), p.x()), std::min(m_prvLo.y(), p.y()));
        m_prvHi = QPointF(std::max(m_prvHi.x(), p.x()), std::max(m_prvHi.y(), p.y()));
    }
    QRectF b = n > 0 ? QRectF(m_prvLo, m_prvHi) : QRectF();
    const double g = double(RoundEven(m_strokeWidth * FZoom));
    b.adjust(-g, -g, g, g);
    const double l = qMax(b.left(), 0.0), t = qMax(b.top(), 0.0);
    const QRect screen = ScreenRect();
    const double r = qMin(b.right(), double(screen.width())), bo = qMin(b.bottom(), double(screen.height()));
    return QRectF(QPointF(l, t), QPointF(r, bo));
}

void TPWImage::PreviewUpdate()
{
    switch (FCrPen.PenType) {
    case pwPn:
    case pwArPn0:
    case pwArPn1: PreviewPath(1); break;
    case pwMk:
    case pwArMk0:
    case pwArMk1: PreviewPath(MKOpacity()); break;
    case pwEr: PreviewPath(0.5f); break;
    case pwRbPn: PreviewPath(1); break;
    case pwRbMk: PreviewPath(MKOpacity()); break;
    case pwFuPn: PreviewPath(1); break;
    case pwFuMk: PreviewPath(MKOpacity()); break;
    case pwLasso: PreviewLasso(); break;
    default: break;
    }
}

void TPWImage::PreviewPieces(int i, bool smooth)
{
    m_prvPieces.clear();
    m_prvAt.clear();
    if (smooth) {
        CurveSegment(GrPathData, i - 1, m_prvPieces, &m_prvAt);
    } else {
        m_prvPieces.push_back(GrPathData.at(i).pt);
        m_prvAt.push_back(1);
    }
}

void TPWImage::PreviewDrawPieces(QPainter &p, int i, Single w, double &length)
{
    // Colour, width and dashes as the committed stroke has them: rainbow
    // colours and brush widths by captured segment, pressure along it.
    const TPWPenType k = FCrPen.PenType;
    const bool eraser = k == pwEr;
    const bool rainbow = k == pwRbPn || k == pwRbMk;
    const bool brush = k == pwFuPn || k == pwFuMk;
    const TAlphaColor color = eraser ? 0xFFFFFFFF
                              : rainbow ? RbColors[(i - 1) % 7]
                              : k == pwFuMk ? OrderColor(FCrPen.PenColor)
                                            : FCrPen.PenColor;
    const TStrokeDash dash = eraser ? sdSolid : FCrPen.PenDash;
    const bool pressed = m_pressure.size() == GrPathData.Count() && !eraser;
    const Single l0 = pressed ? Single(m_pressure[i - 1]) / PressureFull : 0;
    const Single l1 = pressed ? Single(m_pressure[i]) / PressureFull : 0;
    // Rainbow and brush segments are separate lines whose dashes begin anew at each captured point.
    double along = 0;
    QPointF a = GrPathData.at(i - 1).pt;
    Single levelA = l0;
    for (size_t j = 0; j < m_prvPieces.size(); ++j) {
        const QPointF b = m_prvPieces[j];
        const Single levelB = l0 + (l1 - l0) * m_prvAt[j];
        const Single level = (levelA + levelB) / 2;
        Single t = w;
        if (brush)
            t = pressed ? Single(FZoom * PressureBrushWidth(m_strokeWidth, level))
                        : Single(FZoom * m_prvWidths[size_t(i - 1)]);
        else if (pressed)
            t = w * PressureScale(level);
        t = qMin(t, Single(FZoom * MaxThickness));
        const double piece = std::hypot(b.x() - a.x(), b.y() - a.y());
        if (t > 0) {
            QPen pen = SegmentPen(color, t, dash);
            if (dash != sdSolid)
                pen.setDashOffset((rainbow || brush ? along : length) / t);
            p.setPen(pen);
            DrawLineOrDot(p, a, b);
        }
        length += piece;
        along += piece;
        a = b;
        levelA = levelB;
    }
}

void TPWImage::PreviewPath(Single opacity)
{
    // Each move adds its newest segments to an opaque trail and blends only
    // the area they cover over the picture as it was: the same look as
    // restoring the stroke's rectangle and stroking the whole path again,
    // at a cost that does not grow with the stroke's length. A smoothed
    // stroke's last segment still bends with the next point: it is drawn
    // over the trail and taken off again at the next move.
    const Single w = Single(m_strokeWidth * FZoom);
    const QRectF pr = PreviewRect();
    if (pr.left() == pr.right() || pr.top() == pr.bottom())
        return;
    const TPWPenType k = FCrPen.PenType;
    const bool rainbow = k == pwRbPn || k == pwRbMk;
    const bool smooth = m_style.Smoothing && k != pwEr;
    const int n = GrPathData.Count();
    if (k == pwFuPn || k == pwFuMk) {
        // The brush's width follows the speed between captured points in
        // picture pixels, as the committed stroke's does.
        const Single bw = qMin(m_strokeWidth, MaxThickness);
        for (int i = int(m_prvWidths.size()) + 1; i < n && i < CrPathData.Count(); ++i)
            m_prvWidths.push_back(::BrushWidth(bw, CrPathData.at(i - 1).pt, CrPathData.at(i).pt, m_prvPress));
        if (int(m_prvWidths.size()) < n - 1)
            return;
    }
    // An opaque trail blended at full opacity over the picture is the picture
    // with the segments drawn on it: those go straight onto the screen image,
    // unless a segment drawn for now must come off again.
    const bool direct = opacity >= 1 && !smooth;
    const double g = double(RoundEven(w)) + 3;
    QRect area;
    {
        QPainter &p = Trail(direct ? m_bitmap : m_prvBitmap);
        if (!m_prvTailSave.isNull()) {
            if (m_prvBitmap.rect().contains(m_prvTailPixels) && m_prvTailSave.size() == m_prvTailPixels.size()) {
                const qsizetype bytes = qsizetype(m_prvTailPixels.width()) * 4;
                for (int y = 0; y < m_prvTailPixels.height(); ++y)
                    std::memcpy(m_prvBitmap.scanLine(m_prvTailPixels.top() + y) + qsizetype(m_prvTailPixels.left()) * 4,
                                m_prvTailSave.constScanLine(y), size_t(bytes));
            }
            area |= m_prvTailArea;
            m_prvTailSave = QImage();
        }
        const int final = smooth ? n - 1 : n;
        for (int i = qMax(m_prvDrawn, 1); i < final; ++i) {
            PreviewPieces(i, smooth);
            QRectF bounds(GrPathData.at(i - 1).pt, GrPathData.at(i).pt);
            for (const QPointF &q : m_prvPieces)
                bounds |= QRectF(q, q);
            PreviewDrawPieces(p, i, w, m_prvDashLength);
            area |= GrownRect(bounds.normalized(), g);
        }
        m_prvDrawn = qMax(m_prvDrawn, final);
        if (smooth && n >= 2) {
            PreviewPieces(n - 1, true);
            QRectF bounds = QRectF(GrPathData.at(n - 2).pt, GrPathData.at(n - 1).pt).normalized();
            for (const QPointF &q : m_prvPieces)
                bounds |= QRectF(q, q);
            m_prvTailArea = GrownRect(bounds, g) & ScreenRect();
            m_prvTailPixels = ScreenPixels(m_prvTailArea).toAlignedRect() & m_prvBitmap.rect();
            if (!m_prvTailPixels.isEmpty()) {
                m_prvTailSave = m_prvBitmap.copy(m_prvTailPixels);
                double length = m_prvDashLength;
                PreviewDrawPieces(p, n - 1, w, length);
                area |= m_prvTailArea;
            }
        }
    }
    area &= ScreenRect();
    if (area.isEmpty())
        return;
    if (!direct) {
        QPainter p(&m_bitmap);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QRectF(area), BUpBitmap, ScreenPixels(area));
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        DrawBitmap(p, m_prvBitmap, ScreenPixels(area), area, opacity, rainbow ? false : true);
    }
    m_prvArea |= area;
    ScreenRepaint(area);
}

void TPWImage::PreviewLasso()
{
    const QRect area = GrownRect(QRectF(P0, P1).normalized(), 4) & ScreenRect();
    if (area.isEmpty())
        return;
    {
        // Black dashes over a white line, so the loop shows on light and
        // dark pictures alike; the dashes run on from segment to segment.
        TrailEnd();
        QPainter p(&m_bitmap);
        PreparePainter(p);
        p.setPen(StrokePen(0xFFFFFFFF, 2, sdSolid, true));
        DrawLineOrDot(p, P0, P1);
        QPen dashes(QColor(Qt::black), 2, Qt::CustomDashLine, Qt::FlatCap, Qt::RoundJoin);
        dashes.setDashPattern({3, 3});
        dashes.setDashOffset(std::fmod(m_prvDashLength / 2, 6.0));
        p.setPen(dashes);
        p.drawLine(P0, P1);
        m_prvDashLength += std::hypot(P1.x() - P0.x(), P1.y() - P0.y());
    }
    m_prvArea |= area;
    ScreenRepaint(area);
}
