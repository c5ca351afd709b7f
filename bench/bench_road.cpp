// The whole road: the real main window on the offscreen platform against a
// stand-in streaming service over TLS, 10 tracks, one visible view. Each
// status carries its due time; the visible view's document tells when its
// paragraph is appended. A 5 ms precise timer records its own lateness: the
// longest stall of the GUI thread. The long session follows one track
// through 500,000 statuses and reads the resident memory on the way.
//
// TRESSOLY_BENCH_LONG=1 makes the sustained run 10 minutes long.

#include "BenchSupport.h"
#include "RoadServer.h"
#include "TestSupport.h"

#include "app/MainWindow.h"
#include "config/CConfig.h"
#include "config/CDataFolders.h"
#include "config/CEndpoints.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QListWidget>
#include <QRegularExpression>
#include <QSslSocket>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

const QStringList tracks = {QStringLiteral("alpha"), QStringLiteral("bravo"),  QStringLiteral("charlie"),
                            QStringLiteral("delta"), QStringLiteral("echo"),   QStringLiteral("foxtrot"),
                            QStringLiteral("golf"),  QStringLiteral("hotel"),  QStringLiteral("india"),
                            QStringLiteral("juliet")};

RoadServer *server = nullptr;

struct Sample
{
    std::int64_t at;
    std::int64_t latency;
};

double percentile(std::vector<std::int64_t> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return static_cast<double>(values[index]);
}

// One main window on one connection, watched from outside.
class Road
{
public:
    Road()
    {
        window = std::make_unique<MainWindow>();
        window->show();
        listen = window->findChild<QAction *>(QStringLiteral("action_Listen"));
        trackList = window->findChild<QListWidget *>(QStringLiteral("lstTracks"));
        auto *socket = window->findChild<QSslSocket *>();
        // Runs after the window's own slot, once the views are built.
        QObject::connect(socket, &QSslSocket::connected, socket, [this] { watch(); });
        stallTimer.setTimerType(Qt::PreciseTimer);
        stallTimer.setInterval(5);
        QObject::connect(&stallTimer, &QTimer::timeout, [this] {
            const std::int64_t now = steadyMicros();
            if (lastTick > 0)
                maxStall = std::max(maxStall, now - lastTick - 5000);
            lastTick = now;
        });
    }

