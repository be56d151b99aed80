/*
 * Converts between file names as the system keeps them (bytes) and QStrings, and wraps the POSIX
 * calls that take such names. FileNameFromBytes decodes each longest run of well-formed UTF-8 as
 * text and turns each byte that starts no such sequence into the single code unit 0xDC00 plus that
 * byte. FileNameBytes walks the string, encodes the text between such units as UTF-8 and writes
 * each unit back as its byte, so the two functions undo each other. The working-folder, stat and
 * folder-listing helpers below pass names only through these two functions.
 */
#include "platform/FileName.h"

#include <QDir>

#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr char16_t EscapeBase = 0xDC00;

// A byte kept as such: a low surrogate of that range standing alone, not
// the second half of a character beyond U+FFFF.
bool IsEscape(QStringView name, qsizetype i)
{
    const char16_t c = name[i].unicode();
    // A low surrogate that follows a high one is the second half of a real character decoded from
    // a four-byte sequence, so it is text, not a kept byte.
    return c >= EscapeBase + 0x80 && c <= EscapeBase + 0xFF && (i == 0 || !name[i - 1].isHighSurrogate());
}

// The length of the well-formed UTF-8 sequence at p (RFC 3629: no overlong
// forms, no surrogates, nothing past U+10FFFF); 0 when there is none.
qsizetype Utf8SequenceAt(const unsigned char *p, qsizetype left)
{
    const unsigned char b = p[0];
    if (b < 0x80)
        return 1;
    qsizetype n = 0;
    // The bounds on the second byte keep out overlong and out-of-range forms. For example, 0xE0
    // 0x9F 0x80 would be an overlong U+07C0, so after 0xE0 the second byte must be at least 0xA0.
    // After 0xED it must be at most 0x9F, which keeps out U+D800..U+DFFF, and after 0xF4 it must
    // be at most 0x8F, which keeps out anything past U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF; // the second byte's range
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        if (b == 0xE0)
            lo = 0xA0;
        else if (b == 0xED)
            hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        if (b == 0xF0)
            lo = 0x90;
        else if (b == 0xF4)
            hi = 0x8F;
    } else {
        // The bytes 0x80..0xC1 and 0xF5..0xFF never begin a sequence.
        return 0;
    }
    // A sequence cut off by the end of the name counts as none, so its lead byte is kept as a byte
    // on its own.
    if (left < n || p[1] < lo || p[1] > hi)
        return 0;
    for (qsizetype i = 2; i < n; ++i)
        if (p[i] < 0x80 || p[i] > 0xBF)
            return 0;
    return n;
}
} // namespace

QString FileNameFromBytes(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype size = bytes.size();
    QString name;
    name.reserve(size);
    qsizetype i = 0;
    while (i < size) {
        // Runs of well-formed UTF-8 are decoded as such.
        qsizetype run = i;
        while (run < size) {
            const qsizetype n = Utf8SequenceAt(p + run, size - run);
            if (n == 0)
                break;
            run += n;
        }
        if (run > i)
            name += QString::fromUtf8(reinterpret_cast<const char *>(p + i), run - i);
        if (run < size) {
            // Only the one byte that failed is kept as a code unit; the next round of the loop
            // tries UTF-8 again from the byte after it. For example, "caf\xE9.jpg" gives "caf",
            // U+DCE9, ".jpg".
            name += QChar(char16_t(EscapeBase + p[run]));
            ++run;
        }
        i = run;
    }
    return name;
}

QByteArray FileNameBytes(const QString &name)
{
    QByteArray bytes;
    bytes.reserve(name.size());
    qsizetype from = 0;
    // The loop runs one step past the end so that the text after the last kept byte is also
    // written out. At each kept byte, the text since the previous one goes out as UTF-8 and then
    // the byte itself.
    for (qsizetype i = 0; i <= name.size(); ++i) {
        if (i < name.size() && !IsEscape(name, i))
            continue;
        bytes += QStringView(name).mid(from, i - from).toUtf8();
        if (i < name.size())
            bytes += char(name[i].unicode() - EscapeBase);
        from = i + 1;
    }
    return bytes;
}

QString DisplayFileName(const QString &name)
{
    QString shown = name;
    // Each position is tested in name rather than in shown, so a replacement never changes how the
    // following unit is judged; both strings have the same length.
    for (qsizetype i = 0; i < shown.size(); ++i)
        if (IsEscape(name, i))
            shown[i] = QChar::ReplacementCharacter;
    return shown;
}

QString AbsoluteFileName(const QString &path)
{
    if (path.isEmpty() || QDir::isAbsolutePath(path))
        return QDir::cleanPath(path);
    QByteArray here(4096, Qt::Uninitialized);
    // getcwd fails with ERANGE when the buffer is too short, so the buffer doubles until the path
    // fits. Any other failure falls back to Qt's idea of the current folder.
    while (!::getcwd(here.data(), size_t(here.size()))) {
        if (errno != ERANGE)
            return QDir::cleanPath(QDir::currentPath() + QLatin1Char('/') + path);
        here.resize(here.size() * 2);
    }
    // The working folder is decoded through FileNameFromBytes, so any non-UTF-8 bytes in it are
    // kept as well.
    return QDir::cleanPath(FileNameFromBytes(here.constData()) + QLatin1Char('/') + path);
}

FileKind FileKindOf(const QString &path)
{
    struct stat st;
    // stat follows links, so a link to a file is Ordinary and a link that leads nowhere is
    // Missing.
    if (path.isEmpty() || ::stat(FileNameBytes(path).constData(), &st) != 0)
        return FileKind::Missing;
    if (S_ISREG(st.st_mode))
        return FileKind::Ordinary;
    if (S_ISDIR(st.st_mode))
        return FileKind::Folder;
    return FileKind::Other;
}

QStringList FolderEntryNames(const QString &folder, bool *readable)
{
    DIR *d = ::opendir(FileNameBytes(folder).constData());
    if (readable)
        *readable = d != nullptr;
    QStringList names;
    if (!d)
        return names;
    while (const dirent *e = ::readdir(d)) {
        const QByteArrayView n(e->d_name);
        if (n != "." && n != "..")
            names << FileNameFromBytes(n);
    }
    ::closedir(d);
    return names;
}
