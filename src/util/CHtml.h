#pragma once

#include <QString>

// Received text placed into HTML: '<', '>' and '"' become entities, so the text
// never becomes markup and never leaves an attribute. '&' stays, so the
// entities the service itself sends (&amp; &lt; &gt;) still show as characters.
class CHtml
{
public:
    static QString escape(const QString &text);
};
