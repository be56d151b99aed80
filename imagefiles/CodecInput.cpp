#include "imagefiles/CodecInput.h"

#include <QCoreApplication>
#include <QtEndian>

#include <algorithm>

#define ZLIB_CONST
#include <zlib.h>

namespace {
constexpr char PngSignature[] = "\x89PNG\r\n\x1a\n";
constexpr qint64 SignatureBytes = 8;

bool IsText(const char *type)
{
    return std::equal(type, type + 4, "tEXt") || std::equal(type, type + 4, "zTXt")
           || std::equal(type, type + 4, "iTXt");
}

// A chunk's data length; -1 for one no PNG may hold.
qint64 ChunkLength(const char *header)
{
    const quint32 n = qFromBigEndian<quint32>(header);
    return n > 0x7FFFFFFFu ? -1 : qint64(n);
}

// A zlib stream inflated to at most maxBytes; false when it holds more, or
// is damaged or incomplete.
bool InflateBounded(const char *data, qint64 size, int maxBytes, QByteArray &out)
{
    out.resize(maxBytes + 1);
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return false;
    z.next_in = reinterpret_cast<const Bytef *>(data);
    z.avail_in = uInt(size);
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    const int rc = inflate(&z, Z_FINISH);
    const qint64 made = qint64(out.size()) - z.avail_out;
    inflateEnd(&z);
    if (rc != Z_STREAM_END || made > maxBytes)
        return false;
    out.truncate(made);
    return true;
}

// A text chunk's value, when its keyword is wanted. False for a chunk that
// is not well formed or holds more than maxBytes.
bool TextValue(const char *type, const char *data, qint64 size, int maxBytes, QString &value)
{
    const char *end = data + size;
    const char *nul = std::find(data, end, '\0');
    if (nul == end)
        return false;
    const char *p = nul + 1;
    if (std::equal(type, type + 4, "tEXt")) {
        if (end - p > maxBytes)
            return false;
        value = QString::fromLatin1(p, end - p);
        return true;
    }
    QByteArray raw;
    if (std::equal(type, type + 4, "zTXt")) {
        if (p == end || *p != 0 || !InflateBounded(p + 1, end - p - 1, maxBytes, raw))
            return false;
        value = QString::fromLatin1(raw);
        return true;
    }
    // iTXt: compressed or not, the method, a language tag, a translated
    // keyword, then UTF-8 text.
    if (end - p < 2)
        return false;
    const bool compressed = p[0] != 0;
    if (compressed && p[1] != 0)
        return false;
    p += 2;
    for (int skip = 0; skip < 2; ++skip) {
        p = std::find(p, end, '\0');
        if (p == end)
            return false;
        ++p;
    }
    if (compressed) {
        if (!InflateBounded(p, end - p, maxBytes, raw))
            return false;
    } else {
        if (end - p > maxBytes)
            return false;
        raw = QByteArray(p, end - p);
    }
    value = QString::fromUtf8(raw);
    return true;
}
} // namespace

