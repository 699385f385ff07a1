// Times the removal of repeated lines on lines that all share one hash, as a file built against
// the key would give, against random lines of the same length with the real keyed hash; also
// lines that share both hashes, which leaves them to the ordered set. Prints the median of a few
// runs of each in milliseconds and the ratios. Optional arguments: the number of lines and the
// number of runs.

#include "base/YieldTimer.h"
#include "removal/RepeatedLineFilter.h"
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

enum class Hashes { Real, OneFirst, OneBoth };

double medianMs(const LineList& input, Hashes hashes, int runs, std::size_t& kept)
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        FirstOccurrences distinct;
        YieldTimer timer({});
        QElapsedTimer clock;
        clock.start();
        RepeatedLineFilter filter(distinct);
        if (hashes != Hashes::Real)
            filter.useConstantHashForTesting(0x9e37'79b9'7f4a'7c15, hashes == Hashes::OneBoth);
        filter.judgeIncoming(input, timer);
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
    std::size_t kept[3] = {};
    const double plain = medianMs(input, Hashes::Real, runs, kept[0]);
    const double oneHash = medianMs(input, Hashes::OneFirst, runs, kept[1]);
    const double bothHashes = medianMs(input, Hashes::OneBoth, runs, kept[2]);
    std::printf("removal of %d distinct lines of %d bytes, median of %d runs:\n", count,
                lineLength, runs);
    std::printf("  random lines, keyed hash              %9.1f ms\n", plain);
    std::printf("  all lines share one hash (test seam)  %9.1f ms  %6.2fx  (goal <= 3)  %s\n",
                oneHash, oneHash / plain, oneHash <= 3 * plain ? "met" : "missed");
    std::printf("  both hashes one value (ordered set)   %9.1f ms  %6.2fx\n", bothHashes,
                bothHashes / plain);
    for (std::size_t k : kept) {
        if (k != std::size_t(count)) {
            std::printf("FAILED: kept %zu of %d distinct lines\n", k, count);
            return 1;
        }
    }
    return 0;
}
