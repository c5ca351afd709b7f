#include "dialogs/CReportBuilder.h"

#include "config/CDataFolders.h"
#include "util/CFileUtil.h"
#include "util/CHtml.h"
#include "util/CJsonEscapes.h"

#include <QDateTime>
#include <cstdio>

namespace {

// The local offset of one hour, and whether it holds for the whole hour.
// Kept for one report only: the zone may change between reports.
struct LocalHour
{
    qint64 hour = -1;
    int offset = 0;
    bool linear = false;
};

// What QDateTime::toString gives (C locale day names). Local time costs a look
// into the zone's rules; within an hour whose offset is the same at its start
// and its end it is one addition, and the reports' two forms are written by hand.
QString formatTime(quint32 seconds, const QString &format, LocalHour &cache)
{
    static const QString entryForm = QStringLiteral("ddd dd/MM/yyyy hh:mm:ss");
    static const QString metaForm = QStringLiteral("dd/MM/yyyy hh:mm:ss");
    const bool entry = format == entryForm;
    if (!entry && format != metaForm)
        return QDateTime::fromSecsSinceEpoch(qint64(seconds)).toString(format);

    const qint64 hour = qint64(seconds) / 3600;
    if (hour != cache.hour) {
        cache.hour = hour;
        cache.offset = QDateTime::fromSecsSinceEpoch(hour * 3600).offsetFromUtc();
        cache.linear = QDateTime::fromSecsSinceEpoch(hour * 3600 + 3599).offsetFromUtc() == cache.offset;
    }
    const QDateTime local = QDateTime::fromSecsSinceEpoch(qint64(seconds) + cache.offset, Qt::UTC);
    const QDate date = local.date();
    const QTime time = local.time();
    if (!cache.linear || date.year() < 1000 || date.year() > 9999)
        return QDateTime::fromSecsSinceEpoch(qint64(seconds)).toString(format);
    static const char *const days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    char text[40];
    const int n = std::snprintf(text, sizeof text, "%s%s%02d/%02d/%04d %02d:%02d:%02d",
                                entry ? days[date.dayOfWeek() - 1] : "", entry ? " " : "", date.day(), date.month(),
                                date.year(), time.hour(), time.minute(), time.second());
    return QString::fromLatin1(text, n);
}

// The entry template cut at its placeholders, so that an entry is written
// straight into the report. This gives what filling the placeholders one after
// the other gives as long as no '%' can pair up other than a placeholder's
// own: none in the text between them, none in the values, and no text between
// two of them that could itself read as a placeholder's name.
enum EntrySlot { SlotTime, SlotAuthor, SlotUser, SlotAvatar, SlotText, SlotCount };

struct EntryForm
{
    QList<QStringView> literals; // one more than the slots
    QList<int> places;
    bool direct = true;
};

const QLatin1String slotNames[SlotCount] = {QLatin1String("%ENTRY_TIME%"), QLatin1String("%AUTHOR_NAME%"),
                                            QLatin1String("%USER_NAME%"), QLatin1String("%ENTRY_AVATAR%"),
                                            QLatin1String("%ENTRY_TEXT%")};

bool couldBeName(QStringView text)
{
    for (const QChar c : text) {
        if (!(c >= QLatin1Char('A') && c <= QLatin1Char('Z')) && c != QLatin1Char('_'))
            return false;
    }
    return true;
}

EntryForm entryForm(const QString &entry)
{
    EntryForm form;
    const QStringView text(entry);
    qsizetype literal = 0;
    qsizetype p = 0;
    while (p < text.size()) {
        int slot = -1;
        if (text.at(p) == QLatin1Char('%')) {
            for (int k = 0; k < SlotCount && slot < 0; ++k)
                slot = text.mid(p).startsWith(slotNames[k]) ? k : -1;
        }
        if (slot < 0) {
            ++p;
            continue;
        }
        form.literals.append(text.mid(literal, p - literal));
        form.places.append(slot);
        p += slotNames[slot].size();
        literal = p;
    }
    form.literals.append(text.mid(literal));
    for (qsizetype i = 0; i < form.literals.size(); ++i) {
        const QStringView piece = form.literals.at(i);
        const bool inner = i > 0 && i + 1 < form.literals.size();
        if (piece.contains(QLatin1Char('%')) || (inner && couldBeName(piece)))
            form.direct = false;
    }
    return form;
}

} // namespace

