// The stroke-order check through the main window: the setting turns it on,
// a word list's cells are marked as the pen-order pen writes, the marks
// come back with a kept history after a restart, they stay out of saved
// pictures and go onto exported pages; a data file that cannot be read is
// told once; Show Order plays from its command and a key ends it.
#include "app/Handout.h"
#include "app/MainFrm.h"
#include "settings/Settings.h"
#include "store/LessonStore.h"
#include "strokecheck/StrokeCheck.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

namespace sc = tw::strokecheck;

namespace {
std::shared_ptr<const sc::ReferenceSet> Refs()
{
    return sc::ReferenceSet::FromReferences({
        {QStringLiteral("十"), {{{{15, 50}, {95, 50}}, {{55, 10}, {55, 100}}}, {}}},
    });
}

// Reference stroke `ref` of 十 in cell `cell`, as points of the word picture.
QVector<QPointF> Stroke(int cell, int ref)
{
    const QPointF a = ref == 0 ? QPointF(15, 50) : QPointF(55, 10), b = ref == 0 ? QPointF(95, 50) : QPointF(55, 100);
    QVector<QPointF> pts;
    for (int i = 0; i <= 16; ++i)
        pts << QPointF(cell * 500, 0) + (a + (b - a) * (i / 16.0)) * 500 / 109;
    return pts;
}

void Write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

struct Window {
    std::unique_ptr<TWBDMainFrm> w;
    explicit Window(LessonStore *store = nullptr, std::shared_ptr<const sc::ReferenceSet> refs = Refs())
    {
        w = std::make_unique<TWBDMainFrm>();
        if (refs)
            w->SetStrokeReferences(std::move(refs));
        if (store)
            w->SetLessonStore(store);
        w->show();
    }
    TPWImage &board() { return *w->PWImage; }
    bool open(const QString &path)
    {
        w->ImageOpen(path);
        return QTest::qWaitFor([&] { return !w->IsListing(); }, 20000);
    }
    void write(const QVector<QPointF> &pts)
    {
        board().SetCrPen(MakeMenuItem(pwFuMk, 0, 20));
        board().ZoomReset();
        board().PWMouseDown(Single(pts[0].x()), Single(pts[0].y()));
        for (int i = 1; i < pts.size(); ++i)
            board().PWMouseMove(Single(pts[i].x()), Single(pts[i].y()));
        board().PWMouseUp(Single(pts.last().x()), Single(pts.last().y()));
    }
    const std::vector<TOrderCell> &marks() { return board().Document().OrderMarks(); }
    QLabel *notice() { return w->findChild<QLabel *>(QStringLiteral("SaveNotice")); }
};

int RedPixels(const QImage &img, const QPointF &at)
{
    int n = 0;
    const QRect in = QRectF(at - QPointF(40, 40), QSizeF(80, 80)).toAlignedRect() & img.rect();
    for (int y = in.top(); y <= in.bottom(); ++y)
        for (int x = in.left(); x <= in.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            n += c.red() > 180 && c.green() < 90 && c.blue() < 90;
        }
    return n;
}
} // namespace

class TestStrokeOrder : public QObject
{
    Q_OBJECT
    QTemporaryDir m_config;
    QTemporaryDir m_dir;
    QString m_list;
    QStringList m_messages;

private slots:
    void initTestCase()
    {
        m_list = m_dir.filePath(QStringLiteral("words.txt"));
        Write(m_list, "十十\nあ\n");
    }
    void init()
    {
        SetSettingsFolder(m_config.path());
        SetDefaultSettings();
        Settings().isCheckStrokeOrder = true;
        WriteSetupIni();
        m_messages.clear();
        TWBDMainFrm::MessageSink = [this](const QString &m) { m_messages << m; };
        TWBDMainFrm::QuestionSink = [](const QString &) { return true; };
    }
    void cleanup()
    {
        TWBDMainFrm::MessageSink = nullptr;
        TWBDMainFrm::QuestionSink = nullptr;
    }

    // Off (the default), nothing is judged; turned on in the settings, the
    // window marks the cells.
    void theSettingTurnsItOn()
    {
        Settings().isCheckStrokeOrder = false;
        WriteSetupIni();
        {
            Window win;
            QVERIFY(win.open(m_list));
            win.write(Stroke(0, 1));
            QVERIFY(!win.board().Document().OrderCheckOn());
            QVERIFY(win.marks().empty());
        }
        Settings().isCheckStrokeOrder = true;
        WriteSetupIni();
        Window win;
        QVERIFY(win.open(m_list));
        win.write(Stroke(0, 1));
        QCOMPARE(win.marks().size(), size_t(1));
        QCOMPARE(win.marks()[0].Wrong.size(), size_t(1));
    }

