#pragma once

#include <QString>

// Received text placed into HTML: '<', '>' and '"' become entities, so the text
// never becomes markup and never leaves an attribute. '&' stays, so the
// entities the service itself sends (&amp; &lt; &gt;) still show as characters.
class CHtml
{
public:
    static QString escape(const QString &text);
    // The line breaks of a text as "<br />" (CR LF, CR or LF, each one break)
    // and its tabs as blanks: the author's lines inside one paragraph.
    static QString breakLines(const QString &text);
};
