// The program's JSON reader against QJsonDocument, RapidJSON's DOM and
// simdjson's DOM and On-Demand, each reading whole status lines and taking
// the five members the stream parser takes.

#include "BenchSupport.h"
#include "JsonReaders.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Index 0 is the real set and any other index the wire set. main starts at 1 when the real data is
// absent, so realStatuses is never called then.
const BenchSupport::Lines &dataSet(int index)
{
    return index == 0 ? BenchSupport::realStatuses() : BenchSupport::wireStatuses();
}

template <typename Reader>
void readAll(benchmark::State &state, int setIndex)
{
    // Every iteration reads all lines of the set, so bytes and items processed are the per-set
    // totals times the iteration count.
    const BenchSupport::Lines &set = dataSet(setIndex);
    // RapidReader holds about 272 KiB of buffers inline; make_unique places every reader on the
    // heap.
    auto reader = std::make_unique<Reader>();
    Five five;
    std::size_t taken = 0;
    for (auto _ : state) {
        for (const std::string &line : set.lines) {
            benchmark::DoNotOptimize(reader->read(line, five));
            // Summing the lengths consumes every copied string, so the copies count toward the
            // time.
            taken += five.total();
        }
    }
    benchmark::DoNotOptimize(taken);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * set.bytes));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * set.lines.size()));
    state.SetLabel(set.name.toStdString());
}

template <typename Reader>
void readAllPadded(benchmark::State &state, int setIndex)
{
    const BenchSupport::Lines &set = dataSet(setIndex);
    // The padded copies are made before the timing loop, so only parsing is timed. Bytes processed
    // still use the unpadded sizes, which keeps the rows comparable with readAll.
    const auto lines = paddedLines(set.lines);
    auto reader = std::make_unique<Reader>();
    Five five;
    std::size_t taken = 0;
    for (auto _ : state) {
        for (const auto &line : lines) {
            benchmark::DoNotOptimize(reader->read(line, five));
            taken += five.total();
        }
    }
    benchmark::DoNotOptimize(taken);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * set.bytes));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * set.lines.size()));
    state.SetLabel(set.name.toStdString());
}

} // namespace

int main(int argc, char *argv[])
{
    // Each reader on each data set; the table divides every time by the
    // program's own on the same set.
    const char *const sets[] = {"real", "wire"};
    // Without the shared data the loop starts at the wire set, so only its five rows are
    // registered.
    for (int set = BenchSupport::haveRealStatuses() ? 0 : 1; set < 2; ++set) {
        const std::string suffix = std::string("/") + sets[set];
        benchmark::RegisterBenchmark(("json/CJsonDocument" + suffix).c_str(), readAll<OwnReader>, set);
        benchmark::RegisterBenchmark(("json/QJsonDocument" + suffix).c_str(), readAll<QtReader>, set);
        benchmark::RegisterBenchmark(("json/RapidJSON-DOM" + suffix).c_str(), readAll<RapidReader>, set);
        benchmark::RegisterBenchmark(("json/simdjson-DOM" + suffix).c_str(), readAllPadded<SimdDomReader>, set);
        benchmark::RegisterBenchmark(("json/simdjson-OnDemand" + suffix).c_str(), readAllPadded<SimdOnDemandReader>, set);
    }
    benchmark::Initialize(&argc, argv);
    // Unknown flags end the run with status 1 once the library has reported them.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
