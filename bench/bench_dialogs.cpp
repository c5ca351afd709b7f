// The report builder over capture logs of 10,000 and 100,000 entries, and
// the log browser's scan of a log folder of 10,000 capture logs.

#include "BenchSupport.h"

#include "config/CDataFolders.h"
#include "dialogs/CReportBuilder.h"
#include "dialogs/DataFileViewDialog.h"
#include "stream/CStatus.h"
#include "stream/CStreamLogSet.h"
#include "stream/CStreamParser.h"
#include "util/CFileUtil.h"
#include "util/CStatusLog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextEdit>

#include <benchmark/benchmark.h>

#include <map>

namespace {

// A capture log written by the program's own writer, one entry per status.
QString captureLog(int entries)
{
    static std::map<int, QString> made;
    static QTemporaryDir folder;
    if (made.count(entries))
        return made[entries];
    CStreamParser parser;
    const std::vector<CStatus> statuses = parser.parse(BenchSupport::stream(BenchSupport::wireStatuses(), 1));
    const QString dir = folder.path() + QStringLiteral("/log%1").arg(entries);
    QDir().mkpath(dir);
    {
        CStreamLogSet logs;
        logs.setDirectory((dir + QDir::separator()).toStdString());
        logs.open("news");
        for (int i = 0; i < entries; ++i) {
            CStatus status = statuses[static_cast<std::size_t>(i) % statuses.size()];
            status.setText(status.text() + " news");
            logs.write(status);
        }
        logs.closeAll();
    }
    const QStringList files = QDir(dir).entryList(QDir::Files);
    made[entries] = dir + QLatin1Char('/') + files.value(0);
    return made[entries];
}

void reportBuild(benchmark::State &state)
{
    const int entries = static_cast<int>(state.range(0));
    const QString path = captureLog(entries);
    qsizetype size = 0;
    for (auto _ : state) {
        CReportBuilder builder;
        size += builder.build(path, QStringLiteral("news")).size();
    }
    benchmark::DoNotOptimize(size);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * entries);
    state.counters["log_MB"] = static_cast<double>(QFileInfo(path).size()) / 1e6;
    state.counters["report_Mchars"] = static_cast<double>(size) / static_cast<double>(state.iterations()) / 1e6;
}

// What the builder spends reading the log before it writes anything.
void reportRead(benchmark::State &state)
{
    const QString path = captureLog(static_cast<int>(state.range(0)));
    qsizetype size = 0;
    for (auto _ : state)
        size += CFileUtil().readTextFile(path).size();
    benchmark::DoNotOptimize(size);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// The floor under the report on this machine: a fresh string of a report's
// size written in pieces of an entry's size, as the builder writes it.
void reportOutputFloor(benchmark::State &state)
{
    const qsizetype chars = 400 * state.range(0);
    const QString piece(400, QLatin1Char('x'));
    for (auto _ : state) {
        QString out;
        out.reserve(chars);
        for (qsizetype n = 0; n < chars; n += piece.size())
            out += piece;
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// A log folder of this many capture logs spread over this many tracks, with
// a few files that are no capture logs.
void fillLogFolder(int logs, int tracks)
{
    static std::pair<int, int> filled;
    if (filled == std::make_pair(logs, tracks))
        return;
    QDir folder(CDataFolders::logFolderPath());
    folder.removeRecursively();
    CDataFolders().createFolders();
    for (int i = 0; i < logs; ++i) {
        QFile file(CDataFolders::logFolderPath() + QStringLiteral("/track%1-%2.xml").arg(i % tracks).arg(1350000000 + i));
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(file.fileName()));
        file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tStream>\n");
    }
    for (int i = 0; i < 5; ++i) {
        QFile file(CDataFolders::logFolderPath() + QStringLiteral("/notes%1.txt").arg(i));
        if (file.open(QIODevice::WriteOnly))
            file.write("x");
    }
    filled = {logs, tracks};
}

void refreshLogs(benchmark::State &state)
{
    const int logs = static_cast<int>(state.range(0));
    const int tracks = static_cast<int>(state.range(1));
    fillLogFolder(logs, tracks);
    QTextEdit pane;
    CStatusLog statusLog;
    statusLog.setView(&pane);
    DataFileViewDialog dialog;
    dialog.setStatusLog(&statusLog);
    for (auto _ : state) {
        dialog.refreshLogs();
        // The status pane would otherwise grow by the notes of every scan.
        state.PauseTiming();
        pane.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * logs);
}

} // namespace

BENCHMARK(reportBuild)->Name("report/build")->ArgName("entries")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(reportRead)->Name("report/read-log")->ArgName("entries")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(reportOutputFloor)->Name("report/output-floor")->ArgName("entries")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(refreshLogs)
    ->Name("logbrowser/refreshLogs")
    ->ArgNames({"logs", "tracks"})
    ->Args({10000, 10})
    ->Args({10000, 10000})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char *argv[])
{
    BenchSupport::prepareEnvironment();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
