#include "app/SingleInstance.h"
#include "platform/FileName.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTimer>
#include <chrono>
#include <limits>
#include <unistd.h>

namespace {
// The first line of a hand-over: bytes from anything else are dropped.
constexpr char Greeting[] = "TOVAREK-W open 1\n";
} // namespace

SingleInstance::SingleInstance(const QString &name)
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    QDir().mkpath(dir);
    m_path = dir + QLatin1Char('/') + name + QStringLiteral(".lock");
    // The runtime folder is the user's own, but the temporary folder that
    // stands in for it without one is shared: the user's id is in the name.
    m_socketPath
        = dir + QLatin1Char('/') + name + QLatin1Char('-') + QString::number(::getuid()) + QStringLiteral(".socket");
    m_lock = std::make_unique<QLockFile>(m_path);
    // A lock whose process has ended is stale and taken over; a running
    // instance keeps its lock (the age limit is as long as Qt allows).
    m_lock->setStaleLockTime(std::chrono::milliseconds(std::numeric_limits<int>::max()));
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::tryAcquire()
{
    if (m_lock->tryLock(0)) {
        listen();
        return true;
    }
    // Without a place for the lock the program still starts.
    return m_lock->error() != QLockFile::LockFailedError;
}

void SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    // Only this user may connect: the socket file is private.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock: a socket file left there is a crashed instance's.
    QLocalServer::removeServer(m_socketPath);
    if (!m_server->listen(m_socketPath))
        return; // later starts then end without handing over, as before
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
}

void SingleInstance::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        socket->setReadBufferSize(MaxMessageBytes + 1);
        // A peer that sends nothing, or never ends, is let go.
        auto *timer = new QTimer(socket);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, socket, [socket] { socket->abort(); });
        timer->start(PeerTimeoutMs);
        connect(socket, &QLocalSocket::readyRead, socket, [socket] {
            if (socket->bytesAvailable() > MaxMessageBytes)
                socket->abort();
        });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { finish(socket); });
        if (socket->state() != QLocalSocket::ConnectedState)
            finish(socket);
    }
}

void SingleInstance::finish(QLocalSocket *socket)
{
    const QByteArray data = socket->read(MaxMessageBytes + 1);
    socket->deleteLater();
    const QByteArray greeting(Greeting);
    if (data.size() > MaxMessageBytes || !data.startsWith(greeting) || !data.endsWith('\n'))
        return;
    // Names as the system keeps them, one a line.
    QStringList files;
    for (const QByteArray &line : data.mid(greeting.size()).split('\n'))
        if (!line.isEmpty())
            files << FileNameFromBytes(line);
    if (files.isEmpty())
        return;
    if (m_receiver)
        m_receiver(files);
    else
        m_pending << files;
}

void SingleInstance::setReceiver(std::function<void(const QStringList &)> receiver)
{
    m_receiver = std::move(receiver);
    const QList<QStringList> pending = std::exchange(m_pending, {});
    if (m_receiver)
        for (const QStringList &files : pending)
            m_receiver(files);
}

bool SingleInstance::handOver(const QStringList &files) const
{
    QByteArray message(Greeting);
    for (const QString &f : files) {
        if (f.contains(QLatin1Char('\n')))
            continue; // no file the program opens is named so
        message += FileNameBytes(AbsoluteFileName(f)) + '\n';
    }
    if (message.size() > MaxMessageBytes)
        return false;
    // A running instance answers at once; one that hangs must not keep this
    // start (which shows nothing) waiting.
    constexpr int waitMs = 1000;
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(waitMs))
        return false;
    socket.write(message);
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(waitMs))
            return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(waitMs);
    return true;
}
