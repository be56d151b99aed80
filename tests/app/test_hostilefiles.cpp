// Files that claim much and hold little cost what their pixels cost: PNG text
// that would inflate to megabytes is never inflated (on the board, in a
// thumbnail, in the shared cache), a JPEG header declaring more than its bytes
// can hold is refused before anything is allocated, and the strip and the
// board read a file as the same kind, the one its name says. Each case looks
// at the process's peak memory, so each runs in a process that has read
// nothing large before.
#include "../HostileFiles.h"
#include "app/PictureFiles.h"
#include "app/SharedThumbnails.h"
#include "imagefiles/FMXBitmapEx.h"
#include "imagefiles/JpegEighth.h"
#include "platform/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

namespace {
void Write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// What reading took beyond what the process held before, in MiB.
struct PeakGrowth {
    const qint64 before = hostile::PeakBytes();
    qint64 mib() const { return (hostile::PeakBytes() - before) >> 20; }
};

// Pictures as large as the program accepts, as main sets it.
constexpr int AllocationLimitMiB = 1024;
// What a picture of a few thousand pixels may cost, with room for the
// codecs' own tables.
constexpr qint64 SmallCostMiB = 40;
} // namespace

class TestHostileFiles : public QObject
{
    Q_OBJECT
    QTemporaryDir m_cache;
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_cache.path()));
        QImageReader::setAllocationLimit(AllocationLimitMiB);
        SetShareThumbnails(true);
    }

    // A picture with 8 text chunks of 7.9 MB each, half before its pixels:
    // the board reads its pixels and none of its text.
    void pngTextIsNotReadForTheBoard()
    {
        const QString path = m_dir.filePath("board.png");
        Write(path, hostile::PngTextBomb());
        const PeakGrowth peak;
        TFMXBitmapEx bmp;
        bmp.LoadFromFileEx(path, 0);
        QCOMPARE(bmp.size(), QSize(64, 48));
        QCOMPARE(bmp.pixel(10, 10), qRgb(200, 40, 40));
        QVERIFY2(bmp.textKeys().isEmpty(), qPrintable(bmp.textKeys().join(QLatin1Char(' '))));
        QVERIFY2(peak.mib() < SmallCostMiB, qPrintable(QString::number(peak.mib())));
    }

    // The same picture's thumbnail, made and then taken from the cache.
    void pngTextIsNotReadForItsThumbnail()
    {
        const QString path = m_dir.filePath("strip.png");
        Write(path, hostile::PngTextBomb());
        const PeakGrowth peak;
        for (int round = 0; round < 2; ++round) {
            QString error;
            const QImage tile = MakeThumbnail(path, &error);
            QVERIFY2(!tile.isNull(), qPrintable(error));
            QVERIFY(qRed(tile.pixel(45, 45)) > 180);
        }
        QVERIFY(!FindSharedThumbnail(SharedThumbnailKeyOf(path)).isNull());
        QVERIFY2(peak.mib() < SmallCostMiB, qPrintable(QString::number(peak.mib())));
    }

    // Entries of the shared cache, which anyone may write, read no text but
    // their own keys, each within a bound: a valid entry carrying text bombs
    // is used without them; one whose URI is a bomb is no entry of ours.
    void cacheEntryTextIsBounded()
    {
        const QString path = m_dir.filePath("cached.png");
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(qRgb(30, 30, 220));
        QVERIFY(picture.save(path));
        const SharedThumbnailKey key = SharedThumbnailKeyOf(path);
        const QString entry = SharedThumbnailRoot() + "/normal/" + key.name;
        QVERIFY(QDir().mkpath(QFileInfo(entry).absolutePath()));
        QImage thumb(40, 30, QImage::Format_RGB32);
        thumb.fill(qRgb(20, 200, 20));
        const QByteArray mtime = QByteArray::number(key.mtime);
        // The keys in each form a writer may give them: plain, compressed,
        // in UTF-8; bombs before and after the pixels.
        const QList<QByteArray> bombs{hostile::ZtxtBomb("Comment"), hostile::ZtxtBomb("Description"),
                                      hostile::ZtxtBomb("Thumb::Size")};
        const PeakGrowth peak;
        for (const bool compressed : {false, true}) {
            QList<QByteArray> keys{hostile::ItxtChunk("Thumb::URI", key.uri, compressed),
                                   hostile::TextChunk("Thumb::MTime", mtime)};
            Write(entry, hostile::PngWith(thumb, keys + bombs, bombs));
            const QImage found = FindSharedThumbnail(key);
            QVERIFY(!found.isNull());
            QCOMPARE(found.pixel(5, 5), qRgb(20, 200, 20));
            QVERIFY2(found.text("Comment").isEmpty() && found.text("Thumb::Size").isEmpty(),
                     qPrintable(found.textKeys().join(QLatin1Char(' '))));
        }
        // A URI of 7.9 MB matches nothing and is not inflated beyond the bound.
        Write(entry, hostile::PngWith(thumb, {hostile::ZtxtBomb("Thumb::URI"), hostile::TextChunk("Thumb::MTime", mtime)}));
        QVERIFY(FindSharedThumbnail(key).isNull());
        QVERIFY2(peak.mib() < SmallCostMiB, qPrintable(QString::number(peak.mib())));
    }

    // Headers of a few hundred bytes declaring pictures of hundreds of
    // megabytes, four of each (a folder of them): refused by the eighth
    // reader, for the strip and on the board, with the reason, before
    // anything of that size is made.
    void headersDeclaringMoreThanTheyHold_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("JPEG 65500 x 65500") << "huge.jpg" << hostile::JpegDeclaring(65500, 65500);
        QTest::newRow("JPEG 8000 x 8000") << "large.jpg" << hostile::JpegDeclaring(8000, 8000);
        QTest::newRow("PNG 8000 x 8000") << "large.png" << hostile::PngDeclaring(8000, 8000);
        QTest::newRow("BMP 6000 x 6000") << "large.bmp" << hostile::BmpDeclaring(6000, 6000);
    }

    void headersDeclaringMoreThanTheyHold()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, file);
        QVERIFY(file.size() < 2000);
        const PeakGrowth peak;
        QVERIFY(ReadJpegEighth(file).isNull());
        for (int i = 0; i < 4; ++i) {
            const QString path = m_dir.filePath(QString::number(i) + name);
            Write(path, file);
            QString error;
            QVERIFY(MakeThumbnail(path, &error).isNull());
            QVERIFY2(error.contains("too short for the picture"), qPrintable(error));
            TFMXBitmapEx bmp;
            try {
                bmp.LoadFromFileEx(path, 0);
                QFAIL("read");
            } catch (const FileError &e) {
                QVERIFY2(e.message().contains("too short for the picture"), qPrintable(e.message()));
            }
        }
        QVERIFY2(peak.mib() < SmallCostMiB, qPrintable(QString::number(peak.mib())));
    }

    // One verdict for the strip and the board: a file is read as what its
    // name says, so XPM data named .png and a PNG named .jpg get no thumbnail,
    // as the board does not open them either.
    void readByNameInTheStripAndOnTheBoard_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("XPM named .png") << "xpm.png" << QByteArray("xpm");
        QTest::newRow("PNG named .jpg") << "png.jpg" << QByteArray("png");
        QTest::newRow("BMP named .png") << "bmp.png" << QByteArray("bmp");
    }

    void readByNameInTheStripAndOnTheBoard()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        const QString path = m_dir.filePath(name);
        QImage img(30, 20, QImage::Format_RGB32);
        img.fill(qRgb(240, 200, 0));
        QVERIFY(img.save(path, format.constData()));
        SetShareThumbnails(false);
        QString error;
        const QImage tile = MakeThumbnail(path, &error);
        SetShareThumbnails(true);
        QVERIFY(tile.isNull());
        QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));
        TFMXBitmapEx bmp;
        QVERIFY_THROWS_EXCEPTION(FileError, bmp.LoadFromFileEx(path, 0));
    }
};

QTEST_MAIN(TestHostileFiles)
#include "test_hostilefiles.moc"
