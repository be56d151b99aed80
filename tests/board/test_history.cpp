// The stroke history: appends, undo and redo, copies, and the rule by which
// later edit and turn records move earlier strokes.
#include "board/PWRec.h"

#include <QRandomGenerator>
#include <QtTest>
#include <algorithm>

namespace {
TPathData Path(std::initializer_list<QPointF> pts)
{
    TPathData p;
    bool first = true;
    for (const QPointF &q : pts) {
        if (first)
            p.MoveTo(q);
        else
            p.LineTo(q);
        first = false;
    }
    return p;
}

const TPWMenuItem Pen = MakeMenuItem(pwPn, 0xFF000000, 4);

bool Near(const QPointF &a, const QPointF &b)
{
    return std::abs(a.x() - b.x()) < 1e-3 && std::abs(a.y() - b.y()) < 1e-3;
}

// The first way a stroke's points were found: every later record scanned
// for each stroke, the moves and turns multiplied in one at a time. Slow
// (the square of the history) but plainly right: the reference the
// one-walk gathering must agree with.
TPolygon ScannedPoints(const TPWRecArray &h, int r, bool &applied)
{
    TPolygon pts = h.Rec[size_t(r)].Points;
    TAr3x3 m = h.Rec[size_t(r)].Trans;
    applied = false;
    for (int j = r + 1; j <= h.p; ++j) {
        const TPWRec &e = h.Rec[size_t(j)];
        if (e.Menu.PenType == pwEdit) {
            for (qint32 idx : e.Lines)
                if (idx == r) {
                    m = MatMul(e.Trans, m);
                    applied = true;
                }
        } else if (IsTurnRec(e.Menu.PenType)) {
            m = MatMul(e.Trans, m);
            applied = true;
        }
    }
    if (applied)
        for (QPointF &pt : pts)
            pt = MatApply(pt, m);
    return pts;
}

// A random history as the board makes them: strokes, lasso moves of some
// earlier strokes (a stroke now and then listed twice), quarter turns of
// the picture, erase-alls, undo and redo (and new records over redo entries).
TPWRecArray RandomHistory(quint32 seed, int operations)
{
    QRandomGenerator rng(seed);
    TPWRecArray h;
    Single w = 320, hh = 200;
    for (int i = 0; i < operations; ++i) {
        const int op = int(rng.bounded(100));
        if (op < 45) {
            TPathData path;
            const int n = 1 + int(rng.bounded(4));
            for (int k = 0; k < n; ++k) {
                const QPointF pt(rng.bounded(double(w)), rng.bounded(double(hh)));
                if (k == 0)
                    path.MoveTo(pt);
                else
                    path.LineTo(pt);
            }
            h.RecAddLine(Pen, path);
        } else if (op < 65 && h.p >= 0) {
            TLines lines;
            const int n = 1 + int(rng.bounded(4));
            for (int k = 0; k < n; ++k)
                lines << qint32(rng.bounded(h.p + 1));
            std::sort(lines.begin(), lines.end());
            h.RecAddEdit(MatTranslate(Single(rng.bounded(41) - 20), Single(rng.bounded(41) - 20)), lines);
        } else if (op < 75) {
            h.RecAddTurn(rng.bounded(2) == 0, w, hh);
            std::swap(w, hh);
        } else if (op < 79) {
            h.RecAddEraseAll();
        } else if (op < 92) {
            if (h.RecCanUndo())
                h.RecUndo();
        } else if (h.RecCanRedo()) {
            h.RecRedo();
        }
        // A turn undone or redone changes the picture's orientation.
        if (h.RecTurn() % 2 == 0)
            w = 320, hh = 200;
        else
            w = 200, hh = 320;
    }
    return h;
}
} // namespace

