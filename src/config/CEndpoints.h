#pragma once

#include <QString>

// Where the outside services are reached. Real use takes the build settings;
// tests and the benchmarks point them at loopback stand-ins through the
// setters, so the program's own code paths stay the ones real use runs.
struct CEndpoint
{
    QString host;
    quint16 port = 0;
};

class CEndpoints
{
public:
    static CEndpoint stream();
    static CEndpoint update();

    static void setStreamForTesting(const CEndpoint &endpoint);
    static void setUpdateForTesting(const CEndpoint &endpoint);
};
