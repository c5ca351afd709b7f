#include "TestMain.h"
#include "UrlRecorder.h"

#include "ModalAnswerer.h"
#include "StandInUpdateServer.h"
#include "buildsettings.h"
#include "config/CEndpoints.h"
#include "kvt/qtlib/updatesys/CUpdateQuery.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QHostAddress>
#include <QMessageBox>
#include <QTcpServer>
#include <QTimer>
#include <QUrl>
#include <QtTest>

using KVT::QtLib::UpdateSys::CUpdateQuery;

namespace {
// Kinds of box a finished check can show; None means no box, and expected() then gives an empty
// list.
enum class Box { None, UpToDate, Offer, Unreachable };

// The %1 takes the offered version exactly as read from the reply, so "\r" or markup in it appears
// in the box text unchanged.
const QString offerText = QStringLiteral("Version %1 is available");

// One line per property, so a failed comparison names what differs.
QStringList describe(const ModalAnswerer::Seen &seen)
{
    // Flags and enums are printed as integers, so Yes|No shows up as the sum of the two button
    // flags.
    return {
        QStringLiteral("title=") + seen.title,
        QStringLiteral("text=") + seen.text,
        QStringLiteral("informative=") + seen.informativeText,
        QStringLiteral("icon=") + QString::number(seen.icon),
        QStringLiteral("windowIcon=") + QString::number(seen.hasWindowIcon),
        QStringLiteral("buttons=") + QString::number(seen.buttons.toInt()),
        QStringLiteral("default=") + QString::number(seen.defaultButton),
    };
}

// Concatenates per-box lines in the order the boxes were seen, so two boxes give fourteen lines
// and their order counts in comparisons.
QStringList describe(const QList<ModalAnswerer::Seen> &boxes)
{
    QStringList lines;
    for (const ModalAnswerer::Seen &seen : boxes)
        lines += describe(seen);
    return lines;
}

// Everything a box of the kind shows.
QStringList expected(Box kind, const QString &offered = {})
{
    // Defaults shared by every kind: Ok only, Question icon, window icon set; each case below
    // overrides only what differs, and the title is never set here.
    ModalAnswerer::Seen box;
    box.hasWindowIcon = true;
    box.icon = QMessageBox::Question;
    box.buttons = QMessageBox::Ok;
    box.defaultButton = QMessageBox::Ok;
    switch (kind) {
    // Returns before describe(), so an empty list is appended when combined with a second
    // expectation in unreachable().
    case Box::None:
        return {};
    case Box::UpToDate:
        box.text = QStringLiteral("You're using the latest version at this time.");
        break;
    case Box::Unreachable:
        box.text = QStringLiteral("The update service could not be reached.");
        box.icon = QMessageBox::Warning;
        break;
    case Box::Offer:
        box.text = offerText.arg(offered);
        box.informativeText = QStringLiteral("Download now?");
        box.buttons = QMessageBox::Yes | QMessageBox::No;
        box.defaultButton = QMessageBox::Yes;
        break;
    }
    return describe(box);
}

// A loopback port with nobody listening on it.
quint16 refusedPort()
{
    // Binding port 0 lets the system pick a free port; the probe closes it when destroyed on
    // return, and a failed listen gives 0, which the caller checks.
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

void pointAt(const QString &host, quint16 port)
{
    // Every test calls this with its own server's port before starting a query.
    CEndpoints::setUpdateForTesting({host, port});
}

void startDefaultQuery(CUpdateQuery &query, bool interactive)
{
    // With empty arguments, query() falls back to these stored values; request() shows "1.05"
    // going out as vn=105.
    query.setProductId(QStringLiteral("2"));
    query.setVersion(QStringLiteral("1.05"));
    query.setInteractive(interactive);
    query.query(QString(), QString());
}
} // namespace

// Lets Box be a column type for QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(Box)

class TestUpdateQuery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void request_data();
    void request();
    void hostHeader_data();
    void hostHeader();
    void judging_data();
    void judging();
    void offerAnswer_data();
    void offerAnswer();
    void offeredVersionIsPlainText();
    void unreachable_data();
    void unreachable();
    void secondStartWhileBusy();

private:
    // Receives, through its "open" slot, the URLs that QDesktopServices would otherwise hand to a
    // browser.
    UrlRecorder recorder;
};

