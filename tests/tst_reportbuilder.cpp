/*
 * Tests CReportBuilder by recording or hand-writing a capture log, building a report from it and
 * comparing the result. Before every slot, init writes a fresh temporary log folder and both
 * templates into the resources folder beside the executable. A slot then calls build(logPath,
 * parameter) and usually cuts out the part between "<r>" and "</r>" with entriesOf. Times are read
 * in UTC, so an entry shows its created_at fields unchanged. Only localTimesAcrossZoneChanges
 * switches the process zone, and its scope guard sets UTC back. unescape is also tested on its
 * own.
 */
#include "TestMain.h"
#include "TestSupport.h"

#include "dialogs/CReportBuilder.h"
#include "stream/CStatus.h"
#include "stream/CStreamLog.h"
#include "stream/CStreamLogSet.h"
#include "util/CTimeUtil.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <ctime>
#include <memory>

// One status as the stream parser hands it over: name, screen name, text, avatar.
using StatusFields = QStringList;

// Each slot starts from the templates init writes, so a slot that overwrites or deletes a template
// leaves the next slot unaffected.
class tst_ReportBuilder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void entries_data();
    void entries();
    void entryTemplateForms_data();
    void entryTemplateForms();
    void entryTime();
    void captureTimes();
    void localTimesAcrossZoneChanges_data();
    void localTimesAcrossZoneChanges();
    void logStillBeingWritten();
    void missingLog();
    void missingTemplates_data();
    void missingTemplates();
    void parameterIsEscaped();
    void unescape_data();
    void unescape();

private:
    static QString templateFolder();
    static void writeFile(const QString &path, const QString &text);
    // Fields are read by position: name, screen name, text, avatar, so a list must hold all four.
    // The default created_at is what gives the time "Fri 12/10/2012 00:00:00" expected in
    // entries_data.
    static CStatus status(const StatusFields &fields,
                          const QString &createdAt = QStringLiteral("Fri Oct 12 00:00:00 +0000 2012"));
    // The path of a closed capture log of the track "news" holding these statuses.
    QString recordLog(const QList<StatusFields> &statuses);
    // Returns the text between the first "<r>" and the last "</r>", or a marker text when either
    // is absent.
    static QString entriesOf(const QString &report);

    // Replaced in init, so every slot records into an empty folder; dropping the old pointer lets
    // QTemporaryDir remove the previous folder.
    std::unique_ptr<QTemporaryDir> logDir;
};

// The test runs in a folder of its own: the templates it reads are the ones written here.
QString tst_ReportBuilder::templateFolder()
{
    // The trailing slash lets callers append a template file name directly.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/resources/");
}

