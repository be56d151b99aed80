// Kept lessons through the main window: the strokes of pictures, words and
// the white board come back in a new window sharing the store, each
// picture's with its file; undo and redo go on where they were; after a
// crash the lesson comes back where it was.
#include "app/MainFrm.h"
#include "settings/Settings.h"
#include "store/LessonStore.h"
#include "tiles/MetroButton.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

namespace {
void SavePicture(const QString &path, QRgb colour)
{
    QImage img(120, 80, QImage::Format_RGB32);
    img.fill(colour);
    QVERIFY(img.save(path));
}

// A window over a store in a folder of its own, as the program makes them.
struct Lesson {
    LessonStore store;
    std::unique_ptr<TWBDMainFrm> w;
    QStringList problems;
    explicit Lesson(const QString &db)
    {
        QObject::connect(&store, &LessonStore::Problem, [this](const QString &m) { problems << m; });
        store.Open(db);
        QCoreApplication::processEvents();
        if (!store.IsOpen())
            qWarning() << "the store did not open:" << problems;
        w = std::make_unique<TWBDMainFrm>();
        w->SetLessonStore(&store);
        w->show();
    }
    bool crashed = false; // ends as a killed program would: not marked as closed
    ~Lesson()
    {
        w.reset();
        if (!crashed)
            store.MarkCleanExit();
    }
    TPWImage &board() { return *w->PWImage; }
    void stroke(QPointF a, QPointF b)
    {
        board().ZoomReset();
        board().PWMouseDown(Single(a.x()), Single(a.y()));
        board().PWMouseMove(Single(b.x()), Single(b.y()));
        board().PWMouseUp(Single(b.x()), Single(b.y()));
    }
    bool open(const QString &path)
    {
        w->ImageOpen(path);
        return QTest::qWaitFor([&] { return !w->IsListing(); }, 20000);
    }
    int strokes() { return board().PWRecArray().p + 1; }
};
} // namespace

class TestLessons : public QObject
{
    Q_OBJECT
    QTemporaryDir m_config;

private slots:
    void init()
    {
        SetSettingsFolder(m_config.path());
        SetDefaultSettings();
        WriteSetupIni();
        TWBDMainFrm::MessageSink = [](const QString &) {};
        TWBDMainFrm::QuestionSink = [](const QString &) { return true; };
    }

    void cleanup()
    {
        TWBDMainFrm::MessageSink = nullptr;
        TWBDMainFrm::QuestionSink = nullptr;
    }

    // A picture's strokes belong to its file: a worksheet copied into two
    // classes' folders keeps each class's own; a renamed one takes its
    // strokes along; a changed one starts clean.
    void picturesBelongToTheirFiles()
    {
        QTemporaryDir dir;
        const QString db = dir.filePath("data/lessons.db");
        QVERIFY(QDir().mkpath(dir.filePath("class1")) && QDir().mkpath(dir.filePath("class2")));
        SavePicture(dir.filePath("class1/sheet.png"), 0xFFFFC0C0);
        QVERIFY(QFile::copy(dir.filePath("class1/sheet.png"), dir.filePath("class2/sheet.png")));
        SavePicture(dir.filePath("class2/other.png"), 0xFFC0C0FF);
        {
            Lesson l(db);
            QVERIFY(l.open(dir.filePath("class1/sheet.png")));
            l.stroke({10, 10}, {60, 40});
            l.stroke({20, 50}, {80, 50});
            QVERIFY(l.open(dir.filePath("class2/sheet.png")));
            QCOMPARE(l.strokes(), 0);
            l.stroke({30, 30}, {90, 30});
            QVERIFY2(l.store.Flush() || (QTest::qWait(100), false), qPrintable(l.problems.join(QLatin1Char('\n'))));
        }
        QVERIFY(QFile::rename(dir.filePath("class1/sheet.png"), dir.filePath("class1/renamed.png")));
        {
            Lesson l(db);
            QVERIFY(l.open(dir.filePath("class2/sheet.png")));
            QCOMPARE(l.strokes(), 1);
            QVERIFY(l.open(dir.filePath("class1/renamed.png")));
            QCOMPARE(l.strokes(), 2);
            l.stroke({40, 20}, {40, 70}); // drawn on where it was taken along
            QVERIFY(l.open(dir.filePath("class2/other.png")));
            QCOMPARE(l.strokes(), 0);
            SavePicture(dir.filePath("class2/sheet.png"), 0xFFC0FFC0);
            QVERIFY(l.open(dir.filePath("class2/sheet.png")));
            QCOMPARE(l.strokes(), 0);
            QVERIFY(l.store.Flush());
        }
        Lesson l(db);
        QVERIFY(l.open(dir.filePath("class1/renamed.png")));
        QCOMPARE(l.strokes(), 3);
    }