class TestHistory : public QObject
{
    Q_OBJECT
private slots:
    void undoRedoAndNewStroke()
    {
        TPWRecArray h;
        h.RecInit();
        QVERIFY(!h.RecCanUndo());
        h.RecAddLine(Pen, Path({{1, 1}, {2, 2}}));
        QCOMPARE(h.p, 0);
        QCOMPARE(h.c, 0);
        h.RecUndo();
        QCOMPARE(h.p, -1);
        QCOMPARE(h.c, 0);
        QVERIFY(!h.RecCanUndo());
        QVERIFY(h.RecCanRedo());
        h.RecRedo();
        QCOMPARE(h.p, 0);
        h.RecUndo();
        // A new stroke discards the redo entry for good.
        h.RecAddLine(Pen, Path({{5, 5}}));
        QCOMPARE(h.p, 0);
        QCOMPARE(h.c, 0);
        QVERIFY(!h.RecCanRedo());
        QCOMPARE(h.Rec[0].Points.size(), 1);
        QCOMPARE(h.Rec[0].Points[0], QPointF(5, 5));
    }

    void emptyAppendsAddNothing()
    {
        TPWRecArray h;
        h.RecAddLine(Pen, TPathData());
        QCOMPARE(h.c, -1);
        h.RecAddEdit(MatTranslate(3, 4), TLines());
        QCOMPARE(h.c, -1);
        h.RecAddLine(Pen, Path({{0, 0}}));
        h.RecAddEdit(MatIdentity(), TLines{0});
        QCOMPARE(h.c, 0);
    }

    void capacityGrowsByHundred()
    {
        TPWRecArray h;
        QCOMPARE(h.Capacity(), 0);
        h.RecAddLine(Pen, Path({{0, 0}}));
        QCOMPARE(h.Capacity(), 100);
        for (int i = 1; i < 100; ++i)
            h.RecAddLine(Pen, Path({{double(i), 0}}));
        QCOMPARE(h.Capacity(), 100);
        h.RecAddLine(Pen, Path({{100, 0}}));
        QCOMPARE(h.p, 100);
        QCOMPARE(h.Capacity(), 200);
    }

    void moveThenTurnComposes()
    {
        // A 200 x 100 picture; a stroke moved by (10, 0), then the picture turned right.
        TPWRecArray h;
        h.RecAddLine(Pen, Path({{20, 30}}));
        h.RecAddEdit(MatTranslate(10, 0), TLines{0});
        QVERIFY(Near(h.RecPoints(0)[0], QPointF(30, 30)));
        h.RecAddTurn(true, 200, 100);
        // Turning right: (x, y) -> (H - y, x) for the W x H picture.
        QVERIFY(Near(h.RecPoints(0)[0], QPointF(100 - 30, 30)));
        QCOMPARE(h.RecTurn(), 1);
        // Undoing the turn leaves only the move.
        h.RecUndo();
        QVERIFY(Near(h.RecPoints(0)[0], QPointF(30, 30)));
        QCOMPARE(h.RecTurn(), 0);
        // A redo entry never moves a stroke.
        h.RecUndo();
        QVERIFY(Near(h.RecPoints(0)[0], QPointF(20, 30)));
    }

    void editOnlyMovesItsStrokesAndTwiceListedAppliesTwice()
    {
        TPWRecArray h;
        h.RecAddLine(Pen, Path({{0, 0}}));
        h.RecAddLine(Pen, Path({{5, 5}}));
        h.RecAddEdit(MatTranslate(1, 2), TLines{1, 1});
        QVERIFY(Near(h.RecPoints(0)[0], QPointF(0, 0)));
        QVERIFY(Near(h.RecPoints(1)[0], QPointF(7, 9)));
    }

    void fourTurnsAndLeftTurns_data()
    {
        QTest::addColumn<QString>("turns");
        QTest::addColumn<int>("net");
        QTest::newRow("none") << "" << 0;
        QTest::newRow("R") << "R" << 1;
        QTest::newRow("L") << "L" << 3;
        QTest::newRow("RRRR") << "RRRR" << 0;
        QTest::newRow("RL") << "RL" << 0;
        QTest::newRow("LLR") << "LLR" << 3;
    }
    void fourTurnsAndLeftTurns()
    {
        QFETCH(QString, turns);
        QFETCH(int, net);
        TPWRecArray h;
        Single w = 300, hh = 100;
        h.RecAddLine(Pen, Path({{10, 20}}));
        for (QChar c : turns) {
            h.RecAddTurn(c == QLatin1Char('R'), w, hh);
            std::swap(w, hh);
        }
        QCOMPARE(h.RecTurn(), net);
        if (net == 0)
            QVERIFY(Near(h.RecPoints(0)[0], QPointF(10, 20)));
    }

