/*
 * Tests the status display. CDataLog turns a CStatus into an HTML status line and body. Its
 * dispatch appends each status to the view of every list row whose track the text contains, marks
 * rows that are not current as unread, and adds a notice after each 150th status in a view. It
 * also trims a view once the view passes its limit. Fixture builds the list, one QTextBrowser per
 * track, a CConfig with recording off and a CStreamState, then opens streams for the tracks, so
 * tests call dispatch and read the views back as plain paragraphs. Separate cases check
 * CNoticeCounters and CStreamState alone, and check how a shown view keeps the reader's scroll
 * place when old statuses are dropped.
 */
#include "TestMain.h"
#include "TestSupport.h"
#include "WindowSession.h"

#include "app/CNoticeCounters.h"
#include "app/CStreamState.h"
#include "app/CTrackView.h"
#include "config/CConfig.h"
#include "stream/CDataLog.h"
#include "config/CDataFolders.h"

#include <QAbstractTextDocumentLayout>
#include <QListWidget>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextBlock>
#include <QTextDocument>
#include <QTemporaryDir>
#include <memory>

namespace {
CStatus makeStatus(const std::string &text, const std::string &screenName = "someone",
                   const std::string &name = "Some One")
{
    CStatus s;
    // The clock part of this time, 13:08:45, is what the stamp rows expect, because the time is
    // given at +0000 and initTestCase sets the zone to UTC.
    s.setCreatedAt("Wed Aug 27 13:08:45 +0000 2008");
    s.setText(text);
    s.setName(name);
    s.setScreenName(screenName);
    s.setProfileImageUrl("http://a0.example/p.png");
    return s;
}

// Rows, views and counters built together, as the main window does at a connect.
struct Fixture
{
    // Recording is off, so no capture log is written, and the config is set before openStreams.
    // Row i of the list and views[i] belong to track i, and row 0 is current. openStreams gets the
    // tracks joined by commas plus their count; for example {"alpha","","Beta"} gives
    // "alpha,,Beta" with 3.
    explicit Fixture(const QStringList &tracks)
    {
        config.setRecordStreamsToDisk(false);
        log.setConfig(&config);
        for (const QString &t : tracks) {
            list.addItem(t);
            views.append(new QTextBrowser);
        }
        list.setCurrentRow(0);
        log.openStreams(tracks.join(QLatin1Char(',')), int(tracks.size()));
    }
    // The views are created with new in the constructor and are owned here, so qDeleteAll frees
    // them.
    ~Fixture() { qDeleteAll(views); }

    // The same state is passed on every call, so state.statusesShown accumulates across
    // dispatches.
    void dispatch(const std::vector<CStatus> &statuses) { log.dispatch(statuses, &list, &views, &state); }
    // Paragraphs of a view, as the user reads them.
    QStringList paragraphs(int view) const
    {
        QStringList out;
        for (QTextBlock b = views.at(view)->document()->begin(); b.isValid(); b = b.next())
            out << b.text();
        // An empty document still holds one empty block, so a lone empty paragraph counts as none.
        // A view that received nothing therefore gives an empty list, not {""}.
        if (out.size() == 1 && out.first().isEmpty())
            out.clear();
        return out;
    }

    // The first view, shown at a size of its own with its reader attached, as
    // the main window shows a track view.
    QTextBrowser *shownView()
    {
        // The static_cast holds because the constructor creates every view as a QTextBrowser. The
        // CTrackView is created on the view and is not kept here.
        auto *view = static_cast<QTextBrowser *>(views.first());
        new CTrackView(view);
        view->resize(400, 300);
        view->show();
        // Returns null when the window is never exposed, and callers QVERIFY that before they
        // scroll.
        return QTest::qWaitForWindowExposed(view) ? view : nullptr;
    }

