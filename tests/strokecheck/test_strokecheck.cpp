// The checker on KanjiVG's own strokes written with a steady but not exact
// hand: the verdicts of a table of characters and errors, the same verdicts
// stroke by stroke and whole, undo, accepted orders and unknown characters.
#include "strokecheck/StrokeCheck.h"

#include <QtTest>
#include <cmath>

using namespace tw::strokecheck;

Q_DECLARE_METATYPE(Verdict)

namespace {

std::shared_ptr<const ReferenceSet> Data()
{
    static const std::shared_ptr<const ReferenceSet> refs = [] {
        QString error;
        auto r = ReferenceSet::Load(QStringLiteral(TW_STROKE_DATA_BUILD_PATH), &error);
        if (!r)
            qFatal("%s", qPrintable(error));
        return r;
    }();
    return refs;
}

// A cell that is neither at the origin nor the reference's size.
const QRectF kCell(300, 120, 150, 150);

// A reference stroke as a pupil might write it in kCell: a little small, off
// centre and slanted, and sampled every few pixels. `wobble` bends it across.
Stroke Written(const Stroke &ref, double wobble = 0)
{
    Stroke dense;
    for (size_t i = 1; i < ref.size(); ++i) {
        const QPointF a = ref[i - 1], b = ref[i];
        const int steps = std::max(1, int(std::hypot(b.x() - a.x(), b.y() - a.y()) / 0.5));
        for (int k = i == 1 ? 0 : 1; k <= steps; ++k)
            dense.push_back(a + (b - a) * (double(k) / steps));
    }
    Stroke out;
    const double s = kCell.width() / 109.0;
    for (size_t i = 0; i < dense.size(); i += 9) {
        const QPointF p = dense[i];
        const double x = (p.x() - 54.5) * 0.9 + 0.06 * (p.y() - 54.5) + 54.5 + 4;
        const double y = (p.y() - 54.5) * 0.93 + 54.5 - 3 + wobble * std::sin(double(i) / 20);
        out.push_back(kCell.topLeft() + QPointF(x * s, y * s));
    }
    const QPointF last = dense.back();
    out.push_back(kCell.topLeft()
                  + QPointF(((last.x() - 54.5) * 0.9 + 0.06 * (last.y() - 54.5) + 54.5 + 4) * s,
                            ((last.y() - 54.5) * 0.93 + 54.5 - 3) * s));
    return out;
}

// The character's strokes written in the given order (1-based numbers; a
// negative number is that stroke written backwards).
std::vector<Stroke> Write(const QString &ch, const std::vector<int> &order)
{
    const Reference *ref = Data()->Find(ch);
    std::vector<Stroke> out;
    for (int n : order) {
        Stroke s = ref->strokes[std::abs(n) - 1];
        if (n < 0)
            std::reverse(s.begin(), s.end());
        out.push_back(Written(s, 1.0));
    }
    return out;
}

std::vector<int> InOrder(const QString &ch)
{
    std::vector<int> order;
    for (size_t i = 1; i <= Data()->Find(ch)->strokes.size(); ++i)
        order.push_back(int(i));
    return order;
}

} // namespace

