// Small files that claim much: PNG text chunks that inflate to megabytes, a
// JPEG header that declares far more pixels than its bytes hold, and the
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

} // namespace hostile
