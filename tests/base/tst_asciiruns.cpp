// Each scan for runs of ASCII (and for text XML takes as it is), as this target builds it (vector
// or not), gives what its plain twin gives, on random buffers at every alignment and every length
// of tail, and writes nothing past the end it was given.

#include "base/AsciiRuns.h"

#include <QTest>

#include <random>
#include <vector>

using namespace txtmerge;

namespace {

// Offsets 0 to 15 put the start of the byte input at every position within a 16-byte vector. For
// the 16-bit units the same offsets move the start by two bytes each, so they go over the eight
// even positions twice.
constexpr std::size_t maxAlignment = 16;
// Eighty bytes are five whole 16-byte blocks, so lengths 0 to 80 leave every tail of 0 to 15 bytes
// after none to four blocks.
constexpr std::size_t maxLength = 80;
// Neither the printable fill nor specialBytes holds this value, so an input byte copied past the
// allowed end cannot pass for an untouched guard.
constexpr unsigned char guard = 0xA5;

// Values that end a run of one kind or another, besides plain ASCII.
const unsigned char specialBytes[] = {13, 10, 0x7F, 0x80, 0xC3, 0xFF, 0,    '&',
                                     '<', '>', 0xED, 0xEF, 0x1F, 0x20, 0xEE, 0xE9};
// 0x0D0A and 0xFF0D hold the bytes of a line break without being one, and 0x100 has a zero low
// byte. A scan that compared or narrowed single bytes instead of whole units would differ from its
// twin here.
const char16_t specialUnits[] = {13, 10, 0x7F, 0x80, 0xFF, 0x100, 0x0D0A, 0xFF0D, 0xD800, 0};

// N is deduced from the array, so adding a value to a table is enough for it to be drawn.
template <typename Value, std::size_t N>
std::vector<Value> randomRun(std::mt19937& random, std::size_t length, const Value (&special)[N])
{
    std::vector<Value> values(length);
    // The fill is 32 to 126, all printable ASCII; 127 comes in only through the special tables.
    for (Value& value : values)
        value = Value(' ' + random() % 95);
    // None, one, or several values that end a run, anywhere.
    const std::size_t count = random() % 4;
    // The length test keeps random() % length from dividing by zero. Two draws may hit the same
    // place, and then the later value stays.
    for (std::size_t k = 0; k < count && length > 0; ++k)
        values[random() % length] = special[random() % N];
    return values;
}

} // namespace

class TestAsciiRuns final : public QObject
{
    Q_OBJECT
private slots:
    void scansMatchThePlainTwins();
};

void TestAsciiRuns::scansMatchThePlainTwins()
{
#if defined(TXTMERGE_ASCII_RUNS_SSE2)
    qInfo("vector path: SSE2");
#elif defined(TXTMERGE_ASCII_RUNS_NEON)
    qInfo("vector path: NEON");
#else
    qInfo("plain path only");
#endif
    // The fixed seed makes every run draw the same buffers, so the round, alignment and length in
    // a failure message lead back to the same input.
    std::mt19937 random(20261214);
    // Room for the largest output (units) at any alignment, with a guard after it.
    std::vector<unsigned char> bytesIn(maxLength + maxAlignment), bytesOut(maxLength + 64),
        expectedBytes(maxLength + 64);
    std::vector<char16_t> unitsIn(maxLength + maxAlignment), unitsOut(maxLength + 64),
        expectedUnits(maxLength + 64);
    // Counting starts at the input length, not at the number of values written: a vector store may
    // spill past the run's end as long as it stays within length. At length 80 there are still 64
    // guard elements to look at.
    const auto guarded = [](const auto& out, std::size_t from) {
        for (std::size_t i = from; i < out.size(); ++i)
            if (out[i] != guard)
                return false;
        return true;
    };
    for (int round = 0; round < 40; ++round) {
        for (std::size_t align = 0; align < maxAlignment; ++align) {
            for (std::size_t length = 0; length <= maxLength; ++length) {
                const auto bytes = randomRun(random, length, specialBytes);
                const auto units = randomRun(random, length, specialUnits);
                // The input buffers are not cleared between passes, so old values lie after the
                // new ones. The furthest end is 15 + 80 = 95, inside the 96 elements.
                std::copy(bytes.begin(), bytes.end(), bytesIn.begin() + long(align));
                std::copy(units.begin(), units.end(), unitsIn.begin() + long(align));
                const unsigned char* b = bytesIn.data() + align;
                const char16_t* u = unitsIn.data() + align;
                const QByteArray what = QByteArray("round ") + QByteArray::number(round) +
                                        ", alignment " + QByteArray::number(qulonglong(align)) +
                                        ", length " + QByteArray::number(qulonglong(length));

                QVERIFY2(asciiruns::asciiPrefix(b, length) ==
                             asciiruns::plain::asciiPrefix(b, length),
                         what);
                QVERIFY2(asciiruns::xmlTextPrefix(b, length) ==
                             asciiruns::plain::xmlTextPrefix(b, length),
                         "xmlTextPrefix, " + what);

                // A wrong count fails before any content is compared. expectedBytes must already
                // hold the plain twin's output for this same input.
                const auto sameBytes = [&](std::size_t n, std::size_t expected) {
                    return n == expected &&
                           std::equal(bytesOut.begin(), bytesOut.begin() + long(n),
                                      expectedBytes.begin()) &&
                           guarded(bytesOut, length);
                };
                std::fill(bytesOut.begin(), bytesOut.end(), guard);
                std::size_t n = asciiruns::copyPlainAscii(b, length, bytesOut.data());
                // The plain twin runs while the arguments are evaluated, so expectedBytes is
                // filled before sameBytes reads it.
                QVERIFY2(
                    sameBytes(n, asciiruns::plain::copyPlainAscii(b, length, expectedBytes.data())),
                    "copyPlainAscii, " + what);

                // Both modes run on the same units, and the guard is laid again for each, as the
                // call before has overwritten it.
                for (const bool stopAtBreaks : {false, true}) {
                    std::fill(bytesOut.begin(), bytesOut.end(), guard);
                    n = asciiruns::narrowAscii(u, length, bytesOut.data(), stopAtBreaks);
                    const std::size_t expected = asciiruns::plain::narrowAscii(
                        u, length, expectedBytes.data(), stopAtBreaks);
                    QVERIFY2(sameBytes(n, expected),
                             "narrowAscii" + QByteArray(stopAtBreaks ? " to breaks, " : ", ") +
                                 what);
                }

                std::fill(unitsOut.begin(), unitsOut.end(), char16_t(guard));
                n = asciiruns::widenAscii(b, length, unitsOut.data());
                const std::size_t expected =
                    asciiruns::plain::widenAscii(b, length, expectedUnits.data());
                QVERIFY2(n == expected &&
                             std::equal(unitsOut.begin(), unitsOut.begin() + long(n),
                                        expectedUnits.begin()) &&
                             guarded(unitsOut, length),
                         "widenAscii, " + what);
            }
        }
    }
}

// The guiless main needs no display. The moc include after it is required because the Q_OBJECT
// class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestAsciiRuns)
#include "tst_asciiruns.moc"
