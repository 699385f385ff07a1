// Times the removal of repeated lines on lines that all share one hash, as a file built against
// the key would give, against random lines of the same length with the real keyed hash. Prints
// the median of a few runs of each in milliseconds and their ratio. Optional arguments: the
// number of lines and the number of runs.

#include "base/YieldTimer.h"
#include "merge/RepeatedLineFilter.h"
#include "text/LineList.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace txtmerge;

namespace {

constexpr int lineLength = 33;

double medianMs(const LineList& input, bool oneHash, int runs, std::size_t& kept)
{
    std::vector<double> times;
    const std::function<void()> noYield;
    for (int run = 0; run < runs; ++run) {
        LineList lines = input;
        YieldTimer timer(noYield);
        QElapsedTimer clock;
        clock.start();
        RepeatedLineFilter filter = RepeatedLineFilter::thinning(lines);
        if (oneHash)
            filter.useConstantHashForTesting(0x9e37'79b9'7f4a'7c15);
        filter.judgeNewLines(timer);
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        kept = filter.kept();
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 1'000'000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    QRandomGenerator random(2016);
    LineList input;
    char line[lineLength];
    for (int i = 0; i < count; ++i) {
        for (char& c : line)
            c = char('a' + random.bounded(26));
        input.AddStored(line, lineLength);
    }
    std::size_t keptRandom = 0, keptOneHash = 0;
    const double plain = medianMs(input, false, runs, keptRandom);
    const double oneHash = medianMs(input, true, runs, keptOneHash);
    std::printf("removal of %d distinct lines of %d bytes, median of %d runs:\n", count,
                lineLength, runs);
    std::printf("  random lines, keyed hash        %9.1f ms\n", plain);
    std::printf("  all lines share one hash        %9.1f ms\n", oneHash);
    std::printf("  one hash / keyed hash           %9.2f  (goal <= 3)  %s\n", oneHash / plain,
                oneHash <= 3 * plain ? "met" : "missed");
    if (keptRandom != std::size_t(count) || keptOneHash != std::size_t(count)) {
        std::printf("FAILED: kept %zu and %zu of %d distinct lines\n", keptRandom, keptOneHash,
                    count);
        return 1;
    }
    return 0;
}