    CConfig config;
    CDataLog log;
    CStreamState state;
    QListWidget list;
    QVector<QTextEdit *> views;
};

// A status of its own: its number in the text, a short link and an author of its own.
CStatus numbered(int i)
{
    // n also appears in the screen name a<n>, the name "Author <n>" and the link L<n>, so every
    // status carries its own author and link targets. The formats test needs that, and it uses the
    // leading 'a' to tell status paragraphs apart.
    const std::string n = std::to_string(i);
    return makeStatus("s " + n + " says a few words, enough for a line: http:\\/\\/t.co\\/L" + n, "a" + n, "Author " + n);
}

// The paragraph at the top of a view and how far above the view's top it begins.
std::pair<QString, qreal> topParagraph(const QTextEdit *view)
{
    // The scroll bar value is the document y at the top of the viewport. Hit-testing there finds
    // the paragraph at the top, and subtracting that block's top gives how many pixels of it are
    // scrolled out; for example, value 250 in a block starting at 240 gives 10.
    const int value = view->verticalScrollBar()->value();
    QAbstractTextDocumentLayout *layout = view->document()->documentLayout();
    const QTextBlock top = view->document()->findBlock(layout->hitTest(QPointF(0, value), Qt::FuzzyHit));
    return {top.text(), value - layout->blockBoundingRect(top).top()};
}
} // namespace

