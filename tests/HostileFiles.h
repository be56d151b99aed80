// Small files that claim much: PNG text chunks that inflate to megabytes,
// headers that declare far more pixels than their files hold, and the
// process's peak memory to see what reading them cost.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QList>
#include <QtEndian>

#include <sys/resource.h>
#include <zlib.h>

namespace hostile {

// The most memory this process has held so far.
inline qint64 PeakBytes()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return qint64(u.ru_maxrss) * 1024;
}

inline QByteArray Chunk(const char *type, const QByteArray &data)
{
    QByteArray c(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), c.data());
    const QByteArray body = QByteArray(type, 4) + data;
    c += body;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()))),
                          crc.data());
    return c + crc;
}

inline QByteArray Deflated(const QByteArray &raw)
{
    uLongf size = compressBound(uLong(raw.size()));
    QByteArray out(qsizetype(size), '\0');
    compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(raw.constData()),
              uLong(raw.size()), 9);
    out.truncate(qsizetype(size));
    return out;
}

// Text of 7.9 MB (just under libpng's own limit of a chunk) deflated to 7.7 KB.
inline const QByteArray &DeflatedBomb()
{
    static const QByteArray bomb = Deflated(QByteArray(7900000, 'A'));
    return bomb;
}

// A zTXt chunk whose text inflates to 7.9 MB.
inline QByteArray ZtxtBomb(const QByteArray &key) { return Chunk("zTXt", key + QByteArray(2, '\0') + DeflatedBomb()); }

inline QByteArray TextChunk(const QByteArray &key, const QByteArray &value)
{
    return Chunk("tEXt", key + '\0' + value);
}

// An iTXt chunk, its UTF-8 text compressed or not.
inline QByteArray ItxtChunk(const QByteArray &key, const QByteArray &value, bool compressed)
{
    const QByteArray head = key + '\0' + char(compressed ? 1 : 0) + '\0' + '\0' + '\0';
    return Chunk("iTXt", head + (compressed ? Deflated(value) : value));
}

// img as a PNG with the given chunks before its pixels (where even asking
// its size meets them) and more after them, before IEND.
inline QByteArray PngWith(const QImage &img, const QList<QByteArray> &before, const QList<QByteArray> &after = {})
{
    QByteArray png;
    {
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        QImageWriter(&b, "png").write(img);
    }
    const qsizetype ihdrEnd = 8 + 25;
    const qsizetype iendAt = png.size() - 12;
    QByteArray out = png.left(ihdrEnd);
    for (const QByteArray &c : before)
        out += c;
    out += png.mid(ihdrEnd, iendAt - ihdrEnd);
    for (const QByteArray &c : after)
        out += c;
    return out + png.mid(iendAt);
}

// A PNG of 64 x 48 pixels with count text chunks of 7.9 MB each, under
// keys of their own (so that none replaces another), half before the pixels
// and half after: 60 KB of file, 60 MB and more of text for a reader that
// inflates it.
inline QByteArray PngTextBomb(int count = 8)
{
    QImage img(64, 48, QImage::Format_RGB32);
    img.fill(qRgb(200, 40, 40));
    QList<QByteArray> before, after;
    for (int i = 0; i < count; ++i)
        (i % 2 ? after : before) << ZtxtBomb("Comment" + QByteArray::number(i));
    return PngWith(img, before, after);
}

// A small JPEG whose frame header declares width x height: a few hundred
// bytes of a picture that would need gigabytes.
inline QByteArray JpegDeclaring(int width, int height)
{
    QImage img(32, 32, QImage::Format_RGB32);
    img.fill(qRgb(90, 160, 60));
    QByteArray jpeg;
    {
        QBuffer b(&jpeg);
        b.open(QIODevice::WriteOnly);
        QImageWriter(&b, "jpeg").write(img);
    }
    const qsizetype sof = jpeg.indexOf("\xFF\xC0");
    if (sof >= 0) {
        qToBigEndian<quint16>(quint16(height), jpeg.data() + sof + 5);
        qToBigEndian<quint16>(quint16(width), jpeg.data() + sof + 7);
    }
    return jpeg;
}

// A PNG whose header declares width x height RGB pixels, followed by a few
// rows of them.
inline QByteArray PngDeclaring(int width, int height)
{
    QByteArray ihdr(13, '\0');
    qToBigEndian<quint32>(quint32(width), ihdr.data());
    qToBigEndian<quint32>(quint32(height), ihdr.data() + 4);
    ihdr[8] = 8; // bits a sample
    ihdr[9] = 2; // RGB
    QByteArray rows;
    for (int y = 0; y < 4; ++y)
        rows += '\0' + QByteArray(3 * width, '\x60');
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", ihdr) + Chunk("IDAT", Deflated(rows))
           + Chunk("IEND", QByteArray());
}

// A BMP whose header declares width x height pixels of 32 bits, stored as
// they are, followed by a kilobyte of them.
inline QByteArray BmpDeclaring(int width, int height)
{
    QByteArray head(54, '\0');
    char *h = head.data();
    const quint32 pixels = quint32(width) * quint32(height) * 4;
    h[0] = 'B';
    h[1] = 'M';
    qToLittleEndian<quint32>(54 + pixels, h + 2);
    qToLittleEndian<quint32>(54, h + 10);
    qToLittleEndian<quint32>(40, h + 14);
    qToLittleEndian<qint32>(width, h + 18);
    qToLittleEndian<qint32>(height, h + 22);
    qToLittleEndian<quint16>(1, h + 26);
    qToLittleEndian<quint16>(32, h + 28);
    qToLittleEndian<quint32>(pixels, h + 34);
    return head + QByteArray(1024, '\x10');
}

} // namespace hostile