void tst_ReportBuilder::writeFile(const QString &path, const QString &text)
{
    QFile file(path);
    // Truncate makes a shorter template replace a longer one completely instead of leaving its
    // tail behind.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

CStatus tst_ReportBuilder::status(const StatusFields &fields, const QString &createdAt)
{
    CStatus s;
    // The CStatus setters take std::string, so each field is handed over as UTF-8 bytes.
    s.setName(fields.at(0).toUtf8().toStdString());
    s.setScreenName(fields.at(1).toUtf8().toStdString());
    s.setText(fields.at(2).toUtf8().toStdString());
    s.setProfileImageUrl(fields.at(3).toUtf8().toStdString());
    s.setCreatedAt(createdAt.toUtf8().toStdString());
    return s;
}

QString tst_ReportBuilder::recordLog(const QList<StatusFields> &statuses)
{
    // The log is given the base path "news", and the file it really writes is read back with
    // fileName() once it is closed.
    CStreamLog log(QDir(logDir->path()).filePath(QStringLiteral("news")).toStdString());
    for (const StatusFields &fields : statuses)
        log.writeEntry(status(fields));
    // Closing ends the log; logStillBeingWritten shows what build reports for a log that is never
    // closed.
    log.close();
    return QString::fromStdString(log.fileName());
}

QString tst_ReportBuilder::entriesOf(const QString &report)
{
    // The test report template is "<r>" + entries + "</r>" after the header line.
    const qsizetype start = report.indexOf(QStringLiteral("<r>"));
    const qsizetype end = report.lastIndexOf(QStringLiteral("</r>"));
    // The marker keeps a report that lacks the block from matching an expected empty block, as in
    // the "no entry" row.
    if (start < 0 || end < start)
        return QStringLiteral("<no entries block>");
    // 3 is the length of "<r>"; for "p\n<r>X</r>" the result is "X".
    return report.mid(start + 3, end - start - 3);
}

void tst_ReportBuilder::initTestCase()
{
    // In UTC, the entry times show created_at's clock fields as they were written.
    TestSupport::setZone("UTC");
    // The folder must exist before init writes the templates into it.
    QVERIFY(QDir().mkpath(templateFolder()));
}

void tst_ReportBuilder::init()
{
    logDir = std::make_unique<QTemporaryDir>();
    QVERIFY(logDir->isValid());
    // Each entry placeholder is separated by "|", so a field that comes out empty is still visible
    // as a pair of bars.
    writeFile(templateFolder() + QStringLiteral("entry-template.htm"),
              QStringLiteral("<e>%ENTRY_TIME%|%AUTHOR_NAME%|%USER_NAME%|%ENTRY_AVATAR%|%ENTRY_TEXT%</e>"));
    // The header line is parameter, init time and cease time; entriesOf relies on the "<r>" and
    // "</r>" around %ENTRIES%.
    writeFile(templateFolder() + QStringLiteral("report-template.htm"),
              QStringLiteral("%PARAMETER% %INIT_TIME% %CEASE_TIME%\n<r>%ENTRIES%</r>"));
}

void tst_ReportBuilder::entries_data()
{
    QTest::addColumn<QList<StatusFields>>("statuses");
    QTest::addColumn<QString>("expected");

    // Each entry begins with a line feed and then the template, and its time is the default
    // created_at in the form "ddd dd/MM/yyyy hh:mm:ss".
    const QString e = QStringLiteral("\n<e>Fri 12/10/2012 00:00:00|");
    const QString avatar = QStringLiteral("http://a.example/1.png");

    // A log without statuses leaves nothing between "<r>" and "</r>".
    QTest::newRow("no entry") << QList<StatusFields>() << QString();
    QTest::newRow("two entries, each after a line feed")
        << QList<StatusFields>{{QStringLiteral("Ann"), QStringLiteral("ann"), QStringLiteral("one"), avatar},
                               {QStringLiteral("Bob"), QStringLiteral("bob"), QStringLiteral("two"), avatar}}
        << e + QStringLiteral("Ann|ann|") + avatar + QStringLiteral("|one</e>") + e
               + QStringLiteral("Bob|bob|") + avatar + QStringLiteral("|two</e>");
    // The item ends at the first "/>": the text runs to there, the next entry is read whole.
    QTest::newRow("text holding />")
        << QList<StatusFields>{{QStringLiteral("Ann"), QStringLiteral("ann"), QStringLiteral("a /> b"), avatar},
                               {QStringLiteral("Bob"), QStringLiteral("bob"), QStringLiteral("two"), avatar}}
        << e + QStringLiteral("Ann|ann|") + avatar + QStringLiteral("|a </e>") + e
               + QStringLiteral("Bob|bob|") + avatar + QStringLiteral("|two</e>");
    // Attributes after the cut are missing and read empty.
    QTest::newRow("name holding />")
        << QList<StatusFields>{{QStringLiteral("x/>y"), QStringLiteral("ann"), QStringLiteral("one"), avatar}}
        << e + QStringLiteral("x|||</e>");
    // The author name is filled before the text, so the "%ENTRY_TEXT%" it brings in is replaced
    // when the text is filled: "by %ENTRY_TEXT%" becomes "by hi".
    QTest::newRow("name holding a later placeholder")
        << QList<StatusFields>{{QStringLiteral("by %ENTRY_TEXT%"), QStringLiteral("ann"), QStringLiteral("hi"),
                                avatar}}
        << e + QStringLiteral("by hi|ann|") + avatar + QStringLiteral("|hi</e>");
    // A report placeholder inside an entry text stays literal; the report-level fill does not
    // reach into the entries.
    QTest::newRow("text holding a report placeholder")
        << QList<StatusFields>{{QStringLiteral("Ann"), QStringLiteral("ann"), QStringLiteral("%PARAMETER%"),
                                avatar}}
        << e + QStringLiteral("Ann|ann|") + avatar + QStringLiteral("|%PARAMETER%</e>");
    QTest::newRow("escapes resolved after escaping")
        << QList<StatusFields>{{QStringLiteral("Ren\\u00e9"), QStringLiteral("rene"),
                                QStringLiteral("caf\\u00e9 <3 a\\/b"), avatar}}
        << e + QStringLiteral("Ren&#233;|rene|") + avatar + QStringLiteral("|caf&#233; &lt;3 a/b</e>");
    // "\n" and "\r\n" each give one "<br />", an escaped backslash before n stays the two
    // characters "\n", and a surrogate pair in either hex case gives one reference, &#128563;.
    QTest::newRow("author's lines and emoji as written")
        << QList<StatusFields>{{QStringLiteral("Em \\ud83d\\ude33"), QStringLiteral("em"),
                                QStringLiteral("one\\ntwo\\r\\n\\\\n \\uD83D\\uDE33"), avatar}}
        << e + QStringLiteral("Em &#128563;|em|") + avatar + QStringLiteral("|one<br />two<br />\\n &#128563;</e>");
    // Double quotes become &quot; and the apostrophe becomes &#39;, whether they were escaped in
    // the stream or not.
    QTest::newRow("quotes shown, never raw")
        << QList<StatusFields>{{QStringLiteral("A \"B\""), QStringLiteral("ann"),
                                QStringLiteral("say \\\"hi\\\" it's"), avatar}}
        << e + QStringLiteral("A &quot;B&quot;|ann|") + avatar
               + QStringLiteral("|say &quot;hi&quot; it&#39;s</e>");
    // Each of the four values is HTML-escaped, the avatar URL included.
    QTest::newRow("markup in values is text")
        << QList<StatusFields>{{QStringLiteral("<b>Ann</b>"), QStringLiteral("<i>ann"),
                                QStringLiteral("<script>alert(1)</script>"),
                                QStringLiteral("http://a.example/<img>.png")}}
        << e + QStringLiteral("&lt;b&gt;Ann&lt;/b&gt;|&lt;i&gt;ann|http://a.example/&lt;img&gt;.png|")
               + QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt;</e>");
    // The reader keeps an escaped quote inside the value; it must not end the template's attribute.
    QTest::newRow("avatar cannot leave its attribute")
        << QList<StatusFields>{{QStringLiteral("Ann"), QStringLiteral("ann"), QStringLiteral("one"),
                                QStringLiteral("http://a.example/1.png\\\" onerror=\\\"alert(1)")}}
        << e + QStringLiteral("Ann|ann|http://a.example/1.png\\&quot; onerror=\\&quot;alert(1)|one</e>");
    // &amp;, &lt; and &gt; from the service pass unchanged, while any other "&", including the one
    // in "&copy;", is escaped to "&amp;".
    QTest::newRow("service entities keep their meaning, a bare & is text")
        << QList<StatusFields>{{QStringLiteral("A & B"), QStringLiteral("ann"),
                                QStringLiteral("fish &amp; chips &lt;3 &gt; &copy;"),
                                QStringLiteral("http://a.example/?a=1&b=2")}}
        << e + QStringLiteral("A &amp; B|ann|http://a.example/?a=1&amp;b=2|")
               + QStringLiteral("fish &amp; chips &lt;3 &gt; &amp;copy;</e>");
}

void tst_ReportBuilder::entries()
{
    QFETCH(QList<StatusFields>, statuses);
    QFETCH(QString, expected);

    // The report's parameter is the track name.
    const QString report = CReportBuilder().build(recordLog(statuses), QStringLiteral("news"));
    QCOMPARE(entriesOf(report), expected);
}

void tst_ReportBuilder::entryTemplateForms_data()
{
    QTest::addColumn<QString>("entryTemplate");
    QTest::addColumn<QString>("expected");

    // Each placeholder is filled in turn over what the earlier ones left.
    QTest::newRow("placeholders side by side") << QStringLiteral("%AUTHOR_NAME%%USER_NAME%")
                                               << QStringLiteral("\nAnnann");
    // Filling "%AUTHOR_NAME%" takes the percent sign that closes "%ENTRY_TEXT"; after that,
    // neither "%ENTRY_TEXT%" nor "%USER_NAME%" is left whole, so both stay as text.
    QTest::newRow("a name between two placeholders pairs their percent signs")
        << QStringLiteral("%ENTRY_TEXT%AUTHOR_NAME%USER_NAME%") << QStringLiteral("\n%ENTRY_TEXTAnnUSER_NAME%");
    // The first percent sign has no partner and stays, and "%AUTHOR_NAME%" after it is filled:
    // "%%AUTHOR_NAME%" gives "%Ann".
    QTest::newRow("a percent sign before a placeholder") << QStringLiteral("%%AUTHOR_NAME%")
                                                         << QStringLiteral("\n%Ann");
    QTest::newRow("percent signs in the text around") << QStringLiteral("100% <%ENTRY_TEXT%> %")
                                                      << QStringLiteral("\n100% <hi> %");
    QTest::newRow("a placeholder twice") << QStringLiteral("%USER_NAME%-%USER_NAME%")
                                         << QStringLiteral("\nann-ann");
}

void tst_ReportBuilder::entryTemplateForms()
{
    QFETCH(QString, entryTemplate);
    QFETCH(QString, expected);

    // This overrides the entry template for this slot only, because init writes the standard one
    // again before the next.
    writeFile(templateFolder() + QStringLiteral("entry-template.htm"), entryTemplate);
    const QString log = recordLog({{QStringLiteral("Ann"), QStringLiteral("ann"), QStringLiteral("hi"),
                                    QStringLiteral("http://a.example/1.png")}});
    QCOMPARE(entriesOf(CReportBuilder().build(log, QStringLiteral("news"))), expected);
}

void tst_ReportBuilder::entryTime()
{
    // broadcastServerTime holds created_at's fields as local standard time; shown unchanged in UTC.
    const StatusFields fields{QStringLiteral("Ann"), QStringLiteral("ann"), QStringLiteral("x"),
                              QStringLiteral("http://a.example/1.png")};
    CStreamLog log(QDir(logDir->path()).filePath(QStringLiteral("news")).toStdString());
    log.writeEntry(status(fields, QStringLiteral("Sun Feb 29 23:59:58 +0000 2004")));
    log.close();

    // An empty parameter is accepted; only the entry time is checked.
    const QString report = CReportBuilder().build(QString::fromStdString(log.fileName()), QString());
    // A leap day just before midnight must come out with its own date, weekday and seconds.
    QVERIFY2(entriesOf(report).startsWith(QStringLiteral("\n<e>Sun 29/02/2004 23:59:58|")), qPrintable(report));
}

void tst_ReportBuilder::captureTimes()
{
    // The program's own clock: a finer one can already be a second ahead.
    const qint64 before = CTimeUtil().now();
    // The directory string ends in "/", and the track list "News,sport" is given as one
    // comma-separated string.
    CStreamLogSet set;
    set.setDirectory((logDir->path() + QLatin1Char('/')).toStdString());
    set.open("News,sport");
    set.write(status({QStringLiteral("Ann"), QStringLiteral("ann"), QStringLiteral("news of sport"),
                      QStringLiteral("http://a.example/1.png")}));
    set.closeAll();
    const qint64 after = CTimeUtil().now();

    const QStringList logs = QDir(logDir->path()).entryList(QStringList{QStringLiteral("news-*.xml")});
    // Exactly one log file may match "news-*.xml" after the status is written and every log is
    // closed.
    QCOMPARE(logs.size(), 1);
    const QString report = CReportBuilder().build(QDir(logDir->path()).filePath(logs.first()), QStringLiteral("News"));

    const QString format = QStringLiteral("dd/MM/yyyy hh:mm:ss");
    // The header is the parameter followed by two "date time" pairs, each captured whole.
    const QRegularExpression header(QStringLiteral("^News (\\S+ \\S+) (\\S+ \\S+)\n"));
    const QRegularExpressionMatch match = header.match(report);
    QVERIFY2(match.hasMatch(), qPrintable(report));
    for (int i = 1; i <= 2; ++i) {
        // Read without a zone, the times are local, which is UTC here, so they can be compared
        // with the clock's seconds.
        QDateTime shown = QDateTime::fromString(match.captured(i), format);
        QVERIFY2(shown.isValid(), qPrintable(match.captured(i)));
        // Init and cease must both fall inside the recording, with whole-second bounds on both
        // ends.
        QVERIFY(shown.toSecsSinceEpoch() >= before && shown.toSecsSinceEpoch() <= after);
    }
    // The one status written appears once in the news report.
    QCOMPARE(entriesOf(report).count(QStringLiteral("<e>")), 1);
}

void tst_ReportBuilder::localTimesAcrossZoneChanges_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QList<qint64>>("moments"); // the entries; the first is the init, the last the cease

    // Gives the Unix seconds of a 2024 UTC moment, so every row states its instants free of any
    // zone.
    const auto utc = [](int month, int day, int hour, int minute, int second) {
        return QDateTime(QDate(2024, month, day), QTime(hour, minute, second), QTimeZone::utc()).toSecsSinceEpoch();
    };
    const QByteArray london("Europe/London");
    QTest::newRow("London, winter") << london << QList<qint64>{utc(1, 15, 12, 0, 0), utc(2, 1, 9, 30, 5)};
    // In July, 12:00 UTC shows as 13:00 in London.
    QTest::newRow("London, summer: an hour ahead")
        << london << QList<qint64>{utc(7, 15, 12, 0, 0), utc(8, 1, 23, 30, 0)};
    // London changes on the hour in UTC: the hours before and after, and the seconds either side.
    QTest::newRow("London, spring forward")
        << london << QList<qint64>{utc(3, 31, 0, 30, 0), utc(3, 31, 0, 59, 59), utc(3, 31, 1, 0, 0), utc(3, 31, 1, 30, 0)};
    // 00:30 UTC shows as 01:30 BST and 01:30 UTC shows as 01:30 GMT, so two entries an hour apart
    // show the same clock time.
    QTest::newRow("London, fall back: 01:30 shown twice")
        << london
        << QList<qint64>{utc(10, 27, 0, 30, 0), utc(10, 27, 0, 59, 59), utc(10, 27, 1, 0, 0), utc(10, 27, 1, 30, 0)};
    // St John's changes at half past an hour in UTC, so one hour of the report holds both offsets.
    const QByteArray stJohns("America/St_Johns");
    QTest::newRow("St John's, spring forward inside an hour")
        << stJohns << QList<qint64>{utc(3, 10, 5, 10, 0), utc(3, 10, 5, 29, 59), utc(3, 10, 5, 30, 0), utc(3, 10, 5, 50, 0)};
    QTest::newRow("St John's, fall back inside an hour")
        << stJohns << QList<qint64>{utc(11, 3, 4, 10, 0), utc(11, 3, 4, 29, 59), utc(11, 3, 4, 30, 0), utc(11, 3, 4, 50, 0)};
}

