// bench_engine: how fast the text engine loads and saves line files, per encoding, and how many
// bytes of memory it holds per line.
//
//   bench_engine [--mib N] [--runs N] [--dir FOLDER]
//
// The text is made up here (seeded, so every run sees the same): lines of 20 to 120 characters,
// mostly ASCII, about one in ten holding Chinese, about three in ten repeating an earlier line.
// It is saved once per encoding, then each file is loaded and saved again --runs times and the
// medians are printed, as MB/s of the file's bytes. Saving includes the flush to disk that makes
// the output safe, so the figure depends on the folder's file system (--dir, default: the
// temporary folder).

#include "encoding/IcuCodePageEncoding.h"
#include "LineFile.h"
#include "text/LineList.h"
#include "base/YieldTimer.h"
#include "removal/RepeatedLineFilter.h"
#include "encoding/TextEncoding.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

using namespace txtmerge;

namespace {

struct Options
{
    double mib = 64;
    int runs = 5;
    QString dir = QDir::tempPath();
};

Options parseOptions(const QStringList& arguments)
{
    Options options;
    for (qsizetype i = 1; i + 1 < arguments.size(); i += 2) {
        const QString& name = arguments[i];
        const QString& value = arguments[i + 1];
        if (name == QLatin1String("--mib"))
            options.mib = value.toDouble();
        else if (name == QLatin1String("--runs"))
            options.runs = std::max(1, value.toInt());
        else if (name == QLatin1String("--dir"))
            options.dir = value;
        else {
            std::fprintf(stderr, "usage: bench_engine [--mib N] [--runs N] [--dir FOLDER]\n");
            std::exit(2);
        }
    }
    if (options.mib <= 0)
        options.mib = 64;
    return options;
}

// About mib MiB of UTF-8 text, as lines.
LineList makeText(double mib)
{
    std::mt19937_64 random(2016);
    auto below = [&random](unsigned n) { return unsigned(random() % n); };
    const std::size_t targetUnits = std::size_t(mib * 1024 * 1024);
    LineList lines;
    std::vector<QString> earlier;
    std::size_t units = 0;
    QString line;
    while (units < targetUnits) {
        if (!earlier.empty() && below(10) < 3) {
            line = earlier[below(unsigned(earlier.size()))];
        } else {
            const int length = 20 + int(below(101));
            const bool chinese = below(10) == 0;
            line.clear();
            while (line.size() < length) {
                if (!line.isEmpty())
                    line += QLatin1Char(' ');
                if (chinese && below(3) == 0) {
                    for (unsigned k = 1 + below(3); k > 0; --k)
                        line += QChar(char16_t(0x4E00 + below(0x9FA5 - 0x4E00)));
                } else {
                    for (unsigned k = 1 + below(9); k > 0; --k)
                        line += QChar(char16_t('a' + below(26)));
                }
            }
            line.truncate(length);
            if (earlier.size() < 200000)
                earlier.push_back(line);
            else
                earlier[below(unsigned(earlier.size()))] = line;
        }
        lines.Add(line);
        units += std::size_t(line.size()) + 1;
    }
    return lines;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double megabytes(qint64 bytes) { return double(bytes) / 1e6; }

struct Contender
{
    const char* name;
    const TextEncoding* encoding;
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const Options options = parseOptions(QCoreApplication::arguments());
    QTemporaryDir work(options.dir + QStringLiteral("/bench_engine-XXXXXX"));
    if (!work.isValid()) {
        std::fprintf(stderr, "bench_engine: cannot make a folder in %s\n", qPrintable(options.dir));
        return 1;
    }

    const LineList text = makeText(options.mib);
    const std::unique_ptr<TextEncoding> gbk =
        IcuCodePageEncoding::create(TextEncoding::Kind::Ansi, 936);
    const Contender contenders[] = {
        {"UTF-8", &TextEncoding::UTF8()},
        {"Unicode", &TextEncoding::Unicode()},
        {"ANSI 936", gbk.get()},
    };

    std::printf("engine: %lld lines, %.1f MiB stored, %d runs, files in %s\n",
                static_cast<long long>(text.Count()),
                double(text.storedSize()) / 1024 / 1024, options.runs,
                qPrintable(options.dir));
    std::printf("%-10s %12s %12s %12s\n", "encoding", "file MiB", "load MB/s", "save MB/s");
    LineList loaded;
    for (const Contender& contender : contenders) {
        const QString path = work.filePath(QString::fromLatin1(contender.name) + ".txt");
        SaveToFile(text, path, *contender.encoding);
        const qint64 size = QFileInfo(path).size();
        std::vector<double> loads, saves;
        for (int run = 0; run < options.runs; ++run) {
            QElapsedTimer clock;
            clock.start();
            LoadFromFile(loaded, path, *contender.encoding);
            loads.push_back(double(clock.nsecsElapsed()) / 1e9);
            clock.start();
            SaveToFile(loaded, path, *contender.encoding);
            saves.push_back(double(clock.nsecsElapsed()) / 1e9);
        }
        if (loaded.Count() != text.Count())
            std::fprintf(stderr, "bench_engine: %s gave %lld lines instead of %lld\n",
                         contender.name, static_cast<long long>(loaded.Count()),
                         static_cast<long long>(text.Count()));
        std::printf("%-10s %12.1f %12.0f %12.0f\n", contender.name, double(size) / 1024 / 1024,
                    megabytes(size) / median(loads), megabytes(size) / median(saves));
    }

    // Memory per line: a loaded list, and a merged list built as the merge builds it.
    LoadFromFile(loaded, work.filePath(QStringLiteral("UTF-8.txt")), TextEncoding::UTF8());
    LineList merged;
    for (int part = 0; part < 4; ++part)
        merged.AddStrings(loaded);
    const double bytesPerLine = double(loaded.storedSize()) / double(loaded.Count());
    std::printf("memory per line: %.1f bytes loaded, %.1f bytes merged (stored text with its "
                "line break %.1f + offset 8)\n",
                double(loaded.memoryUsed()) / double(loaded.Count()),
                double(merged.memoryUsed()) / double(merged.Count()), bytesPerLine);

    // Removal on the text as made: about three lines in ten repeat an earlier one.
    std::vector<double> removals;
    qsizetype kept = 0;
    for (int run = 0; run < options.runs; ++run) {
        FirstOccurrences distinct;
        RepeatedLineFilter filter(distinct);
        YieldTimer noYield({});
        QElapsedTimer clock;
        clock.start();
        filter.judgeIncoming(loaded, noYield);
        removals.push_back(double(clock.nsecsElapsed()) / double(loaded.Count()));
        kept = qsizetype(distinct.count());
    }
    std::printf("removal of repeated lines: %.0f ns per line (%lld lines, %lld kept)\n",
                median(removals), static_cast<long long>(loaded.Count()),
                static_cast<long long>(kept));
    return 0;
}