class TestStrokeCheck : public QObject
{
    Q_OBJECT
private slots:
    void verdicts_data()
    {
        QTest::addColumn<QString>("ch");
        QTest::addColumn<std::vector<int>>("order");
        QTest::addColumn<Verdict>("verdict");
        QTest::addColumn<int>("stroke"); // 1-based, 0 none

        // 右 begins with the falling stroke, 左 with the horizontal one:
        // each written in the other's order is an order error at stroke 1.
        QTest::newRow("右 right") << "右" << std::vector<int>{1, 2, 3, 4, 5} << Verdict::Correct << 0;
        QTest::newRow("右 as 左 begins") << "右" << std::vector<int>{2, 1, 3, 4, 5} << Verdict::Order << 1;
        QTest::newRow("左 right") << "左" << std::vector<int>{1, 2, 3, 4, 5} << Verdict::Correct << 0;
        QTest::newRow("左 as 右 begins") << "左" << std::vector<int>{2, 1, 3, 4, 5} << Verdict::Order << 1;
        QTest::newRow("右 stroke 2 reversed") << "右" << std::vector<int>{1, -2, 3, 4, 5} << Verdict::Direction << 2;
        QTest::newRow("口 right") << "口" << std::vector<int>{1, 2, 3} << Verdict::Correct << 0;
        QTest::newRow("口 closed first") << "口" << std::vector<int>{1, 3, 2} << Verdict::Order << 2;
        QTest::newRow("口 left side upwards") << "口" << std::vector<int>{-1, 2, 3} << Verdict::Direction << 1;
        QTest::newRow("口 one missing") << "口" << std::vector<int>{1, 2} << Verdict::StrokeCount << 0;
        QTest::newRow("口 one too many") << "口" << std::vector<int>{1, 2, 3, 3} << Verdict::StrokeCount << 4;
        // A count error decides even when the order is wrong as well.
        QTest::newRow("口 missing and swapped") << "口" << std::vector<int>{2, 1} << Verdict::StrokeCount << 0;
        QTest::newRow("学 right") << "学" << std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8} << Verdict::Correct << 0;
        QTest::newRow("学 neighbours swapped")
            << "学" << std::vector<int>{1, 2, 3, 4, 6, 5, 7, 8} << Verdict::Order << 5;
        QTest::newRow("学 far apart swapped")
            << "学" << std::vector<int>{8, 2, 3, 4, 5, 6, 7, 1} << Verdict::Order << 1;
        QTest::newRow("学 last reversed")
            << "学" << std::vector<int>{1, 2, 3, 4, 5, 6, 7, -8} << Verdict::Direction << 8;
        QTest::newRow("あ right") << "あ" << std::vector<int>{1, 2, 3} << Verdict::Correct << 0;
        QTest::newRow("あ loop reversed") << "あ" << std::vector<int>{1, 2, -3} << Verdict::Direction << 3;
        QTest::newRow("あ downstroke first") << "あ" << std::vector<int>{2, 1, 3} << Verdict::Order << 1;
        QTest::newRow("く reversed") << "く" << std::vector<int>{-1} << Verdict::Direction << 1;
        QTest::newRow("ア right") << "ア" << std::vector<int>{1, 2} << Verdict::Correct << 0;
        QTest::newRow("ア swapped") << "ア" << std::vector<int>{2, 1} << Verdict::Order << 1;
        QTest::newRow("議 right, 20 strokes") << "議" << InOrder(QStringLiteral("議")) << Verdict::Correct << 0;
        QTest::newRow("nothing written") << "学" << std::vector<int>{} << Verdict::StrokeCount << 0;
    }
    void verdicts()
    {
        QFETCH(QString, ch);
        QFETCH(std::vector<int>, order);
        QFETCH(Verdict, verdict);
        QFETCH(int, stroke);
        const std::vector<Stroke> strokes = Write(ch, order);
        const Judgement whole = JudgeWhole(Data(), ch, kCell, strokes);
        QCOMPARE(VerdictName(whole.verdict), VerdictName(verdict));
        QCOMPARE(whole.stroke, stroke - 1);
        QCOMPARE(whole.complete, verdict == Verdict::Correct);
        QCOMPARE(whole.strokes.size(), strokes.size());
        // The program's path, a stroke at a time, ends where the whole does.
        Checker c(Data(), ch, kCell);
        for (const Stroke &s : strokes)
            c.Push(s);
        const Judgement inc = c.Finish();
        QCOMPARE(inc.verdict, whole.verdict);
        QCOMPARE(inc.stroke, whole.stroke);
        for (size_t i = 0; i < strokes.size(); ++i) {
            QCOMPARE(inc.strokes[i].verdict, whole.strokes[i].verdict);
            QCOMPARE(inc.strokes[i].matched, whole.strokes[i].matched);
        }
    }

    void swappedStrokesNameEachOther()
    {
        // 学's strokes 5 and 6 swapped: each is taken for the other.
        const Judgement j
            = JudgeWhole(Data(), QStringLiteral("学"), kCell, Write(QStringLiteral("学"), {1, 2, 3, 4, 6, 5, 7, 8}));
        QCOMPARE(j.strokes[4].verdict, Verdict::Order);
        QCOMPARE(j.strokes[4].matched, 5);
        QCOMPARE(j.strokes[4].expected, 4);
        QCOMPARE(j.strokes[5].verdict, Verdict::Order);
        QCOMPARE(j.strokes[5].matched, 4);
        QCOMPARE(j.strokes[6].verdict, Verdict::Correct);
        QCOMPARE(j.strokes[6].matched, 6);
        // A stroke beyond the count is blamed on no reference stroke.
        const Judgement extra
            = JudgeWhole(Data(), QStringLiteral("口"), kCell, Write(QStringLiteral("口"), {1, 2, 3, 3}));
        QCOMPARE(extra.strokes[3].verdict, Verdict::StrokeCount);
        QCOMPARE(extra.strokes[3].expected, -1);
    }

    void verdictAfterEachStroke()
    {
        // 右 written as 左 begins: wrong from the first stroke on, the first
        // stroke stays the one to blame, and the count only at the end.
        Checker c(Data(), QStringLiteral("右"), kCell);
        const std::vector<Stroke> s = Write(QStringLiteral("右"), {2, 1, 3, 4, 5});
        for (size_t i = 0; i < s.size(); ++i) {
            c.Push(s[i]);
            QCOMPARE(c.Now().verdict, Verdict::Order);
            QCOMPARE(c.Now().stroke, 0);
            QCOMPARE(c.Count(), int(i + 1));
        }
        // 学 right: right after every stroke, complete only after the last;
        // done too early is a count error; a ninth stroke is one at once.
        Checker g(Data(), QStringLiteral("学"), kCell);
        const std::vector<Stroke> w = Write(QStringLiteral("学"), InOrder(QStringLiteral("学")));
        for (size_t i = 0; i < w.size(); ++i) {
            g.Push(w[i]);
            QCOMPARE(g.Now().verdict, Verdict::Correct);
            QCOMPARE(g.Now().complete, i + 1 == w.size());
            if (i + 1 < w.size()) {
                QCOMPARE(g.Finish().verdict, Verdict::StrokeCount);
                QCOMPARE(g.Finish().stroke, -1);
            }
        }
        QCOMPARE(g.Finish().verdict, Verdict::Correct);
        g.Push(w[3]);
        QCOMPARE(g.Now().verdict, Verdict::StrokeCount);
        QCOMPARE(g.Now().stroke, 8);
        QVERIFY(!g.Now().complete);
    }

    void undoJudgesAgain()
    {
        // 口 with its bottom drawn before the right side: wrong at stroke 2;
        // undone and written right, it is right and complete.
        Checker c(Data(), QStringLiteral("口"), kCell);
        const std::vector<Stroke> right = Write(QStringLiteral("口"), {1, 2, 3});
        c.Push(right[0]);
        c.Push(right[2]);
        QCOMPARE(c.Now().verdict, Verdict::Order);
        QCOMPARE(c.Now().stroke, 1);
        c.Pop();
        QCOMPARE(c.Now().verdict, Verdict::Correct);
        QCOMPARE(c.Count(), 1);
        c.Push(right[1]);
        c.Push(right[2]);
        QVERIFY(c.Now().complete);
        // Undo past the start and clearing leave nothing to judge.
        c.Pop();
        c.Pop();
        c.Pop();
        c.Pop();
        QCOMPARE(c.Count(), 0);
        QCOMPARE(c.Now().verdict, Verdict::Correct);
        QVERIFY(c.Now().strokes.empty());
        c.Push(right[2]);
        QCOMPARE(c.Now().verdict, Verdict::Order);
        c.Clear();
        QCOMPARE(c.Count(), 0);
        QCOMPARE(c.Now().verdict, Verdict::Correct);
    }

    void acceptedOrders()
    {
        // 王: KanjiVG also accepts the vertical stroke last.
        const Reference *king = Data()->Find(QStringLiteral("王"));
        QVERIFY(king);
        QVERIFY(std::find(king->variants.begin(), king->variants.end(), std::vector<int>{0, 2, 3, 1})
                != king->variants.end());
        for (const std::vector<int> &order : {std::vector<int>{1, 2, 3, 4}, std::vector<int>{1, 3, 4, 2}}) {
            const Judgement j = JudgeWhole(Data(), QStringLiteral("王"), kCell, Write(QStringLiteral("王"), order));
            QCOMPARE(j.verdict, Verdict::Correct);
            QVERIFY(j.complete);
        }
        // An order neither accepts is wrong where it leaves the one it
        // follows longest: 1, 3 follows the variant up to its third stroke.
        const Judgement wrong
            = JudgeWhole(Data(), QStringLiteral("王"), kCell, Write(QStringLiteral("王"), {1, 3, 2, 4}));
        QCOMPARE(wrong.verdict, Verdict::Order);
        QCOMPARE(wrong.stroke, 2);
        QCOMPARE(wrong.strokes[2].expected, 3);

        // The same with references given directly: two crossing strokes in
        // either order, but not reversed.
        Reference cross;
        cross.strokes = {{QPointF(20, 54), QPointF(90, 54)}, {QPointF(54, 20), QPointF(54, 90)}};
        cross.variants = {{1, 0}};
        auto refs = ReferenceSet::FromReferences({{QStringLiteral("十"), cross}});
        const QRectF box(0, 0, 109, 109);
        QCOMPARE(JudgeWhole(refs, QStringLiteral("十"), box, cross.strokes).verdict, Verdict::Correct);
        QCOMPARE(JudgeWhole(refs, QStringLiteral("十"), box, {cross.strokes[1], cross.strokes[0]}).verdict,
                 Verdict::Correct);
        Stroke up = cross.strokes[1];
        std::reverse(up.begin(), up.end());
        const Judgement j = JudgeWhole(refs, QStringLiteral("十"), box, {up, cross.strokes[0]});
        QCOMPARE(j.verdict, Verdict::Direction);
        QCOMPARE(j.stroke, 0);
    }

    void unknownCharactersAreNeverMarked()
    {
        const std::vector<Stroke> strokes = Write(QStringLiteral("口"), {3, 2, 1, 1});
        for (const QString &cell : {QStringLiteral("A"), QStringLiteral("学校"), QString(), QStringLiteral("😀")}) {
            Checker c(Data(), cell, kCell);
            QVERIFY(!c.Known());
            for (const Stroke &s : strokes) {
                c.Push(s);
                QCOMPARE(c.Now().verdict, Verdict::Unknown);
                QCOMPARE(c.Now().stroke, -1);
            }
            QCOMPARE(c.Finish().verdict, Verdict::Unknown);
            for (const StrokeJudgement &s : c.Finish().strokes)
                QCOMPARE(s.verdict, Verdict::Unknown);
            QVERIFY(c.ModelStrokes().empty());
        }
        // Without any reference data at all, the same.
        QCOMPARE(JudgeWhole(nullptr, QStringLiteral("口"), kCell, strokes).verdict, Verdict::Unknown);
    }

    void oddStrokesAreJudgedWithoutFault()
    {
        // A tap, a stroke of one repeated point and a cell of no size still
        // give a verdict.
        const Stroke tap{QPointF(320, 140)};
        const Stroke still{QPointF(350, 150), QPointF(350, 150), QPointF(350, 150)};
        const Judgement j = JudgeWhole(Data(), QStringLiteral("口"), kCell, {tap, still, tap});
        QCOMPARE(j.strokes.size(), size_t(3));
        const Judgement none = JudgeWhole(Data(), QStringLiteral("口"), QRectF(10, 10, 0, 0), {tap, still, tap});
        QCOMPARE(none.strokes.size(), size_t(3));
    }

    void aChildsHand()
    {
        // Every stroke of 学 with a flick back at its end, the first stopping
        // a fifth short, the last running on, the points every 2 to 20
        // pixels: still right; with strokes 5 and 6 swapped, still wrong there.
        auto childish = [](const std::vector<Stroke> &strokes) {
            std::vector<Stroke> out;
            for (size_t i = 0; i < strokes.size(); ++i) {
                Stroke s = strokes[i];
                if (i == 0)
                    s.resize(std::max<size_t>(2, s.size() * 4 / 5));
                const QPointF dir = s.back() - s[s.size() - 2];
                const double len = std::hypot(dir.x(), dir.y());
                const QPointF unit = len > 0 ? dir / len : QPointF(1, 0);
                if (i + 1 == strokes.size())
                    s.push_back(s.back() + unit * 12);
                // A flick of 5 pixels turning back by 150 degrees.
                const double c = std::cos(2.62), sn = std::sin(2.62);
                s.push_back(s.back() + QPointF(c * unit.x() - sn * unit.y(), sn * unit.x() + c * unit.y()) * 5);
                Stroke uneven{s.front()};
                for (size_t k = 1; k < s.size(); ++k)
                    if (k % 3 != 1 || k + 1 == s.size())
                        uneven.push_back(s[k]);
                out.push_back(uneven);
            }
            return out;
        };
        const QString learn = QStringLiteral("学");
        QCOMPARE(JudgeWhole(Data(), learn, kCell, childish(Write(learn, InOrder(learn)))).verdict, Verdict::Correct);
        const Judgement swapped = JudgeWhole(Data(), learn, kCell, childish(Write(learn, {1, 2, 3, 4, 6, 5, 7, 8})));
        QCOMPARE(swapped.verdict, Verdict::Order);
        QCOMPARE(swapped.stroke, 4);
    }

    void longCells()
    {
        // A cell twice as wide as high: the character written square in its
        // middle, or stretched to fill it as a program drawing the reference
        // would, is judged as in a square cell.
        const QRectF wide(0, 0, 300, 150);
        const Reference *learn = Data()->Find(QStringLiteral("学"));
        auto place = [&](const std::vector<int> &order, bool stretch) {
            std::vector<Stroke> out;
            for (int n : order) {
                Stroke s;
                for (const QPointF &p : learn->strokes[n - 1])
                    s.push_back(stretch ? QPointF(p.x() / 109 * 300, p.y() / 109 * 150)
                                        : QPointF(75 + p.x() / 109 * 150, p.y() / 109 * 150));
                out.push_back(s);
            }
            return out;
        };
        for (const bool stretch : {false, true}) {
            QCOMPARE(
                JudgeWhole(Data(), QStringLiteral("学"), wide, place(InOrder(QStringLiteral("学")), stretch)).verdict,
                Verdict::Correct);
            const Judgement swapped
                = JudgeWhole(Data(), QStringLiteral("学"), wide, place({1, 2, 3, 5, 4, 6, 7, 8}, stretch));
            QCOMPARE(swapped.verdict, Verdict::Order);
            QCOMPARE(swapped.stroke, 3);
        }
    }

    void modelStrokesFillTheCell()
    {
        Checker c(Data(), QStringLiteral("口"), kCell);
        const std::vector<Stroke> model = c.ModelStrokes();
        QCOMPARE(model.size(), size_t(3));
        for (const Stroke &s : model)
            for (const QPointF &p : s)
                QVERIFY(kCell.contains(p));
        // Written exactly as shown, the model is right.
        QCOMPARE(JudgeWhole(Data(), QStringLiteral("口"), kCell, model).verdict, Verdict::Correct);
    }
};

QTEST_GUILESS_MAIN(TestStrokeCheck)
#include "test_strokecheck.moc"
