// libFuzzer target for the TGA and PSD readers reading from a file. A file is
// read through a window of 256 KiB that moves with the reader, so only a
// larger file makes it move; the input is grown past that on its way to the
// disk. The file-based reading must give exactly what the same bytes give
// when read from memory.
//
// The input: five bytes of control, then the picture's bytes.
//   byte 0:    bit 0 the reader (0 TGA, 1 PSD); bits 1-7 KiB added beyond 256
//   bytes 1-2: where the gap goes into the picture's bytes (little-endian)
//   bytes 3-4: the gap's period: it repeats that many bytes found after it
//              (little-endian; 0 counts as 1)
// The file is the bytes before the gap, the gap, then the rest, so a header
// stays in front, pixel data repeats across the window's edges and a TGA
// footer stays at the end.
#include "imagefiles/FMXPSD.h"
#include "imagefiles/FMXTGA.h"
#include "platform/Errors.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace {

constexpr qsizetype ControlBytes = 5;
constexpr qsizetype WindowBytes = qsizetype(256) << 10;

QByteArray Grown(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data) + ControlBytes, qsizetype(size) - ControlBytes);
    const qsizetype at = std::min<qsizetype>(data[1] | (data[2] << 8), body.size());
    const qsizetype period = std::max(1, data[3] | (data[4] << 8));
    const qsizetype total = WindowBytes + qsizetype(data[0] >> 1) * 1024;
    const qsizetype gap = std::max<qsizetype>(0, total - body.size());
    // What the gap repeats: the bytes after it, else the bytes before it.
    QByteArray pattern = body.mid(at, period);
    if (pattern.isEmpty())
        pattern = body.left(period);
    if (pattern.isEmpty())
        pattern = QByteArray(1, '\0');
    QByteArray file;
    file.reserve(body.size() + gap);
    file += body.left(at);
    for (qsizetype n = 0; n < gap; n += pattern.size())
        file += pattern.left(gap - n);
    file += body.mid(at);
    return file;
}

quint32 BE32(const char *p)
{
    const auto *u = reinterpret_cast<const uchar *>(p);
    return (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | u[3];
}

// Huge declared sizes only slow the fuzzer down; the size limit has its own test.
bool Small(const QByteArray &file, bool psd)
{
    if (psd)
        return file.size() < 22 || quint64(BE32(file.constData() + 14)) * BE32(file.constData() + 18) <= (1u << 20);
    if (file.size() < 16)
        return true;
    const auto *u = reinterpret_cast<const uchar *>(file.constData());
    return qint64(u[12] | (u[13] << 8)) * (u[14] | (u[15] << 8)) <= (1 << 20);
}

const QString &FilePath()
{
    static const QString path = [] {
        const QString p = QDir::tempPath() + QStringLiteral("/fuzz_largefile-%1").arg(::getpid());
        std::atexit([] { QFile::remove(FilePath()); });
        return p;
    }();
    return path;
}

void Same(const ImageReadResult &a, const QImage &imgA, const ImageReadResult &b, const QImage &imgB)
{
    if (a.status != b.status || a.reason != b.reason)
        std::abort();
    if (a.status != ImageReadStatus::Rejected && imgA != imgB)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < size_t(ControlBytes))
        return 0;
    const bool psd = data[0] & 1;
    const QByteArray file = Grown(data, size);
    if (!Small(file, psd))
        return 0;
    {
        QFile out(FilePath());
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(file) != file.size())
            return 0;
    }
    QImage fromMemory, fromFile;
    try {
        if (psd) {
            const ImageReadResult m = ReadPSDData(file, fromMemory);
            const ImageReadResult f = ReadPSDFile(FilePath(), fromFile);
            Same(m, fromMemory, f, fromFile);
        } else {
            TTGAParamsVals params;
            params.ResetInfo();
            const ImageReadResult m = ReadTGAData(file, fromMemory, params);
            QString author;
            const ImageReadResult f = ReadTGAFile(FilePath(), fromFile, author);
            Same(m, fromMemory, f, fromFile);
            if (author != QString::fromLocal8Bit(params.fTGA_Author))
                std::abort();
        }
    } catch (const FileError &) {
        // The file just written could not be opened: nothing to compare.
    }
    return 0;
}