    // After a crash the lesson comes back as a reopen shows it: the strip on
    // the current picture's page, its tile lit, its strokes on the board.
    void resumeShowsTheCurrentPicturesPage()
    {
        QTemporaryDir dir;
        const QString db = dir.filePath("data/lessons.db");
        for (int i = 0; i < 30; ++i)
            SavePicture(dir.filePath(QStringLiteral("p%1.png").arg(i, 2, 10, QLatin1Char('0'))),
                        0xFF000000u | uint(i * 8));
        int count = 0;
        {
            Lesson l(db);
            l.w->resize(1024, 728);
            QVERIFY(l.open(dir.filePath("p00.png")));
            count = l.w->PictureCount;
            QVERIFY(count > 0 && count < 25);
            l.w->PictureSelect(25);
            l.stroke({10, 10}, {60, 40});
            QVERIFY(l.store.Flush());
            l.crashed = true;
        }
        Lesson l(db);
        l.w->resize(1024, 728);
        QVERIFY(!l.store.LastSession().cleanExit);
        l.w->ResumeLastLesson();
        QVERIFY(QTest::qWaitFor([&] { return !l.w->IsListing(); }, 20000));
        QCOMPARE(l.w->PictureIndex, 25);
        QCOMPARE(l.strokes(), 1);
        QCOMPARE(l.w->PictureCount, count);
        QCOMPARE(l.w->PicturePage, 25 / count);
        for (int i = 0; i < count; ++i)
            QCOMPARE(l.w->PictureButton[size_t(i)]->Color(), i == 25 % count ? MetroLime : 0xFFFFFFFFu);
    }

    // Undo and redo go on after the program was closed; the white board and
    // the words of a list keep theirs too.
    void undoRedoAfterRestartAndWords()
    {
        QTemporaryDir dir;
        const QString db = dir.filePath("data/lessons.db");
        const QString list = dir.filePath("words.txt");
        {
            QFile f(list);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("cat\ndog\n");
        }
        {
            Lesson l(db);
            l.stroke({10, 10}, {60, 40}); // the white board
            l.stroke({20, 50}, {80, 50});
            l.board().PWUndo();
            QVERIFY(l.open(list));
            l.w->PictureSelect(1);
            l.stroke({100, 100}, {300, 200});
            QVERIFY2(l.store.Flush() || (QTest::qWait(100), false), qPrintable(l.problems.join(QLatin1Char('\n'))));
        }
        Lesson l(db);
        QCOMPARE(l.board().PWRecArray().p, 0);
        QCOMPARE(l.board().PWRecArray().c, 1);
        l.board().PWRedo();
        QCOMPARE(l.strokes(), 2);
        QVERIFY(l.open(list));
        QCOMPARE(l.strokes(), 0); // "cat"
        l.w->PictureSelect(1);
        QCOMPARE(l.strokes(), 1); // "dog"
    }

    // Forgetting asks first; a No keeps everything, a Yes empties the store.
    void forgetAsksFirst()
    {
        QTemporaryDir dir;
        const QString db = dir.filePath("data/lessons.db");
        QStringList asked;
        for (const bool yes : {false, true}) {
            {
                Lesson l(db);
                l.stroke({10, 10}, {60, 40});
                TWBDMainFrm::QuestionSink = [&](const QString &q) {
                    asked << q;
                    return yes;
                };
                l.w->ForgetKeptStrokes();
                QVERIFY(l.store.Flush());
            }
            Lesson l(db);
            QCOMPARE(l.strokes(), yes ? 0 : 1);
        }
        QCOMPARE(asked.size(), 2);
        QVERIFY(asked[0].startsWith(QStringLiteral("Forget the strokes kept")));
    }

