#include "dialogs/CReportBuilder.h"

#include "config/CDataFolders.h"
#include "util/CFileUtil.h"

#include <QDateTime>
#include <QRegularExpression>

QString CReportBuilder::build(const QString &logPath, const QString &parameter)
{
    CDataFolders folders;
    QString report = folders.reportTemplate();
    const QString entry = folders.entryTemplate();
    const QString log = CFileUtil().readTextFile(logPath);

    const QString entryStart = QStringLiteral("<entry");
    const QString itemEnd = QStringLiteral("/>");

    QString entries;
    qsizetype e = log.indexOf(entryStart);
    while (e >= 0) {
        const qsizetype w = log.indexOf(itemEnd, e);
        if (w < 0)
            break;
        const QString item = log.mid(e, w - e);
        QString html = entry;
        // The order matters: a value holding a later placeholder gets it filled too.
        html.replace(QStringLiteral("%ENTRY_TIME%"),
                     timeText(toUnsigned(attribute(item, QStringLiteral("broadcastServerTime"))),
                              QStringLiteral("ddd dd/MM/yyyy hh:mm:ss")));
        html.replace(QStringLiteral("%AUTHOR_NAME%"), htmlText(attribute(item, QStringLiteral("author"))));
        html.replace(QStringLiteral("%USER_NAME%"), htmlValue(attribute(item, QStringLiteral("userid"))));
        html.replace(QStringLiteral("%ENTRY_AVATAR%"), htmlValue(attribute(item, QStringLiteral("avatarUrl"))));
        html.replace(QStringLiteral("%ENTRY_TEXT%"), htmlText(attribute(item, QStringLiteral("content"))));
        entries += QLatin1Char('\n') + html;
        e = log.indexOf(entryStart, w);
    }

    // A log still being written has no meta line yet: both times read 0.
    quint32 init = 0;
    quint32 cease = 0;
    const QString initKey = QStringLiteral("<meta init=\"");
    const qsizetype m = log.indexOf(initKey);
    if (m >= 0) {
        const qsizetype initStart = m + initKey.size();
        const qsizetype initEnd = log.indexOf(QLatin1Char('"'), initStart);
        init = toUnsigned(log.mid(initStart, initEnd < 0 ? -1 : initEnd - initStart));
        const QString ceaseKey = QStringLiteral("\" cease=\"");
        const qsizetype c = log.indexOf(ceaseKey, initStart);
        if (c >= 0) {
            const qsizetype ceaseStart = c + ceaseKey.size();
            const qsizetype ceaseEnd = log.indexOf(QLatin1Char('"'), ceaseStart);
            cease = toUnsigned(log.mid(ceaseStart, ceaseEnd < 0 ? -1 : ceaseEnd - ceaseStart));
        }
    }

    const QString timeFormat = QStringLiteral("dd/MM/yyyy hh:mm:ss");
    report.replace(QStringLiteral("%INIT_TIME%"), timeText(init, timeFormat));
    report.replace(QStringLiteral("%CEASE_TIME%"), timeText(cease, timeFormat));
    report.replace(QStringLiteral("%PARAMETER%"), htmlValue(parameter));
    report.replace(QStringLiteral("%ENTRIES%"), entries);
    return report;
}

namespace {
bool isEscapeDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

bool isHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
}
} // namespace

QString CReportBuilder::unescape(QString text)
{
    // One pass, left to right. Replacing every copy of an escape at once, as
    // the escapes are met, gives the same text: a reference holds no backslash,
    // so it never makes a new escape, and no escape overlaps another. But each
    // such replacement ran over the whole text, and a value with thousands of
    // different escapes took minutes.
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype p = 0;
    while (p < n) {
        const qsizetype d = text.indexOf(QLatin1String("\\u"), p);
        if (d < 0 || d + 6 > n) {
            out += QStringView(text).mid(p);
            break;
        }
        out += QStringView(text).mid(p, d - p);
        bool escape = true;
        bool hex = true;
        for (qsizetype k = d + 2; k < d + 6; ++k) {
            escape = escape && isEscapeDigit(text.at(k));
            hex = hex && isHexDigit(text.at(k));
        }
        if (escape && hex) {
            out += QStringLiteral("&#") + QString::number(text.mid(d + 2, 4).toUInt(nullptr, 16)) + QLatin1Char(';');
            p = d + 6;
        } else {
            // Not an escape, or not a number: the search goes on behind its backslash.
            out += text.at(d);
            p = d + 1;
        }
    }
    out.replace(QStringLiteral("\\/"), QStringLiteral("/"));
    out.replace(QStringLiteral("\\\""), QStringLiteral("\""));
    return out;
}

QString CReportBuilder::htmlText(const QString &raw)
{
    // Markup first, so the references that unescape writes keep their "&";
    // the quotes only after unescape has turned the writer's \" into one.
    QString text = unescape(escapeMarkup(raw));
    text.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    text.replace(QLatin1Char('\''), QStringLiteral("&#39;"));
    return text;
}

QString CReportBuilder::htmlValue(const QString &raw)
{
    QString text = escapeMarkup(raw);
    text.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    text.replace(QLatin1Char('\''), QStringLiteral("&#39;"));
    return text;
}

QString CReportBuilder::escapeMarkup(const QString &text)
{
    // The service sends "&", "<" and ">" as these entities: they keep showing
    // as the characters they stand for. Every other "&" is a plain character.
    static const QLatin1String serviceEntities[] = {QLatin1String("&amp;"), QLatin1String("&lt;"),
                                                    QLatin1String("&gt;")};
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('&')) {
            bool entity = false;
            for (const QLatin1String &name : serviceEntities)
                entity = entity || QStringView(text).mid(i).startsWith(name);
            result += entity ? QStringLiteral("&") : QStringLiteral("&amp;");
        } else if (c == QLatin1Char('<')) {
            result += QStringLiteral("&lt;");
        } else if (c == QLatin1Char('>')) {
            result += QStringLiteral("&gt;");
        } else {
            result += c;
        }
    }
    return result;
}

QString CReportBuilder::attribute(const QString &item, const QString &name)
{
    const QString key = name + QStringLiteral("=\"");
    const qsizetype start = item.indexOf(key);
    if (start < 0)
        return QString();
    // A backslash always takes the next character with it, so the writer's
    // escaped quote stays inside the value.
    qsizetype i = start + key.size();
    const qsizetype begin = i;
    while (i < item.size()) {
        const QChar c = item.at(i);
        if (c == QLatin1Char('\\')) {
            i += 2;
            continue;
        }
        if (c == QLatin1Char('"'))
            break;
        ++i;
    }
    return item.mid(begin, qMin(i, item.size()) - begin);
}

quint32 CReportBuilder::toUnsigned(const QString &text)
{
    static const QRegularExpression digits(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+")));
    if (!digits.match(text).hasMatch())
        return 0;
    bool ok = false;
    const uint value = text.toUInt(&ok);
    return ok ? quint32(value) : 0;
}

QString CReportBuilder::timeText(quint32 seconds, const QString &format)
{
    return QDateTime::fromSecsSinceEpoch(qint64(seconds)).toString(format);
}
