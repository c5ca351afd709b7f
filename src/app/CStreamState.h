#pragma once

#include <QString>

// The state of the current (or last) stream connection.
class CStreamState
{
public:
    CStreamState();

    void reset();
    // More than five chunks and at least one status shown.
    bool wasProductive() const;

    const QString &lastChunk() const;
    void setLastChunk(const QString &chunk);

    bool active = true;
    quint32 arrivals = 0;
    quint32 statusesShown = 0;
    int currentRow = 0;

private:
    QString m_lastChunk;
};
