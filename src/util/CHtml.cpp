/*
 * Prepares received text for HTML. escape replaces '<', '>' and '"' with entities in a single
 * pass. breakLines turns line breaks into "<br />" and tabs into blanks.
 */
#include "util/CHtml.h"

QString CHtml::escape(const QString &text)
{
    QString out;
    // The extra eighth leaves room for entities, each longer than the character it replaces.
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'<':
            out += QLatin1String("&lt;");
            break;
        case u'>':
            out += QLatin1String("&gt;");
            break;
        case u'"':
            out += QLatin1String("&quot;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString CHtml::breakLines(const QString &text)
{
    const QLatin1String lineBreak("<br />");
    qsizetype p = 0;
    const qsizetype n = text.size();
    const auto plain = [](QChar c) {
        return c != QLatin1Char('\n') && c != QLatin1Char('\r') && c != QLatin1Char('\t');
    };
    // Scans for the first break or tab; text with neither is returned without building a copy.
    while (p < n && plain(text.at(p)))
        ++p;
    if (p == n)
        return text;
    QString out;
    out.reserve(n + 16);
    out += QStringView(text).left(p);
    for (; p < n; ++p) {
        const QChar c = text.at(p);
        if (c == QLatin1Char('\r')) {
            out += lineBreak;
            // CR LF is a single break: "a\r\nb" becomes "a<br />b", while "a\n\rb" gives two
            // breaks.
            if (p + 1 < n && text.at(p + 1) == QLatin1Char('\n'))
                ++p;
        } else if (c == QLatin1Char('\n')) {
            out += lineBreak;
        } else if (c == QLatin1Char('\t')) {
            out += QLatin1Char(' ');
        } else {
            out += c;
        }
    }
    return out;
}