class TestDataLog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Fixes the zone so that the stamp row shows the creation time as 13:08:45.
        TestSupport::setZone("UTC");
    }

    void body_data()
    {
        // Raw bytes as the stream writes them, with escapes unresolved, against the HTML body that
        // CDataLog::body gives without the status line.
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QString>("html");

        QTest::newRow("plain") << QByteArray("hello world") << QStringLiteral("hello world");
        QTest::newRow("lower-case escape, every copy") << QByteArray("\\u00e9t\\u00e9") << QStringLiteral("\u00e9t\u00e9");
        QTest::newRow("upper-case escape") << QByteArray("caf\\u00E9") << QStringLiteral("caf\u00e9");
        QTest::newRow("non-hex escape stays, later one read")
            << QByteArray("\\u00zz \\u00e9") << QStringLiteral("\\u00zz \u00e9");
        // The escaped quote first resolves to a quote, which the body then writes as &quot;, so
        // escapes are resolved before markup is escaped.
        QTest::newRow("escaped quote") << QByteArray("say \\\"hi\\\"") << QStringLiteral("say &quot;hi&quot;");
        QTest::newRow("escaped slash") << QByteArray("a\\/b") << QStringLiteral("a/b");
        QTest::newRow("line breaks inside the paragraph")
            << QByteArray("one\\ntwo\\r\\nthree") << QStringLiteral("one<br />two<br />three");
        QTest::newRow("tab is a blank") << QByteArray("a\\tb") << QStringLiteral("a b");
        // Each doubled backslash is one escaped backslash, so the n, u or ( after it is plain text
        // and not an escape.
        QTest::newRow("escaped backslash before n and u")
            << QByteArray("\\\\n \\\\u00e9 \\\\( ^o^ )") << QStringLiteral("\\n \\u00e9 \\( ^o^ )");
        QTest::newRow("surrogate pair is one character")
            << QByteArray("\\ud83d\\ude33 wow") << QString::fromUtf8("\xF0\x9F\x98\xB3 wow");
        // A high half with no low half after it becomes U+FFFD.
        QTest::newRow("lone half") << QByteArray("\\ud83d!") << QStringLiteral("\uFFFD!");
        QTest::newRow("cut escape at the end") << QByteArray("end\\u00") << QStringLiteral("end\\u00");
        QTest::newRow("markup is text") << QByteArray("<b>bold</b> <img src=x>")
                                        << QStringLiteral("&lt;b&gt;bold&lt;/b&gt; &lt;img src=x&gt;");
        QTest::newRow("escaped markup is text") << QByteArray("\\u003cscript\\u003e")
                                                << QStringLiteral("&lt;script&gt;");
        // Entities the service already wrote are left as they are and are not escaped again: &amp;
        // stays &amp;, not &amp;amp;.
        QTest::newRow("service entities kept") << QByteArray("&lt;3 &amp; &gt;") << QStringLiteral("&lt;3 &amp; &gt;");
        // Only the short-link host becomes an anchor, and the full stop after it stays outside.
        // The href is CTrackView::linkAnchor, and the resolved URL is the link text.
        QTest::newRow("short link before a full stop")
            << QByteArray("see http:\\/\\/t.co\\/AbC12.")
            << QStringLiteral("see <a href=\"") + CTrackView::linkAnchor
                + QStringLiteral("\" style=\"color:#000000;text-decoration:none;\">http://t.co/AbC12</a>.");
        QTest::newRow("other host stays plain") << QByteArray("http://example.com/x")
                                                << QStringLiteral("http://example.com/x");
    }

    void body()
    {
        QFETCH(QByteArray, raw);
        QFETCH(QString, html);
        // A CDataLog with no config set is enough for body.
        CDataLog log;
        QCOMPARE(log.body(makeStatus(raw.toStdString())), html);
    }

    void lineBreaksShowInTheViewsParagraph()
    {
        Fixture f({QStringLiteral("led")});
        // The track "led" is contained in "#led…", so the status reaches the one view, and its \n
        // and \r\n are both line breaks.
        f.dispatch({makeStatus("#led\\u9078\\u624b\\u6a29\\n\\u6f22\\u5b57\\r\\nend")});
        const QStringList shown = f.paragraphs(0);
        QCOMPARE(shown.size(), 1);
        // A line break inside a paragraph is a line separator in the document.
        QVERIFY2(shown.first().endsWith(QStringLiteral("#led\u9078\u624b\u6a29\u2028\u6f22\u5b57\u2028end")),
                 qPrintable(shown.first()));
    }

    void statusLineReadsEscapesOfTheAuthor()
    {
        Fixture f({QStringLiteral("hi")});
        // Both the screen name and the name carry escapes, and both must be resolved before use.
        f.dispatch({makeStatus("hi", "jos\\u00e9", "Jos\\u00E9 \\\"J\\\" \\ud83d\\ude00")});
        // The paragraph shows only the screen name; the name appears only as the tooltip of the
        // author link.
        QCOMPARE(f.paragraphs(0), QStringList({QStringLiteral("jos\u00e9: hi")}));
        // Lists the links of paragraph 0 with their targets and tooltips; the author link is the
        // only one.
        const QList<WindowTest::ShownLink> links = WindowTest::links(f.views.at(0), 0);
        QCOMPARE(links.size(), 1);
        QCOMPARE(links.first().link.target, QUrl(QStringLiteral("https://twitter.com/jos\u00e9")));
        QCOMPARE(links.first().link.toolTip, QStringLiteral("Jos\u00e9 \"J\" ") + QString::fromUtf8("\xF0\x9F\x98\x80"));
    }

    void statusLineAuthorAndTime_data()
    {
        QTest::addColumn<bool>("stamps");
        QTest::addColumn<QByteArray>("screenName");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("profile");

        // The anchor prefix shared by every row; the bold screen name, then "</b></a>: hi",
        // follows it.
        const QString anchor = QStringLiteral("<a href=\"") + CTrackView::authorAnchor
            + QStringLiteral("\" style=\"color:#0093c0;text-decoration:none;\"><b>");
        QTest::newRow("no stamps") << false << QByteArray("alice") << anchor + QStringLiteral("alice</b></a>: hi")
                                   << QStringLiteral("https://twitter.com/alice");
        // With stamps on, a grey span with the clock time comes first, followed by a blank.
        QTest::newRow("stamps") << true << QByteArray("alice")
                                << QStringLiteral("<span style=\"color:#404040;\">13:08:45</span> ") + anchor
                + QStringLiteral("alice</b></a>: hi")
                                << QStringLiteral("https://twitter.com/alice");
        // The quote is dropped from the shown name, while the address keeps it percent-encoded as
        // %22.
        QTest::newRow("trailing quote shown without it, kept in the address")
            << false << QByteArray("bob\"") << anchor + QStringLiteral("bob</b></a>: hi")
            << QStringLiteral("https://twitter.com/bob%22");
        // Markup in the screen name becomes entities in the text and percent-escapes in the
        // address.
        QTest::newRow("markup in a screen name is text")
            << false << QByteArray("x\"><script>") << anchor + QStringLiteral("x&quot;&gt;&lt;script&gt;</b></a>: hi")
            << QStringLiteral("https://twitter.com/x%22%3E%3Cscript%3E");
    }

    void statusLineAuthorAndTime()
    {
        QFETCH(bool, stamps);
        QFETCH(QByteArray, screenName);
        QFETCH(QString, expected);
        QFETCH(QString, profile);
        Fixture f({QStringLiteral("hi")});
        // The setting changes after the fixture passed &config to the log, and the test relies on
        // statusLine seeing that change.
        f.config.setResolveTimeStamps(stamps);
        const CStatus status = makeStatus("hi", screenName.toStdString());
        // statusLine is checked directly first; the same status then goes through dispatch so that
        // its link can be read from the view.
        QCOMPARE(f.log.statusLine(status), expected);
        // The author's anchor opens the profile page and shows the name.
        f.dispatch({status});
        const QList<WindowTest::ShownLink> links = WindowTest::links(f.views.at(0), 0);
        QCOMPARE(links.size(), 1);
        // FullyEncoded, so the percent-escapes in the expected address compare literally.
        QCOMPARE(links.first().link.target.toString(QUrl::FullyEncoded), profile);
        QCOMPARE(links.first().link.toolTip, QStringLiteral("Some One"));
    }

    void dispatchAppendsToEveryMatchingRow()
    {
        // Three rows: "alpha", an empty track and "Beta".
        Fixture f({QStringLiteral("alpha"), QString(), QStringLiteral("Beta")});
        f.dispatch({makeStatus("alpha and Beta"), makeStatus("only beta"), makeStatus("\\u00e9 alpha")});

        QCOMPARE(f.paragraphs(0), QStringList({QStringLiteral("someone: alpha and Beta"),
                                               QStringLiteral("someone: \u00e9 alpha")}));
        // The empty middle track matches every status.
        QCOMPARE(f.paragraphs(1).size(), 3);
        QCOMPARE(f.paragraphs(2), QStringList({QStringLiteral("someone: alpha and Beta"),
                                               QStringLiteral("someone: only beta")}));
        // statusesShown counts the three statuses dispatched, not the seven appends.
        QCOMPARE(f.state.statusesShown, 3u);
    }

    void dispatchMatchesTracksWithoutCaseOfAToZ_data()
    {
        QTest::addColumn<QString>("track");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("shown");
        QTest::newRow("same case") << QStringLiteral("tea") << QByteArray("tea time") << true;
        QTest::newRow("capitals in the text") << QStringLiteral("rt") << QByteArray("RT @ann: tea") << true;
        QTest::newRow("capitals in a hashtag") << QStringLiteral("#led") << QByteArray("new #LED strips") << true;
        QTest::newRow("a sentence's first word") << QStringLiteral("python") << QByteArray("Python is out") << true;
        // Case is folded on both sides, so capitals in the track also match.
        QTest::newRow("a track that differs only in case") << QStringLiteral("Beta") << QByteArray("only bEtA") << true;
        QTest::newRow("not there") << QStringLiteral("tea") << QByteArray("coffee") << false;
        // Only A to Z are folded. A text whose letters outside ASCII differ from the track's only
        // in case does not match, while one with exactly the same such letters does.
        QTest::newRow("beyond ASCII is not folded") << QStringLiteral("\u00c9t\u00e9") << QByteArray("\xe9t\xe9")
                                                    << false;
        QTest::newRow("beyond ASCII, the same bytes") << QStringLiteral("\u00c9t\u00e9") << QByteArray("\xc9t\xe9!")
                                                      << true;
    }

    void dispatchMatchesTracksWithoutCaseOfAToZ()
    {
        QFETCH(QString, track);
        QFETCH(QByteArray, text);
        QFETCH(bool, shown);
        // Row 1 is made current below, so row 0 is not the row being read and can get the unread
        // mark.
        Fixture f({track, QStringLiteral("other")});
        f.list.setCurrentRow(1);
        // 150 matching statuses give 150 paragraphs plus the notice after the 150th, which is 151;
        // a text that does not match gives none.
        for (int i = 0; i < 150; ++i)
            f.dispatch({makeStatus(text.toStdString())});
        QCOMPARE(f.paragraphs(0).size(), shown ? 151 : 0);
        // The unread mark and the notice follow what the view shows.
        QCOMPARE(f.list.item(0)->foreground().color() == QColor(0, 0, 255), shown);
        QCOMPARE(notices(f), shown ? 1 : 0);
    }

    void dispatchCountsUnmatchedStatuses()
    {
        Fixture f({QStringLiteral("zzz")});
        // Five statuses that do not contain "zzz".
        std::vector<CStatus> five(5, makeStatus("nothing here"));
        f.dispatch(five);
        // All five are counted as shown, even though no view received them.
        QCOMPARE(f.state.statusesShown, 5u);
        QVERIFY(f.paragraphs(0).isEmpty());
    }

    void unreadRowsTurnBlue()
    {
        Fixture f({QStringLiteral("a"), QStringLiteral("b")});
        // Row 0 is current, so a status reaching it leaves its colour unchanged; only row 1, which
        // is not current, turns blue.
        const QBrush before = f.list.item(0)->foreground();
        f.dispatch({makeStatus("a b")});
        QCOMPARE(f.list.item(0)->foreground(), before);
        QCOMPARE(f.list.item(1)->foreground().color(), QColor(0, 0, 255));
    }

    void noticeAfterEvery150th()
    {
        Fixture f({QStringLiteral("x")});
        // 149 statuses give 149 paragraphs and no notice yet.
        f.dispatch(std::vector<CStatus>(149, makeStatus("x")));
        QCOMPARE(f.paragraphs(0).size(), 149);
        QCOMPARE(notices(f), 0);

        f.dispatch({makeStatus("x")});
        const QStringList after150 = f.paragraphs(0);
        QVERIFY(after150.size() > 150);
        // Index 150 is the paragraph right after the 150th status.
        QVERIFY(after150.at(150).contains(QLatin1String("Notice: Twitter Content from the Twitter API")));
        QCOMPARE(notices(f), 1);

        // A new connect starts the count again.
        f.log.openStreams(QStringLiteral("x"), 1);
        f.dispatch(std::vector<CStatus>(149, makeStatus("x")));
        // The 149 statuses after reconnecting add no notice, so the earlier 150 were not carried
        // over.
        QCOMPARE(notices(f), 1);
        f.dispatch({makeStatus("x")});
        QCOMPARE(notices(f), 2);
    }

    void viewKeepsTheNewestStatuses_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("recording");

        QTest::newRow("within the bound: nothing dropped") << 10 << 10 << false;
        QTest::newRow("one past a bound of 10") << 10 << 11 << false;
        QTest::newRow("bound of 1") << 1 << 5 << false;
        // 620 statuses with a limit of 100 cross the 150 mark four times, so notices are among
        // both what is kept and what is dropped.
        QTest::newRow("many batches, with notices") << 100 << 620 << false;
        // With recording on, the note about dropped statuses must also mention the capture log.
        QTest::newRow("recorded") << 10 << 25 << true;
    }

    void viewKeepsTheNewestStatuses()
    {
        QFETCH(int, limit);
        QFETCH(int, count);
        QFETCH(bool, recording);

        // HOME points at a temporary directory for the length of the connection, so any capture
        // log is written there; it is restored after closeStreams.
        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("HOME");
        qputenv("HOME", home.path().toLocal8Bit());
        CDataFolders folders;
        Fixture f({QStringLiteral("s")});
        // The limit is set before the streams are reopened below.
        f.log.setViewLimit(limit);
        f.config.setRecordStreamsToDisk(recording);
        // The config is given again and the streams reopened because the fixture's own openStreams
        // ran with recording off.
        f.log.setConfig(&f.config);
        f.log.openStreams(QStringLiteral("s"), 1);
        for (int i = 1; i <= count; ++i)
            f.dispatch({makeStatus("s" + std::to_string(i))});
        f.log.closeStreams(nullptr);
        qputenv("HOME", oldHome);

        QStringList shown = f.paragraphs(0);
        // The view is trimmed only when count exceeds limit, and then its first paragraph is the
        // note about older statuses.
        const bool trimmed = count > limit;
        if (trimmed) {
            QVERIFY2(shown.first().startsWith(QStringLiteral("Older statuses of this connection are no longer shown here")),
                     qPrintable(shown.first()));
            QCOMPARE(shown.first().contains(QStringLiteral("capture log")), recording);
            shown.removeFirst();
        }
        // The rest: the newest statuses in order, each 150th followed by its notice.
        QStringList expected;
        int kept = 0;
        // Walks from the newest status down, putting each status, with its notice when i is a
        // multiple of 150, in front of the expected list. For limit 10 and count 11, ten
        // paragraphs follow the note, so statuses 11 down to 2 are expected and kept is 10.
        for (int i = count; i >= 1 && !shown.isEmpty(); --i) {
            QStringList unit{QStringLiteral("someone: s%1").arg(i)};
            if (i % 150 == 0)
                unit << QStringLiteral("Notice: Twitter Content from the Twitter API");
            // Stops once fewer paragraphs remain unmatched than the whole unit needs.
            if (shown.size() - expected.size() < unit.size())
                break;
            expected = unit + expected;
            ++kept;
        }
        // Compares only the tail, joined with '|'. Line separators are removed so that a paragraph
        // broken into lines compares with its one-line expected text.
        QCOMPARE(shown.mid(shown.size() - expected.size()).join(QLatin1Char('|')).remove(QChar::LineSeparator),
                 expected.join(QLatin1Char('|')));
        // Equal sizes mean nothing precedes the expected tail.
        QCOMPARE(shown.size(), expected.size());
        // Dropped a tenth of the bound at a time.
        if (trimmed)
            QVERIFY2(kept <= limit && kept > limit - std::max(1, limit / 10), qPrintable(QString::number(kept)));
        else
            QCOMPARE(kept, count);
    }

    void viewFormatsStayBoundedAndLinksResolve()
    {
        // A document keeps every format it was ever given: with a link and an
        // author of its own in every status, they must not grow with the statuses.
        constexpr int limit = 50;
        Fixture f({QStringLiteral("s")});
        f.log.setViewLimit(limit);
        const QTextDocument *document = f.views.at(0)->document();
        // The format count is sampled at the 1000th status, long after the view first filled at
        // 50.
        qsizetype formatsAtHalf = 0;
        for (int i = 1; i <= 2000; ++i) {
            f.dispatch({numbered(i)});
            if (i == 1000)
                formatsAtHalf = document->allFormats().size();
        }
        const qsizetype formats = document->allFormats().size();
        // The count stays under twice the limit, and equality with the midpoint sample shows it
        // stopped growing.
        QVERIFY2(formats <= 2 * limit, qPrintable(QString::number(formats)));
        QCOMPARE(formats, formatsAtHalf);

        // The oldest and the newest status kept still open their own targets.
        QList<int> statusParagraphs;
        for (QTextBlock b = document->begin(); b.isValid(); b = b.next()) {
            // Status paragraphs begin with the screen name a<n>; the note and the notices begin
            // otherwise.
            if (b.text().startsWith(QLatin1Char('a')))
                statusParagraphs << b.blockNumber();
        }
        // More than half the limit must survive the drops.
        QVERIFY(statusParagraphs.size() > limit / 2);
        // The newest kept status is the last one sent, number 2000.
        QCOMPARE(document->findBlockByNumber(statusParagraphs.last()).text().section(QLatin1Char(':'), 0, 0),
                 QStringLiteral("a2000"));
        for (int paragraph : {statusParagraphs.first(), statusParagraphs.last()}) {
            // The text before ':' is a<n>, and mid(1) drops the 'a' to leave n.
            const QString n = document->findBlockByNumber(paragraph).text().section(QLatin1Char(':'), 0, 0).mid(1);
            const QList<WindowTest::ShownLink> links = WindowTest::links(f.views.at(0), paragraph);
            // The author link comes first, with the name as its tooltip; the short link comes
            // second, with no tooltip.
            QCOMPARE(links.size(), 2);
            QCOMPARE(links.at(0).link.target, QUrl(QStringLiteral("https://twitter.com/a") + n));
            QCOMPARE(links.at(0).link.toolTip, QStringLiteral("Author ") + n);
            QCOMPARE(links.at(1).link.target, QUrl(QStringLiteral("http://t.co/L") + n));
            QVERIFY(links.at(1).link.toolTip.isEmpty());
        }
    }

    void readerKeepsTheirPlaceAcrossADrop_data()
    {
        // Where the reader is, as a share of the scroll range.
        QTest::addColumn<double>("scrolledTo");
        QTest::newRow("scrolled back to the middle") << 0.5;
        // 0.02 of the range falls inside the oldest tenth, which the drop removes.
        QTest::newRow("scrolled back into what is dropped") << 0.02;
        QTest::newRow("at the bottom") << 1.0;
    }

    void readerKeepsTheirPlaceAcrossADrop()
    {
        QFETCH(double, scrolledTo);
        Fixture f({QStringLiteral("s")});
        // A limit of 100 with exactly 100 statuses fills the view without a drop; the 101st causes
        // one.
        f.log.setViewLimit(100);
        QTextBrowser *view = f.shownView();
        QVERIFY(view);
        for (int i = 1; i <= 100; ++i)
            f.dispatch({numbered(i)});
        QScrollBar *bar = view->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        // Scrolls to the given share of the range and records the top paragraph and its offset.
        bar->setValue(qRound(bar->maximum() * scrolledTo));
        const std::pair<QString, qreal> before = topParagraph(view);

        // One past the bound: the oldest tenth goes.
        f.dispatch({numbered(101)});
        QVERIFY(f.paragraphs(0).first().startsWith(QStringLiteral("Older statuses")));
        // When scrolled into the dropped part, the top paragraph must be gone; the other rows may
        // keep it.
        QVERIFY(!f.paragraphs(0).contains(before.first) || scrolledTo > 0.1);
        // At the bottom the view keeps following. Scrolled into dropped text, it goes to the top.
        // Otherwise the same paragraph stays on top within a pixel, so the value moved by the
        // height removed.
        if (scrolledTo == 1.0) {
            QCOMPARE(bar->value(), bar->maximum());
        } else if (scrolledTo < 0.1) {
            QCOMPARE(bar->value(), 0);
        } else {
            const std::pair<QString, qreal> after = topParagraph(view);
            QCOMPARE(after.first, before.first);
            QVERIFY2(qAbs(after.second - before.second) < 1, qPrintable(QStringLiteral("%1 px, was %2 px").arg(after.second).arg(before.second)));
        }
    }

    void followingViewFollowsWhateverItsSize()
    {
        Fixture f({QStringLiteral("s")});
        QTextBrowser *view = f.shownView();
        QVERIFY(view);
        QScrollBar *bar = view->verticalScrollBar();
        for (int i = 1; i <= 3; ++i)
            f.dispatch({numbered(i)});
        // Three statuses fit in 300 pixels, so there is no scroll range yet.
        QCOMPARE(bar->maximum(), 0);
        // Requires a range, so a view with nothing to scroll never counts as being at the bottom.
        const auto atBottom = [bar] { return bar->maximum() > 0 && bar->value() == bar->maximum(); };

        // Made smaller before it was ever full, then larger, then smaller again.
        const int small = int(view->document()->size().height() / 2);
        view->resize(400, small);
        // QTRY is needed because the scroll range and value update only once the resize is
        // processed.
        QTRY_VERIFY(atBottom());
        for (int i = 4; i <= 8; ++i)
            f.dispatch({numbered(i)});
        QVERIFY(atBottom());
        // At 2000 pixels the range may be zero, so value equal to maximum is checked instead of
        // atBottom.
        view->resize(400, 2000);
        QTRY_COMPARE(bar->value(), bar->maximum());
        view->resize(300, small);
        QTRY_VERIFY(atBottom());

        // A reader who scrolled back is left where they are.
        bar->setValue(0);
        f.dispatch({numbered(9)});
        view->resize(400, small + 10);
        // Waits for the new height to apply before checking that the value stayed at 0.
        QTRY_COMPARE(view->height(), small + 10);
        QCOMPARE(bar->value(), 0);
    }

    void noticeCounters()
    {
        CNoticeCounters counters;
        // Two counters, indexes 0 and 1.
        counters.reset(2);
        for (int i = 1; i < 150; ++i)
            QVERIFY(!counters.bump(0));
        // True exactly on the 150th bump of counter 0; the 151st is false again.
        QVERIFY(counters.bump(0));
        QVERIFY(!counters.bump(0));
        // Counter 1 is counted apart from counter 0.
        QVERIFY(!counters.bump(1));
        counters.reset(0);
        // After reset(0), bump(0) gives false.
        QVERIFY(!counters.bump(0));
    }

    void streamState()
    {
        CStreamState state;
        QVERIFY(state.active);
        QCOMPARE(state.arrivals, 0u);
        QCOMPARE(state.currentRow, 0);
        QVERIFY(state.lastChunk().isEmpty());
        // The default last chunk is empty but not null.
        QVERIFY(!state.lastChunk().isNull());
        QVERIFY(!state.wasProductive());

        state.arrivals = 5;
        state.statusesShown = 3;
        // Five arrivals are not enough, even with statuses shown.
        QVERIFY(!state.wasProductive());
        state.arrivals = 6;
        state.statusesShown = 0;
        // Six arrivals are not enough with none shown, while six with one shown are enough.
        QVERIFY(!state.wasProductive());
        state.statusesShown = 1;
        QVERIFY(state.wasProductive());

        state.active = false;
        state.currentRow = 2;
        state.setLastChunk(QStringLiteral("x"));
        // reset restores active, row 0 and an empty chunk, and leaves the state not productive.
        state.reset();
        QVERIFY(state.active);
        QCOMPARE(state.currentRow, 0);
        QVERIFY(state.lastChunk().isEmpty());
        QVERIFY(!state.wasProductive());
    }

private:
    static int notices(const Fixture &f)
    {
        // Counts the paragraphs of view 0 that contain "Notice:".
        return int(f.paragraphs(0).filter(QStringLiteral("Notice:")).size());
    }
};

TRESSOLY_TEST_MAIN(TestDataLog)
#include "tst_datalog.moc"
