#pragma once

#include <QSharedMemory>
#include <QString>

// The single-instance lock: a named shared-memory segment that exists while an
// instance runs.
class CInstanceLock
{
public:
    explicit CInstanceLock(const QString &key = QStringLiteral("VHJlc3NvbHk="));

    // True when this process now holds the lock. A segment that a crashed
    // instance left behind is reclaimed; one that a running instance holds is not.
    bool acquire();

private:
    QSharedMemory segment;
};
