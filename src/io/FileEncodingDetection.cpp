/*
 * Reads a sample from the start of a file and lets DetectEncoding judge it. A second, larger round
 * happens only when the first is ambiguous and filled its sample.
 */
#include "FileEncodingDetection.h"

#include "InputFile.h"
#include "encoding/AnsiCodePage.h"
#include "encoding/EncodingDetection.h"

#include <QByteArray>

namespace txtmerge {

namespace {
constexpr std::size_t firstSample = std::size_t(64) << 10;
constexpr std::size_t largestSample = std::size_t(1) << 20;
} // namespace

const TextEncoding& DetectFileEncoding(const QByteArray& path, int ansiCodePage)
{
    if (ansiCodePage == 0)
        ansiCodePage = SystemAnsiCodePage();
    InputFile file(path);
    QByteArray sample;
    for (std::size_t want = firstSample;; want = largestSample) {
        // The second round keeps the bytes already read and appends to them, as the file position
        // has moved past them.
        const auto had = std::size_t(sample.size());
        sample.resize(qsizetype(want));
        std::size_t got = had;
        while (got < want) {
            const std::size_t read = file.read(sample.data() + got, want - got);
            if (read == 0)
                break;
            got += read;
        }
        sample.resize(qsizetype(got));
        // A file of exactly 64 KiB fills the first sample, so it counts as complete only once a
        // further read returns nothing.
        const bool complete = got < want;
        const DetectedEncoding detected = DetectEncoding(sample, complete, ansiCodePage);
        if (complete || !detected.ambiguous || want == largestSample)
            return *detected.encoding;
    }
}

} // namespace txtmerge
