/*
 * Unit tests for three helper classes. CStatusLog appends formatted lines to a bound QTextEdit,
 * CFileUtil reads, writes and checks text files, and CWidgetUtil clears tables and adds list
 * items. Status lines are checked by walking the pane's text fragments in readParagraph and
 * sorting their text by weight and foreground colour. Each file case works in a fresh
 * QTemporaryDir and reads or writes raw bytes through QFile, so CFileUtil's results are compared
 * with what is really on disk. Data-driven cases pair a _data function, which adds rows, with a
 * test function that fetches one row per run.
 */
#include "TestMain.h"

#include "util/CFileUtil.h"
#include "util/CStatusLog.h"
#include "util/CTimeUtil.h"
#include "util/CWidgetUtil.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QListWidget>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QtTest>

namespace {
// The text of one paragraph, split by how it is drawn.
struct Paragraph
{
    // The whole paragraph text, stamp included.
    QString plain;
    QString bold;
    QString coloured; // in the status colour
    // Text with an explicit foreground that is not the status colour.
    QString otherColour;
};

// One fragment can count as bold and as a colour at once. Fragments without a foreground property
// of their own count for neither colour, so text in the pane's default colour falls outside both.
Paragraph readParagraph(const QTextBlock &block)
{
    Paragraph paragraph;
    paragraph.plain = block.text();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QTextCharFormat format = fragment.charFormat();
        // ">=" also takes in weights heavier than Bold.
        if (format.fontWeight() >= QFont::Bold)
            paragraph.bold += fragment.text();
        if (format.hasProperty(QTextFormat::ForegroundBrush)) {
            if (format.foreground().color() == QColor(0x23, 0x1e, 0x74))
                paragraph.coloured += fragment.text();
            else
                paragraph.otherColour += fragment.text();
        }
    }
    return paragraph;
}

QByteArray rawContent(const QString &path)
{
    QFile file(path);
    // The marker makes a failed open show up as an unequal value in QCOMPARE.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<cannot open>");
}

bool writeRaw(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Succeeds only when every byte was written; for empty bytes this means the open succeeded and
    // write returned 0.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
} // namespace

class TestQtUtils : public QObject
{
    Q_OBJECT

private slots:
    void statusLineFormat_data();
    void statusLineFormat();
    void statusLinesAreParagraphsInOrder();
    void unboundStatusLogDropsTheLine();

    void readGivesNullOrEmpty();
    void failedWritesChangeNothing_data();
    void failedWritesChangeNothing();
    void writeReplacesAndRoundTrips_data();
    void writeReplacesAndRoundTrips();
    void readDropsCarriageReturns();
    void fileExists();

    void clearTableKeepsColumns();
    void addListItemStyle();
};

void TestQtUtils::statusLineFormat_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("withTime");
    QTest::addColumn<QString>("plainAfterStamp");
    QTest::addColumn<QString>("bold");
    QTest::addColumn<QString>("coloured");

    // In this row, kind "log" becomes the bold prefix "log:", the stamp is stripped before
    // comparing, and the whole message is the coloured text.
    QTest::newRow("time and kind") << QStringLiteral("configuration loaded") << QStringLiteral("log") << true
                                   << QStringLiteral("log: configuration loaded") << QStringLiteral("log:")
                                   << QStringLiteral("configuration loaded");
    QTest::newRow("kind only") << QStringLiteral("refused") << QStringLiteral("error") << false
                               << QStringLiteral("error: refused") << QStringLiteral("error:")
                               << QStringLiteral("refused");
    QTest::newRow("time only") << QStringLiteral("tick") << QString() << true << QStringLiteral("tick") << QString()
                               << QStringLiteral("tick");
    QTest::newRow("neither") << QStringLiteral("plain") << QString() << false << QStringLiteral("plain") << QString()
                             << QStringLiteral("plain");
    // Markup is interpreted rather than shown: only "bold" is bold, while the whole message keeps
    // the status colour.
    QTest::newRow("markup in message") << QStringLiteral("a <b>bold</b> word") << QString() << false
                                       << QStringLiteral("a bold word") << QStringLiteral("bold")
                                       << QStringLiteral("a bold word");
    // Markup in the kind is interpreted too, so "<i>x</i>" shows as the prefix "x:".
    QTest::newRow("markup in kind") << QStringLiteral("m") << QStringLiteral("<i>x</i>") << false
                                    << QStringLiteral("x: m") << QStringLiteral("x:") << QStringLiteral("m");
    // The newline does not split the paragraph; the block count stays at one and it reads as a
    // space.
    QTest::newRow("line break reads as blank") << QStringLiteral("two\nlines") << QString() << false
                                               << QStringLiteral("two lines") << QString()
                                               << QStringLiteral("two lines");
}

