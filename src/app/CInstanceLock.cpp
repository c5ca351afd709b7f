#include "app/CInstanceLock.h"

namespace {
constexpr int segmentSize = 512;
}

CInstanceLock::CInstanceLock(const QString &key) : segment(key)
{
}

bool CInstanceLock::acquire()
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
