/*
 * Opens a name for reading only when it is an ordinary file, and gives the user a readable reason
 * when it is not. The descriptor is opened non-blocking, checked with fstat, switched back to
 * blocking and then handed to the QFile, which closes it from then on.
 */
#include "platform/OrdinaryFile.h"
#include "platform/FileName.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Gives translated reasons for the errors a user can act on; any other errno gives the system's
// own text.
QString ReasonFor(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR: return QCoreApplication::translate("Files", "the file does not exist");
    case EACCES:
    case EPERM: return QCoreApplication::translate("Files", "the program is not allowed to read it");
    case ELOOP: return QCoreApplication::translate("Files", "its links lead round in a circle");
    default: return QString::fromLocal8Bit(std::strerror(error));
    }
}
} // namespace

bool OpenOrdinaryFile(QFile &file, const QString &fileName, QString *reason)
{
    // Stores the reason when the caller asked for one and returns false, so each failing path is a
    // single return.
    auto fail = [&](const QString &why) {
        if (reason)
            *reason = why;
        return false;
    };
    if (fileName.isEmpty())
        return fail(QCoreApplication::translate("Files", "no file name was given"));
    // O_NONBLOCK: opening a pipe for reading would otherwise wait for a writer.
    const int fd = ::open(FileNameBytes(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(ReasonFor(errno));
    struct stat st;
    // fstat on the open descriptor checks the very file that was opened, not whatever the name
    // leads to by the time of the check.
    if (::fstat(fd, &st) != 0) {
        // errno is saved before close, because close may change it.
        const int error = errno;
        ::close(fd);
        return fail(ReasonFor(error));
    }
    if (S_ISDIR(st.st_mode)) {
        ::close(fd);
        return fail(QCoreApplication::translate("Files", "it is a folder, not a file"));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(QCoreApplication::translate("Files", "it is not an ordinary file"));
    }
    // Reads of an ordinary file never wait; blocking mode is what readers expect.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // On success the QFile owns the descriptor and closes it itself; on failure nothing else will
    // close it, so it is closed here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(file.errorString());
    }
    return true;
}