    ~Road()
    {
        if (listen->text() != QStringLiteral("&Listen"))
            listen->trigger();
        QElapsedTimer wait;
        wait.start();
        while (listen->text() != QStringLiteral("&Listen") && wait.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        window.reset();
        QDir(CDataFolders::logFolderPath()).removeRecursively();
        QDir().mkpath(CDataFolders::logFolderPath());
    }

    QTextEdit *view(int i) const
    {
        return window->findChild<QTextEdit *>(QStringLiteral("textStream[%1]").arg(i));
    }

    // Runs the event loop until done() holds or the time is up.
    template <typename Done>
    void runUntil(Done done, int timeoutMs)
    {
        QEventLoop loop;
        QTimer check;
        check.setInterval(20);
        QElapsedTimer clock;
        clock.start();
        QObject::connect(&check, &QTimer::timeout, [&] {
            if (done() || clock.elapsed() > timeoutMs)
                loop.quit();
        });
        check.start();
        loop.exec();
    }

    void start()
    {
        stallTimer.start();
        listen->trigger();
    }

    void resetStall()
    {
        maxStall = 0;
        lastTick = 0;
    }

    std::unique_ptr<MainWindow> window;
    QAction *listen = nullptr;
    QListWidget *trackList = nullptr;
    QTimer stallTimer;
    std::int64_t lastTick = 0;
    std::int64_t maxStall = 0;
    std::vector<Sample> samples;
    std::int64_t lastNumber = -1;
    std::int64_t outOfOrder = 0;
    std::size_t firstRss = 0;
    std::int64_t firstAt = 0;
    std::int64_t lastAt = 0;
    // Resident memory read when the view has received this many statuses.
    std::vector<std::size_t> rssMarks;
    std::vector<std::size_t> rssReadings;

private:
    void watch()
    {
        QTextDocument *document = view(0)->document();
        QObject::connect(document, &QTextDocument::contentsChange, document,
                         [this, document](int position, int removed, int added) {
                             appended(document, position, removed, added);
                         });
    }

    void appended(QTextDocument *document, int position, int removed, int added)
    {
        static const QRegularExpression stamp(QStringLiteral("ts(\\d{16}) n(\\d{10})"));
        const std::int64_t now = steadyMicros();
        const int end = std::min(position + added, document->characterCount() - 1);
        if (removed > 0) {
            // A view that drops its oldest paragraphs may report the drop and
            // an append as one change: only the statuses after the newest one
            // seen are new, and they are at its end.
            std::vector<std::pair<std::int64_t, std::int64_t>> fresh;
            for (QTextBlock block = document->findBlock(end);
                 block.isValid() && block.position() + block.length() > position; block = block.previous()) {
                const QRegularExpressionMatch m = stamp.match(block.text());
                if (!m.hasMatch())
                    continue;
                const std::int64_t number = m.captured(2).toLongLong();
                if (number <= lastNumber)
                    break;
                fresh.push_back({number, m.captured(1).toLongLong()});
            }
            for (auto it = fresh.rbegin(); it != fresh.rend(); ++it)
                shown(now, it->first, it->second);
            return;
        }
        QTextCursor cursor(document);
        cursor.setPosition(position);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        const QString text = cursor.selectedText();
        for (auto it = stamp.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            shown(now, m.captured(2).toLongLong(), m.captured(1).toLongLong());
        }
    }

    void shown(std::int64_t now, std::int64_t number, std::int64_t sentAt)
    {
        if (number <= lastNumber)
            ++outOfOrder;
        lastNumber = number;
        if (samples.empty()) {
            firstRss = BenchSupport::residentBytes();
            firstAt = now;
        }
        lastAt = now;
        samples.push_back({now, now - sentAt});
        if (rssReadings.size() < rssMarks.size() && samples.size() == rssMarks[rssReadings.size()])
            rssReadings.push_back(BenchSupport::residentBytes());
    }
};

void writeConfig(const QStringList &configured)
{
    CConfig config;
    config.setTrack(configured.join(QLatin1Char(',')));
    config.setIdent(QStringLiteral("someone"));
    config.setPasswd(QStringLiteral("secret1"));
    CDataFolders folders;
    if (!config.save(CDataFolders::dataFolderPath() + QDir::separator() + QStringLiteral("config.xml")))
        qFatal("cannot write config.xml");
}

void report(benchmark::State &state, const Road &road, std::int64_t from = 0)
{
    std::vector<std::int64_t> latencies;
    std::vector<std::int64_t> head;
    std::vector<std::int64_t> tail;
    const std::size_t n = road.samples.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (road.samples[i].at < from)
            continue;
        latencies.push_back(road.samples[i].latency);
        if (i < n / 10)
            head.push_back(road.samples[i].latency);
        if (i >= n - n / 10)
            tail.push_back(road.samples[i].latency);
    }
    const double seconds = static_cast<double>(road.lastAt - road.firstAt) / 1e6;
    state.SetIterationTime(seconds);
    state.counters["shown"] = static_cast<double>(n);
    state.counters["per_s"] = seconds > 0 ? static_cast<double>(n - 1) / seconds : 0;
    state.counters["p50_ms"] = percentile(latencies, 0.5) / 1000;
    state.counters["p99_ms"] = percentile(latencies, 0.99) / 1000;
    state.counters["max_lat_ms"] = percentile(latencies, 1.0) / 1000;
    // The lag at the start and at the end of the run: equal when it does not grow.
    state.counters["p50_first10%_ms"] = percentile(head, 0.5) / 1000;
    state.counters["p50_last10%_ms"] = percentile(tail, 0.5) / 1000;
    state.counters["max_stall_ms"] = static_cast<double>(road.maxStall) / 1000;
    const std::size_t rss = BenchSupport::residentBytes();
    state.counters["rss_B_per_status"] =
        n > 1 ? (static_cast<double>(rss) - static_cast<double>(road.firstRss)) / static_cast<double>(n - 1) : 0;
    state.counters["out_of_order"] = static_cast<double>(road.outOfOrder);
}

// A plan at a steady rate (or as fast as it goes), then a wait until every
// status sent has been shown.
void steady(benchmark::State &state, double rate, int seconds)
{
    for (auto _ : state) {
        server->setSameSecond(false);
        server->setPlan({{rate, seconds * 1000}});
        Road road;
        road.start();
        road.runUntil([&] { return server->planDone() && std::int64_t(road.samples.size()) >= server->sent(); },
                      seconds * 1000 + 60000);
        report(state, road);
        state.counters["sent"] = static_cast<double>(server->sent());
    }
}

// 60/s, a 10-second burst at 5,000/s, then 60/s again until the backlog is gone.
void burst(benchmark::State &state)
{
    for (auto _ : state) {
        server->setSameSecond(false);
        server->setPlan({{60, 3000}, {5000, 10000}, {60, 30000}});
        Road road;
        road.start();
        QElapsedTimer clock;
        clock.start();
        std::int64_t caughtUpAt = -1;
        const std::int64_t burstEnd = steadyMicros() + 13 * 1000000;
        road.runUntil(
            [&] {
                if (caughtUpAt < 0 && !road.samples.empty() && road.samples.back().at > burstEnd
                    && road.samples.back().latency < 50000)
                    caughtUpAt = road.samples.back().at;
                return server->planDone() && std::int64_t(road.samples.size()) >= server->sent();
            },
            120000);
        report(state, road);
        state.counters["absorbed_s_after_burst"] =
            caughtUpAt < 0 ? -1 : static_cast<double>(caughtUpAt - burstEnd) / 1e6;
        state.counters["sent"] = static_cast<double>(server->sent());
    }
}

