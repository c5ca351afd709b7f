#include "TestMain.h"
#include "TestSupport.h"

#include "app/CNoticeCounters.h"
#include "app/CStreamState.h"
#include "config/CConfig.h"
#include "stream/CDataLog.h"
#include "config/CDataFolders.h"

#include <QListWidget>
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
    ~Fixture() { qDeleteAll(views); }

    void dispatch(const std::vector<CStatus> &statuses) { log.dispatch(statuses, &list, &views, &state); }
    // Paragraphs of a view, as the user reads them.
    QStringList paragraphs(int view) const
    {
        QStringList out;
        for (QTextBlock b = views.at(view)->document()->begin(); b.isValid(); b = b.next())
            out << b.text();
        if (out.size() == 1 && out.first().isEmpty())
            out.clear();
        return out;
    }

    CConfig config;
    CDataLog log;
    CStreamState state;
    QListWidget list;
    QVector<QTextEdit *> views;
};
} // namespace

class TestDataLog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestSupport::setZone("UTC");
    }

    void body_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QString>("html");

        QTest::newRow("plain") << QByteArray("hello world") << QStringLiteral("hello world");
        QTest::newRow("lower-case escape, every copy") << QByteArray("\\u00e9t\\u00e9") << QStringLiteral("\u00e9t\u00e9");
        QTest::newRow("upper-case escape") << QByteArray("caf\\u00E9") << QStringLiteral("caf\u00e9");
        QTest::newRow("non-hex escape stays, later one read")
            << QByteArray("\\u00zz \\u00e9") << QStringLiteral("\\u00zz \u00e9");
        QTest::newRow("escaped quote") << QByteArray("say \\\"hi\\\"") << QStringLiteral("say &quot;hi&quot;");
        QTest::newRow("escaped slash") << QByteArray("a\\/b") << QStringLiteral("a/b");
        QTest::newRow("line breaks inside the paragraph")
            << QByteArray("one\\ntwo\\r\\nthree") << QStringLiteral("one<br />two<br />three");
        QTest::newRow("tab is a blank") << QByteArray("a\\tb") << QStringLiteral("a b");
        QTest::newRow("escaped backslash before n and u")
            << QByteArray("\\\\n \\\\u00e9 \\\\( ^o^ )") << QStringLiteral("\\n \\u00e9 \\( ^o^ )");
        QTest::newRow("surrogate pair is one character")
            << QByteArray("\\ud83d\\ude33 wow") << QString::fromUtf8("\xF0\x9F\x98\xB3 wow");
        QTest::newRow("lone half") << QByteArray("\\ud83d!") << QStringLiteral("\uFFFD!");
        QTest::newRow("cut escape at the end") << QByteArray("end\\u00") << QStringLiteral("end\\u00");
        QTest::newRow("markup is text") << QByteArray("<b>bold</b> <img src=x>")
                                        << QStringLiteral("&lt;b&gt;bold&lt;/b&gt; &lt;img src=x&gt;");
        QTest::newRow("escaped markup is text") << QByteArray("\\u003cscript\\u003e")
                                                << QStringLiteral("&lt;script&gt;");
        QTest::newRow("service entities kept") << QByteArray("&lt;3 &amp; &gt;") << QStringLiteral("&lt;3 &amp; &gt;");
        QTest::newRow("short link before a full stop")
            << QByteArray("see http:\\/\\/t.co\\/AbC12.")
            << QStringLiteral("see <a href=\"http://t.co/AbC12\" style=\"color:#000000;text-decoration:none;\">"
                              "http://t.co/AbC12</a>.");
        QTest::newRow("other host stays plain") << QByteArray("http://example.com/x")
                                                << QStringLiteral("http://example.com/x");
    }

    void body()
    {
        QFETCH(QByteArray, raw);
        QFETCH(QString, html);
        CDataLog log;
        QCOMPARE(log.body(makeStatus(raw.toStdString())), html);
    }

    void lineBreaksShowInTheViewsParagraph()
    {
        Fixture f({QStringLiteral("led")});
        f.dispatch({makeStatus("#led\\u9078\\u624b\\u6a29\\n\\u6f22\\u5b57\\r\\nend")});
        const QStringList shown = f.paragraphs(0);
        QCOMPARE(shown.size(), 1);
        // A line break inside a paragraph is a line separator in the document.
        QVERIFY2(shown.first().endsWith(QStringLiteral("#led\u9078\u624b\u6a29\u2028\u6f22\u5b57\u2028end")),
                 qPrintable(shown.first()));
    }

    void statusLineReadsEscapesOfTheAuthor()
    {
        CDataLog log;
        const QString line = log.statusLine(makeStatus("hi", "jos\\u00e9", "Jos\\u00E9 \\\"J\\\" \\ud83d\\ude00"));
        QCOMPARE(line, QStringLiteral("<a href=\"https://twitter.com/jos\u00e9\" style=\"color:#0093c0;text-decoration:none;\" "
                                      "title=\"Jos\u00e9 &quot;J&quot; ")
                     + QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("\"><b>jos\u00e9</b></a>: hi"));
    }

    void statusLineAuthorAndTime_data()
    {
        QTest::addColumn<bool>("stamps");
        QTest::addColumn<QByteArray>("screenName");
        QTest::addColumn<QString>("expected");

        const QString anchorTail = QStringLiteral("\" style=\"color:#0093c0;text-decoration:none;\" title=\"Some One\"><b>");
        QTest::newRow("no stamps") << false << QByteArray("alice")
                                   << QStringLiteral("<a href=\"https://twitter.com/alice") + anchorTail
                + QStringLiteral("alice</b></a>: hi");
        QTest::newRow("stamps") << true << QByteArray("alice")
                                << QStringLiteral("<span style=\"color:#404040;\">13:08:45</span> "
                                                  "<a href=\"https://twitter.com/alice")
                + anchorTail + QStringLiteral("alice</b></a>: hi");
        QTest::newRow("trailing quote shown without it") << false << QByteArray("bob\"")
                                                         << QStringLiteral("<a href=\"https://twitter.com/bob&quot;")
                + anchorTail + QStringLiteral("bob</b></a>: hi");
        QTest::newRow("markup in a screen name cannot leave the attribute")
            << false << QByteArray("x\"><script>")
            << QStringLiteral("<a href=\"https://twitter.com/x&quot;&gt;&lt;script&gt;") + anchorTail
                + QStringLiteral("x&quot;&gt;&lt;script&gt;</b></a>: hi");
    }

    void statusLineAuthorAndTime()
    {
        QFETCH(bool, stamps);
        QFETCH(QByteArray, screenName);
        QFETCH(QString, expected);
        CConfig config;
        config.setResolveTimeStamps(stamps);
        CDataLog log;
        log.setConfig(&config);
        QCOMPARE(log.statusLine(makeStatus("hi", screenName.toStdString())), expected);
    }

    void dispatchMatchesRawTextCaseSensitively()
    {
        Fixture f({QStringLiteral("alpha"), QString(), QStringLiteral("Beta")});
        f.dispatch({makeStatus("alpha and Beta"), makeStatus("only beta"), makeStatus("\\u00e9 alpha")});

        QCOMPARE(f.paragraphs(0), QStringList({QStringLiteral("someone: alpha and Beta"),
                                               QStringLiteral("someone: \u00e9 alpha")}));
        // The empty middle track matches every status.
        QCOMPARE(f.paragraphs(1).size(), 3);
        QCOMPARE(f.paragraphs(2), QStringList({QStringLiteral("someone: alpha and Beta")}));
        QCOMPARE(f.state.statusesShown, 3u);
    }

    void dispatchCountsUnmatchedStatuses()
    {
        Fixture f({QStringLiteral("zzz")});
        std::vector<CStatus> five(5, makeStatus("nothing here"));
        f.dispatch(five);
        QCOMPARE(f.state.statusesShown, 5u);
        QVERIFY(f.paragraphs(0).isEmpty());
    }

    void unreadRowsTurnBlue()
    {
        Fixture f({QStringLiteral("a"), QStringLiteral("b")});
        const QBrush before = f.list.item(0)->foreground();
        f.dispatch({makeStatus("a b")});
        QCOMPARE(f.list.item(0)->foreground(), before);
        QCOMPARE(f.list.item(1)->foreground().color(), QColor(0, 0, 255));
    }

    void noticeAfterEvery150th()
    {
        Fixture f({QStringLiteral("x")});
        f.dispatch(std::vector<CStatus>(149, makeStatus("x")));
        QCOMPARE(f.paragraphs(0).size(), 149);
        QCOMPARE(notices(f), 0);

        f.dispatch({makeStatus("x")});
        const QStringList after150 = f.paragraphs(0);
        QVERIFY(after150.size() > 150);
        QVERIFY(after150.at(150).contains(QLatin1String("Notice: Twitter Content from the Twitter API")));
        QCOMPARE(notices(f), 1);

        // A new connect starts the count again.
        f.log.openStreams(QStringLiteral("x"), 1);
        f.dispatch(std::vector<CStatus>(149, makeStatus("x")));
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
        QTest::newRow("many batches, with notices") << 100 << 620 << false;
        QTest::newRow("recorded") << 10 << 25 << true;
    }

    void viewKeepsTheNewestStatuses()
    {
        QFETCH(int, limit);
        QFETCH(int, count);
        QFETCH(bool, recording);

        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("HOME");
        qputenv("HOME", home.path().toLocal8Bit());
        CDataFolders folders;
        Fixture f({QStringLiteral("s")});
        f.log.setViewLimit(limit);
        f.config.setRecordStreamsToDisk(recording);
        f.log.setConfig(&f.config);
        f.log.openStreams(QStringLiteral("s"), 1);
        for (int i = 1; i <= count; ++i)
            f.dispatch({makeStatus("s" + std::to_string(i))});
        f.log.closeStreams(nullptr);
        qputenv("HOME", oldHome);

        QStringList shown = f.paragraphs(0);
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
        for (int i = count; i >= 1 && !shown.isEmpty(); --i) {
            QStringList unit{QStringLiteral("someone: s%1").arg(i)};
            if (i % 150 == 0)
                unit << QStringLiteral("Notice: Twitter Content from the Twitter API");
            if (shown.size() - expected.size() < unit.size())
                break;
            expected = unit + expected;
            ++kept;
        }
        QCOMPARE(shown.mid(shown.size() - expected.size()).join(QLatin1Char('|')).remove(QChar::LineSeparator),
                 expected.join(QLatin1Char('|')));
        QCOMPARE(shown.size(), expected.size());
        // Dropped a tenth of the bound at a time.
        if (trimmed)
            QVERIFY2(kept <= limit && kept > limit - std::max(1, limit / 10), qPrintable(QString::number(kept)));
        else
            QCOMPARE(kept, count);
    }

    void noticeCounters()
    {
        CNoticeCounters counters;
        counters.reset(2);
        for (int i = 1; i < 150; ++i)
            QVERIFY(!counters.bump(0));
        QVERIFY(counters.bump(0));
        QVERIFY(!counters.bump(0));
        QVERIFY(!counters.bump(1));
        counters.reset(0);
        QVERIFY(!counters.bump(0));
    }

    void streamState()
    {
        CStreamState state;
        QVERIFY(state.active);
        QCOMPARE(state.arrivals, 0u);
        QCOMPARE(state.currentRow, 0);
        QVERIFY(state.lastChunk().isEmpty());
        QVERIFY(!state.lastChunk().isNull());
        QVERIFY(!state.wasProductive());

        state.arrivals = 5;
        state.statusesShown = 3;
        QVERIFY(!state.wasProductive());
        state.arrivals = 6;
        state.statusesShown = 0;
        QVERIFY(!state.wasProductive());
        state.statusesShown = 1;
        QVERIFY(state.wasProductive());

        state.active = false;
        state.currentRow = 2;
        state.setLastChunk(QStringLiteral("x"));
        state.reset();
        QVERIFY(state.active);
        QCOMPARE(state.currentRow, 0);
        QVERIFY(state.lastChunk().isEmpty());
        QVERIFY(!state.wasProductive());
    }

private:
    static int notices(const Fixture &f)
    {
        return int(f.paragraphs(0).filter(QStringLiteral("Notice:")).size());
    }
};

TRESSOLY_TEST_MAIN(TestDataLog)
#include "tst_datalog.moc"