    void recCopyIsDeepAndKeepsRedo()
    {
        TPWRecArray src;
        src.RecAddLine(Pen, Path({{0, 0}, {1, 1}}));
        src.RecAddLine(Pen, Path({{2, 2}}));
        src.RecAddEdit(MatTranslate(3, 3), TLines{0, 1});
        src.RecUndo(); // the edit becomes a redo entry
        TPWRecArray dst;
        dst.RecAddLine(Pen, Path({{9, 9}}));
        RecCopy(src, dst);
        QCOMPARE(dst.p, 1);
        QCOMPARE(dst.c, 2);
        QCOMPARE(dst.Capacity(), 3); // slots beyond c are not copied
        QCOMPARE(dst.Rec[2].Lines, (TLines{0, 1}));
        QVERIFY(dst.RecCanRedo());
        dst.Rec[2].Lines[0] = 7;
        dst.Rec[0].Points[0] = QPointF(42, 42);
        QCOMPARE(src.Rec[2].Lines[0], 0);
        QCOMPARE(src.Rec[0].Points[0], QPointF(0, 0));

        TPWRecArray empty, target;
        target.RecAddLine(Pen, Path({{1, 1}}));
        RecCopy(empty, target);
        QCOMPARE(target.c, -1);
        QCOMPARE(target.Capacity(), 0);
    }

    void movesGatheredInOneWalkEqualTheScan()
    {
        for (quint32 seed = 1; seed <= 300; ++seed) {
            const TPWRecArray h = RandomHistory(seed, 20 + int(seed % 7) * 30);
            const StrokeMoves moves = h.RecMoves();
            for (int r = 0; r <= h.c; ++r) {
                if (!IsStrokeRec(h.Rec[size_t(r)].Menu.PenType))
                    continue;
                bool applied = false;
                const TPolygon want = ScannedPoints(h, r, applied);
                const TPolygon got = h.RecPoints(r, moves);
                const QString where = QStringLiteral("seed %1, record %2 of %3").arg(seed).arg(r).arg(h.p);
                QVERIFY2(moves.IsMoved(r) == applied, qPrintable(where));
                QCOMPARE(got.size(), want.size());
                for (qsizetype k = 0; k < got.size(); ++k) {
                    // The turns between moves are multiplied in runs, so the
                    // last bits may differ; a wrong matrix is pixels away.
                    QVERIFY2(std::abs(got[k].x() - want[k].x()) < 1e-2 && std::abs(got[k].y() - want[k].y()) < 1e-2,
                             qPrintable(where));
                    // A stroke nothing moves keeps its points to the bit.
                    if (!applied)
                        QCOMPARE(got[k], want[k]);
                }
                // One record asked for alone agrees with the whole walk.
                if (seed % 10 == 0)
                    QCOMPARE(h.RecPoints(r), got);
            }
        }
    }

    void matrices()
    {
        QVERIFY(MatIsIdentity(MatIdentity()));
        QVERIFY(!MatIsIdentity(MatTranslate(0, 1e-7f)));
        // B is applied first, then A.
        const TAr3x3 m = MatMul(MatTranslate(10, 0), MatRotate(Single(M_PI / 2)));
        QVERIFY(Near(MatApply(QPointF(1, 0), m), QPointF(10, 1)));
        // The turn about the centre puts the centre of a W x H picture at (H/2, W/2).
        const TAr3x3 t = MatTurnAt(150, 50, Single(M_PI / 2));
        QVERIFY(Near(MatApply(QPointF(150, 50), t), QPointF(50, 150)));
        QVERIFY(Near(MatApply(QPointF(0, 0), t), QPointF(100, 0)));
    }
};

QTEST_APPLESS_MAIN(TestHistory)
#include "test_history.moc"
