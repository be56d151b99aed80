// The stroke-order check on the screen: the marks over the board (never in
// its layers), the faint model of a wrong stroke for a moment, and the
// words' model strokes shown one by one.
#include "board/PWImage.h"

#include <QPainter>
#include <algorithm>

namespace {
// How long the finished model stays before it clears.
constexpr int ModelHoldMs = 1500;
// The board under the model is veiled so the model stands out.
constexpr qreal ModelVeil = 0.6;
} // namespace

// Stop the hint first, while the old references can still give its area. Emptying m_shownMarks
// makes OrderMarksRepaint treat every current mark as new, so the repaint of the old marks is left
// to the bitmap update before it.
void TPWImage::SetOrderReferences(TOrderReferences source)
{
    HintStop();
    m_doc.SetOrderReferences(std::move(source));
    m_shownMarks.clear();
    PWImageBitmapUpdate();
    OrderMarksRepaint();
}

void TPWImage::UprightRepaint(const QRectF &area)
{
    if (area.isEmpty())
        return;
    // The area is in the order check's own coordinates and goes through the same OrderTransform
    // that OrderOverlay paints with.
    ScreenUpdateRect(m_doc.OrderTransform().mapRect(area).toAlignedRect());
}

void TPWImage::OrderMarksRepaint()
{
    const std::vector<TOrderCell> &now = m_doc.OrderMarks();
    // Equal lists mean nothing on the screen changed.
    if (now == m_shownMarks)
        return;
    const auto find = [](const std::vector<TOrderCell> &in, int index) -> const TOrderCell * {
        for (const TOrderCell &c : in)
            if (c.Index == index)
                return &c;
        return nullptr;
    };
    // Matched by Index: a cell that vanished or changed has its old area repainted. For shown {1,
    // 2} and now {2 changed, 3}, cells 1 and 2 are repainted here.
    for (const TOrderCell &c : m_shownMarks)
        if (const TOrderCell *n = find(now, c.Index); !n || !(*n == c))
            UprightRepaint(OrderCellArea(c));
    // The second pass repaints cells that are new or changed: the new 2 and 3 from the example
    // above.
    for (const TOrderCell &c : now)
        if (const TOrderCell *o = find(m_shownMarks, c.Index); !o || !(*o == c))
            UprightRepaint(OrderCellArea(c));
    m_shownMarks = now;
}

bool TPWImage::OrderOverlayShows()
{
    // Kept in step with the early returns of OrderOverlay, so ViewBitmap copies only when
    // something will be drawn.
    return !m_replay && (m_showOrder || !m_hint.empty() || !m_doc.OrderMarks().empty());
}

void TPWImage::OrderOverlay(QPainter &p, const QTransform &toPicture)
{
    if (m_replay)
        return;
    const std::vector<TOrderCell> &marks = m_doc.OrderMarks();
    if (marks.empty() && m_hint.empty() && !m_showOrder)
        return;
    p.save();
    // true combines the order transform with the painter's transform rather than replacing it.
    p.setTransform(m_doc.OrderTransform() * toPicture, true);
    DrawOrderMarks(p, marks);
    if (!m_hint.empty())
        DrawOrderHint(p, m_hint, HintOpacity());
    if (m_showOrder) {
        // The cells lie in one row, each CellSize square, so the veil covers all of them.
        const QRectF all(0, 0, qreal(m_doc.Cells().size()) * TOrderCheck::CellSize, TOrderCheck::CellSize);
        p.fillRect(all, QColor(255, 255, 255, int(255 * ModelVeil)));
        // done counts strokes in units of m_replayMs. With m_replayMs 500 and m_modelMs 1250, done
        // is 2.5: strokes 0 and 1 are whole and stroke 2 is half drawn.
        const double done = m_modelMs / m_replayMs;
        for (size_t k = 0; k < m_model.size() && double(k) < done; ++k)
            DrawModelStroke(p, m_model[k].points, std::min(1.0, done - double(k)), m_model[k].number,
                            m_style.NumberFont);
    }
    p.restore();
}

