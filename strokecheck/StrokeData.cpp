/*
 * Decodes the stroke reference file into pairs of character and Reference, and picks which file
 * path to read. ParseStrokeData checks a 16-byte header (magic, version, count), walks an index of
 * code point and offset pairs, and reads each record at its offset with a fresh ByteReader. It
 * stops at the first inconsistency with a reason string. ByteReader keeps a sticky failed flag, so
 * a run of reads can be checked once after a loop. fail() sets the reason and returns false, so
 * each error path is a single return.
 */
#include "StrokeData.h"

#include <QDir>
#include <QFileInfo>

#include <cstring>

namespace tw::strokecheck {

namespace {

// Eight bytes with no terminator, compared with memcmp over sizeof, never as a string.
constexpr char kMagic[8] = {'T', 'W', 'S', 'T', 'R', 'O', 'K', 'E'};
constexpr quint32 kVersion = 1;
// Half units of the 109 x 109 box.
constexpr double kQuant = 2.0;

// Reads little-endian integers without ever passing the end; a read past it
// makes the reader fail for good.
class ByteReader
{
public:
    // A start outside 0..size leaves the reader failed from the outset, so every read returns 0.
    ByteReader(const QByteArray &b, qsizetype at) : m_data(b), m_at(at) { m_ok = at >= 0 && at <= b.size(); }
    bool ok() const { return m_ok; }
    quint8 u8()
    {
        if (!m_ok || m_at + 1 > m_data.size()) {
            m_ok = false;
            return 0;
        }
        return quint8(m_data[m_at++]);
    }
    quint32 u32()
    {
        if (!m_ok || m_at + 4 > m_data.size()) {
            m_ok = false;
            return 0;
        }
        quint32 v = 0;
        // Builds the value from the highest byte down, so the bytes 01 00 00 00 give 1.
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | quint8(m_data[m_at + i]);
        m_at += 4;
        return v;
    }

private:
    // Held by reference: the reader must not outlive the byte array it reads.
    const QByteArray &m_data;
    qsizetype m_at;
    bool m_ok = true;
};

bool fail(QString *reason, const QString &why)
{
    if (reason)
        *reason = why;
    return false;
}

} // namespace

bool ParseStrokeData(const QByteArray &bytes, std::vector<std::pair<QString, Reference>> *out, QString *reason)
{
    out->clear();
    if (bytes.size() < 16 || std::memcmp(bytes.constData(), kMagic, sizeof kMagic) != 0)
        return fail(reason, QStringLiteral("it is not a stroke data file"));
    ByteReader head(bytes, 8);
    const quint32 version = head.u32();
    const quint32 count = head.u32();
    if (version != kVersion)
        return fail(reason,
                    QStringLiteral("its version %1 is not the one this program reads (%2)").arg(version).arg(kVersion));
    // Each character takes an index entry of 8 bytes and at least 7 of record.
    if (count == 0 || qint64(count) * 15 > bytes.size() - 16)
        return fail(reason, QStringLiteral("it is cut short (%1 characters announced)").arg(count));
    // Bounded because count was just checked against the file size; 100 characters need at least
    // 1516 bytes.
    out->reserve(count);
    quint32 lastCode = 0;
    for (quint32 i = 0; i < count; ++i) {
        const quint32 code = head.u32();
        const quint32 offset = head.u32();
        if (!head.ok())
            return fail(reason, QStringLiteral("its index is cut short"));
        // Strictly rising codes also rule out duplicates; the first entry may hold any code.
        if (code <= lastCode && i > 0)
            return fail(reason, QStringLiteral("its index is out of order at entry %1").arg(i));
        if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return fail(reason, QStringLiteral("entry %1 is not a character").arg(i));
        lastCode = code;
        // A record must start past the index; with count 3 the first allowed offset is 40.
        if (offset < 16 + qint64(count) * 8 || offset >= quint32(bytes.size()))
            return fail(reason, QStringLiteral("entry %1 points outside the file").arg(i));
        ByteReader r(bytes, offset);
        // The three header bytes are read first and checked once together.
        const int strokes = r.u8();
        const int variants = r.u8();
        const int grade = r.u8();
        if (!r.ok())
            return fail(reason,
                        QStringLiteral("U+%1 runs past the end of the file").arg(code, 4, 16, QLatin1Char('0')));
        if (strokes == 0)
            return fail(reason, QStringLiteral("U+%1 has no strokes").arg(code, 4, 16, QLatin1Char('0')));
        Reference ref;
        ref.grade = grade;
        ref.strokes.resize(strokes);
        for (Stroke &s : ref.strokes) {
            const int points = r.u8();
            // A short read leaves the remaining strokes empty; the check after the variant loop
            // reports it.
            if (!r.ok())
                break;
            if (points < 2)
                return fail(
                    reason,
                    QStringLiteral("U+%1 has a stroke of fewer than two points").arg(code, 4, 16, QLatin1Char('0')));
            s.reserve(points);
            for (int p = 0; p < points; ++p) {
                // Each coordinate is one byte in half units, so the byte 218 becomes 109.0.
                const double x = r.u8() / kQuant;
                const double y = r.u8() / kQuant;
                s.emplace_back(x, y);
            }
        }
        for (int v = 0; v < variants; ++v) {
            std::vector<int> order(strokes);
            std::vector<bool> seen(strokes, false);
            for (int &k : order) {
                k = r.u8();
                if (!r.ok())
                    break;
                // seen rejects a repeated index, so each stored order is a permutation of the
                // strokes.
                if (k >= strokes || seen[k])
                    return fail(reason, QStringLiteral("U+%1 has an order that is not one of its strokes")
                                            .arg(code, 4, 16, QLatin1Char('0')));
                seen[k] = true;
            }
            ref.variants.push_back(std::move(order));
        }
        if (!r.ok())
            return fail(reason,
                        QStringLiteral("U+%1 runs past the end of the file").arg(code, 4, 16, QLatin1Char('0')));
        // Zero, surrogates and values above 0x10FFFF were rejected above, so this is a valid
        // scalar value.
        const char32_t c = code;
        out->emplace_back(QString::fromUcs4(&c, 1), std::move(ref));
    }
    return true;
}

QString DefaultStrokeDataPath(const QString &programDir, const QString &buildPath, const QString &fromProgram)
{
    // An installed program reads the file its package put beside it; one in
    // the build tree the file the build made.
    QString installed = QDir::cleanPath(QDir(programDir).filePath(fromProgram));
    // The installed path wins whenever that file exists, or when there is no existing build file;
    // only otherwise is the build path returned.
    if (QFileInfo::exists(installed) || buildPath.isEmpty() || !QFileInfo::exists(buildPath))
        return installed;
    return buildPath;
}

} // namespace tw::strokecheck