QString CReportBuilder::build(const QString &logPath, const QString &parameter)
{
    CDataFolders folders;
    QString report = folders.reportTemplate();
    const QString entry = folders.entryTemplate();
    const QString log = CFileUtil().readTextFile(logPath);

    // A log still being written has no meta line yet: both times read 0.
    // Each value runs from behind its key to the next quote, or to the end.
    const auto quotedNumber = [&log](qsizetype start) {
        const qsizetype end = log.indexOf(QLatin1Char('"'), start);
        return toUnsigned(log.mid(start, end < 0 ? -1 : end - start));
    };
    quint32 init = 0;
    quint32 cease = 0;
    const QString initKey = QStringLiteral("<meta init=\"");
    const qsizetype m = log.indexOf(initKey);
    if (m >= 0) {
        const qsizetype initStart = m + initKey.size();
        init = quotedNumber(initStart);
        const QString ceaseKey = QStringLiteral("\" cease=\"");
        const qsizetype c = log.indexOf(ceaseKey, initStart);
        if (c >= 0)
            cease = quotedNumber(c + ceaseKey.size());
    }

    // The entries go in last, so nothing they hold is taken for a placeholder.
    const QString timeFormat = QStringLiteral("dd/MM/yyyy hh:mm:ss");
    report.replace(QStringLiteral("%INIT_TIME%"), timeText(init, timeFormat));
    report.replace(QStringLiteral("%CEASE_TIME%"), timeText(cease, timeFormat));
    report.replace(QStringLiteral("%PARAMETER%"), htmlValue(parameter));
    const QString entriesKey = QStringLiteral("%ENTRIES%");
    const QList<QStringView> parts = QStringView(report).split(entriesKey);
    // Without a place for the entries there is nothing to fill them in for.
    if (parts.size() == 1)
        return report;

    // Latin-1 needles: Qt searches them without the set-up that a QString needle costs.
    const QLatin1String entryStart("<entry");
    const QLatin1String itemEnd("/>");

    // A report of many entries runs to tens of megabytes: it is written in
    // place, in room taken once, instead of through growing and joined copies.
    const qsizetype count = log.count(entryStart);
    QString out;
    out.reserve(report.size() + log.size() + count * (entry.size() + 32));
    out += parts.first();
    const qsizetype entriesStart = out.size();

    const QString entryFormat = QStringLiteral("ddd dd/MM/yyyy hh:mm:ss");
    const EntryForm form = entryForm(entry);
    LocalHour localHour;
    qsizetype e = log.indexOf(entryStart);
    while (e >= 0) {
        const qsizetype w = log.indexOf(itemEnd, e);
        if (w < 0)
            break;
        const QStringView item = QStringView(log).mid(e, w - e);
        QString values[SlotCount];
        values[SlotTime] = formatTime(toUnsigned(attribute(item, QLatin1String("broadcastServerTime=\""))),
                                      entryFormat, localHour);
        values[SlotAuthor] = htmlText(attribute(item, QLatin1String("author=\"")));
        values[SlotUser] = htmlValue(attribute(item, QLatin1String("userid=\"")));
        values[SlotAvatar] = htmlValue(attribute(item, QLatin1String("avatarUrl=\"")));
        values[SlotText] = htmlText(attribute(item, QLatin1String("content=\"")));
        bool direct = form.direct;
        for (const QString &value : values)
            direct = direct && !value.contains(QLatin1Char('%'));
        out += QLatin1Char('\n');
        if (direct) {
            for (qsizetype i = 0; i < form.places.size(); ++i) {
                out += form.literals.at(i);
                out += values[form.places.at(i)];
            }
            out += form.literals.last();
        } else {
            // The order matters: a value holding a later placeholder gets it filled too.
            QString html = entry;
            for (int k = 0; k < SlotCount; ++k)
                html.replace(slotNames[k], values[k]);
            out += html;
        }
        e = log.indexOf(entryStart, w);
    }

    if (parts.size() == 2) {
        out += parts.last();
        return out;
    }
    // More than one place for the entries.
    const QString entries = out.mid(entriesStart);
    return report.replace(entriesKey, entries);
}

QString CReportBuilder::unescape(QString text)
{
    return CJsonEscapes::resolve(text, CJsonEscapes::Form::References);
}

QString CReportBuilder::htmlText(const QString &raw)
{
    // Markup first, so the references that unescape writes keep their "&";
    // the quotes only after unescape has turned the writer's \" into one.
    QString text = unescape(escapeMarkup(raw));
    text.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    text.replace(QLatin1Char('\''), QStringLiteral("&#39;"));
    return CHtml::breakLines(text);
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
    const QStringView view(text);
    QString result;
    qsizetype plain = 0;
    for (qsizetype i = 0; i < view.size(); ++i) {
        const QChar c = view[i];
        if (c != QLatin1Char('&') && c != QLatin1Char('<') && c != QLatin1Char('>'))
            continue;
        if (result.isNull())
            result.reserve(text.size() + 16);
        // Runs of plain characters go over whole.
        result += view.mid(plain, i - plain);
        plain = i + 1;
        if (c == QLatin1Char('&')) {
            bool entity = false;
            for (const QLatin1String &name : serviceEntities)
                entity = entity || view.mid(i).startsWith(name);
            result += entity ? QLatin1String("&") : QLatin1String("&amp;");
        } else {
            result += c == QLatin1Char('<') ? QLatin1String("&lt;") : QLatin1String("&gt;");
        }
    }
    if (plain == 0)
        return text;
    result += view.mid(plain);
    return result;
}

QString CReportBuilder::attribute(QStringView item, QLatin1String key)
{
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
    return item.mid(begin, qMin(i, item.size()) - begin).toString();
}

quint32 CReportBuilder::toUnsigned(const QString &text)
{
    // Digits only, and no more than 32 bits hold.
    if (text.isEmpty())
        return 0;
    quint64 value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
        value = value * 10 + quint64(c.unicode() - '0');
        if (value > 0xffffffffULL)
            return 0;
    }
    return quint32(value);
}

QString CReportBuilder::timeText(quint32 seconds, const QString &format)
{
    LocalHour fresh;
    return formatTime(seconds, format, fresh);
}
