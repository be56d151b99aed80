/*
 * Builds the text keys under which histories are kept. A picture's key is read from its bytes, so
 * the same picture under another name finds the same strokes. Words and documents are keyed by a
 * hash of content the caller has already read, with the line or page number added. FileKey joins a
 * content key to an absolute path with '@', and SplitFileKey takes the two apart again at that
 * first '@'.
 */
#include "store/LessonStore.h"
#include "store/StoreImpl.h"

#include "platform/FileName.h"
#include "platform/OrdinaryFile.h"

#include <QCryptographicHash>
#include <QFile>

QString PictureKey(const QString &path, QString *error)
{
    QFile file;
    QString reason;
    // An ordinary file only: reading a pipe named like a picture could wait forever.
    if (!OpenOrdinaryFile(file, path, &reason)) {
        if (error)
            *error = reason;
        return {};
    }
    QCryptographicHash hash(QCryptographicHash::Sha1);
    qint64 size = 0;
    // One 64 KiB buffer, reused for every read, so a large picture is hashed without holding it
    // all in memory.
    QByteArray chunk(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(chunk.data(), chunk.size());
        if (n < 0) {
            if (error)
                *error = file.errorString();
            return {};
        }
        if (n == 0)
            break;
        hash.addData(QByteArrayView(chunk.constData(), n));
        size += n;
    }
    // The byte count and the SHA-1 in hex, as in "p:<size>:<40 hex digits>"; two files share a key
    // only when both agree.
    return QStringLiteral("p:") + QString::number(size) + QLatin1Char(':') + QString::fromLatin1(hash.result().toHex());
}

QString WordKey(const QByteArray &listContent, int line)
{
    return QStringLiteral("w:")
           + QString::fromLatin1(QCryptographicHash::hash(listContent, QCryptographicHash::Sha1).toHex())
           + QLatin1Char(':') + QString::number(line);
}

QString DocumentKey(const QByteArray &documentContent)
{
    return QStringLiteral("d:") + QString::number(documentContent.size()) + QLatin1Char(':')
           + QString::fromLatin1(QCryptographicHash::hash(documentContent, QCryptographicHash::Sha1).toHex());
}

QString PageKey(const QString &documentKey, int page) { return documentKey + QLatin1Char(':') + QString::number(page); }

// No content key holds a '@': the first one ends it.
QString FileKey(const QString &contentKey, const QString &path)
{
    return contentKey + QLatin1Char('@') + AbsoluteFileName(path);
}

bool SplitFileKey(const QString &key, QString *content, QString *file)
{
    // The first '@' is taken because a path may hold '@' itself.
    const qsizetype at = key.indexOf(QLatin1Char('@'));
    *content = at < 0 ? key : key.left(at);
    *file = at < 0 ? QString() : key.mid(at + 1);
    // A key without '@' is all content and no file, and the result is false.
    return at >= 0;
}

QString BoardKey() { return QStringLiteral("board"); }
