// Detects a running instance of the program by name. A lock file in the
// user's runtime folder holds the owner's process id; a lock left behind by
// a crashed instance is recognised as stale and taken over. The instance
// that holds the lock listens on a local socket beside it (private to the
// user), so that a second start, from the file manager say, hands its files
// over before it ends.
#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;

class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(const QString &name);
    ~SingleInstance() override;
    // True when this process is the only instance (it now holds the lock and
    // listens for the files of later starts).
    bool tryAcquire();
    QString lockPath() const { return m_path; }
    QString socketPath() const { return m_socketPath; }

    // From a second start: gives the running instance the files to open
    // (made absolute here: the two may stand in different folders). Waits a
    // moment at most; false when nobody took them.
    bool handOver(const QStringList &files) const;
    // Who opens the files handed over; those that came before it was set
    // are given to it at once.
    void setReceiver(std::function<void(const QStringList &)> receiver);

    // What a hand-over may hold at most, and how long a peer may take.
    static constexpr qint64 MaxMessageBytes = 64 * 1024;
    static constexpr int PeerTimeoutMs = 2000;

private:
    void listen();
    void accept();
    void finish(QLocalSocket *socket);

    QString m_path, m_socketPath;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    std::function<void(const QStringList &)> m_receiver;
    QList<QStringList> m_pending;
};
