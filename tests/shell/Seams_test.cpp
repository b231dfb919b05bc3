// The single-instance lock on a real lock file and local socket.
#include <gtest/gtest.h>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSysInfo>

#include "ShellTestSupport.h"

using namespace tenmori;
using namespace tenmori::test;

namespace {

// Each LocalInstanceLock object here stands for one running copy, and copies meet by sharing one
// temporary folder inside a single process. The holder of the lock listens on a local socket, and
// a refused object sends its request there. The request arrives asynchronously, so the tests count
// callbacks and wait for the count with spinUntil.
QString folderOf(const TempDir& dir) { return QString::fromStdString(dir.path()); }

TEST(InstanceLock, SecondCopyIsRefusedAndItsRequestReachesTheFirst) {
    TempDir dir;
    int requests = 0;
    {
        LocalInstanceLock first(folderOf(dir));
        ASSERT_TRUE(first.tryLock());
        EXPECT_TRUE(first.tryLock());  // holding it already
        first.listenForShowRequests([&] { ++requests; });

        LocalInstanceLock second(folderOf(dir));
        EXPECT_FALSE(second.tryLock());
        EXPECT_TRUE(second.askRunningCopyToShow());
        EXPECT_TRUE(spinUntil([&] { return requests == 1; }));

        // Anything but the request is ignored.
        for (const char* junk : {"hello\n", "show", "showshow\n"}) {
            // "show" lacks the newline and "showshow\n" only begins with the word, so neither a
            // partial line nor a prefix match may count.
            QLocalSocket socket;
            socket.connectToServer(first.socketPath());
            ASSERT_TRUE(socket.waitForConnected(2000));
            socket.write(junk);
            ASSERT_TRUE(socket.waitForBytesWritten(2000));
            socket.disconnectFromServer();
        }
        // The condition is never true, so the wait runs out its limit of 200 and a wrongly
        // accepted message has time to raise the count to 2.
        spinUntil([] { return false; }, 200);
        EXPECT_EQ(requests, 1);
    }
    // Once the first copy is gone the lock is free; nobody answers requests.
    LocalInstanceLock third(folderOf(dir));
    EXPECT_TRUE(third.tryLock());
    LocalInstanceLock fourth(folderOf(dir));
    EXPECT_FALSE(fourth.tryLock());
    // The third object holds the lock but never called listenForShowRequests, so the request fails
    // although a holder exists.
    EXPECT_FALSE(fourth.askRunningCopyToShow());
}

TEST(InstanceLock, LockAndSocketLeftByACopyThatDiedAreTakenOver) {
    TempDir dir;
    // The lock file of a process that has ended, and its socket file.
    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    ASSERT_TRUE(ended.waitForFinished(5000));
    // QProcess reports 0 once no process is running, and 999999 is then written instead.
    const qint64 deadPid = ended.processId() != 0 ? ended.processId() : 999999;
    LocalInstanceLock probe(folderOf(dir));
    QFile lockFile(probe.lockPath());
    ASSERT_TRUE(lockFile.open(QIODevice::WriteOnly));
    // Application and host name are this process's own, so only the id on the first line marks the
    // owner as gone.
    lockFile.write(QByteArray::number(deadPid) + "\n" + QCoreApplication::applicationName().toUtf8() + "\n" +
                   QSysInfo::machineHostName().toUtf8() + "\n");
    lockFile.close();
    // A plain file now occupies the socket path; the answered request below proves that listening
    // works in spite of it.
    writeWholeFile(probe.socketPath().toStdString(), "left over");

    int requests = 0;
    LocalInstanceLock restarted(folderOf(dir));
    ASSERT_TRUE(restarted.tryLock());
    restarted.listenForShowRequests([&] { ++requests; });
    LocalInstanceLock later(folderOf(dir));
    EXPECT_FALSE(later.tryLock());
    EXPECT_TRUE(later.askRunningCopyToShow());
    EXPECT_TRUE(spinUntil([&] { return requests == 1; }));
}

TEST(InstanceLock, DefaultFolderIsThePrivateTemporaryFolder) {
    LocalInstanceLock lock;
    ASSERT_TRUE(lock.tryLock());
    const std::string runtime = qEnvironmentVariable("XDG_RUNTIME_DIR").toStdString();
    EXPECT_EQ(lock.lockPath().toStdString(), runtime + "/TenmoriTemp/tenmori.lock");
    EXPECT_EQ(fileMode(runtime + "/TenmoriTemp"), 0700);
}

}  // namespace
