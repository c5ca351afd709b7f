#include "TestMain.h"

#include "app/CInstanceLock.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSharedMemory>
#include <QTemporaryDir>
#include <memory>

namespace {
// Whole instances of the program, started as processes on one HOME.
std::unique_ptr<QProcess> startInstance(const QString &home)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->start(QCoreApplication::applicationDirPath() + QStringLiteral("/tressoly-probe"), QStringList());
    return process;
}

bool waitForLine(QProcess &process, const QByteArray &line)
{
    QByteArray seen;
    while (!seen.contains(line)) {
        if (!process.waitForReadyRead(30000))
            return false;
        seen += process.readAllStandardOutput();
    }
    return true;
}
} // namespace

class TestInstance : public QObject
{
    Q_OBJECT

private slots:
    void lockIsHeldUntilItsHolderGoes()
    {
        // A key of this test's own, so a running program is not disturbed.
        const QString key = QStringLiteral("tressoly-test-%1").arg(QCoreApplication::applicationPid());
        {
            CInstanceLock first(key);
            QVERIFY(first.acquire());
            CInstanceLock second(key);
            QVERIFY(!second.acquire());
        }
        // A segment still counted as attached when no instance runs, as the
        // kernel may leave a killed instance's for a while after its death.
        QSharedMemory leftover(key);
        QVERIFY(leftover.create(512));
        CInstanceLock next(key);
        QVERIFY(next.acquire());
        CInstanceLock another(key);
        QVERIFY(!another.acquire());
    }

    void secondInstanceIsRefusedAndALeftoverLockIsNot()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());

        auto first = startInstance(home.path());
        QVERIFY(waitForLine(*first, "RUNNING"));

        auto second = startInstance(home.path());
        QVERIFY(second->waitForFinished(30000));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        const QByteArray output = second->readAllStandardOutput();
        QVERIFY2(output.contains("BOX Only one instance of Tressoly may be run."), output.constData());
        QVERIFY(!output.contains("RUNNING"));
        QCOMPARE(first->state(), QProcess::Running);

        // Killed without releasing its lock: the next start still runs.
        first->kill();
        QVERIFY(first->waitForFinished(30000));
        auto third = startInstance(home.path());
        QVERIFY(waitForLine(*third, "RUNNING"));
        third->write("quit\n");
        QVERIFY(third->waitForFinished(30000));
        QCOMPARE(third->exitCode(), 0);
    }
};

TRESSOLY_TEST_MAIN(TestInstance)
#include "tst_instance.moc"