void TestQtUtils::statusLineFormat()
{
    QFETCH(QString, message);
    QFETCH(QString, kind);
    QFETCH(bool, withTime);
    QFETCH(QString, plainAfterStamp);
    QFETCH(QString, bold);
    QFETCH(QString, coloured);

    QTextEdit pane;
    CStatusLog log;
    log.setView(&pane);
    // The stamp must lie between the seconds read just before and just after append.
    const int before = CTimeUtil().now();
    log.append(message, kind, withTime);
    const int after = CTimeUtil().now();

    QCOMPARE(pane.document()->blockCount(), 1);
    const Paragraph paragraph = readParagraph(pane.document()->firstBlock());

    QString rest = paragraph.plain;
    if (withTime) {
        // The stamp is a positive number of seconds in brackets, with no leading zero, and a space
        // after it. E.g. "[12345] log: configuration loaded" leaves "log: configuration loaded".
        const QRegularExpressionMatch stamp = QRegularExpression(QStringLiteral("^\\[([1-9][0-9]*)\\] ")).match(rest);
        QVERIFY2(stamp.hasMatch(), qPrintable(rest));
        const qint64 seconds = stamp.captured(1).toLongLong();
        QVERIFY(seconds >= before && seconds <= after);
        rest = rest.mid(stamp.capturedLength());
    }
    QCOMPARE(rest, plainAfterStamp);
    QCOMPARE(paragraph.bold, bold);
    // Only the message takes the status colour; stamp and kind keep the pane's.
    QCOMPARE(paragraph.coloured, coloured);
    QCOMPARE(paragraph.otherColour, QString());
}

void TestQtUtils::statusLinesAreParagraphsInOrder()
{
    QTextEdit pane;
    CStatusLog log;
    log.setView(&pane);
    log.append(QStringLiteral("first"), QStringLiteral("log"), false);
    log.append(QStringLiteral("second"), QString(), false);

    // Paragraphs join with "\n" in plain text; the second line has no kind and so no prefix.
    QCOMPARE(pane.toPlainText(), QStringLiteral("log: first\nsecond"));
    // The inserted markup carries the status colour in a span of its own.
    const QString html = pane.toHtml();
    QVERIFY2(html.contains(QLatin1String("color:#231e74;\">first</span>")), qPrintable(html));
    QVERIFY2(html.contains(QLatin1String("color:#231e74;\">second</span>")), qPrintable(html));
}

void TestQtUtils::unboundStatusLogDropsTheLine()
{
    QTextEdit pane;
    CStatusLog log;
    // Appending before setView loses the line rather than holding it for later.
    log.append(QStringLiteral("lost"), QStringLiteral("log"), true);
    log.setView(&pane);
    log.append(QStringLiteral("kept"), QString(), false);
    QCOMPARE(pane.toPlainText(), QStringLiteral("kept"));
}

void TestQtUtils::readGivesNullOrEmpty()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const CFileUtil files;

    // An empty path gives an empty but non-null string, a missing file or a folder gives null, and
    // an empty file gives empty non-null. Callers can thus tell a failed read from empty content
    // with isNull.
    const QString fromEmptyPath = files.readTextFile(QString());
    QVERIFY(fromEmptyPath.isEmpty());
    QVERIFY(!fromEmptyPath.isNull());

    QVERIFY(files.readTextFile(dir.filePath(QStringLiteral("missing.txt"))).isNull());
    QVERIFY(files.readTextFile(dir.path()).isNull());

    const QString emptyFile = dir.filePath(QStringLiteral("empty.txt"));
    QVERIFY(writeRaw(emptyFile, QByteArray()));
    const QString fromEmptyFile = files.readTextFile(emptyFile);
    QCOMPARE(fromEmptyFile.size(), 0);
    QVERIFY(!fromEmptyFile.isNull());
}

void TestQtUtils::failedWritesChangeNothing_data()
{
    QTest::addColumn<QString>("relativePath"); // "" for an empty path
    QTest::addColumn<QString>("text");

    // Empty text must also count as a failed write and leave the file as it was.
    QTest::newRow("empty text on existing file") << QStringLiteral("existing.txt") << QString();
    QTest::newRow("empty path") << QString() << QStringLiteral("text");
    QTest::newRow("missing folder") << QStringLiteral("missing/sub/file.txt") << QStringLiteral("text");
    QTest::newRow("path is a folder") << QStringLiteral("folder") << QStringLiteral("text");
}

