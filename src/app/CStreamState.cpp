/*
 * Holds the counters and last chunk of one stream connection; the constructor calls reset, so a
 * new object and a reset connection start from the same values.
 */
#include "app/CStreamState.h"

CStreamState::CStreamState()
{
    reset();
}

void CStreamState::reset()
{
    active = true;
    arrivals = 0;
    statusesShown = 0;
    currentRow = 0;
    m_lastChunk = QLatin1String("");
}

bool CStreamState::wasProductive() const
{
    return arrivals > 5 && statusesShown != 0;
}

const QString &CStreamState::lastChunk() const
{
    return m_lastChunk;
}

void CStreamState::setLastChunk(const QString &chunk)
{
    m_lastChunk = chunk;
}
