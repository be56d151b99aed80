// Judges the stroke order of a character written in one cell against a
// reference of its strokes: count, order and direction, after every stroke.
// No widgets and no files of the lesson: the board, the command-line checker
// and the benchmarks all call the same code.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>

#include <memory>
#include <vector>

namespace tw::strokecheck {

using Stroke = std::vector<QPointF>;

enum class Verdict {
    Correct,
    StrokeCount, // too few when the pupil is done, too many, or a stroke beyond the count
    Order, // a written stroke matches another reference stroke than its number
    Direction, // a stroke written backwards
    Unknown, // no reference for the character: nothing is ever marked
};

// "correct", "stroke-count", "order", "direction", "unknown".
const char *VerdictName(Verdict v);

// One character's reference: stroke centre lines in a 109 x 109 box, y
// downwards, in the order they are written, and the other orders accepted.
struct Reference {
    std::vector<Stroke> strokes;
    // Each a permutation of 0..strokes.size()-1: reference stroke indices in
    // the order that variant writes them.
    std::vector<std::vector<int>> variants;
    // The school grade that teaches a kanji (1-6), 8 for the other jouyou
    // kanji, 0 for kana and anything else.
    int grade = 0;
};

class ReferenceSet
{
public:
    // Reads the installed data file; null with *error set to a reason a
    // teacher can read when it is missing or damaged.
    static std::shared_ptr<const ReferenceSet> Load(const QString &path, QString *error);
    // The same, with what went wrong as a kind the program can put in the
    // teacher's language (the reason text itself is English).
    enum class Fault { None, Missing, Unreadable, Damaged };
    static std::shared_ptr<const ReferenceSet> Load(const QString &path, QString *error, Fault *fault);
    // For tests and tools: references given directly, keyed by the cell's text.
    static std::shared_ptr<const ReferenceSet> FromReferences(std::vector<std::pair<QString, Reference>> refs);

    virtual ~ReferenceSet() = default;
    // The reference of the character in a cell (its text as the word list
    // shows it), or null.
    virtual const Reference *Find(const QString &cell) const = 0;
    virtual int Count() const = 0;
    // Every character that has a reference, in code point order.
    virtual std::vector<QString> Characters() const { return {}; }
};

struct StrokeJudgement {
    Verdict verdict = Verdict::Unknown; // Correct, Order, Direction or StrokeCount
    int matched = -1; // the reference stroke it was taken for, -1 none
    int expected = -1; // the reference stroke its number should have been, -1 beyond the count
};

struct Judgement {
    Verdict verdict = Verdict::Unknown;
    int stroke = -1; // 0-based index of the first written stroke found wrong, -1 none to blame
    std::vector<StrokeJudgement> strokes; // one per written stroke, in the order written
    bool complete = false; // every reference stroke written and everything right
};

// One cell's writing, judged again after each stroke and each undo.
class Checker
{
public:
    // box: the cell in the coordinates the strokes come in (pixels, y downwards).
    Checker(std::shared_ptr<const ReferenceSet> refs, const QString &cell, const QRectF &box);
    ~Checker();
    Checker(const Checker &) = delete;
    Checker &operator=(const Checker &) = delete;

    bool Known() const;
    void Push(const Stroke &stroke);
    void Pop();
    void Clear();
    int Count() const;

    // The strokes so far: only a stroke beyond the reference's count is a
    // count error while writing goes on.
    const Judgement &Now() const;
    // The pupil is done: too few strokes is a count error as well.
    Judgement Finish() const;

    // The reference strokes placed in the box, in the order they are written,
    // for showing the model.
    std::vector<Stroke> ModelStrokes() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// A whole character as written; the same verdict the incremental path gives
// at Finish() on the same strokes.
Judgement JudgeWhole(const std::shared_ptr<const ReferenceSet> &refs, const QString &cell, const QRectF &box,
                     const std::vector<Stroke> &strokes);

} // namespace tw::strokecheck
