#include "app/CInstanceLock.h"

#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
constexpr int segmentSize = 512;
}

CInstanceLock::CInstanceLock(const QString &key) : segment(key)
{
    // Per user, like the folder it lives in; the segment itself is per machine.
    const QString runtimeFolder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtimeFolder.isEmpty())
        lockFilePath = runtimeFolder + QStringLiteral("/tressoly-") + QString(key).replace(QLatin1Char('/'), QLatin1Char('_'))
                       + QStringLiteral(".lock");
}

CInstanceLock::~CInstanceLock()
{
    // The segment detaches first, so a start that sees the file lock free
    // finds the segment gone as well.
    segment.detach();
    closeLockFile();
}

void CInstanceLock::closeLockFile()
{
    if (lockFile >= 0)
        ::close(lockFile);
    lockFile = -1;
}

bool CInstanceLock::acquire()
{
    // The kernel drops a file lock the moment its holder dies, while a killed
    // instance can still count as attached to the segment for a while after it
    // has been reaped. So the file lock tells whether an instance runs. The
    // descriptor is closed on exec, so a browser started from a link never
    // inherits the lock.
    if (!lockFilePath.isEmpty())
        lockFile = ::open(QFile::encodeName(lockFilePath).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFile < 0)
        return acquireSegmentAlone();

    if (::flock(lockFile, LOCK_EX | LOCK_NB) != 0) {
        const bool heldByRunningInstance = errno == EWOULDBLOCK;
        closeLockFile();
        return heldByRunningInstance ? false : acquireSegmentAlone();
    }

    // No running instance: a segment that exists was left by a dead one, and
    // it is ours now.
    if (segment.create(segmentSize, QSharedMemory::ReadWrite)
        || (segment.error() == QSharedMemory::AlreadyExists && segment.attach(QSharedMemory::ReadWrite)))
        return true;
    closeLockFile();
    return false;
}

bool CInstanceLock::acquireSegmentAlone()
{
    if (segment.create(segmentSize, QSharedMemory::ReadWrite))
        return true;
    if (segment.error() != QSharedMemory::AlreadyExists)
        return false;
    // On Unix a segment outlives a process killed without releasing it. Attaching
    // and detaching again removes it when nobody else is attached, that is
    // when no instance is running any more.
    if (segment.attach())
        segment.detach();
    return segment.create(segmentSize, QSharedMemory::ReadWrite);
}
