// The stream parser over the stream cut into 4 KB chunks, and the capture
// logs' write per status with 1 and 10 tracks.

#include "BenchSupport.h"

#include "stream/CStatus.h"
#include "stream/CStreamLogSet.h"
#include "stream/CStreamParser.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fstream>

namespace {

const BenchSupport::Lines &dataSet(int index)
{
    return index == 0 ? BenchSupport::realStatuses() : BenchSupport::wireStatuses();
}

void parseChunks(benchmark::State &state, int setIndex)
{
    const BenchSupport::Lines &set = dataSet(setIndex);
    // Enough copies that the stream is several hundred kilobytes.
    const int copies = static_cast<int>(400000 / set.bytes) + 1;
    const std::string stream = BenchSupport::stream(set, copies);
    const std::vector<std::string> chunks = BenchSupport::chunks(stream, 4096);
    std::size_t statuses = 0;
    for (auto _ : state) {
        CStreamParser parser;
        for (const std::string &chunk : chunks)
            statuses += parser.parse(chunk).size();
    }
    benchmark::DoNotOptimize(statuses);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
    state.SetItemsProcessed(static_cast<int64_t>(statuses));
    state.SetLabel(set.name.toStdString());
}

// Statuses whose text holds every one of the tracks, so each write is one
// flushed line in every log.
std::vector<CStatus> captureStatuses(const std::string &tracks)
{
    std::vector<CStatus> out;
    CStreamParser parser;
    for (const CStatus &s : parser.parse(BenchSupport::stream(BenchSupport::wireStatuses(), 1))) {
        CStatus status = s;
        std::string text = status.text() + ' ';
        for (char c : tracks)
            text += c == ',' ? ' ' : c;
        status.setText(text);
        out.push_back(status);
    }
    return out;
}

void captureWrite(benchmark::State &state, int trackCount)
{
    std::string tracks;
    for (int i = 0; i < trackCount; ++i)
        tracks += (i ? ",track" : "track") + std::to_string(i);
    const std::vector<CStatus> statuses = captureStatuses(tracks);

    QTemporaryDir folder;
    CStreamLogSet logs;
    logs.setDirectory((folder.path() + QDir::separator()).toStdString());
    logs.open(tracks);
    std::size_t i = 0;
    std::size_t written = 0;
    for (auto _ : state) {
        logs.write(statuses[i]);
        if (++i == statuses.size())
            i = 0;
        // Keep the files from growing without end: start them afresh now and then.
        if (++written % 20000 == 0) {
            state.PauseTiming();
            logs.closeAll();
            QDir(folder.path()).removeRecursively();
            QDir().mkpath(folder.path());
            logs.open(tracks);
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    state.counters["lines"] = benchmark::Counter(static_cast<double>(state.iterations()) * trackCount,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The floor under every capture line: a write of a line of the same length
// and a flush, on the same kind of file stream.
void flushFloor(benchmark::State &state)
{
    QTemporaryDir folder;
    const std::string path = (folder.path() + QStringLiteral("/floor.xml")).toStdString();
    std::fstream file(path, std::ios::out);
    const std::string line(static_cast<std::size_t>(state.range(0)), 'x');
    std::size_t written = 0;
    for (auto _ : state) {
        file.write(line.data(), static_cast<std::streamsize>(line.size()));
        file.flush();
        if (++written % 20000 == 0) {
            state.PauseTiming();
            file.close();
            file.open(path, std::ios::out);
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

} // namespace

int main(int argc, char *argv[])
{
    if (BenchSupport::haveRealStatuses())
        benchmark::RegisterBenchmark("parser/parse-4KB-chunks/real", parseChunks, 0);
    benchmark::RegisterBenchmark("parser/parse-4KB-chunks/wire", parseChunks, 1);
    benchmark::RegisterBenchmark("capture/write/tracks:1", captureWrite, 1);
    benchmark::RegisterBenchmark("capture/write/tracks:10", captureWrite, 10);
    // About the length of one entry line of these statuses.
    benchmark::RegisterBenchmark("capture/flush-floor", flushFloor)->Arg(420);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
