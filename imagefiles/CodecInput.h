// What Qt's image codecs are given to read, so that a small file costs what
// its pixels cost: a PNG without its text chunks (libpng inflates every one
// of them, up to 8 MB each, whatever the reader asks for), the few text keys
// a caller wants read on their own with a bound, and a header's declared size
// checked against the bytes that must hold it before anything is allocated.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <QSize>
#include <QString>
#include <QStringList>

#include <vector>

// A PNG read from source (open, random access) as it is but for its tEXt,
// zTXt and iTXt chunks and whatever follows IEND. Anything that is not a PNG
// passes unchanged. Source must outlive it.
class PngWithoutText : public QIODevice
{
public:
    explicit PngWithoutText(QIODevice *source);

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_size; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    struct Piece {
        qint64 at; // where it starts in this device
        qint64 from; // where in the source
        qint64 length;
    };
    QIODevice *m_source;
    std::vector<Piece> m_pieces;
    qint64 m_size = 0;
};

// The values of the text chunks of a PNG whose keyword is one of keys, each
// inflated (zTXt, compressed iTXt) no further than maxBytes; a value longer
// than that is left out, and so is any but a key's first chunk.
QHash<QString, QString> PngTextValues(const QByteArray &png, const QStringList &keys, int maxBytes);

// Whether bytes of a file in format ("png", "jpg", "bmp"; others always
// fit) can hold a picture of the declared size, however well compressed:
// deflate makes at most 1032 bytes of one, a JPEG codes every 8 x 8 block of
// its first component in at least one bit, a BMP stored without run-length
// encoding holds every row. The header is read again from device's start,
// which is left where it was. A false comes with the reason for the user.
bool CodecDataHolds(const QByteArray &format, QIODevice *device, const QSize &declared, qint64 bytes,
                    QString *reason);
