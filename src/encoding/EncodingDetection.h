#pragma once

#include <QByteArrayView>

namespace txtmerge {

class TextEncoding;

// What detection made of the first bytes of a file.
struct DetectedEncoding
{
    const TextEncoding* encoding = nullptr;
    // The sample gave no clear answer (only ASCII, or no legacy code page fits it well): a larger
    // sample may settle it.
    bool ambiguous = false;
};

// Which statistical detector judges text in a legacy code page; the benchmark compares them.
enum class CharsetStatistics { Combined, IcuOnly, UchardetOnly };

// The encoding of a file from its first bytes (all of them when complete is true), in this
// order: a byte-order mark (UTF-8, UTF-16 LE or BE); valid UTF-8 without zero bytes, pure ASCII
// included; UTF-16 without mark, when there are zero bytes and the units of one byte order are
// text; else the statistics of ICU and uchardet, among GBK,
// Big5, Shift_JIS, EUC-JP, EUC-KR, windows-1250 to 1258 and KOI8-R, the code page ansiCodePage
// winning when its evidence is close to the best. A sample cut in the middle of a character is
// judged by its whole characters.
DetectedEncoding DetectEncoding(QByteArrayView sample, bool complete, int ansiCodePage,
                                CharsetStatistics statistics = CharsetStatistics::Combined);

// The number of bytes of text that form no character in encoding (each would become U+FFFD).
// Bytes that may begin a character cut at the end are counted only when complete is true.
std::size_t UndecodableBytes(QByteArrayView text, const TextEncoding& encoding, bool complete);

} // namespace txtmerge