void TestUpdateQuery::initTestCase()
{
    // Lets offerAnswer check which URL the query asked to open, without anything actually opening.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &recorder, "open");
}

void TestUpdateQuery::init()
{
    // Emptied before each test function, so a URL opened earlier cannot satisfy a later isEmpty or
    // list comparison.
    recorder.urls.clear();
}

void TestUpdateQuery::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
}

void TestUpdateQuery::request_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("vn");
    QTest::addColumn<QByteArray>("target");

    // Dots are dropped from the version: stored "1.05" becomes vn=105, and "2.1.0" in the next row
    // becomes vn=210.
    QTest::newRow("stored values") << QString() << QString() << QByteArray("/versionCheck.php?id=2&vn=105");
    QTest::newRow("arguments replace stored values")
        << QStringLiteral("7") << QStringLiteral("2.1.0") << QByteArray("/versionCheck.php?id=7&vn=210");
}

void TestUpdateQuery::request()
{
    QFETCH(QString, id);
    QFETCH(QString, vn);
    QFETCH(QByteArray, target);

    StandInUpdateServer server;
    QVERIFY(server.listen());
    pointAt(QStringLiteral("localhost"), server.port());

    CUpdateQuery query;
    query.setProductId(QStringLiteral("2"));
    query.setVersion(QStringLiteral("1.05"));
    query.query(id, vn);

    // QTRY_COMPARE keeps running the event loop until the full HTTP/1.0 request with Host and
    // Connection: close has arrived.
    QTRY_COMPARE(server.request(),
                 "GET " + target + " HTTP/1.0\r\nHost: localhost\r\nConnection: close\r\n\r\n");
    // Exactly one client has closed, so the query opened a single connection and released it.
    QTRY_COMPARE(server.clientsGone(), 1);
}

void TestUpdateQuery::hostHeader_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("header");

    QTest::newRow("without www.") << QStringLiteral("kvt.example") << QStringLiteral("kvt.example");
    QTest::newRow("leading www.") << QStringLiteral("www.kvt.example") << QStringLiteral("kvt.example");
    QTest::newRow("every occurrence") << QStringLiteral("www.update.www.kvt.example")
                                      << QStringLiteral("update.kvt.example");
    QTest::newRow("case-sensitive") << QStringLiteral("WWW.kvt.example") << QStringLiteral("WWW.kvt.example");
}

void TestUpdateQuery::hostHeader()
{
    QFETCH(QString, host);
    QFETCH(QString, header);

    // Static, so no server or query object is needed.
    QCOMPARE(CUpdateQuery::hostHeader(host), header);
}

