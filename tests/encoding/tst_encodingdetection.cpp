/*
 * Checks which encoding is chosen for bytes of unknown origin, and how many bytes a given encoding
 * fails to decode. Sample texts are encoded into a code page and handed to DetectEncoding with the
 * locale's code page, and the code page it answers is compared with the one the row expects. The
 * rows cover byte order marks, unmarked Unicode, older code pages and texts too short to settle
 * without the locale. Undecodable bytes have their own table, mostly of sequences written out by
 * hand.
 */
#include "SampleTexts.h"
#include "encoding/CodePageEncodings.h"
#include "encoding/EncodingDetection.h"
#include "encoding/TextEncoding.h"

#include <QRandomGenerator>
#include <QTest>

using namespace txtmerge;

namespace {

// Adds no byte order mark, even for 1200, 1201 and 65001, so a row that needs one puts it in front
// itself.
QByteArray in(int codePage, const QString& text)
{
    return CodePageEncoding(codePage).GetBytes(text);
}

// Lines of ASCII words and two-character words from the first level of GB 2312 (lead bytes B0 to
// D7), in GBK: Chinese to the byte, but no text anyone wrote.
QByteArray randomGb2312(quint32 seed)
{
    // The seed fixes the bytes for every run. Adding, removing or reordering a draw below changes
    // the text that seed 6 gives, and with it the case that closeCallGoesToTheLocale_data
    // describes.
    QRandomGenerator random(seed);
    QByteArray text;
    for (int line = 0; line < 60; ++line) {
        if (random.bounded(2)) {
            text += "ascii words only\n";
            continue;
        }
        // Gives 6 to 10 words of 1 to 4 characters, since bounded leaves out its upper limit.
        for (int word = 6 + random.bounded(5); word > 0; --word) {
            for (int i = 1 + random.bounded(4); i > 0; --i) {
                // The trail byte runs from A1 to FE, so both bytes of a character have the high
                // bit set and neither can be taken for ASCII.
                text += char(0xB0 + random.bounded(0xD8 - 0xB0));
                text += char(0xA1 + random.bounded(0xFF - 0xA1));
            }
            text += ' ';
        }
        text += '\n';
    }
    return text;
}

} // namespace

class TestEncodingDetection final : public QObject
{
    Q_OBJECT
private slots:
    void detectionOrder_data();
    void detectionOrder();
    void closeCallGoesToTheLocale_data();
    void closeCallGoesToTheLocale();
    void undecodableBytesAreCounted_data();
    void undecodableBytesAreCounted();
};

void TestEncodingDetection::detectionOrder_data()
{
    // The locale's code page is windows-1252 throughout, so that no row is won by the locale.
    QTest::addColumn<QByteArray>("sample");
    // False means that the sample was cut from a longer text, so its last character may go on past
    // the end.
    QTest::addColumn<bool>("complete");
    QTest::addColumn<int>("codePage");
    const QString russianLines = samples::russian + u'\n' + samples::russian + u'\n';

    // The mark must win over the content: without it, the same bytes are expected to be 936 in the
    // GBK row below.
    QTest::newRow("UTF-8 mark before GBK bytes")
        << "\xEF\xBB\xBF" + in(936, samples::simplifiedChinese) << true << 65001;
    QTest::newRow("UTF-16 LE mark") << "\xFF\xFE" + in(1200, samples::japanese) << true << 1200;
    QTest::newRow("UTF-16 BE mark")
        << QByteArray("\xFE\xFF", 2) + in(1201, samples::japanese) << true << 1201;
    QTest::newRow("UTF-8 without mark") << in(65001, samples::korean) << true << 65001;
    QTest::newRow("ASCII") << QByteArray("plain text\r\n") << true << 65001;
    QTest::newRow("UTF-8 cut inside a character by the sample")
        << in(65001, samples::simplifiedChinese).chopped(1) << false << 65001;
    QTest::newRow("UTF-16 LE without mark") << in(1200, russianLines) << true << 1200;
    QTest::newRow("UTF-16 BE without mark") << in(1201, russianLines) << true << 1201;
    // Gives 70 00 6C 00 and so on, 12 zeros in 24 bytes. Every byte is below 80, so a plain UTF-8
    // validity check would accept them.
    QTest::newRow("UTF-16 LE ASCII without mark, valid UTF-8 but for its zero bytes")
        << in(1200, QStringLiteral("plain text\r\n")) << true << 1200;
    QTest::newRow("GBK") << in(936, samples::simplifiedChinese) << true << 936;
    QTest::newRow("Big5") << in(950, samples::traditionalChinese) << true << 950;
    QTest::newRow("Shift_JIS") << in(932, samples::japanese) << true << 932;
    QTest::newRow("EUC-JP") << in(51932, samples::japanese) << true << 51932;
    QTest::newRow("EUC-KR") << in(949, samples::korean) << true << 949;
    QTest::newRow("windows-1251") << in(1251, samples::russian) << true << 1251;
    QTest::newRow("KOI8-R") << in(20866, samples::russian) << true << 20866;
    QTest::newRow("windows-1250") << in(1250, samples::polish) << true << 1250;
}