void TestQtUtils::failedWritesChangeNothing()
{
    QFETCH(QString, relativePath);
    QFETCH(QString, text);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeRaw(dir.filePath(QStringLiteral("existing.txt")), "kept\n"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    // Snapshot of the folder, compared after the failed write to show no entry was added or
    // removed.
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    const QString path = relativePath.isEmpty() ? QString() : dir.filePath(relativePath);
    QVERIFY(!CFileUtil().writeTextFile(path, text));

    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    QCOMPARE(rawContent(dir.filePath(QStringLiteral("existing.txt"))), QByteArray("kept\n"));
    // A failed write into a missing folder must not create any part of its path.
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
}

void TestQtUtils::writeReplacesAndRoundTrips_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("stored");

#ifdef Q_OS_WIN
    // Text written in text mode turns each "\n" into the platform line end on disk.
    const QByteArray lineEnd("\r\n");
#else
    const QByteArray lineEnd("\n");
#endif
    QTest::newRow("two lines") << QStringLiteral("first\nsecond") << QByteArray("first" + lineEnd + "second");
    QTest::newRow("trailing line end") << QStringLiteral("only\n") << QByteArray("only" + lineEnd);
    // The tests run under a UTF-8 locale, so the locale's encoding is UTF-8 here.
    QTest::newRow("outside ASCII") << QStringLiteral("caf\u00e9 \u20ac") << QByteArray("caf\xc3\xa9 \xe2\x82\xac");
}

void TestQtUtils::writeReplacesAndRoundTrips()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, stored);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("file.txt"));
    // The file starts 200 bytes long, so a shorter write must replace the content rather than
    // overwrite only its start.
    QVERIFY(writeRaw(path, QByteArray(200, 'x')));

    const CFileUtil files;
    QVERIFY(files.writeTextFile(path, text));
    QCOMPARE(rawContent(path), stored);
    // Reading turns the stored line ends back into "\n", so the text round-trips.
    QCOMPARE(files.readTextFile(path), text);
}

void TestQtUtils::readDropsCarriageReturns()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("crlf.txt"));
    QVERIFY(writeRaw(path, "one\r\ntwo\r\n"));
    // Each "\r\n" read back becomes "\n".
    QCOMPARE(CFileUtil().readTextFile(path), QStringLiteral("one\ntwo\n"));
}

void TestQtUtils::fileExists()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("there.txt"));
    QVERIFY(writeRaw(path, "x"));

    const CFileUtil files;
    QVERIFY(files.fileExists(path));
    // A folder counts as existing, not only a file.
    QVERIFY(files.fileExists(dir.path()));
    QVERIFY(!files.fileExists(dir.filePath(QStringLiteral("missing.txt"))));
    QVERIFY(!files.fileExists(QString()));
}

void TestQtUtils::clearTableKeepsColumns()
{
    const QStringList labels{QStringLiteral("File"), QStringLiteral("Size"), QStringLiteral("Time")};
    QTableWidget table(0, 3);
    table.setHorizontalHeaderLabels(labels);
    const CWidgetUtil widgets;

    // Clearing a table that has no rows leaves it as it was.
    widgets.clearTable(&table);
    QCOMPARE(table.rowCount(), 0);

    table.setRowCount(4);
    table.setItem(0, 0, new QTableWidgetItem(QStringLiteral("a")));
    table.setItem(3, 2, new QTableWidgetItem(QStringLiteral("b")));
    // Rows go, including ones with items, but the column count and header labels stay.
    widgets.clearTable(&table);
    QCOMPARE(table.rowCount(), 0);
    QCOMPARE(table.columnCount(), 3);
    for (int column = 0; column < 3; ++column)
        QCOMPARE(table.horizontalHeaderItem(column)->text(), labels.at(column));
}

void TestQtUtils::addListItemStyle()
{
    QListWidget list;
    const CWidgetUtil widgets;
    widgets.addListItem(&list, QStringLiteral("#news"));
    widgets.addListItem(&list, QStringLiteral("weather"));

    QCOMPARE(list.count(), 2);
    const QStringList texts{QStringLiteral("#news"), QStringLiteral("weather")};
    // Each item gets the same type, alignment and size hint, whatever its text.
    for (int row = 0; row < list.count(); ++row) {
        const QListWidgetItem *item = list.item(row);
        QCOMPARE(item->text(), texts.at(row));
        QCOMPARE(item->type(), int(QListWidgetItem::Type));
        QCOMPARE(item->data(Qt::TextAlignmentRole).toInt(), 128);
        QCOMPARE(item->sizeHint(), QSize(116, 25));
    }
    // Callers choose the current row themselves.
    QCOMPARE(list.currentRow(), -1);
    QVERIFY(list.selectedItems().isEmpty());
}

TRESSOLY_TEST_MAIN(TestQtUtils)
#include "tst_qtutils.moc"
