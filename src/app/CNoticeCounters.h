#pragma once

#include <QVector>

// Counts each track's statuses; every 150th calls for the notice line.
class CNoticeCounters
{
public:
    void reset(int trackCount);
    bool bump(int track);

private:
    QVector<int> counts;
};
