/*
 * Plays the history in effect back onto a pen layer and display picture of its own, a fraction of
 * a stroke at a time, without touching the document. The constructor collects the stroke records
 * after the last erase-all in effect. Advance spends a possibly fractional number of strokes.
 * DrawPart redraws the current stroke's first points over the pixels saved when it began, then
 * re-composites that area.
 */
#include "board/BoardReplay.h"

#include "platform/Bitmap.h"

#include <QPainter>
#include <cmath>

TBoardReplay::TBoardReplay(const TBoardDocument &doc) : m_picture(doc.Picture()), m_options(doc.Options())
{
    const TPWRecArray &recs = doc.History();
    // A replay starts after the last erase-all in effect, as the board's does.
    const StrokeMoves moves = recs.RecMoves();
    for (int j = recs.RecLastEraseAll() + 1; j <= recs.p; ++j) {
        if (!IsStrokeRec(recs.Rec[size_t(j)].Menu.PenType))
            continue;
        Stroke s;
        s.menu = recs.RecPath(j, s.path, moves);
        s.style = recs.Rec[size_t(j)].Style;
        s.pressure = recs.Rec[size_t(j)].Pressure;
        if (s.path.Count() > 0)
            m_strokes.push_back(std::move(s));
    }
    m_pen = NewBitmap(m_picture.width(), m_picture.height());
    // Composited as the document's display is: whoever shows either puts a
    // transparent picture over white.
    m_display = m_picture.copy();
}

QRect TBoardReplay::DrawPart(int points)
{
    const Stroke &s = m_strokes[size_t(m_next)];
    // On the first part, the pixels under the whole stroke are saved; later parts put them back
    // first, so each part redraws the prefix on clean pixels instead of over the previous part.
    if (m_bounds.isNull()) { // the stroke begins: keep what lies under it
        m_bounds = RecordBounds(s.menu, s.path, m_pen.rect(), m_options);
        m_before = m_pen.copy(m_bounds);
    } else {
        QPainter p(&m_pen);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(m_bounds.topLeft(), m_before);
    }
    TPathData part;
    part.reserve(points);
    for (int i = 0; i < points; ++i) {
        const TPathData::Point &pt = s.path.at(i);
        if (pt.kind == TPathData::Move)
            part.MoveTo(pt.pt);
        else
            part.LineTo(pt.pt);
    }
    // The part keeps the pressure of its points.
    const TPressure pressure = s.pressure.size() == s.path.Count() ? s.pressure.mid(0, points) : TPressure();
    RenderRecord(m_pen, m_scratch, s.menu, part, s.style, m_options, pressure);
    const QRect r = m_bounds & m_display.rect();
    QPainter p(&m_display);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(r.topLeft(), m_picture, r);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.drawImage(r.topLeft(), m_pen, r);
    return r;
}

QRect TBoardReplay::Advance(double strokes)
{
    QRect changed;
    while (!Done() && strokes > 0) {
        // A step never passes the current stroke's end: from m_part 0.25 with 1.0 to spend, 0.75
        // finishes it and the remaining 0.25 draws ceil(0.25 × 10) = 3 of the next stroke's 10
        // points.
        const double step = std::min(strokes, 1.0 - m_part);
        m_part += step;
        strokes -= step;
        const int n = m_strokes[size_t(m_next)].path.Count();
        // The tolerance lets summed fractions still count as whole; a partial step draws at least
        // one point.
        const bool whole = m_part >= 1.0 - 1e-9;
        changed |= DrawPart(whole ? n : std::clamp(int(std::ceil(m_part * n)), 1, n));
        if (whole) {
            ++m_next;
            m_part = 0;
            m_bounds = QRect();
            m_before = QImage();
        }
    }
    return changed;
}