    // After a crash the lesson's picture was replaced by something that is
    // no picture: the start tells so and stays on the white board.
    void resumeWithAChangedPicture()
    {
        QTemporaryDir dir;
        const QString db = dir.filePath("data/lessons.db");
        const QString pic = dir.filePath("pic.png");
        SavePicture(pic, 0xFFFFC0C0);
        {
            LessonStore store;
            QVERIFY(store.Open(db));
            store.SetSession(pic, 0);
            QVERIFY(store.Flush());
        } // no clean exit: as after kill -9
        {
            QFile f(pic);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(3000, '\x5A'));
        }
        QStringList messages;
        TWBDMainFrm::MessageSink = [&](const QString &m) { messages << m; };
        Lesson l(db);
        l.w->ResumeLastLesson();
        QVERIFY(l.w->isWBrd);
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].contains(QStringLiteral("pic.png")), qPrintable(messages[0]));
    }

    // A run that ended while it brought its lesson back does not lead the
    // next start into it again: the white board, and a notice naming the file.
    void resumeThatEndedTheRunIsNotTriedAgain()
    {
        QTemporaryDir dir;
        const QString db = dir.filePath("data/lessons.db");
        const QString pic = dir.filePath("pic.png");
        SavePicture(pic, 0xFFFFC0C0);
        {
            LessonStore store;
            QVERIFY(store.Open(db));
            store.SetSession(pic, 0);
        } // a crash
        {
            Lesson l(db);
            l.w->ResumeLastLesson();
            QVERIFY(QTest::qWaitFor([&] { return !l.w->IsListing(); }, 20000));
            QVERIFY(!l.w->isWBrd);
            l.crashed = true; // killed while the strip's thumbnails were made
        }
        {
            Lesson l(db);
            l.w->ResumeLastLesson();
            QVERIFY(l.w->isWBrd);
            QVERIFY(l.w->PictureFiles.Files.isEmpty());
            auto *notice = l.w->findChild<QLabel *>(QStringLiteral("SaveNotice"));
            QVERIFY(notice);
            QTRY_VERIFY(notice->isVisible());
            QVERIFY2(notice->text().contains(QStringLiteral("pic.png")), qPrintable(notice->text()));
            QVERIFY2(!notice->text().contains(QStringLiteral("is back")), qPrintable(notice->text()));
        }
        // Closed cleanly on the white board: the next start is a plain one.
        Lesson l(db);
        QVERIFY(l.store.LastSession().cleanExit);
    }

    // A store that had to be moved aside at start is told in the window,
    // though the store opened before the window listened.
    void startNoticesReachTheWindow()
    {
        QTemporaryDir dir;
        const QString db = dir.filePath("data/lessons.db");
        const QString pic = dir.filePath("pic.png");
        SavePicture(pic, 0xFFFFC0C0);
        QVERIFY(QDir().mkpath(dir.filePath("data")));
        {
            QFile f(db);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(5000, '\x5a'));
        }
        LessonStore store;
        QVERIFY(store.Open(db));
        TWBDMainFrm w;
        w.SetLessonStore(&store);
        w.show();
        auto *notice = w.findChild<QLabel *>(QStringLiteral("SaveNotice"));
        QVERIFY(notice);
        QTRY_VERIFY(notice->isVisible());
        QVERIFY2(notice->text().contains(QStringLiteral("lessons-damaged-")), qPrintable(notice->text()));
        // A second program on the same file is told in its window why its strokes are not kept.
        LessonStore second;
        QVERIFY(!second.Open(db));
        TWBDMainFrm w2;
        w2.SetLessonStore(&second);
        w2.show();
        auto *notice2 = w2.findChild<QLabel *>(QStringLiteral("SaveNotice"));
        QTRY_VERIFY(notice2->isVisible());
        QVERIFY2(notice2->text().contains(QStringLiteral("another window")), qPrintable(notice2->text()));
        store.MarkCleanExit();
    }

    // Switched off, nothing comes back and nothing is kept.
    void switchedOff()
    {
        QTemporaryDir dir;
        const QString db = dir.filePath("data/lessons.db");
        {
            Lesson l(db);
            l.stroke({10, 10}, {60, 40});
            QVERIFY2(l.store.Flush() || (QTest::qWait(100), false), qPrintable(l.problems.join(QLatin1Char('\n'))));
        }
        Settings().isKeepStrokes = false; // the window reads its settings file
        WriteSetupIni();
        {
            Lesson l(db);
            QCOMPARE(l.strokes(), 0);
            l.stroke({10, 10}, {60, 40});
            l.stroke({10, 20}, {60, 40});
            QVERIFY2(l.store.Flush() || (QTest::qWait(100), false), qPrintable(l.problems.join(QLatin1Char('\n'))));
        }
        Settings().isKeepStrokes = true;
        WriteSetupIni();
        Lesson l(db);
        QCOMPARE(l.strokes(), 1);
    }
};

QTEST_MAIN(TestLessons)
#include "test_lessons.moc"