void tst_ReportBuilder::localTimesAcrossZoneChanges()
{
    QFETCH(QByteArray, zone);
    QFETCH(QList<qint64>, moments);
    // The process zone is changed for this row alone.
    TestSupport::setZone(zone.constData());
    // The other tests read their times in UTC.
    const auto restore = qScopeGuard([] { TestSupport::setZone("UTC"); });

    // With only the time in the entry template, each entry shows just its formatted time.
    writeFile(templateFolder() + QStringLiteral("entry-template.htm"), QStringLiteral("%ENTRY_TIME%"));
    // The log is written by hand so each entry's broadcastServerTime and localTime hold exactly
    // the chosen Unix seconds.
    QString log = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tStream>\n\t<feed>\n");
    for (const qint64 t : moments)
        log += QStringLiteral("\t\t<entry broadcastServerTime=\"%1\" localTime=\"%1\" length=\"1\" author=\"Ann\" "
                              "userid=\"ann\" avatarUrl=\"http://a.example/1.png\" content=\"x\" />\n")
                   .arg(t);
    // The meta line gives init as the first moment and cease as the last, the span between them,
    // and the entry count.
    log += QStringLiteral("\t</feed>\n\t<meta init=\"%1\" cease=\"%2\" compileTime=\"%3\" entriesCaptured=\"%4\" />\n"
                          "</tStream>\n")
               .arg(moments.first())
               .arg(moments.last())
               .arg(moments.last() - moments.first())
               .arg(moments.size());
    // This is a file name of the same "track-number.xml" shape as the recorded logs.
    const QString path = logDir->filePath(QStringLiteral("news-1.xml"));
    writeFile(path, log);

    const QString entryFormat = QStringLiteral("ddd dd/MM/yyyy hh:mm:ss");
    const QString metaFormat = QStringLiteral("dd/MM/yyyy hh:mm:ss");
    const QTimeZone rules(zone);
    QString entries;
    for (const qint64 t : moments) {
        // The expected text comes from Qt's conversion to local time, which is the zone set above.
        const QString shown = QDateTime::fromSecsSinceEpoch(t).toString(entryFormat);
        // The process's local time must be the zone's, or the rows would prove nothing.
        QCOMPARE(shown, QDateTime::fromSecsSinceEpoch(t, rules).toString(entryFormat));
        entries += QLatin1Char('\n') + shown;
    }
    // The whole report is compared, header times included, so init and cease must follow the
    // zone's rules just as the entries do.
    const QString expected = QStringLiteral("news %1 %2\n<r>%3</r>")
                                 .arg(QDateTime::fromSecsSinceEpoch(moments.first()).toString(metaFormat),
                                      QDateTime::fromSecsSinceEpoch(moments.last()).toString(metaFormat), entries);
    QCOMPARE(CReportBuilder().build(path, QStringLiteral("news")), expected);
}