// Both the visible view and the second fill with 100,000 statuses; then the
// second track's row becomes current.
void switchView(benchmark::State &state)
{
    for (auto _ : state) {
        const std::int64_t total = 100000;
        server->setSameSecond(true);
        server->setPlan({{0, 3600 * 1000, total}});
        Road road;
        road.start();
        road.runUntil([&] { return std::int64_t(road.samples.size()) >= total; }, 600000);
        report(state, road);
        // Let whatever the last chunks left settle, then switch.
        road.runUntil([] { return false; }, 1000);
        road.resetStall();
        const std::int64_t before = steadyMicros();
        road.trackList->setCurrentRow(1);
        const std::int64_t call = steadyMicros() - before;
        // The stall timer sees what the switch leaves for the next turns of the loop.
        road.runUntil([] { return false; }, 3000);
        state.counters["switch_call_ms"] = static_cast<double>(call) / 1000;
        state.counters["switch_max_stall_ms"] = static_cast<double>(std::max(road.maxStall, call)) / 1000;
        state.counters["view1_blocks"] = road.view(1)->document()->blockCount();
    }
}

// One track that every status matches, 500,000 statuses as fast as the
// window takes them; the resident memory when its view has received 100,000
// and 500,000 of them tells whether a long session keeps growing.
void longSession(benchmark::State &state)
{
    constexpr std::size_t warm = 100000;
    constexpr std::size_t total = 500000;
    for (auto _ : state) {
        writeConfig({tracks.first()});
        server->setSameSecond(false);
        server->setPlan({{0, 3600 * 1000, std::int64_t(total)}});
        Road road;
        // The bench's own record of every status is resident before the first
        // reading, so it is no part of the growth.
        road.samples.resize(total);
        road.samples.clear();
        road.rssMarks = {warm, total};
        road.start();
        QElapsedTimer clock;
        clock.start();
        QElapsedTimer quiet;
        quiet.start();
        std::size_t lastShown = 0;
        // Ends when all are shown, or when nothing more comes for a minute.
        road.runUntil(
            [&] {
                if (road.samples.size() != lastShown) {
                    lastShown = road.samples.size();
                    quiet.restart();
                }
                return road.samples.size() >= total || quiet.elapsed() > 60000;
            },
            3600 * 1000);
        const double wall = static_cast<double>(clock.elapsed()) / 1000;
        const QTextEdit *view = road.view(0);
        const int blocks = view ? view->document()->blockCount() : 0;
        writeConfig(tracks);
        if (road.rssReadings.size() < road.rssMarks.size()) {
            const std::string why =
                QStringLiteral("only %1 of %2 statuses shown").arg(road.samples.size()).arg(total).toStdString();
            state.SkipWithError(why.c_str());
            break;
        }
        report(state, road);
        const double rss100k = static_cast<double>(road.rssReadings[0]);
        const double rss500k = static_cast<double>(road.rssReadings[1]);
        state.counters["rss_100k_MiB"] = rss100k / (1024.0 * 1024.0);
        state.counters["rss_500k_MiB"] = rss500k / (1024.0 * 1024.0);
        state.counters["growth_B_per_status"] = (rss500k - rss100k) / static_cast<double>(total - warm);
        state.counters["view_blocks"] = blocks;
        state.counters["wall_s"] = wall;
        state.counters["sent"] = static_cast<double>(server->sent());
    }
}

} // namespace

int main(int argc, char *argv[])
{
    BenchSupport::prepareEnvironment();
    QApplication app(argc, argv);
    TestSupport::trustTestAuthority();
    writeConfig(tracks);
    RoadServer road(tracks);
    server = &road;
    CEndpoints::setStreamForTesting({QStringLiteral("localhost"), road.start()});

    const bool longRun = qEnvironmentVariableIntValue("TRESSOLY_BENCH_LONG") == 1;
    const std::vector<benchmark::internal::Benchmark *> runs = {
        benchmark::RegisterBenchmark("road/60-per-s", steady, 60.0, 10),
        benchmark::RegisterBenchmark(longRun ? "road/1500-per-s-10min" : "road/1500-per-s", steady, 1500.0,
                                     longRun ? 600 : 20),
        benchmark::RegisterBenchmark("road/max", steady, 0.0, 10),
        benchmark::RegisterBenchmark("road/burst-5000-per-s", burst),
        benchmark::RegisterBenchmark("road/switch-100k", switchView),
        benchmark::RegisterBenchmark("road/long-session", longSession),
    };
    // Each run is one long scenario: once, timed by the scenario itself.
    for (benchmark::internal::Benchmark *b : runs)
        b->Iterations(1)->Repetitions(1)->UseManualTime()->Unit(benchmark::kMillisecond);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    road.stop();
    return 0;
}
