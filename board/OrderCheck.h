// The stroke-order check of a word picture: a checker per cell, fed with
// the pen-order strokes that start in it, in the order they were recorded,
// and what it says drawn over the board. The marks are a function of the
// history: they are never recorded, never drawn into the pen layer, and
// whatever brings a history back (undo, redo, a kept history, a word shown
// again) brings the same marks back.
#pragma once

#include "board/PWRec.h"

#include <QPointF>
#include <QRectF>
#include <QStringList>
#include <QTransform>
#include <functional>
#include <memory>
#include <vector>

class QPainter;

namespace tw::strokecheck {
class ReferenceSet;
class Checker;
} // namespace tw::strokecheck

// The references the check judges by, asked for when the first pen-order
// stroke is to be judged; null (a data file that could not be read) marks
// nothing. An empty function: the check is off.
using TOrderReferences = std::function<std::shared_ptr<const tw::strokecheck::ReferenceSet>()>;

// One wrong stroke's numbered circle.
struct TOrderWrong {
    QPointF At; // the circle's centre: where the stroke starts
    Single Radius = 0; // the circle's radius
    bool operator==(const TOrderWrong &) const = default;
};

// What the check says of one cell, in the word picture's upright coordinates.
struct TOrderCell {
    int Index = 0;
    QRectF Box;
    std::vector<TOrderWrong> Wrong;
    bool Done = false; // every stroke written and all of them right: the hanamaru
    bool operator==(const TOrderCell &) const = default;
};

class TOrderCheck
{
public:
    TOrderCheck();
    ~TOrderCheck();
    TOrderCheck(const TOrderCheck &) = delete;
    TOrderCheck &operator=(const TOrderCheck &) = delete;

    // Off with an empty function; the checkers start again either way.
    void SetReferences(TOrderReferences source);
    bool On() const { return bool(m_source); }

    // Brings every cell's checker to the strokes of the history in effect,
    // after its last erase-all; cells: the word's characters, one a cell of
    // CellSize pixels; turn: the quarter turns the picture is shown at.
    // Only what changed is pushed or popped.
    void Update(const QStringList &cells, const TPWRecArray &recs, int turn);
    // The cells with a mark, in order.
    const std::vector<TOrderCell> &Marks() const { return m_marks; }
    // The reference stroke record should have been, in upright picture
    // coordinates, when it was judged wrong; empty otherwise.
    std::vector<QPointF> Expected(int record) const;
    // Every known cell's model strokes in upright picture coordinates.
    std::vector<std::pair<QRectF, std::vector<std::vector<QPointF>>>> Models() const;

    static constexpr int CellSize = 500;

private:
    struct Cell;
    void Reset();
    // Brings a cell's checker to the strokes written in it now.
    static void Feed(Cell &cell, const std::vector<std::vector<QPointF>> &now);

    TOrderReferences m_source;
    bool m_asked = false;
    std::shared_ptr<const tw::strokecheck::ReferenceSet> m_refs;
    QStringList m_cells;
    std::vector<std::unique_ptr<Cell>> m_checkers;
    std::vector<TOrderCell> m_marks;
};

// The model strokes of every known cell of a word, upright, without a
// history: for showing how it is written.
std::vector<std::pair<QRectF, std::vector<std::vector<QPointF>>>>
OrderModels(const std::shared_ptr<const tw::strokecheck::ReferenceSet> &refs, const QStringList &cells);

// Maps the word picture's upright coordinates to those of the picture
// turned by turn quarter turns clockwise.
QTransform UprightToTurned(int turn, const QSize &upright);

// The marks: a red ring and a small cross over each wrong stroke's number,
// a red double circle in the corner of each cell written right. The
// painter maps upright picture coordinates to its device.
void DrawOrderMarks(QPainter &p, const std::vector<TOrderCell> &marks);
// The area marks of a cell may cover, upright.
QRectF OrderCellArea(const TOrderCell &cell);
// A model stroke, faint, with a dot where it starts and a head where it
// ends: what a wrong stroke should have been.
void DrawOrderHint(QPainter &p, const std::vector<QPointF> &stroke, qreal opacity);
// A model stroke up to part (0..1 of its length) in the pen-order colour of
// its number, the number in its circle at its start.
void DrawModelStroke(QPainter &p, const std::vector<QPointF> &stroke, double part, int number,
                     const QString &fontFamily);
// The area a model stroke and its number cover.
QRectF ModelStrokeArea(const std::vector<QPointF> &stroke);
