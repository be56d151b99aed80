// File names as the system keeps them: bytes. Most are UTF-8, but a file
// copied from an old camera card or a Windows share may hold a Latin-1 byte
// (0xE9 for "é"), and Qt's own listing skips such a name while its encoding
// turns it into another name. These keep every name: bytes that are not
// UTF-8 stand for themselves as the code points U+DC80..U+DCFF (which no
// UTF-8 name decodes to), and go back to the same bytes when the file is
// opened. Every name the program gives to the system, or takes from it,
// goes through here rather than QFile::encodeName and decodeName.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The name for these bytes: UTF-8 decoded, any other byte kept as above.
QString FileNameFromBytes(QByteArrayView bytes);
// The bytes of a name, the inverse of FileNameFromBytes.
QByteArray FileNameBytes(const QString &name);
// The name for showing: a byte that is not UTF-8 shows as U+FFFD.
QString DisplayFileName(const QString &name);

// The name made absolute against the working folder, and cleaned ("a/../b"
// is "b"). QFileInfo's absoluteFilePath loses such bytes of a relative name.
QString AbsoluteFileName(const QString &path);

// What a name stands for, following links.
enum class FileKind { Missing, Ordinary, Folder, Other };
FileKind FileKindOf(const QString &path);
inline bool IsOrdinaryFile(const QString &path) { return FileKindOf(path) == FileKind::Ordinary; }
inline bool IsFolder(const QString &path) { return FileKindOf(path) == FileKind::Folder; }
inline bool FileExists(const QString &path) { return FileKindOf(path) != FileKind::Missing; }

// The names in a folder but "." and "..", in the order the system gives
// them. *readable says whether the folder could be listed.
QStringList FolderEntryNames(const QString &folder, bool *readable = nullptr);