void tst_ReportBuilder::logStillBeingWritten()
{
    CStreamLog log(QDir(logDir->path()).filePath(QStringLiteral("news")).toStdString());
    log.writeEntry(status({QStringLiteral("Ann"), QStringLiteral("ann"), QStringLiteral("first"),
                           QStringLiteral("http://a.example/1.png")}));

    // No meta line yet: both times are those of Unix second 0; the entry so far is there.
    const QString report = CReportBuilder().build(QString::fromStdString(log.fileName()), QStringLiteral("news"));
    // Without a meta line, both times fall back to Unix second 0, which in UTC shows as 01/01/1970
    // 00:00:00.
    QVERIFY2(report.startsWith(QStringLiteral("news 01/01/1970 00:00:00 01/01/1970 00:00:00\n")),
             qPrintable(report));
    // The entry written so far is still read from the open log.
    QVERIFY(entriesOf(report).endsWith(QStringLiteral("|first</e>")));
}

void tst_ReportBuilder::missingLog()
{
    // A path to a file that does not exist still yields a full report: zero times and an empty
    // entries block.
    const QString report = CReportBuilder().build(logDir->filePath(QStringLiteral("gone-1350000000.xml")),
                                                  QStringLiteral("gone"));
    QCOMPARE(report, QStringLiteral("gone 01/01/1970 00:00:00 01/01/1970 00:00:00\n<r></r>"));
}