void TestUpdateQuery::judging_data()
{
    QTest::addColumn<QList<QByteArray>>("writes");
    QTest::addColumn<bool>("interactive");
    QTest::addColumn<Box>("box");
    QTest::addColumn<QString>("offered");

    const auto answer = &StandInUpdateServer::httpAnswer;
    // Exactly maxReplySize bytes, so anything placed after it lies beyond the read bound.
    const QByteArray tooLong(CUpdateQuery::maxReplySize, 'x');

    // The offer appears even when the check is silent; only the up-to-date and failure boxes
    // depend on interactive.
    QTest::newRow("offer, silent") << QList{answer("1.06|")} << false << Box::Offer << QStringLiteral("1.06");
    QTest::newRow("offer, interactive") << QList{answer("1.06|")} << true << Box::Offer << QStringLiteral("1.06");
    // Only "\n" splits lines, so the "\r" before it stays in the offered version.
    QTest::newRow("offer ending in CR")
        << QList{answer("1.06\r\n|")} << false << Box::Offer << QStringLiteral("1.06\r");
    // The piece before the first bar is "1.05\n1.06\n"; its last non-empty line, 1.06, is offered,
    // and 1.07 after the bar is ignored.
    QTest::newRow("last line before the first bar")
        << QList{answer("1.05\n1.06\n|1.07|")} << false << Box::Offer << QStringLiteral("1.06");
    // The reply is split across three writes yet judged as one, so the client joins every piece
    // before looking for the bar.
    QTest::newRow("offer over several writes")
        << QList<QByteArray>{"HTTP/1.0 200 OK\r\n", "\r\n1.0", "6|"} << false << Box::Offer
        << QStringLiteral("1.06");
    QTest::newRow("no bar, interactive") << QList{answer("1.05")} << true << Box::UpToDate << QString();
    QTest::newRow("no bar, silent") << QList{answer("1.05")} << false << Box::None << QString();
    QTest::newRow("empty answer, interactive") << QList<QByteArray>{} << true << Box::UpToDate << QString();
    QTest::newRow("empty answer, silent") << QList<QByteArray>{} << false << Box::None << QString();
    // These rows carry no status line at all and still count as up to date, not unreachable.
    QTest::newRow("only bars, interactive") << QList<QByteArray>{"|||"} << true << Box::UpToDate << QString();
    QTest::newRow("only bars, silent") << QList<QByteArray>{"|||"} << false << Box::None << QString();
    QTest::newRow("first piece only line feeds")
        << QList<QByteArray>{"\n\n|1.06|"} << true << Box::UpToDate << QString();
    QTest::newRow("zero byte ends the read")
        << QList{answer(QByteArray("1.05\0\n1.06|", 11))} << true << Box::UpToDate << QString();
    // The bar lies past maxReplySize bytes, so it is never read and no version is found.
    QTest::newRow("bar beyond the bound") << QList{answer(tooLong + "\n1.06|")} << true << Box::UpToDate << QString();
    QTest::newRow("offer before the bound, long tail")
        << QList{answer("1.06|" + tooLong)} << false << Box::Offer << QStringLiteral("1.06");

    // An error page is no answer of the service; a check that asked says so.
    const QByteArray notFound = "HTTP/1.0 404 Not Found\r\nContent-Type: text/html\r\n\r\n"
                                "<html><body><h1>Not Found</h1></body></html>";
    const QByteArray serverError = "HTTP/1.1 500 Internal Server Error\r\n\r\nerror|trace";
    QTest::newRow("404 page, interactive") << QList{notFound} << true << Box::Unreachable << QString();
    QTest::newRow("404 page, silent") << QList{notFound} << false << Box::None << QString();
    QTest::newRow("500 with a bar, interactive") << QList{serverError} << true << Box::Unreachable << QString();
    QTest::newRow("500 with a bar, silent") << QList{serverError} << false << Box::None << QString();
    QTest::newRow("status line over two writes")
        << QList<QByteArray>{"HTTP/1.1 5", "03 Service Unavailable\r\n\r\n1.06|"} << true << Box::Unreachable
        << QString();
    // A 204 is not an error: an empty body is judged up to date.
    QTest::newRow("204, interactive") << QList<QByteArray>{"HTTP/1.1 204 No Content\r\n\r\n"} << true
                                      << Box::UpToDate << QString();
}

void TestUpdateQuery::judging()
{
    QFETCH(QList<QByteArray>, writes);
    QFETCH(bool, interactive);
    QFETCH(Box, box);
    QFETCH(QString, offered);

    StandInUpdateServer server;
    QVERIFY(server.listen());
    server.setAnswer(writes);
    pointAt(QStringLiteral("localhost"), server.port());
    ModalAnswerer answerer(QMessageBox::No);

    CUpdateQuery query;
    startDefaultQuery(query, interactive);

    // The client leaves the stand-in just before it judges the answer.
    QTRY_COMPARE(server.clientsGone(), 1);
    // A plain QCOMPARE: once the connection is gone, any box must already have been recorded.
    QCOMPARE(describe(answerer.seen), expected(box, offered));
    QVERIFY(recorder.urls.isEmpty());
}

void TestUpdateQuery::offerAnswer_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<QList<QUrl>>("opened");

    QTest::newRow("Yes opens the product web site")
        << QMessageBox::Yes << QList{QUrl(QString::fromLatin1(BuildSettings::productWebSite))};
    QTest::newRow("No opens nothing") << QMessageBox::No << QList<QUrl>{};
}

void TestUpdateQuery::offerAnswer()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(QList<QUrl>, opened);

    StandInUpdateServer server;
    QVERIFY(server.listen());
    server.setAnswer({StandInUpdateServer::httpAnswer("1.06|")});
    pointAt(QStringLiteral("localhost"), server.port());
    ModalAnswerer answerer(answer);

    CUpdateQuery query;
    startDefaultQuery(query, false);

    // Waits until the one box has been answered before reading the recorder.
    QTRY_COMPARE(answerer.seen.size(), 1);
    QCOMPARE(recorder.urls, opened);
}