PngWithoutText::PngWithoutText(QIODevice *source) : m_source(source)
{
    const qint64 total = source->size();
    const auto keep = [this](qint64 from, qint64 length) {
        if (length <= 0)
            return;
        if (!m_pieces.empty() && m_pieces.back().from + m_pieces.back().length == from)
            m_pieces.back().length += length;
        else
            m_pieces.push_back({m_size, from, length});
        m_size += length;
    };
    char head[8];
    if (!source->seek(0) || source->read(head, SignatureBytes) != SignatureBytes
        || !std::equal(head, head + SignatureBytes, PngSignature)) {
        keep(0, total);
    } else {
        keep(0, SignatureBytes);
        // Chunk by chunk, reading only their headers. A chunk cut short by
        // the file's end is kept (a picture whose download broke off shows
        // what it has), unless it is text.
        qint64 pos = SignatureBytes;
        while (pos < total) {
            if (!source->seek(pos) || source->read(head, 8) != 8)
                break;
            const qint64 length = ChunkLength(head);
            if (length < 0)
                break;
            const qint64 whole = 12 + length;
            if (!IsText(head + 4))
                keep(pos, std::min(whole, total - pos));
            if (std::equal(head + 4, head + 8, "IEND"))
                break;
            pos += whole;
        }
    }
    source->seek(0);
    // Unbuffered: pos() is where readData goes on.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 PngWithoutText::readData(char *data, qint64 maxSize)
{
    qint64 done = 0;
    qint64 at = pos();
    auto piece = std::upper_bound(m_pieces.begin(), m_pieces.end(), at,
                                  [](qint64 v, const Piece &p) { return v < p.at; });
    if (piece == m_pieces.begin())
        return 0;
    --piece;
    while (done < maxSize && piece != m_pieces.end()) {
        const qint64 inside = at - piece->at;
        const qint64 n = std::min(maxSize - done, piece->length - inside);
        if (n <= 0) {
            ++piece;
            continue;
        }
        // Within a piece the source is already there: no seek, which would
        // throw away a file's read-ahead.
        const qint64 from = piece->from + inside;
        if (m_source->pos() != from && !m_source->seek(from))
            return done ? done : -1;
        const qint64 got = m_source->read(data + done, n);
        if (got <= 0)
            return done ? done : -1;
        done += got;
        at += got;
        if (got < n)
            break;
    }
    return done;
}

QHash<QString, QString> PngTextValues(const QByteArray &png, const QStringList &keys, int maxBytes)
{
    QHash<QString, QString> found;
    if (png.size() < SignatureBytes || !std::equal(png.constData(), png.constData() + SignatureBytes, PngSignature))
        return found;
    const char *d = png.constData();
    qint64 pos = SignatureBytes;
    QStringList seen;
    while (png.size() - pos >= 12) {
        const qint64 length = ChunkLength(d + pos);
        if (length < 0 || png.size() - pos - 12 < length)
            break;
        const char *type = d + pos + 4;
        const char *data = d + pos + 8;
        if (std::equal(type, type + 4, "IEND"))
            break;
        if (IsText(type)) {
            // PNG keywords are Latin-1, at most 79 bytes.
            const char *nul = std::find(data, data + std::min<qint64>(length, 80), '\0');
            const QString key = QString::fromLatin1(data, nul - data);
            if (keys.contains(key) && !seen.contains(key)) {
                seen << key;
                QString value;
                if (TextValue(type, data, length, maxBytes, value))
                    found.insert(key, value);
            }
        }
        pos += 12 + length;
    }
    return found;
}

namespace {
// The bits a PNG's pixel takes by its header (depth times channels); 1 when
// there is no such header.
int PngBitsPerPixel(const QByteArray &head)
{
    // The signature, then IHDR: width, height, bit depth, colour type.
    if (head.size() < SignatureBytes + 18 || !head.startsWith(QByteArray(PngSignature, SignatureBytes))
        || head.mid(12, 4) != "IHDR")
        return 1;
    const int depth = quint8(head[24]);
    int channels = 1;
    switch (quint8(head[25])) {
    case 2: channels = 3; break; // RGB
    case 4: channels = 2; break; // grey and alpha
    case 6: channels = 4; break; // RGBA
    default: break; // grey, palette
    }
    return std::max(1, depth * channels);
}

// The bytes of a BMP's pixels, when they are stored as they are (run-length
// encoded ones may skip any part of the picture); 0 when not known.
qint64 BmpPixelBytes(const QByteArray &head, qint64 w, qint64 h)
{
    if (head.size() < 34 || !head.startsWith("BM") || qFromLittleEndian<quint32>(head.constData() + 14) < 40)
        return 0;
    const int bits = qFromLittleEndian<quint16>(head.constData() + 28);
    const quint32 compression = qFromLittleEndian<quint32>(head.constData() + 30);
    if (compression != 0 && compression != 3)
        return 0;
    return h * ((w * bits + 31) / 32 * 4);
}
} // namespace

bool CodecDataHolds(const QByteArray &format, QIODevice *device, const QSize &declared, qint64 bytes, QString *reason)
{
    if (declared.isEmpty())
        return true; // the codec itself says what is wrong
    const qint64 w = declared.width(), h = declared.height();
    // The reader has read on from the header by now; it goes on where it was.
    const qint64 at = device->pos();
    QByteArray head;
    if (device->seek(0))
        head = device->read(64);
    device->seek(at);
    qint64 least = 0;
    if (format == "png")
        least = h * ((w * PngBitsPerPixel(head) + 7) / 8) / 1032;
    else if (format == "jpg" || format == "jpeg")
        least = ((w + 7) / 8) * ((h + 7) / 8) / 8;
    else if (format == "bmp")
        least = BmpPixelBytes(head, w, h);
    if (bytes >= least)
        return true;
    if (reason)
        *reason = QCoreApplication::translate(
                      "Files", "the file is too short for the picture its header describes (%1 x %2 pixels)")
                      .arg(w)
                      .arg(h);
    return false;
}
