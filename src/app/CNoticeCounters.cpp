/*
 * Keeps one counter per track; bump returns true on each 150th status of a track and restarts its
 * count.
 */
#include "app/CNoticeCounters.h"

namespace {
constexpr int noticeInterval = 150;
}

void CNoticeCounters::reset(int trackCount)
{
    // A negative or zero count leaves no counters, so every bump then returns false.
    counts = QVector<int>(trackCount > 0 ? trackCount : 0, 0);
}

bool CNoticeCounters::bump(int track)
{
    if (track < 0 || track >= counts.size())
        return false;
    if (++counts[track] < noticeInterval)
        return false;
    counts[track] = 0;
    return true;
}
