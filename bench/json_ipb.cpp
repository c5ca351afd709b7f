// Reads one data set a number of times with one reader, with callgrind's
// instrumentation on only around the reading, and prints the bytes read:
// callgrind's instruction count divided by them is the noise-free figure.
//   json_ipb <own|qt|rapid|simd-dom|simd-ondemand> <real|wire> <rounds>

#include "BenchSupport.h"
#include "JsonReaders.h"

#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {
template <typename Reader, typename Lines>
std::size_t run(const Lines &lines, int rounds)
{
    auto reader = std::make_unique<Reader>();
    Five five;
    std::size_t taken = 0;
    // One unmeasured round: first-use allocations are no part of the steady cost.
    for (const auto &line : lines)
        reader->read(line, five);
    CALLGRIND_START_INSTRUMENTATION;
    for (int r = 0; r < rounds; ++r) {
        for (const auto &line : lines) {
            reader->read(line, five);
            taken += five.total();
        }
    }
    CALLGRIND_STOP_INSTRUMENTATION;
    return taken;
}
} // namespace

int main(int argc, char *argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <own|qt|rapid|simd-dom|simd-ondemand> <real|wire> <rounds>\n", argv[0]);
        return 2;
    }
    const char *reader = argv[1];
    const bool real = std::strcmp(argv[2], "real") == 0;
    // Nothing to measure: the note names the missing folder.
    if (real && !BenchSupport::haveRealStatuses())
        return 3;
    const BenchSupport::Lines &set = real ? BenchSupport::realStatuses() : BenchSupport::wireStatuses();
    const int rounds = std::atoi(argv[3]);
    std::size_t taken = 0;
    if (std::strcmp(reader, "own") == 0)
        taken = run<OwnReader>(set.lines, rounds);
    else if (std::strcmp(reader, "qt") == 0)
        taken = run<QtReader>(set.lines, rounds);
    else if (std::strcmp(reader, "rapid") == 0)
        taken = run<RapidReader>(set.lines, rounds);
    else if (std::strcmp(reader, "simd-dom") == 0)
        taken = run<SimdDomReader>(paddedLines(set.lines), rounds);
    else if (std::strcmp(reader, "simd-ondemand") == 0)
        taken = run<SimdOnDemandReader>(paddedLines(set.lines), rounds);
    else
        return 2;
    std::printf("bytes %zu taken %zu\n", set.bytes * static_cast<std::size_t>(rounds), taken);
    return 0;
}