    // Strokes kept across closing come back with the same marks, in each
    // word of the list; a word shown again shows its marks again.
    void marksAfterARestart()
    {
        const QString db = m_dir.filePath(QStringLiteral("data/lessons.db"));
        std::vector<TOrderCell> first, second;
        {
            LessonStore store;
            QVERIFY(store.Open(db));
            Window win(&store);
            QVERIFY(win.open(m_list));
            win.write(Stroke(0, 1)); // 十 swapped in the first cell
            win.write(Stroke(0, 0));
            win.write(Stroke(1, 0)); // right in the second
            win.write(Stroke(1, 1));
            first = win.marks();
            QCOMPARE(first.size(), size_t(2));
            QVERIFY(!first[0].Wrong.empty() && !first[0].Done);
            QVERIFY(first[1].Wrong.empty() && first[1].Done);
            win.w->PictureSelect(1);
            QVERIFY(win.marks().empty());
            win.w->PictureSelect(0);
            QCOMPARE(win.marks(), first);
            QVERIFY(store.Flush());
            store.MarkCleanExit();
        }
        LessonStore store;
        QVERIFY(store.Open(db));
        Window win(&store);
        QVERIFY(win.open(m_list));
        QCOMPARE(win.board().PWRecArray().p, 3);
        QCOMPARE(win.marks(), first);
        store.MarkCleanExit();
    }

    // A saved picture and the strokes layer of a PSD hold the strokes without the
    // marks; an exported page shows them.
    void savedWithoutExportedWith()
    {
        Window win;
        QVERIFY(win.open(m_list));
        win.write(Stroke(0, 1));
        QCOMPARE(win.marks().size(), size_t(1));
        const QPointF ring = win.marks()[0].Wrong[0].At;
        const QString png = win.w->ImageSaveToFile(m_dir.filePath(QStringLiteral("saved")), 2);
        QImage saved(png);
        QVERIFY(!saved.isNull());
        QCOMPARE(RedPixels(saved, ring), 0);
        // The strokes layer a PSD is written with.
        QCOMPARE(RedPixels(win.board().PenBitmap(), ring), 0);

        const QVector<THandoutEntry> entries = win.w->HandoutEntries();
        const QImage page = RenderHandoutEntry(entries[0], Settings().BkFont, nullptr, nullptr, [] { return Refs(); });
        QVERIFY(RedPixels(page, ring) > 20);
        QCOMPARE(RedPixels(RenderHandoutEntry(entries[0], Settings().BkFont), ring), 0);
    }

    // A data file that cannot be read is told once, naming it and why, at
    // the first check; the switch stays on, nothing is marked, the strokes
    // are recorded as ever.
    void unreadableDataToldOnce_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << QByteArray() << "is missing";
        QTest::newRow("damaged") << QByteArray("not stroke data at all") << "is damaged";
    }
    void unreadableDataToldOnce()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        const QString data = m_dir.filePath(QStringLiteral("strokes-%1.dat").arg(QTest::currentDataTag()));
        if (!content.isEmpty())
            Write(data, content);
        Window win(nullptr, nullptr);
        win.w->SetStrokeDataPath(data);
        QVERIFY(win.open(m_list));
        QLabel *notice = win.notice();
        QVERIFY(notice && !notice->isVisible());
        win.write(Stroke(0, 1));
        QTRY_VERIFY(notice->isVisible());
        QVERIFY2(notice->text().contains(QDir::toNativeSeparators(data) + QLatin1Char(' ') + reason),
                 qPrintable(notice->text()));
        const QString told = notice->text();
        notice->hide();
        win.write(Stroke(0, 0));
        win.write(Stroke(1, 1));
        win.w->MenuButtonClick(MakeMenuItem(pwShowOrder, 0xFFFFFFFF, 1));
        QCoreApplication::processEvents();
        QVERIFY2(!notice->isVisible(), qPrintable(notice->text()));
        QVERIFY(m_messages.isEmpty());
        QVERIFY(Settings().isCheckStrokeOrder);
        QVERIFY(win.marks().empty());
        QCOMPARE(win.board().PWRecArray().p, 2);
        QVERIFY(!told.isEmpty());
    }

    // Show Order from its command plays the word's models; a key ends it,
    // and it records nothing. On a picture it only says what it is for.
    void showOrderFromItsCommand()
    {
        Window win;
        QLabel *notice = win.notice();
        win.w->MenuButtonClick(MakeMenuItem(pwShowOrder, 0xFFFFFFFF, 1));
        QVERIFY(!win.board().IsShowingOrder());
        QTRY_VERIFY(notice->isVisible());
        QVERIFY(win.open(m_list));
        win.w->MenuButtonClick(MakeMenuItem(pwShowOrder, 0xFFFFFFFF, 1));
        QVERIFY(win.board().IsShowingOrder());
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
        QVERIFY(win.w->KeyDown(&key));
        QVERIFY(!win.board().IsShowingOrder());
        QCOMPARE(win.board().PWRecArray().p, -1);
        // The timer plays it to its end by itself.
        win.board().SetReplayPace(100);
        win.w->MenuButtonClick(MakeMenuItem(pwShowOrder, 0xFFFFFFFF, 1));
        QVERIFY(win.board().IsShowingOrder());
        QTRY_VERIFY_WITH_TIMEOUT(!win.board().IsShowingOrder(), 20000);
    }
};

QTEST_MAIN(TestStrokeOrder)
#include "test_strokeorder.moc"
