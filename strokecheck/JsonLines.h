// The command-line checker's lines: one written character a line as JSON,
// one verdict a line back. Reads untrusted input with hard bounds on line
// length, nesting, point counts and number ranges, so any bytes give a line
// of output and never a crash or unbounded memory.
#pragma once

#include "StrokeCheck.h"

#include <QByteArray>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace tw::strokecheck {

struct LineLimits {
    qsizetype maxLineBytes = 8 << 20;
    int maxDepth = 32;
    int maxStrokes = 1000;
    int maxPointsPerStroke = 100000;
    int maxPoints = 400000;
    double maxCoordinate = 1e6;
    qsizetype maxIdBytes = 1024;
};

struct CharacterLine {
    QByteArray id = "null"; // the id's JSON as given, so any id comes back unchanged
    QString character;
    QRectF box;
    std::vector<Stroke> strokes;
};

// False with *error set to the reason; line->id holds the id when it was read
// before the fault.
bool ParseCharacterLine(const QByteArray &line, CharacterLine *out, QString *error,
                        const LineLimits &limits = LineLimits());

QByteArray VerdictLine(const QByteArray &id, const Judgement &j);
QByteArray ErrorLine(const QByteArray &id, const QString &reason);

// One input line in, its output line out (without the newline).
QByteArray JudgeLine(const std::shared_ptr<const ReferenceSet> &refs, const QByteArray &line,
                     const LineLimits &limits = LineLimits());

// Cuts a byte stream into lines; a line longer than the limit is dropped up
// to its end and reported as too long, so memory stays bounded.
class LineSplitter
{
public:
    // line, and whether it was cut for its length (then line is empty).
    using Sink = std::function<void(const QByteArray &line, bool tooLong)>;
    LineSplitter(qsizetype maxLineBytes, Sink sink) : m_max(maxLineBytes), m_sink(std::move(sink)) { }
    void feed(const char *data, qsizetype size);
    void finish();

private:
    qsizetype m_max;
    Sink m_sink;
    QByteArray m_line;
    bool m_tooLong = false;
};

} // namespace tw::strokecheck
