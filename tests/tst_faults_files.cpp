// The files the program reads and writes, in the bad shapes a machine and a
// user can leave them: a log folder that takes no file, a full disk, a
// config.xml that is a folder or 10 MB long, a log folder of 10,000 files,
// names with markup or quotes, capture logs cut short. Nothing crashes,
// nothing becomes markup, and no capture already on disk is lost.
#include "FileSizeLimit.h"
#include "StandInStreamServer.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "WindowSession.h"

#include "app/MainWindow.h"
#include "config/CConfig.h"
#include "config/CDataFolders.h"
#include "dialogs/CReportBuilder.h"
#include "dialogs/DataFileViewDialog.h"
#include "stream/CStatus.h"
#include "stream/CStreamLog.h"
#include "stream/CStreamLogSet.h"
#include "util/CStatusLog.h"
#include "util/CTimeUtil.h"

#include <QAction>
#include <QFileInfo>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextEdit>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {
using namespace WindowTest;

CStatus record(const std::string &text, const std::string &name = "An Author")
{
    CStatus s;
    s.setText(text);
    s.setName(name);
    s.setScreenName("author");
    s.setCreatedAt(createdAt.toStdString());
    s.setProfileImageUrl("http://img.example/author.png");
    return s;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The line that says a capture log of the track could not be recorded, with
// the system's text for the error.
QRegularExpression recordingFailed(const QString &folder, const QString &track, int error)
{
    return QRegularExpression(QStringLiteral("^error: recording to \"")
                              + QRegularExpression::escape(folder + QLatin1Char('/') + track)
                              + QStringLiteral("-\\d{10}\\.xml\" failed: ")
                              + QRegularExpression::escape(QString::fromLocal8Bit(std::strerror(error)))
                              + QLatin1Char('$'));
}

// A small tmpfs over a folder, where the machine lets this process mount one
// (root with the right to mount); gone again with the object.
class Mount
{
public:
    Mount(const QString &folder, const QString &options) : folder(folder)
    {
        QDir().mkpath(folder);
        mounted = QProcess::execute(QStringLiteral("mount"),
                                    {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), options,
                                     QStringLiteral("tmpfs"), folder})
            == 0;
    }
    ~Mount()
    {
        if (mounted)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), folder});
    }
    QString folder;
    bool mounted = false;
};

// The window against a stand-in service of its own.
class Session : public WindowSession
{
public:
    Session() { serveStream(server); }
    // The window closes its connection while the service is still there.
    ~Session() { window.reset(); }

    // One connection that brings the chunks and closes.
    bool run(const QList<QByteArray> &chunks)
    {
        server.setScript(StandInStreamServer::okHead(), chunks, StandInStreamServer::End::Close);
        listen->trigger();
        [this] { QTRY_COMPARE_WITH_TIMEOUT(listen->text(), QStringLiteral("&Listen"), 30000); }();
        return !QTest::currentTestFailed();
    }

    StandInStreamServer server;
};
} // namespace

class TestFaultsFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestSupport::setZone("UTC");
        TestSupport::trustTestAuthority();
        home = QString::fromLocal8Bit(qgetenv("HOME"));
    }

    void init()
    {
        qputenv("HOME", home.toLocal8Bit());
        QDir(CDataFolders::dataFolderPath()).removeRecursively();
        CDataFolders folders;
    }

    void cleanup() { qputenv("HOME", home.toLocal8Bit()); }

    void logFolderTakesNoFile_data()
    {
        QTest::addColumn<bool>("readOnlyMount");
        QTest::addColumn<int>("error");
        QTest::newRow("log folder is a file") << false << int(ENOTDIR);
        QTest::newRow("read-only file system") << true << int(EROFS);
    }

    void logFolderTakesNoFile()
    {
        QFETCH(bool, readOnlyMount);
        QFETCH(int, error);
        writeConfig(QStringLiteral("a,b"));
        const QString logs = CDataFolders::logFolderPath();
        std::unique_ptr<Mount> mount;
        if (readOnlyMount) {
            mount = std::make_unique<Mount>(logs, QStringLiteral("ro,size=64k"));
            if (!mount->mounted)
                QSKIP("this machine lets no test mount a file system");
        } else {
            QVERIFY(QDir(logs).removeRecursively());
            QVERIFY(writeFile(logs, "not a folder"));
        }

        Session s;
        QVERIFY(s.run({status(QStringLiteral("a one")), status(QStringLiteral("a two"))}));
        // The statuses are shown all the same; the log of b, which got none, cannot be pruned.
        QCOMPARE(paragraphs(s.view(0)).size(), 2);
        const QStringList lines = s.lines();
        QVERIFY(lines.contains(QStringLiteral("log: connection was closed remotely")));
        QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^error: pruning \".*b-\\d{10}\\.xml\"$"))).size(), 1);
        // Each log says once that it records nothing, and why.
        QCOMPARE(lines.filter(recordingFailed(logs, QStringLiteral("a"), error)).size(), 1);
        QCOMPARE(lines.filter(recordingFailed(logs, QStringLiteral("b"), error)).size(), 1);
        QCOMPARE(lines.filter(QStringLiteral("error:")).size(), 3);
        QCOMPARE(readOnlyMount ? QDir(logs).entryList(QDir::Files).size() : 0, 0);
        if (!readOnlyMount)
            QCOMPARE(readAll(logs), QByteArray("not a folder"));
    }

    void captureLogOnAFullDisk()
    {
        // /dev/full takes the file open and refuses every write with "no space".
        // The writer opens its track's name with the second of the connect, so
        // the names of the next seconds, by the program's own clock, lead there.
        writeConfig(QStringLiteral("a,b"));
        const QString logs = CDataFolders::logFolderPath();
        const qint64 now = CTimeUtil().now();
        for (qint64 t = now; t < now + 30; ++t)
            QVERIFY(QFile::link(QStringLiteral("/dev/full"), logs + QStringLiteral("/a-%1.xml").arg(t)));

        Session s;
        QVERIFY(s.run({status(QStringLiteral("a and b one")), status(QStringLiteral("a and b two"))}));
        QCOMPARE(paragraphs(s.view(0)).size(), 2);
        QCOMPARE(paragraphs(s.view(1)).size(), 2);
        // One line for the log that takes no byte, none for the other.
        const QStringList errors = s.lines().filter(QStringLiteral("error:"));
        QCOMPARE(errors.size(), 1);
        QVERIFY2(recordingFailed(logs, QStringLiteral("a"), ENOSPC).match(errors.first()).hasMatch(),
                 qPrintable(errors.first()));
        // The other track's capture is whole.
        const QStringList files = captureLogs().filter(QStringLiteral("b-"));
        QCOMPARE(files.size(), 1);
        const QByteArray b = readAll(logs + QDir::separator() + files.first());
        QVERIFY2(b.count("\t\t<entry ") == 2 && b.endsWith("entriesCaptured=\"2\" />\n</tStream>\n"), b.constData());
    }

    void captureLogFillsTheDisk()
    {
        writeConfig(QStringLiteral("a"));
        Mount mount(CDataFolders::logFolderPath(), QStringLiteral("size=16k"));
        if (!mount.mounted)
            QSKIP("this machine lets no test mount a file system");
        QList<QByteArray> chunks;
        for (int i = 0; i < 200; ++i)
            chunks << status(QStringLiteral("a status %1 of a stream that does not fit on the disk").arg(i));
        Session s;
        QVERIFY(s.run(chunks));
        QCOMPARE(paragraphs(s.view(0)).filter(QStringLiteral("author: a status")).size(), 200);
        const QStringList errors = s.lines().filter(QStringLiteral("error:"));
        QCOMPARE(errors.size(), 1);
        const QRegularExpression failed = recordingFailed(CDataFolders::logFolderPath(), QStringLiteral("a"), ENOSPC);
        QVERIFY2(failed.match(errors.first()).hasMatch(), qPrintable(errors.first()));

        // What reached the disk stays there: the start of the file, whole
        // entries, then at most one cut line; the report reads it.
        const QStringList files = captureLogs();
        QCOMPARE(files.size(), 1);
        const QString path = CDataFolders::logFolderPath() + QDir::separator() + files.first();
        const QByteArray log = readAll(path);
        QVERIFY(log.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tStream>\n\t<feed>\n"));
        const QList<QByteArray> lines = log.split('\n');
        const qsizetype whole = log.count("\" />\n");
        QVERIFY2(whole > 10 && whole < 200, QByteArray::number(whole).constData());
        for (qsizetype i = 3; i < 3 + whole; ++i)
            QVERIFY(lines.at(i).startsWith("\t\t<entry ") && lines.at(i).endsWith("\" />"));
        const QString report = CReportBuilder().build(path, QStringLiteral("a"));
        QCOMPARE(report.count(QLatin1String("a status ")), whole);
    }

    void captureLogPassesTheFileSizeLimit()
    {
        writeConfig(QStringLiteral("a,b"));
        const QString logs = CDataFolders::logFolderPath();
        constexpr qint64 limitBytes = 16 * 1024;
        QList<QByteArray> chunks;
        for (int i = 0; i < 150; ++i)
            chunks << status(QStringLiteral("a status %1 of a stream that outgrows the file size limit").arg(i));
        chunks << status(QStringLiteral("b once"));

        FileSizeLimit limit;
        Session s;
        // The logs are created before the request goes out; from then on to the close, the limit holds.
        bool lowered = false;
        QObject::connect(&s.server, &StandInStreamServer::requestReceived,
                         [&] { lowered = limit.lower(limitBytes); });
        const bool ran = s.run(chunks);
        limit.lift();
        QVERIFY(ran);
        QVERIFY(lowered);

        QCOMPARE(paragraphs(s.view(0)).filter(QStringLiteral("author: a status")).size(), 150);
        QCOMPARE(paragraphs(s.view(1)).size(), 1);
        const QStringList errors = s.lines().filter(QStringLiteral("error:"));
        QCOMPARE(errors.size(), 1);
        QVERIFY2(recordingFailed(logs, QStringLiteral("a"), EFBIG).match(errors.first()).hasMatch(),
                 qPrintable(errors.first()));

        // The cut log ends where the limit was; the other one is whole.
        const QStringList a = captureLogs().filter(QStringLiteral("a-"));
        const QStringList b = captureLogs().filter(QStringLiteral("b-"));
        QCOMPARE(a.size(), 1);
        QCOMPARE(b.size(), 1);
        const QByteArray cut = readAll(logs + QDir::separator() + a.first());
        QCOMPARE(cut.size(), limitBytes);
        QVERIFY(cut.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tStream>\n\t<feed>\n\t\t<entry "));
        QVERIFY(!cut.contains("</tStream>"));
        const QByteArray whole = readAll(logs + QDir::separator() + b.first());
        QVERIFY2(whole.count("\t\t<entry ") == 1 && whole.endsWith("entriesCaptured=\"1\" />\n</tStream>\n"),
                 whole.constData());
    }

    void failedLogWritesNothingMore_data()
    {
        QTest::addColumn<bool>("atClose");
        QTest::addColumn<QByteArray>("cutLine");
        QTest::newRow("an entry") << false << QByteArray("\t\t<en");
        QTest::newRow("the closing lines") << true << QByteArray("\t</fe");
    }

    void failedLogWritesNothingMore()
    {
        QFETCH(bool, atClose);
        QFETCH(QByteArray, cutLine);
        QTemporaryDir folder;
        CStreamLogSet set;
        set.setDirectory(QFile::encodeName(folder.path() + QLatin1Char('/')).toStdString());
        set.open("a");
        for (int i = 0; i < 3; ++i)
            set.write(record("a status " + std::to_string(i)));
        const QStringList files = QDir(folder.path()).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        const QString path = folder.filePath(files.first());
        const QByteArray before = readAll(path);
        {
            FileSizeLimit limit;
            QVERIFY(limit.lower(before.size() + cutLine.size()));
            if (atClose)
                set.closeAll();
            else
                set.write(record("a fourth status"));
        }

        // Given once, while the log is open or after it closed.
        const std::vector<CStreamLogSet::Failure> failures = set.takeFailures();
        QCOMPARE(failures.size(), std::size_t(1));
        QCOMPARE(QFile::decodeName(QByteArray::fromStdString(failures.front().path)), path);
        QCOMPARE(QByteArray::fromStdString(failures.front().reason), QByteArray(std::strerror(EFBIG)));

        // The limit is gone and the writes would succeed: the log stays as it was cut.
        set.write(record("a fifth status"));
        set.closeAll();
        QVERIFY(set.takeFailures().empty());
        QCOMPARE(readAll(path), before + cutLine);
    }

    void configIsAFolder()
    {
        QVERIFY(QDir().mkpath(configPath()));
        CConfig config;
        config.setTrack(QStringLiteral("kept"));
        QVERIFY(!config.load(configPath()));
        QCOMPARE(config.track(), QStringLiteral("kept"));
        QVERIFY(!config.save(configPath()));
        QVERIFY(QFileInfo(configPath()).isDir());

        // The window starts as on a first run.
        MainWindow window;
        const QStringList shown = paragraphs(window.findChild<QTextEdit *>(QStringLiteral("txtStatus")));
        QVERIFY(shown.contains(QStringLiteral("note: begin by configuring: (File -> Config).")));
    }

    void configOfTenMegabytes_data()
    {
        QTest::addColumn<bool>("marks");
        QTest::newRow("a configuration padded to 10 MB") << true;
        QTest::newRow("10 MB without the marks") << false;
    }

    void configOfTenMegabytes()
    {
        QFETCH(bool, marks);
        CConfig written;
        written.setTrack(QStringLiteral("#news,weather"));
        written.setIdent(QStringLiteral("someone"));
        written.setPasswd(QStringLiteral("secret1"));
        QVERIFY(written.save(configPath()));
        QByteArray text = readAll(configPath());
        const QByteArray padding(10 * 1024 * 1024, ' ');
        text = marks ? text.replace("<config ", "<!--" + padding + "-->\n<config ") : padding;
        QVERIFY(writeFile(configPath(), text));

        CConfig config;
        QCOMPARE(config.load(configPath()), marks);
        QCOMPARE(config.track(), marks ? QStringLiteral("#news,weather") : QString());
        QCOMPARE(config.ident(), marks ? QStringLiteral("someone") : QString());
        QCOMPARE(config.passwd(), marks ? QStringLiteral("secret1") : QString());
    }

    void logFolderOfTenThousandFiles()
    {
        const QString logs = CDataFolders::logFolderPath();
        const QStringList tracks = {QStringLiteral("news"), QStringLiteral("#tea"), QStringLiteral("weather")};
        for (int i = 0; i < 9000; ++i)
            QVERIFY(writeFile(logs + QStringLiteral("/%1-%2.xml").arg(tracks.at(i % 3)).arg(1350000000 + i), "x"));
        for (int i = 0; i < 1000; ++i)
            QVERIFY(writeFile(logs + QStringLiteral("/notes %1.txt").arg(i), "x"));

        QTextEdit pane;
        CStatusLog statusLog;
        statusLog.setView(&pane);
        DataFileViewDialog dialog;
        dialog.setStatusLog(&statusLog);
        QCOMPARE(dialog.findChild<QListWidget *>(QStringLiteral("lstTracks"))->count(), 3);
        QCOMPARE(dialog.findChild<QTableWidget *>(QStringLiteral("tblFiles"))->rowCount(), 3000);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Reader Logs: [3000/9000]"));
        QCOMPARE(statusLines(&pane).filter(QRegularExpression(QStringLiteral("^note: object \".*\" of no relevance$"))).size(),
                 1000);
    }

    void namesWithMarkupOrQuotes()
    {
        // A home folder whose name holds markup, quotes and an entity, and log
        // folder files named the same way.
        QTemporaryDir parent;
        const QString odd = parent.path() + QStringLiteral("/<b>home</b> \"q\" 'a' &amp;");
        QVERIFY(QDir().mkpath(odd));
        qputenv("HOME", odd.toLocal8Bit());
        CDataFolders folders;
        writeConfig(QStringLiteral("a,<i>b</i>"));
        const QString logs = CDataFolders::logFolderPath();
        QVERIFY(writeFile(logs + QStringLiteral("/<img src=x>.xml"), "x"));
        QVERIFY(writeFile(logs + QStringLiteral("/q\"uote'-1350000000.xml"), "x"));

        Session s;
        s.server.setRefusal("401 Unauthorized");
        s.listen->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(s.listen->text(), QStringLiteral("&Listen"), 10000);

        // Every path reads as it is, and none of it became an element.
        const QStringList lines = s.lines();
        QCOMPARE(lines.filter(QStringLiteral("empty disk stream \"") + logs + QStringLiteral("/a-")).size(), 1);
        QCOMPARE(lines.filter(QStringLiteral("empty disk stream \"") + logs + QStringLiteral("/<i>b<_i>-")).size(), 1);
        QCOMPARE(lines.filter(QStringLiteral("note: object \"") + logs + QStringLiteral("/<img src=x>.xml\"")).size(), 2);
        QCOMPARE(lines.filter(QStringLiteral("note: object \"") + logs + QStringLiteral("/q\"uote'-1350000000.xml\"")).size(), 2);
        const QString html = s.pane->toHtml();
        QVERIFY(!html.contains(QLatin1String("<b>home")));
        QVERIFY(!html.contains(QLatin1String("<i>b")));
        QVERIFY(!html.contains(QLatin1String("<img")));
        QVERIFY(captureLogs().size() == 2);
    }

    void reportOfACutCaptureLog_data()
    {
        QTest::addColumn<QByteArray>("cutAfter");
        QTest::addColumn<int>("entries");
        QTest::newRow("in the third entry") << QByteArray("third and") << 2;
        QTest::newRow("after an escaping backslash") << QByteArray("quote \\") << 1;
        QTest::newRow("in the meta line") << QByteArray("<meta init=\"") << 3;
        QTest::newRow("in the first line") << QByteArray("<?xml ver") << 0;
    }

    void reportOfACutCaptureLog()
    {
        QFETCH(QByteArray, cutAfter);
        QFETCH(int, entries);
        QTemporaryDir folder;
        std::string path;
        {
            CStreamLog log(QDir(folder.path()).filePath(QStringLiteral("a")).toStdString());
            log.writeEntry(record("a first <b>one</b>"));
            log.writeEntry(record("a \"quote \\\" inside\" and caf\\u00e9", "N \"Nick\""));
            log.writeEntry(record("a third and last"));
            path = log.fileName();
        }
        const QString file = QString::fromStdString(path);
        QByteArray bytes = readAll(file);
        const qsizetype cut = bytes.indexOf(cutAfter);
        QVERIFY(cut >= 0);
        QVERIFY(writeFile(file, bytes.left(cut + cutAfter.size())));

        const QString report = CReportBuilder().build(file, QStringLiteral("a"));
        QVERIFY(report.contains(QLatin1String("</html>")));
        QCOMPARE(report.count(QLatin1String("<article class=\"entry\">")), entries);
        QVERIFY(!report.contains(QLatin1String("<b>one")));
        // Without the meta line both times are the start of the epoch.
        QCOMPARE(report.count(QLatin1String("01/01/1970 00:00:00")), 2);
    }

    void reportOfThousandsOfDifferentEscapes()
    {
        // Written as the stream sends them; the report turned each one into a
        // reference with a replacement over the whole text, which took minutes.
        std::string text = "a";
        for (int code = 0x100; code < 0x100 + 30000; ++code) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", code);
            text += escape;
        }
        QTemporaryDir folder;
        std::string path;
        {
            CStreamLog log(QDir(folder.path()).filePath(QStringLiteral("a")).toStdString());
            log.writeEntry(record(text));
            path = log.fileName();
        }
        const QString report = CReportBuilder().build(QString::fromStdString(path), QStringLiteral("a"));
        QCOMPARE(report.count(QLatin1String("&#")), 30000);
        QVERIFY(report.contains(QLatin1String("a&#256;&#257;")));
        QVERIFY(report.contains(QStringLiteral("&#%1;").arg(0x100 + 29999)));
    }

private:
    QString home;
};

TRESSOLY_TEST_MAIN(TestFaultsFiles)
#include "tst_faults_files.moc"
