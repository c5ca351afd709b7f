#pragma once

#include <QString>

// Fills the installed report templates from one capture log.
class CReportBuilder
{
public:
    // The report page for the capture log at logPath, naming parameter (the track).
    // Empty when the report template is missing. Every value taken from the log,
    // and the parameter, is HTML-escaped, so no value becomes markup.
    QString build(const QString &logPath, const QString &parameter);

    // Resolves the stream's escapes in one value as JSON reads them; a \u
    // escape (a surrogate pair as one) becomes a character reference "&#N;".
    QString unescape(QString text);

private:
    // A recorded text value (author, content) as HTML: escaped, then unescaped.
    QString htmlText(const QString &raw);
    // A value taken as it stands (user name, avatar address, parameter) as HTML.
    static QString htmlValue(const QString &raw);
    static QString escapeMarkup(const QString &text);
    // The value after the first key (the name, '=' and the opening quote) in item.
    static QString attribute(QStringView item, QLatin1String key);
    static quint32 toUnsigned(const QString &text);
    static QString timeText(quint32 seconds, const QString &format);
};