// ---- the hint ------------------------------------------------------------------

void TPWImage::HintStart(std::vector<QPointF> stroke)
{
    HintStop();
    m_hint = std::move(stroke);
    m_hintClock.start();
    m_hintTimer.start(40);
    UprightRepaint(ModelStrokeArea(m_hint));
}

void TPWImage::HintStop()
{
    m_hintTimer.stop();
    if (m_hint.empty())
        return;
    const QRectF area = ModelStrokeArea(m_hint);
    m_hint.clear();
    UprightRepaint(area);
}

qreal TPWImage::HintOpacity() const
{
    // Steady at first, then fading out.
    const qreal t = qreal(m_hintClock.isValid() ? m_hintClock.elapsed() : 0) / OrderHintMs;
    constexpr qreal steady = 0.6, strength = 0.45;
    // Opacity holds at 0.45 until 60% of OrderHintMs, then falls linearly to 0. At t 0.8 it is
    // 0.45 × 0.5 = 0.225.
    return t < steady ? strength : strength * std::max<qreal>(0, 1 - (t - steady) / (1 - steady));
}

void TPWImage::HintTick()
{
    if (m_hint.empty() || m_hintClock.elapsed() >= OrderHintMs) {
        HintStop();
        return;
    }
    UprightRepaint(ModelStrokeArea(m_hint));
}

// ---- showing the model -------------------------------------------------------------

bool TPWImage::ShowOrderStart(const std::shared_ptr<const tw::strokecheck::ReferenceSet> &refs)
{
    ReplayStop();
    ShowOrderStop();
    HintStop();
    m_model.clear();
    // Numbers restart at 1 for each cell's model.
    for (auto &[box, strokes] : OrderModels(refs, m_doc.Cells())) {
        Q_UNUSED(box);
        for (size_t k = 0; k < strokes.size(); ++k)
            m_model.push_back({std::move(strokes[k]), int(k) + 1});
    }
    // Nothing to show: false, with replay, model and hint already stopped.
    if (m_model.empty())
        return false;
    m_showOrder = true;
    m_modelMs = 0;
    PWImageBitmapUpdate();
    m_modelClock.start();
    m_modelTimer.start(16);
    return true;
}

int TPWImage::ShowOrderStrokes() const
{
    if (!m_showOrder)
        return 0;
    // ceil counts strokes begun. With 1250 ms at 500 ms per stroke, that is 3.
    return int(std::min<double>(double(m_model.size()), std::ceil(m_modelMs / m_replayMs)));
}

void TPWImage::ShowOrderAdvance(int ms)
{
    if (!m_showOrder)
        return;
    const int before = int(m_modelMs / m_replayMs);
    m_modelMs += std::max(ms, 0);
    const double total = double(m_model.size()) * m_replayMs;
    // After the last stroke the whole model holds for ModelHoldMs, then clears.
    if (m_modelMs >= total + ModelHoldMs) {
        ShowOrderStop();
        return;
    }
    // Clamped to total - 1, so during the hold after stays at the last stroke's index.
    const int after = int(std::min(m_modelMs, total - 1) / m_replayMs);
    QRectF area;
    for (int k = before; k <= after && k < int(m_model.size()); ++k)
        area |= ModelStrokeArea(m_model[size_t(k)].points);
    UprightRepaint(area);
}

void TPWImage::ShowOrderStop()
{
    if (!m_showOrder)
        return;
    m_modelTimer.stop();
    m_showOrder = false;
    m_model.clear();
    PWImageBitmapUpdate();
}

QImage TPWImage::ViewBitmap()
{
    if (!OrderOverlayShows())
        return DspBitmap();
    // The overlay is painted on a copy, so the display bitmap itself never carries the marks.
    QImage shown = DspBitmap().copy();
    QPainter p(&shown);
    OrderOverlay(p, QTransform());
    return shown;
}
