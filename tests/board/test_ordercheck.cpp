// The stroke-order check on the board: what the pen-order pen writes in a
// word's cells is marked as it is written, from the history alone (undo,
// redo, a replay, a history given back, a turn), never in the layers; a
// wrong stroke shows the one it should have been for a moment; Show Order
// draws the models and clears.
#include "board/PWImage.h"
#include "strokecheck/StrokeCheck.h"

#include <QMouseEvent>
#include <QtTest>

namespace sc = tw::strokecheck;

namespace {
// Characters of two strokes each, in the references' 109-unit box.
const std::vector<std::pair<QString, sc::Reference>> Synthetic = {
    {QStringLiteral("十"), {{{{15, 50}, {95, 50}}, {{55, 10}, {55, 100}}}, {}}},
    {QStringLiteral("二"), {{{{30, 35}, {80, 35}}, {{15, 80}, {95, 80}}}, {}}},
};

std::shared_ptr<const sc::ReferenceSet> Refs() { return sc::ReferenceSet::FromReferences(Synthetic); }

TOrderReferences Source(std::shared_ptr<const sc::ReferenceSet> refs = Refs())
{
    return [refs] { return refs; };
}

// One written stroke: reference stroke `ref` of the character in `cell`,
// backwards when asked, as points of the word picture.
struct Written {
    int cell = 0;
    int ref = 0; // -1: a stroke like none of them
    bool backwards = false;
};

QVector<QPointF> Points(const QString &ch, const Written &w)
{
    if (w.ref < 0) // a stroke like none of the character's: a short slant in the cell's corner
        return {QPointF(w.cell * 500 + 400, 400), QPointF(w.cell * 500 + 440, 430), QPointF(w.cell * 500 + 470, 470)};
    for (const auto &[c, r] : Synthetic)
        if (c == ch && size_t(w.ref) < r.strokes.size()) {
            const QPointF a = r.strokes[size_t(w.ref)].front(), b = r.strokes[size_t(w.ref)].back();
            QVector<QPointF> pts;
            for (int i = 0; i <= 16; ++i) {
                const double t = w.backwards ? 1 - i / 16.0 : i / 16.0;
                pts << QPointF(w.cell * 500 + (a.x() + (b.x() - a.x()) * t) * 500 / 109,
                               (a.y() + (b.y() - a.y()) * t) * 500 / 109);
            }
            return pts;
        }
    // A character without a reference: a plain stroke across its cell.
    return {QPointF(w.cell * 500 + 100, 250), QPointF(w.cell * 500 + 400, 250)};
}

// A board showing a word at zoom 1, so that its control and picture coordinates agree.
struct Board {
    TPWImage b;
    explicit Board(const QString &word, TOrderReferences source = Source())
    {
        b.resize(int(word.size()) * 500, 500);
        b.show();
        b.SetWord(word);
        b.SetOrderReferences(std::move(source));
        b.SetCrPen(MakeMenuItem(pwFuMk, 0, 20));
        b.ZoomReset();
        b.PWImageBitmapUpdate();
    }
    void write(const QVector<QPointF> &pts)
    {
        b.ZoomReset();
        b.PWMouseDown(Single(pts[0].x()), Single(pts[0].y()));
        for (int i = 1; i < pts.size(); ++i)
            b.PWMouseMove(Single(pts[i].x()), Single(pts[i].y()));
        b.PWMouseUp(Single(pts.last().x()), Single(pts.last().y()));
    }
    const std::vector<TOrderCell> &marks() { return b.Document().OrderMarks(); }
};

// The cells' marks as numbers: for each cell with a mark, its index, then
// the written strokes (0-based, in the order written) whose numbers are
// ringed, then -1 when its hanamaru shows.
QList<int> Summary(const std::vector<TOrderCell> &marks, const QList<QPointF> &starts)
{
    QList<int> out;
    for (const TOrderCell &c : marks) {
        out << c.Index;
        for (const TOrderWrong &w : c.Wrong) {
            int k = 0; // the stroke that starts there (the board keeps single precision)
            while (k < starts.size() && QLineF(starts[k], w.At).length() > 0.01)
                ++k;
            out << (k < starts.size() ? k : -2);
        }
        if (c.Done)
            out << -1;
    }
    return out;
}

bool Near(const std::vector<TOrderCell> &a, const std::vector<TOrderCell> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].Index != b[i].Index || a[i].Done != b[i].Done || a[i].Wrong.size() != b[i].Wrong.size())
            return false;
        for (size_t k = 0; k < a[i].Wrong.size(); ++k)
            if (QLineF(a[i].Wrong[k].At, b[i].Wrong[k].At).length() > 0.01)
                return false;
    }
    return true;
}