void TestEncodingDetection::detectionOrder()
{
    QFETCH(QByteArray, sample);
    QFETCH(bool, complete);
    QFETCH(int, codePage);
    const DetectedEncoding detected = DetectEncoding(sample, complete, 1252);
    // QVERIFY leaves the function when it fails, so the next line never follows a null encoding.
    QVERIFY(detected.encoding);
    QCOMPARE(detected.encoding->CodePage(), codePage);
}

void TestEncodingDetection::closeCallGoesToTheLocale_data()
{
    QTest::addColumn<QByteArray>("sample");
    QTest::addColumn<int>("ansiCodePage");
    QTest::addColumn<int>("codePage");
    // Four bytes that are two common characters in GBK ("中文") and two in Big5 as well.
    const QByteArray both = in(936, QStringLiteral("中文"));
    // The bytes are D6 D0 CE C4 in both short rows; only the locale differs, so only the locale
    // can change the answer.
    QTest::newRow("short, Simplified Chinese locale") << both << 936 << 936;
    QTest::newRow("short, Traditional Chinese locale") << both << 950 << 950;
    // With enough text the content must outweigh the locale, here and in the next row.
    QTest::newRow("long GBK text stays GBK in a Big5 locale")
        << in(936, samples::simplifiedChinese) << 950 << 936;
    QTest::newRow("long windows-1251 text stays so in a Western locale")
        << in(1251, samples::russian) << 1252 << 1251;
    // Characters drawn at random from the first level of GB 2312: no words for uchardet, and
    // byte pairs that EUC-KR holds too; ICU rates EUC-KR well above GBK on this one.
    QTest::newRow("GBK without words, Simplified Chinese locale")
        << randomGb2312(6) << 936 << 936;
}

void TestEncodingDetection::closeCallGoesToTheLocale()
{
    QFETCH(QByteArray, sample);
    QFETCH(int, ansiCodePage);
    QFETCH(int, codePage);
    QCOMPARE(DetectEncoding(sample, true, ansiCodePage).encoding->CodePage(), codePage);
}

void TestEncodingDetection::undecodableBytesAreCounted_data()
{
    QTest::addColumn<int>("codePage");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<int>("bad");
    // Bytes are counted, not sequences: one for 80 and two for E4 B8. The z also ends the hex
    // escape, which would swallow a following digit or a letter from a to f.
    QTest::newRow("UTF-8, a stray continuation byte and a cut sequence at the end")
        << 65001 << QByteArray("a\x80z\xE4\xB8") << true << 3;
    QTest::newRow("UTF-8, a sequence cut by the sample's end is not counted")
        << 65001 << QByteArray("a\x80z\xE4\xB8") << false << 1;
    // D6 D0 is one character; the second D6 finds no trail byte in 0A. Only that D6 counts, and
    // the line feed is still a character of its own.
    QTest::newRow("GBK, a lead byte before a line feed")
        << 936 << QByteArray("\xD6\xD0\xD6\n") << true << 1;
    QTest::newRow("Shift_JIS, clean") << 932 << in(932, samples::japanese) << true << 0;
    // The length is given because the literal holds a zero byte. 61 00 is one unit and 62 is left
    // over.
    QTest::newRow("UTF-16, an odd last byte") << 1200 << QByteArray("a\0b", 3) << true << 1;
}

void TestEncodingDetection::undecodableBytesAreCounted()
{
    QFETCH(int, codePage);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, complete);
    QFETCH(int, bad);
    QCOMPARE(int(UndecodableBytes(bytes, CodePageEncoding(codePage), complete)), bad);
}

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// here, after it.
QTEST_GUILESS_MAIN(TestEncodingDetection)
#include "tst_encodingdetection.moc"