void tst_ReportBuilder::missingTemplates_data()
{
    QTest::addColumn<QString>("missing");
    QTest::addColumn<QString>("expected");

    // Without a report template the whole result is empty, and an empty expected value selects the
    // whole-report comparison below.
    QTest::newRow("report template: empty result") << QStringLiteral("report-template.htm") << QString();
    // Without an entry template each of the two entries is just its leading line feed.
    QTest::newRow("entry template: a line feed per entry")
        << QStringLiteral("entry-template.htm") << QStringLiteral("\n\n");
}

void tst_ReportBuilder::missingTemplates()
{
    QFETCH(QString, missing);
    QFETCH(QString, expected);

    // Removal must succeed, or the row would test nothing; init writes the template again for the
    // next slot.
    QVERIFY(QFile::remove(templateFolder() + missing));
    const StatusFields fields{QStringLiteral("Ann"), QStringLiteral("ann"), QStringLiteral("x"),
                              QStringLiteral("http://a.example/1.png")};
    const QString report = CReportBuilder().build(recordLog({fields, fields}), QStringLiteral("news"));
    if (expected.isEmpty())
        QCOMPARE(report, QString());
    else
        QCOMPARE(entriesOf(report), expected);
}

void tst_ReportBuilder::parameterIsEscaped()
{
    // An empty log is enough here, since only the parameter at the head of the report is checked.
    const QString report = CReportBuilder().build(recordLog({}), QStringLiteral("<b>\"news\"</b>"));
    // The parameter is HTML-escaped like the entry values before it goes into the header.
    QVERIFY2(report.startsWith(QStringLiteral("&lt;b&gt;&quot;news&quot;&lt;/b&gt; ")), qPrintable(report));
}

