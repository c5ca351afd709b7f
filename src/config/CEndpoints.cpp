/*
 * Keeps one stream endpoint and one update endpoint, each built from the build settings on first
 * use inside a function-local static. The testing setters overwrite that same object, so every
 * later call returns the replaced values.
 */
#include "config/CEndpoints.h"

#include "buildsettings.h"

namespace {
CEndpoint &streamEndpoint()
{
    static CEndpoint endpoint{QString::fromLatin1(BuildSettings::streamHost), BuildSettings::streamPort};
    return endpoint;
}

CEndpoint &updateEndpoint()
{
    static CEndpoint endpoint{QString::fromLatin1(BuildSettings::updateHost), BuildSettings::updatePort};
    return endpoint;
}
} // namespace

CEndpoint CEndpoints::stream()
{
    return streamEndpoint();
}

CEndpoint CEndpoints::update()
{
    return updateEndpoint();
}

void CEndpoints::setStreamForTesting(const CEndpoint &endpoint)
{
    streamEndpoint() = endpoint;
}

void CEndpoints::setUpdateForTesting(const CEndpoint &endpoint)
{
    updateEndpoint() = endpoint;
}
