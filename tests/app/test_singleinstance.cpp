// One instance at a time: a second start ends at once with status 0, handing
// its file to the first, which opens it; a lock left by a crashed instance is
// taken over; the first lets go of peers that send garbage or nothing.
#include "app/SingleInstance.h"
#include "platform/FileName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

class TestSingleInstance : public QObject
{
    Q_OBJECT
    QTemporaryDir runtime, config;

    QProcess *Start(const QStringList &arguments = {}, const QString &geometry = QString(),
                    const QString &folder = QString())
    {
        auto *p = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        if (!geometry.isEmpty())
            env.insert(QStringLiteral("TW_GEOMETRY_FILE"), geometry);
        p->setProcessEnvironment(env);
        if (!folder.isEmpty())
            p->setWorkingDirectory(folder);
        p->start(QStringLiteral(TW_PROGRAM), arguments);
        return p;
    }
    QString Lock() const { return runtime.path() + QStringLiteral("/TOVRAK_WBD_ORVEN.lock"); }
    // The lock file names the process holding it on its first line.
    bool HeldBy(const QProcess *p) const
    {
        QFile f(Lock());
        return f.open(QIODevice::ReadOnly) && f.readLine().trimmed() == QByteArray::number(p->processId());
    }

private slots:
    void secondStartEndsQuietly()
    {
        QProcess *first = Start();
        QVERIFY(first->waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(HeldBy(first), 10000);
        QCOMPARE(first->state(), QProcess::Running);

        QProcess *second = Start();
        QVERIFY(second->waitForFinished(10000));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(first->state(), QProcess::Running);

        // The first one crashes and leaves its lock behind.
        ::kill(pid_t(first->processId()), SIGKILL);
        QVERIFY(first->waitForFinished(5000));
        QVERIFY(QFile::exists(Lock()));
        QProcess *third = Start();
        QVERIFY(third->waitForStarted());
        // It takes the lock over and goes on.
        QTRY_VERIFY_WITH_TIMEOUT(HeldBy(third), 10000);
        QCOMPARE(third->state(), QProcess::Running);
        third->kill();
        third->waitForFinished(5000);
    }

    void secondStartHandsItsFileToTheFirst()
    {
        const QString geometry = runtime.filePath(QStringLiteral("geometry.json"));
        QProcess *first = Start({}, geometry);
        QVERIFY(first->waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(HeldBy(first), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(geometry), 20000);
        // A picture that cannot be read, named relative to the second's own
        // folder: the first opens it as its command line would, and says why not.
        QTemporaryDir elsewhere;
        QFile bad(elsewhere.filePath(QStringLiteral("broken.png")));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a picture");
        bad.close();
        QProcess *second = Start({QStringLiteral("broken.png")}, QString(), elsewhere.path());
        QVERIFY(second->waitForFinished(10000));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        const auto shown = [&geometry] {
            QFile f(geometry);
            return f.open(QIODevice::ReadOnly) && f.readAll().contains("QMessageBox");
        };
        QTRY_VERIFY_WITH_TIMEOUT(shown(), 20000);
        QCOMPARE(first->state(), QProcess::Running);
        first->kill();
        first->waitForFinished(5000);
    }

    void firstLetsGoOfGarbageAndSilence()
    {
        QTemporaryDir own;
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(own.path()));
        SingleInstance first(QStringLiteral("HANDOVER_TEST"));
        QVERIFY(first.tryAcquire());
        QList<QStringList> received;
        first.setReceiver([&received](const QStringList &files) { received << files; });
        // Only the user may reach the socket.
        const QFileInfo socketFile(first.socketPath());
        QVERIFY(socketFile.exists());
        QCOMPARE(int(socketFile.permissions()
                     & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeGroup
                        | QFile::ExeOther)),
                 0);

        // A peer that says nothing, and one that never stops, are cut off.
        QLocalSocket silent, endless, garbage;
        silent.connectToServer(first.socketPath());
        QVERIFY(silent.waitForConnected(5000));
        endless.connectToServer(first.socketPath());
        QVERIFY(endless.waitForConnected(5000));
        endless.write(QByteArray(SingleInstance::MaxMessageBytes + 10, 'x'));
        garbage.connectToServer(first.socketPath());
        QVERIFY(garbage.waitForConnected(5000));
        garbage.write("\xff\xfe not a hand-over\n");
        garbage.flush();
        garbage.disconnectFromServer();
        QTRY_VERIFY_WITH_TIMEOUT(silent.state() == QLocalSocket::UnconnectedState
                                     && endless.state() == QLocalSocket::UnconnectedState,
                                 10000);
        QVERIFY(received.isEmpty());

        // A second start still gets through, with its files made absolute,
        // also one whose name is not UTF-8.
        SingleInstance second(QStringLiteral("HANDOVER_TEST"));
        QVERIFY(!second.tryAcquire());
        const QString latin1 = FileNameFromBytes("lesson/caf\xe9.png");
        QVERIFY(second.handOver({QStringLiteral("lesson/cat.png"), latin1}));
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received.first().size(), 2);
        QCOMPARE(received.first()[0], QFileInfo(QStringLiteral("lesson/cat.png")).absoluteFilePath());
        QCOMPARE(FileNameBytes(received.first()[1]), QFile::encodeName(QDir::currentPath()) + "/lesson/caf\xe9.png");
        qunsetenv("XDG_RUNTIME_DIR");
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_singleinstance.moc"