void tst_ReportBuilder::unescape_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("lower-case hex") << QStringLiteral("caf\\u00e9") << QStringLiteral("caf&#233;");
    QTest::newRow("every occurrence") << QStringLiteral("\\u00e9t\\u00e9") << QStringLiteral("&#233;t&#233;");
    QTest::newRow("upper-case hex") << QStringLiteral("caf\\u00E9") << QStringLiteral("caf&#233;");
    QTest::newRow("letter beyond f stays") << QStringLiteral("\\u00g9 \\u00e9")
                                           << QStringLiteral("\\u00g9 &#233;");
    QTest::newRow("surrogate pair: one reference of the code point")
        << QStringLiteral("\\ud83d\\ude00") << QStringLiteral("&#128512;");
    // A high surrogate with no low one after it becomes U+FFFD, written as &#65533;.
    QTest::newRow("lone half") << QStringLiteral("\\ud83d.") << QStringLiteral("&#65533;.");
    // unescape yields a real line feed and tab; the "<br />" seen in the entries rows is added
    // later by build.
    QTest::newRow("line break and tab") << QStringLiteral("a\\nb\\tc") << QStringLiteral("a\nb\tc");
    // The source holds a backslash, another backslash, then n; the pair becomes one backslash, and
    // the n after it stays a letter.
    QTest::newRow("escaped backslash before n") << QStringLiteral("a\\\\nb") << QStringLiteral("a\\nb");
    QTest::newRow("too short") << QStringLiteral("\\u00e") << QStringLiteral("\\u00e");
    QTest::newRow("escaped slash") << QStringLiteral("a\\/b") << QStringLiteral("a/b");
    QTest::newRow("escaped quote") << QStringLiteral("say \\\"hi\\\"") << QStringLiteral("say \"hi\"");
    // A backslash before an unknown letter, or at the very end, is kept.
    QTest::newRow("unknown escape and a closing backslash stay") << QStringLiteral("a\\q\\")
                                                                 << QStringLiteral("a\\q\\");
}

void tst_ReportBuilder::unescape()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(CReportBuilder().unescape(text), expected);
}

TRESSOLY_TEST_MAIN(tst_ReportBuilder)
#include "tst_reportbuilder.moc"