void TestUpdateQuery::offeredVersionIsPlainText()
{
    StandInUpdateServer server;
    QVERIFY(server.listen());
    server.setAnswer({StandInUpdateServer::httpAnswer("<b>1.06</b>|")});
    pointAt(QStringLiteral("localhost"), server.port());

    // Looks at the box itself: its text format is not among what ModalAnswerer records.
    Qt::TextFormat format = Qt::AutoText;
    QString text;
    QTimer poll;
    poll.setInterval(0);
    // A zero-interval timer also fires inside the box's own modal loop; the isNull guard makes it
    // read and click only the first box.
    connect(&poll, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !text.isNull())
            return;
        format = box->textFormat();
        text = box->text();
        box->button(QMessageBox::No)->click();
    });
    poll.start();

    CUpdateQuery query;
    startDefaultQuery(query, false);

    QTRY_VERIFY(!text.isNull());
    // The tags appear verbatim in the text, and plain-text format keeps them from being rendered.
    QCOMPARE(text, offerText.arg(QStringLiteral("<b>1.06</b>")));
    QCOMPARE(format, Qt::PlainText);
}

void TestUpdateQuery::unreachable_data()
{
    QTest::addColumn<bool>("neverAnswers");
    QTest::addColumn<bool>("interactive");
    QTest::addColumn<Box>("box");

    QTest::newRow("refused, silent") << false << false << Box::None;
    QTest::newRow("refused, interactive") << false << true << Box::Unreachable;
    QTest::newRow("no answer, silent") << true << false << Box::None;
    QTest::newRow("no answer, interactive") << true << true << Box::Unreachable;
}

void TestUpdateQuery::unreachable()
{
    QFETCH(bool, neverAnswers);
    QFETCH(bool, interactive);
    QFETCH(Box, box);

    StandInUpdateServer silentServer;
    silentServer.setMode(StandInUpdateServer::Mode::NeverAnswer);
    StandInUpdateServer answeringServer;
    answeringServer.setAnswer({StandInUpdateServer::httpAnswer("9.99|")});
    QVERIFY(silentServer.listen());
    QVERIFY(answeringServer.listen());
    ModalAnswerer answerer(QMessageBox::No);

    CUpdateQuery query;
    if (neverAnswers) {
        // A short timeout keeps the never-answering case quick.
        query.setTimeoutForTesting(200);
        pointAt(QStringLiteral("localhost"), silentServer.port());
    } else {
        const quint16 port = refusedPort();
        QVERIFY(port != 0);
        // A numeric loopback address with a port nobody listens on gets the connection refused.
        pointAt(QStringLiteral("127.0.0.1"), port);
    }
    startDefaultQuery(query, interactive);

    // A later check must work: query() leaves an exchange under way alone, so
    // start it until the answering stand-in sees the connection.
    pointAt(QStringLiteral("localhost"), answeringServer.port());
    QTRY_VERIFY(answeringServer.connections() > 0 || (query.query(QString(), QString()), false));
    QTRY_COMPARE(answeringServer.clientsGone(), 1);

    // The failed check's box, or none when silent, must come before the 9.99 offer from the retry.
    QCOMPARE(describe(answerer.seen), expected(box) + expected(Box::Offer, QStringLiteral("9.99")));
    if (neverAnswers)
        QCOMPARE(silentServer.clientsGone(), 1);
}

void TestUpdateQuery::secondStartWhileBusy()
{
    StandInUpdateServer server;
    server.setMode(StandInUpdateServer::Mode::NeverAnswer);
    QVERIFY(server.listen());
    pointAt(QStringLiteral("localhost"), server.port());
    ModalAnswerer answerer;

    CUpdateQuery query;
    query.setTimeoutForTesting(300);
    startDefaultQuery(query, false);
    // Waits for the request's blank line, so the first exchange is surely under way before the
    // second start.
    QTRY_VERIFY(server.request().endsWith("\r\n\r\n"));

    // The exchange under way goes on, and ends as the latest start asked.
    startDefaultQuery(query, true);
    QTRY_COMPARE(server.clientsGone(), 1);
    QCOMPARE(describe(answerer.seen), expected(Box::Unreachable));
    // Only one connection was ever opened.
    QCOMPARE(server.connections(), 1);
}

TRESSOLY_TEST_MAIN(TestUpdateQuery)
#include "tst_updatequery.moc"
