#include "StrokeCheck.h"

#include <map>

namespace tw::strokecheck {

const char *VerdictName(Verdict v)
{
    switch (v) {
    case Verdict::Correct: return "correct";
    case Verdict::StrokeCount: return "stroke-count";
    case Verdict::Order: return "order";
    case Verdict::Direction: return "direction";
    case Verdict::Unknown: break;
    }
    return "unknown";
}

namespace {

class MapSet final : public ReferenceSet {
public:
    explicit MapSet(std::vector<std::pair<QString, Reference>> refs)
    {
        for (auto &[k, r] : refs)
            m_refs.insert_or_assign(k, std::move(r));
    }
    const Reference *Find(const QString &cell) const override
    {
        auto it = m_refs.find(cell);
        return it == m_refs.end() ? nullptr : &it->second;
    }
    int Count() const override { return int(m_refs.size()); }

private:
    std::map<QString, Reference> m_refs;
};

} // namespace

std::shared_ptr<const ReferenceSet> ReferenceSet::Load(const QString &path, QString *error)
{
    if (error)
        *error = QStringLiteral("%1: the stroke data cannot be read yet").arg(path);
    return nullptr;
}

std::shared_ptr<const ReferenceSet> ReferenceSet::FromReferences(std::vector<std::pair<QString, Reference>> refs)
{
    return std::make_shared<MapSet>(std::move(refs));
}

struct Checker::Impl {
    std::shared_ptr<const ReferenceSet> refs;
    const Reference *ref = nullptr;
    QRectF box;
    std::vector<Stroke> written;
    Judgement now;
};

Checker::Checker(std::shared_ptr<const ReferenceSet> refs, const QString &cell, const QRectF &box)
    : d(std::make_unique<Impl>())
{
    d->refs = std::move(refs);
    d->ref = d->refs ? d->refs->Find(cell) : nullptr;
    d->box = box;
}

Checker::~Checker() = default;
bool Checker::Known() const { return d->ref != nullptr; }
void Checker::Push(const Stroke &stroke)
{
    d->written.push_back(stroke);
    d->now.strokes.push_back({});
}
void Checker::Pop()
{
    if (!d->written.empty()) {
        d->written.pop_back();
        d->now.strokes.pop_back();
    }
}
void Checker::Clear()
{
    d->written.clear();
    d->now = {};
}
int Checker::Count() const { return int(d->written.size()); }
const Judgement &Checker::Now() const { return d->now; }
Judgement Checker::Finish() const { return d->now; }

std::vector<Stroke> Checker::ModelStrokes() const
{
    std::vector<Stroke> out;
    if (!d->ref)
        return out;
    for (const Stroke &s : d->ref->strokes) {
        Stroke placed;
        for (const QPointF &p : s)
            placed.push_back(d->box.topLeft() + QPointF(p.x() / 109.0 * d->box.width(), p.y() / 109.0 * d->box.height()));
        out.push_back(std::move(placed));
    }
    return out;
}

Judgement JudgeWhole(const std::shared_ptr<const ReferenceSet> &refs, const QString &cell, const QRectF &box,
                     const std::vector<Stroke> &strokes)
{
    Checker c(refs, cell, box);
    for (const Stroke &s : strokes)
        c.Push(s);
    return c.Finish();
}

} // namespace tw::strokecheck
