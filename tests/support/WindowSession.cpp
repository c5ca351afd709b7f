#include "WindowSession.h"

#include "StandInStreamServer.h"
#include "StatusFactory.h"

#include "app/MainWindow.h"
#include "config/CConfig.h"
#include "config/CDataFolders.h"
#include "config/CEndpoints.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

namespace WindowTest {

const QString createdAt = QStringLiteral("Wed Aug 27 13:08:45 +0000 2008");

QString configPath()
{
    return CDataFolders::dataFolderPath() + QDir::separator() + QStringLiteral("config.xml");
}

void writeConfig(const QString &track, bool record)
{
    CDataFolders folders;
    CConfig config;
    config.setTrack(track);
    config.setIdent(QStringLiteral("someone"));
    config.setPasswd(QStringLiteral("secret1"));
    config.setRecordStreamsToDisk(record);
    // QVERIFY returns only from writeConfig, so a caller that must stop on a failed save checks
    // QTest::currentTestFailed afterwards.
    QVERIFY(config.save(configPath()));
}

QString logFolder()
{
    return CDataFolders::logFolderPath();
}

QStringList captureLogs()
{
    return QDir(logFolder()).entryList(QDir::Files, QDir::Name);
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file looks the same as an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList paragraphs(const QTextEdit *pane)
{
    QStringList out;
    if (!pane)
        return out;
    for (QTextBlock b = pane->document()->begin(); b.isValid(); b = b.next())
        out << b.text();
    if (out.size() == 1 && out.first().isEmpty())
        out.clear();
    return out;
}

QList<ShownLink> links(const QTextEdit *view, int paragraph)
{
    QList<ShownLink> out;
    if (!view)
        return out;
    // A paragraph number past the end gives an invalid block, which yields no links.
    const QTextBlock block = view->document()->findBlockByNumber(paragraph);
    QString previous;
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat format = it.fragment().charFormat();
        const QString href = format.isAnchor() ? format.anchorHref() : QString();
        // Adjacent fragments sharing one href count as one link, at the first fragment's position.
        // A fragment without a link resets previous, so the same href after plain text counts
        // again.
        if (!href.isEmpty() && href != previous) {
            const int position = it.fragment().position();
            out.append({position, CTrackView::linkAt(view->document(), position)});
        }
        previous = href;
    }
    return out;
}

QStringList statusLines(const QTextEdit *pane)
{
    // "[1234] Error: refused" yields "Error: refused"; paragraphs without the bracketed number are
    // skipped.
    static const QRegularExpression stamped(QStringLiteral("^\\[\\d+\\] (.*)$"));
    QStringList out;
    for (const QString &p : paragraphs(pane)) {
        const QRegularExpressionMatch m = stamped.match(p);
        if (m.hasMatch())
            out << m.captured(1);
    }
    return out;
}

QByteArray status(const QString &text, const QString &screenName)
{
    // The fixed time keeps each line, its id included, the same in every run.
    return StatusFactory::statusLine(text, QStringLiteral("An Author"), screenName, createdAt);
}

QByteArray rawStatus(const QByteArray &rawText)
{
    StatusFactory::Fields f;
    f.name = QStringLiteral("An Author");
    f.screenName = QStringLiteral("author");
    f.createdAt = createdAt;
    f.rawText = rawText;
    // Entities come from the empty text field, so they list nothing whatever rawText holds.
    return StatusFactory::statusLine(f);
}

void serveStream(StandInStreamServer &server)
{
    // qFatal ends the whole test program, not only the current case.
    if (!server.listen())
        qFatal("stand-in: %s", qPrintable(server.errorString()));
    CEndpoints::setStreamForTesting({QStringLiteral("localhost"), server.port()});
}

WindowSession::WindowSession() : window(std::make_unique<MainWindow>())
{
    window->show();
    // findChild returns null for a name it does not find, so each of these members may be null.
    listen = window->findChild<QAction *>(QStringLiteral("action_Listen"));
    statusAction = window->findChild<QAction *>(QStringLiteral("action_Status"));
    exitAction = window->findChild<QAction *>(QStringLiteral("actionE_xit"));
    pane = window->findChild<QTextEdit *>(QStringLiteral("txtStatus"));
    tracks = window->findChild<QListWidget *>(QStringLiteral("lstTracks"));
}

// Defined here, where MainWindow is a complete type, as unique_ptr needs in order to delete it.
WindowSession::~WindowSession() = default;

QTextEdit *WindowSession::view(int i) const
{
    // Views are found by object names such as textStream[0]; an index without a view gives null.
    return window->findChild<QTextEdit *>(QStringLiteral("textStream[%1]").arg(i));
}

QStringList WindowSession::lines() const
{
    return statusLines(pane);
}

bool WindowSession::hasLine(const QString &line) const
{
    return lines().contains(line);
}

QString WindowSession::dump() const
{
    return lines().join(QLatin1Char('\n'));
}

} // namespace WindowTest