int RedPixels(const QImage &img, const QRect &r)
{
    int n = 0;
    const QRect in = r & img.rect();
    for (int y = in.top(); y <= in.bottom(); ++y)
        for (int x = in.left(); x <= in.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            n += c.red() > 180 && c.green() < 90 && c.blue() < 90;
        }
    return n;
}
} // namespace

Q_DECLARE_METATYPE(Written)

class TestOrderCheck : public QObject
{
    Q_OBJECT
private slots:
    void verdictsAsWritten_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QList<Written>>("strokes");
        // After each stroke, the summary of the marks (see Summary).
        QTest::addColumn<QList<QList<int>>>("after");
        using L = QList<int>;
        QTest::newRow("right") << "十" << QList<Written>{{0, 0}, {0, 1}} << QList<L>{{}, {0, -1}};
        QTest::newRow("first two swapped") << "十" << QList<Written>{{0, 1}, {0, 0}} << QList<L>{{0, 0}, {0, 0, 1}};
        QTest::newRow("first stroke backwards")
            << "十" << QList<Written>{{0, 0, true}, {0, 1}} << QList<L>{{0, 0}, {0, 0}};
        QTest::newRow("one stroke too many")
            << "十" << QList<Written>{{0, 0}, {0, 1}, {0, -1}} << QList<L>{{}, {0, -1}, {0, 2}};
        QTest::newRow("second cell on its own") << "十二" << QList<Written>{{0, 0}, {0, 1}, {1, 1}, {1, 0}}
                                                << QList<L>{{}, {0, -1}, {0, -1, 1, 2}, {0, -1, 1, 2, 3}};
        QTest::newRow("unknown character never marked")
            << "あ" << QList<Written>{{0, 0}, {0, 1}, {0, 0}} << QList<L>{{}, {}, {}};
    }
    void verdictsAsWritten()
    {
        QFETCH(QString, word);
        QFETCH(QList<Written>, strokes);
        QFETCH(QList<QList<int>>, after);
        Board board(word);
        QList<QPointF> starts;
        for (int i = 0; i < strokes.size(); ++i) {
            const QString ch = QString(word.at(strokes[i].cell));
            const QVector<QPointF> pts = Points(ch, strokes[i]);
            starts << pts.first();
            board.write(pts);
            QCOMPARE(Summary(board.marks(), starts), after[i]);
        }
    }

    // Undo takes a stroke's judgement back, redo brings it again; a replay,
    // the history given to a fresh board (a kept history, a word shown
    // again) and a turn show the same marks.
    void marksFollowTheHistory()
    {
        Board board(QStringLiteral("十"));
        board.write(Points(QStringLiteral("十"), {0, 1}));
        board.write(Points(QStringLiteral("十"), {0, 0}));
        const std::vector<TOrderCell> swapped = board.marks();
        QCOMPARE(swapped.size(), size_t(1));
        QCOMPARE(swapped[0].Wrong.size(), size_t(2));
        board.b.PWUndo();
        QCOMPARE(board.marks()[0].Wrong.size(), size_t(1));
        board.b.PWUndo();
        QVERIFY(board.marks().empty());
        board.b.PWRedo();
        board.b.PWRedo();
        QCOMPARE(board.marks(), swapped);
        board.b.RebuildAll();
        QCOMPARE(board.marks(), swapped);
        // Replay draws the strokes again without the marks, which come back when it ends.
        const QRect around = QRectF(swapped[0].Wrong[0].At - QPointF(40, 40), QSizeF(80, 80)).toAlignedRect();
        QVERIFY(RedPixels(board.b.Bitmap(), around) > 20);
        board.b.ReplayStart();
        QVERIFY(board.b.IsReplaying());
        QCOMPARE(RedPixels(board.b.Bitmap(), around), 0);
        board.b.ReplayAdvance(60000);
        QVERIFY(!board.b.IsReplaying());
        QCOMPARE(board.marks(), swapped);
        QVERIFY(RedPixels(board.b.Bitmap(), around) > 20);

        Board again(QStringLiteral("十"));
        again.b.SrcBitmapRecTextSet(QStringLiteral("十"), board.b.PWRecArray());
        QCOMPARE(again.marks(), swapped);
        // Marks are upright: a turned word keeps them on its strokes (to the
        // rounding of the turned points).
        again.b.SrcBitmapRotate(1);
        QVERIFY(Near(again.marks(), swapped));
        const QPointF ring = again.b.Document().OrderTransform().map(swapped[0].Wrong[0].At);
        QVERIFY(QLineF(ring, std::as_const(again.b).Document().History().RecPoints(0).first()).length() < 0.01);

        // After undoing the wrong strokes, the right ones earn the hanamaru.
        board.b.PWUndo();
        board.b.PWUndo();
        board.write(Points(QStringLiteral("十"), {0, 0}));
        board.write(Points(QStringLiteral("十"), {0, 1}));
        QCOMPARE(board.marks().size(), size_t(1));
        QVERIFY(board.marks()[0].Done && board.marks()[0].Wrong.empty());
        // An erase-all takes the strokes, and their marks, away.
        board.b.EraseAll();
        QVERIFY(board.marks().empty());
    }

    // The marks are drawn over the screen, never into the pen layer or the
    // display picture that saving writes.
    void marksAreNotStrokes()
    {
        Board on(QStringLiteral("十")), off(QStringLiteral("十"), {});
        for (Board *b : {&on, &off}) {
            b->write(Points(QStringLiteral("十"), {0, 1}));
            b->write(Points(QStringLiteral("十"), {0, 0}));
        }
        QCOMPARE(on.marks().size(), size_t(1));
        QVERIFY(off.marks().empty());
        QCOMPARE(on.b.PenBitmap(), off.b.PenBitmap());
        QCOMPARE(on.b.DspBitmap(), off.b.DspBitmap());
        const QPointF at = on.marks()[0].Wrong[0].At;
        const QRect around = QRectF(at - QPointF(40, 40), QSizeF(80, 80)).toAlignedRect();
        QVERIFY(RedPixels(on.b.Bitmap(), around) > 20);
        QCOMPARE(RedPixels(off.b.Bitmap(), around), 0);
        QCOMPARE(RedPixels(on.b.DspBitmap(), around), 0);
        // The mirror's picture carries them.
        QVERIFY(RedPixels(on.b.ViewBitmap(), around) > 20);
    }

    // The references are asked for at the first pen-order stroke in a cell,
    // once: without them nothing is marked and the writing goes on.
    void referencesAskedOnceWhenFirstNeeded()
    {
        int asked = 0;
        Board board(QStringLiteral("十"), [&asked] {
            ++asked;
            return std::shared_ptr<const sc::ReferenceSet>();
        });
        board.b.SetCrPen(MakeMenuItem(pwPn, 0xFF000000, 8));
        board.write(Points(QStringLiteral("十"), {0, 0}));
        QCOMPARE(asked, 0);
        board.b.SetCrPen(MakeMenuItem(pwFuMk, 0, 20));
        for (const Written &w : {Written{0, 1}, Written{0, 0}, Written{0, 1}})
            board.write(Points(QStringLiteral("十"), w));
        QCOMPARE(asked, 1);
        QVERIFY(board.marks().empty());
        QCOMPARE(board.b.PWRecArray().p, 3);
    }

    // A wrong stroke shows the reference stroke it should have been, and
    // only for a moment; a right one shows nothing.
    void hintForAMoment()
    {
        Board board(QStringLiteral("十"));
        board.write(Points(QStringLiteral("十"), {0, 1}));
        const std::vector<QPointF> &hint = board.b.OrderHint();
        QVERIFY(!hint.empty());
        // Reference stroke 0, the horizontal one, from left to right.
        QVERIFY(qAbs(hint.front().y() - hint.back().y()) < 1 && hint.front().x() < hint.back().x());
        QTRY_VERIFY_WITH_TIMEOUT(board.b.OrderHint().empty(), 10000);
        board.b.PWUndo();
        board.write(Points(QStringLiteral("十"), {0, 0}));
        QVERIFY(board.b.OrderHint().empty());
    }

    // Show Order draws each known cell's model strokes, numbered, in the
    // pen-order colours, then clears; a press ends it early. Nothing is recorded.
    void showOrderDrawsTheModelsThenClears()
    {
        Board board(QStringLiteral("十あ"));
        board.write(Points(QStringLiteral("十"), {0, 0}));
        const int records = board.b.PWRecArray().p;
        board.b.SetReplayPace(400);
        QVERIFY(board.b.ShowOrderStart(Refs()));
        QVERIFY(board.b.IsShowingOrder());
        board.b.ShowOrderAdvance(600); // the first stroke whole, the second half
        QCOMPARE(board.b.ShowOrderStrokes(), 2);
        const QColor second = QColor::fromRgba(OrderColor(2));
        const QImage shown = board.b.Bitmap();
        int found = 0;
        for (int y = 60; y < 200; ++y)
            found += shown.pixelColor(int(55 * 500 / 109), y) == second;
        QVERIFY(found > 10);
        for (int y = 330; y < 440; ++y)
            QVERIFY(shown.pixelColor(int(55 * 500 / 109), y) != second); // only half of it yet
        board.b.ShowOrderAdvance(3000);
        QVERIFY(!board.b.IsShowingOrder());
        QCOMPARE(board.b.PWRecArray().p, records);

        QVERIFY(board.b.ShowOrderStart(Refs()));
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(700, 250), QPointF(700, 250), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&board.b, &press);
        QVERIFY(!board.b.IsShowingOrder());
        QCOMPARE(board.b.PWRecArray().p, records);

        Board unknown(QStringLiteral("あ"));
        QVERIFY(!unknown.b.ShowOrderStart(Refs()));
        QVERIFY(!unknown.b.IsShowingOrder());
    }

