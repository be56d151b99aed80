// libFuzzer target for strokecheck's input: any bytes are cut into lines with
// small bounds and every line is judged against a few references; each gives
// exactly one line of JSON back.
#include "strokecheck/JsonLines.h"
#include "strokecheck/StrokeCheck.h"

#include <cstdlib>

using namespace tw::strokecheck;

namespace {
std::shared_ptr<const ReferenceSet> Refs()
{
    Reference mouth;
    mouth.strokes = {{QPointF(24, 30), QPointF(26, 80)},
                     {QPointF(26, 30), QPointF(84, 28), QPointF(80, 80)},
                     {QPointF(27, 78), QPointF(80, 77)}};
    Reference cross;
    cross.strokes = {{QPointF(20, 54), QPointF(90, 54)}, {QPointF(54, 20), QPointF(54, 90)}};
    cross.variants = {{1, 0}};
    static const auto refs
        = ReferenceSet::FromReferences({{QStringLiteral("口"), mouth}, {QStringLiteral("十"), cross}});
    return refs;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    LineLimits limits;
    limits.maxLineBytes = 4096;
    limits.maxDepth = 8;
    limits.maxStrokes = 40;
    limits.maxPointsPerStroke = 200;
    limits.maxPoints = 400;
    int lines = 0;
    LineSplitter split(limits.maxLineBytes, [&](const QByteArray &line, bool tooLong) {
        ++lines;
        const QByteArray out
            = tooLong ? ErrorLine("null", QStringLiteral("too long")) : JudgeLine(Refs(), line, limits);
        if (!out.startsWith("{\"id\": ") || !out.endsWith('}') || out.contains('\n'))
            std::abort(); // an answer that is not one line of JSON
    });
    split.feed(reinterpret_cast<const char *>(data), qsizetype(size));
    split.finish();
    (void)lines;
    return 0;
}
