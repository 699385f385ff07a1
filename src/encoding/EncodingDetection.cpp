#include "EncodingDetection.h"

#include "CodePageEncodings.h"
#include "TextEncoding.h"
#include "Utf8Codec.h"

#include <QByteArray>

#include <uchardet.h>
#include <unicode/ucsdet.h>

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <memory>
#include <vector>

namespace txtmerge {

namespace {

// The names the two detectors give the code pages looked for; ISO 8859 parts count as the
// Windows code page that holds them. Any other answer (ISO-8859-5, IBM866, ISO-2022-JP, ...) is
// not a candidate.
struct CharsetName
{
    const char* name;
    int codePage;
};
constexpr CharsetName charsetNames[] = {
    {"GB18030", 936},        {"GB2312", 936},         {"GBK", 936},
    {"Big5", 950},           {"Shift_JIS", 932},      {"EUC-JP", 51932},
    {"EUC-KR", 949},         {"UHC", 949},            {"KOI8-R", 20866},
    {"windows-1250", 1250},  {"windows-1251", 1251},  {"windows-1252", 1252},
    {"windows-1253", 1253},  {"windows-1254", 1254},  {"windows-1255", 1255},
    {"windows-1256", 1256},  {"windows-1257", 1257},  {"windows-1258", 1258},
    {"ISO-8859-1", 1252},    {"ISO-8859-15", 1252},   {"ISO-8859-2", 1250},
    {"ISO-8859-7", 1253},    {"ISO-8859-9", 1254},    {"ISO-8859-8", 1255},
    {"ISO-8859-8-I", 1255},  {"ISO-8859-6", 1256},    {"ISO-8859-13", 1257},
};

bool isDoubleByte(int codePage)
{
    return codePage == 936 || codePage == 950 || codePage == 932 || codePage == 51932 ||
           codePage == 949;
}

bool isCandidateCodePage(int codePage)
{
    for (const CharsetName& entry : charsetNames)
        if (entry.codePage == codePage)
            return true;
    return false;
}

int codePageOf(const char* name)
{
    if (!name)
        return 0;
    for (const CharsetName& entry : charsetNames)
        if (qstricmp(entry.name, name) == 0)
            return entry.codePage;
    return 0;
}

// ICU's confidence for each code page it proposes (0 to 100), best first.
struct Proposal
{
    int codePage;
    int confidence;
};

std::vector<Proposal> icuProposals(QByteArrayView sample)
{
    std::vector<Proposal> proposals;
    UErrorCode error = U_ZERO_ERROR;
    std::unique_ptr<UCharsetDetector, void (*)(UCharsetDetector*)> detector(ucsdet_open(&error),
                                                                            ucsdet_close);
    if (U_FAILURE(error))
        return proposals;
    ucsdet_setText(detector.get(), sample.data(), int32_t(sample.size()), &error);
    int32_t count = 0;
    const UCharsetMatch** matches = ucsdet_detectAll(detector.get(), &count, &error);
    if (U_FAILURE(error))
        return proposals;
    for (int32_t i = 0; i < count; ++i) {
        UErrorCode matchError = U_ZERO_ERROR;
        const int codePage = codePageOf(ucsdet_getName(matches[i], &matchError));
        const int confidence = ucsdet_getConfidence(matches[i], &matchError);
        if (U_FAILURE(matchError) || !codePage)
            continue;
        bool seen = false;
        for (const Proposal& proposal : proposals)
            seen = seen || proposal.codePage == codePage;
        if (!seen)
            proposals.push_back({codePage, confidence});
    }
    return proposals;
}

int uchardetAnswer(QByteArrayView sample)
{
    std::unique_ptr<std::remove_pointer_t<uchardet_t>, void (*)(uchardet_t)> detector(
        uchardet_new(), uchardet_delete);
    if (!detector)
        return 0;
    if (uchardet_handle_data(detector.get(), sample.data(), std::size_t(sample.size())) != 0)
        return 0;
    uchardet_data_end(detector.get());
    return codePageOf(uchardet_get_charset(detector.get()));
}

// UTF-8 that is text: well formed, and no zero byte, which no text file holds but UTF-16 does.
bool isUtf8Text(QByteArrayView sample, bool complete, bool& nonAscii)
{
    const auto* in = reinterpret_cast<const unsigned char*>(sample.data());
    const auto size = std::size_t(sample.size());
    nonAscii = false;
    for (std::size_t i = 0; i < size;) {
        if (in[i] == 0)
            return false;
        if (in[i] < 0x80) {
            ++i;
            continue;
        }
        nonAscii = true;
        bool whole = false;
        const std::size_t end = utf8SequenceEnd(in, i, size, whole);
        if (!whole)
            return end >= size && !complete;  // a character cut by the end of the sample
        i = end;
    }
    return true;
}

// Whether a UTF-16 unit is one that text is made of: ASCII and the common scripts and their
// punctuation, or half of a surrogate pair. Units of the wrong byte order seldom are.
bool isTextUnit(char16_t unit)
{
    struct Range
    {
        char16_t first, last;
    };
    static constexpr Range ranges[] = {
        {0x0009, 0x000D}, {0x0020, 0x007E}, {0x00A0, 0x024F}, {0x0370, 0x052F},
        {0x0590, 0x06FF}, {0x0E00, 0x0E7F}, {0x1E00, 0x1EFF}, {0x2000, 0x206F},
        {0x3000, 0x30FF}, {0x3400, 0x9FFF}, {0xAC00, 0xD7AF}, {0xD800, 0xDFFF},
        {0xFF00, 0xFFEF},
    };
    for (const Range& range : ranges)
        if (unit >= range.first && unit <= range.last)
            return true;
    return false;
}

// UTF-16 without a mark. No text in a byte-wide encoding holds a zero byte, while UTF-16 does
// for every ASCII character; the byte order is the one whose units are text.
const TextEncoding* utf16ByZeroBytes(QByteArrayView sample)
{
    const auto size = std::size_t(sample.size()) & ~std::size_t(1);
    const auto* bytes = reinterpret_cast<const unsigned char*>(sample.data());
    if (size < 2 || !std::memchr(bytes, 0, size))
        return nullptr;
    std::size_t little = 0, big = 0;
    for (std::size_t i = 0; i < size; i += 2) {
        little += isTextUnit(char16_t(bytes[i] | bytes[i + 1] << 8));
        big += isTextUnit(char16_t(bytes[i] << 8 | bytes[i + 1]));
    }
    const std::size_t units = size / 2, enough = units - units / 10;
    if (little >= enough && little > big)
        return &TextEncoding::Unicode();
    if (big >= enough && big > little)
        return &TextEncoding::BigEndianUnicode();
    return nullptr;
}

// When the evidence is close, the locale's code page wins: when the sample holds fewer bytes
// outside ASCII than this, or when uchardet has no answer and ICU's confidence in the locale's
// code page is within closeConfidence points of its best, or both are double-byte code pages
// (ICU alone tells GBK from EUC-KR poorly on text it finds no words in: their byte ranges
// overlap). Where uchardet has an answer and
// there is evidence enough, the answer stands: in a Western locale ICU often rates windows-1252
// close to windows-1250 or windows-1251 on Polish or Russian text.
constexpr std::size_t littleEvidence = 16;
constexpr int closeConfidence = 10;

// The statistics see only the lines that hold bytes outside ASCII, up to this many bytes: the
// rest tells nothing about a legacy code page (all of them are ASCII where ASCII is), and both
// detectors take time in proportion to what they are given.
constexpr qsizetype evidenceBytes = 2 << 10;

// reachesEnd: the last line taken is the sample's last, whole.
QByteArray linesOutsideAscii(QByteArrayView sample, bool& reachesEnd)
{
    QByteArray lines;
    reachesEnd = false;
    qsizetype start = 0;
    while (start < sample.size() && lines.size() < evidenceBytes) {
        qsizetype end = sample.indexOf('\n', start);
        end = end < 0 ? sample.size() : end + 1;
        const QByteArrayView line = sample.sliced(start, end - start);
        for (char byte : line)
            if (static_cast<unsigned char>(byte) >= 0x80) {
                const qsizetype room = evidenceBytes - lines.size();
                lines += line.first(std::min(line.size(), room));
                reachesEnd = end == sample.size() && line.size() <= room;
                break;
            }
        start = end;
    }
    return lines;
}

std::size_t nonAsciiBytes(QByteArrayView sample)
{
    std::size_t count = 0;
    for (char byte : sample)
        count += static_cast<unsigned char>(byte) >= 0x80;
    return count;
}

} // namespace

std::size_t UndecodableBytes(QByteArrayView text, const TextEncoding& encoding, bool complete)
{
    return encoding.undecodableBytes(text.data(), std::size_t(text.size()), complete);
}

DetectedEncoding DetectEncoding(QByteArrayView sample, bool complete, int ansiCodePage,
                                CharsetStatistics statistics)
{
    for (const TextEncoding* marked : {&TextEncoding::UTF8(), &TextEncoding::Unicode(),
                                       &TextEncoding::BigEndianUnicode()})
        if (sample.startsWith(QByteArrayView(marked->preamble())))
            return {marked, false};

    bool nonAscii = false;
    if (isUtf8Text(sample, complete, nonAscii))
        return {&TextEncoding::UTF8(), !nonAscii && !complete};
    if (const TextEncoding* utf16 = utf16ByZeroBytes(sample))
        return {utf16, false};

    // The statistics and the checks of what decodes see the lines outside ASCII.
    bool reachesEnd = false;
    const QByteArray evidence = linesOutsideAscii(sample, reachesEnd);
    // A character cut at the evidence's end is bad only where the file ends there.
    const bool wholeEvidence = evidence.endsWith('\n') || (complete && reachesEnd);

    // The candidates: what each detector proposes, and the locale's code page.
    struct Candidate
    {
        const TextEncoding* encoding;
        int confidence;  // ICU's, 0 when it did not propose it
        std::size_t bad; // bytes of the evidence it cannot decode
    };
    std::vector<Candidate> candidates;
    auto add = [&](int codePage, int confidence) {
        for (Candidate& candidate : candidates)
            if (candidate.encoding->CodePage() == codePage) {
                candidate.confidence = std::max(candidate.confidence, confidence);
                return;
            }
        const TextEncoding& encoding = CodePageEncoding(codePage);
        candidates.push_back({&encoding, confidence,
                              UndecodableBytes(evidence, encoding, wholeEvidence)});
    };
    const int uchardet = statistics != CharsetStatistics::IcuOnly ? uchardetAnswer(evidence) : 0;
    if (uchardet)
        add(uchardet, 0);
    if (statistics != CharsetStatistics::UchardetOnly)
        for (const Proposal& proposal : icuProposals(evidence))
            add(proposal.codePage, proposal.confidence);
    if (isCandidateCodePage(ansiCodePage))
        add(ansiCodePage, 0);

    // The first to decode with the fewest bad bytes: uchardet's answer, then ICU's by confidence.
    const Candidate* best = nullptr;
    const Candidate* icuBest = nullptr;
    const Candidate* ansi = nullptr;
    for (const Candidate& candidate : candidates) {
        const bool proposed = candidate.confidence > 0 ||
                              candidate.encoding->CodePage() == uchardet;
        if (proposed && (!best || candidate.bad < best->bad))
            best = &candidate;
        if (candidate.confidence > 0 &&
            (!icuBest || candidate.bad < icuBest->bad ||
             (candidate.bad == icuBest->bad && candidate.confidence > icuBest->confidence)))
            icuBest = &candidate;
        if (candidate.encoding->CodePage() == ansiCodePage)
            ansi = &candidate;
    }
    // Where the two disagree and both name a double-byte code page, ICU's answer is taken (or
    // the locale's, when it is one of the two): on Chinese and Japanese text the benchmark finds
    // ICU right where uchardet is not, and uchardet right on the single-byte code pages.
    if (best && icuBest && best != icuBest && best->encoding->CodePage() == uchardet &&
        icuBest->bad <= best->bad && isDoubleByte(uchardet) &&
        isDoubleByte(icuBest->encoding->CodePage()))
        best = ansi == best ? best : icuBest;
    if (!best)
        return {ansi ? ansi->encoding : &TextEncoding::ANSI(), true};
    const bool close = nonAsciiBytes(sample) < littleEvidence ||
                       (!uchardet && ansi && ansi->confidence > 0 &&
                        (ansi->confidence + closeConfidence >= best->confidence ||
                         (isDoubleByte(ansi->encoding->CodePage()) &&
                          isDoubleByte(best->encoding->CodePage()))));
    if (ansi && ansi != best && ansi->bad <= best->bad && close)
        return {ansi->encoding, true};
    return {best->encoding, best->bad > 0};
}

} // namespace txtmerge
