#pragma once

#include <QSharedMemory>
#include <QString>

// The single-instance lock: a named shared-memory segment that exists while an
// instance runs, with an advisory file lock beside it that tells a running
// holder from a dead one.
class CInstanceLock
{
public:
    explicit CInstanceLock(const QString &key = QStringLiteral("VHJlc3NvbHk="));
    ~CInstanceLock();
    Q_DISABLE_COPY(CInstanceLock)

    // True when this process now holds the lock. A segment that a crashed
    // instance left behind is reclaimed; one that a running instance holds is not.
    bool acquire();

private:
    // True when the segment is ours, judged by the segment alone.
    bool acquireSegmentAlone();
    void closeLockFile();

    QString lockFilePath;
    QSharedMemory segment;
    int lockFile = -1;
};