#ifdef TW_STROKE_DATA_BUILD_PATH
    // The data file made by the build: 右 and 左 written as their models
    // stand earn the hanamaru; their first two strokes swapped are marked.
    void realData()
    {
        QString error;
        const auto refs = sc::ReferenceSet::Load(QStringLiteral(TW_STROKE_DATA_BUILD_PATH), &error);
        QVERIFY2(refs, qPrintable(error));
        const QString word = QStringLiteral("右左");
        const auto models = OrderModels(refs, WordCells(word, 2));
        QCOMPARE(models.size(), size_t(2));
        for (bool swap : {false, true}) {
            Board board(word, Source(refs));
            for (const auto &[box, strokes] : models) {
                std::vector<std::vector<QPointF>> order = strokes;
                if (swap)
                    std::swap(order[0], order[1]);
                for (const auto &s : order)
                    board.write(QVector<QPointF>(s.begin(), s.end()));
            }
            const std::vector<TOrderCell> &marks = board.marks();
            QCOMPARE(marks.size(), size_t(2));
            for (const TOrderCell &c : marks) {
                QCOMPARE(c.Done, !swap);
                QCOMPARE(c.Wrong.empty(), !swap);
            }
        }
    }
#endif
};

QTEST_MAIN(TestOrderCheck)
#include "test_ordercheck.moc"
