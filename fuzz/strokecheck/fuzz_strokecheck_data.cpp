// libFuzzer target for the stroke data file: any bytes either read into
// references whose orders and points are sound, or fail with a reason.
#include "strokecheck/StrokeData.h"

#include <cstdlib>

using namespace tw::strokecheck;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<std::pair<QString, Reference>> refs;
    QString reason;
    const bool ok = ParseStrokeData(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), &refs, &reason);
    if (!ok && reason.isEmpty())
        std::abort(); // a failure without a reason
    for (const auto &[cell, ref] : refs) {
        for (const std::vector<int> &order : ref.variants)
            for (int k : order)
                if (k < 0 || k >= int(ref.strokes.size()))
                    std::abort();
        for (const Stroke &s : ref.strokes)
            if (s.size() < 2)
                std::abort();
    }
    // What was read can be judged.
    if (ok && !refs.empty()) {
        const QString cell = refs.front().first;
        const auto set = ReferenceSet::FromReferences(std::move(refs));
        // A space of some kind is no cell's text, so has no reference.
        const Reference *ref = set->Find(cell);
        if (!ref)
            return 0;
        Checker c(set, cell, QRectF(0, 0, 109, 109));
        for (const Stroke &s : ref->strokes)
            c.Push(s);
        if (c.Finish().verdict != Verdict::Correct)
            std::abort(); // its own strokes are its right writing
    }
    return 0;
}
