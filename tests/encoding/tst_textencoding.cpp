/*
 * Tests the conversions between text and bytes from two sides: fixed rows with bytes worked out by
 * hand, and random or exhaustive input that must agree with ICU, with Qt or with a round trip.
 * Most checks go through GetBytes and GetString, which take a whole text at once; the last test
 * drives an encoder object chunk by chunk. The choice of an encoding is tested by its name in the
 * list, by locale and by code page number. The ANSI cases depend on the process's locale
 * variables, which one test overwrites and then writes back.
 */
#include "encoding/AnsiCodePage.h"
#include "encoding/CodePageEncodings.h"
#include "encoding/EncodingList.h"
#include "base/Errors.h"
#include "encoding/IcuCodePageEncoding.h"
#include "TestSupport.h"
#include "PlainIcu.h"
#include "encoding/TextEncoding.h"
#include "encoding/Utf8Codec.h"

#include <QRandomGenerator>
#include <QTest>

#include <unicode/ucnv.h>

using namespace txtmerge;

using Kind = TextEncoding::Kind;

// Qt Test runs the private slots in the order declared here. A slot whose name ends in _data is
// not a test: it runs first and fills the table, and the slot of the same name without the ending
// then runs once for each row.
class TestTextEncoding final : public QObject
{
    Q_OBJECT
private slots:
    void listTextSelectsEncoding_data();
    void listTextSelectsEncoding();
    void ansiCodePageFollowsLocale_data();
    void ansiCodePageFollowsLocale();
    void ansiCodePageReadsLocaleVariablesInOrder();
    void sharedAnsiMatchesLocale();
    void utf8Decoding_data();
    void utf8Decoding();
    void utf8DecodingMatchesIcuOnRandomBytes();
    void utf8EncodingMatchesQtOnValidText();
    void utf8EncodingReplacesLoneSurrogates();
    void codePages_data();
    void codePages();
    void codePagesMatchPlainIcu_data();
    void codePagesMatchPlainIcu();
    void gb18030HoldsEveryCharacter();
    void utf7RoundTripsChinese();
    void utf16OddByteIsIgnored();
    void loneSurrogateBeforeAsciiAcrossCalls_data();
    void loneSurrogateBeforeAsciiAcrossCalls();
};

void TestTextEncoding::listTextSelectsEncoding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("codePage");
    QTest::addColumn<QByteArray>("preamble");
    QTest::newRow("Unicode") << "Unicode" << int(Kind::Unicode) << 1200 << hexBytes("FF FE");
    QTest::newRow("big endian") << "Unicode big endian" << int(Kind::BigEndianUnicode) << 1201
                                << hexBytes("FE FF");
    QTest::newRow("ASCII") << "ASCII" << int(Kind::Ascii) << 20127 << QByteArray();
    QTest::newRow("UTF-8") << "UTF-8" << int(Kind::Utf8) << 65001 << hexBytes("EF BB BF");
    QTest::newRow("UTF-7") << "UTF-7" << int(Kind::Utf7) << 65000 << QByteArray();
    // The ANSI rows expect the page that the current locale gives, so they hold whichever locale
    // the test is started under.
    const int ansi = SystemAnsiCodePage();
    QTest::newRow("ANSI") << "ANSI" << int(Kind::Ansi) << ansi << QByteArray();
    // From this row on, no text is a name in the list. The match is exact in case, blanks and
    // length, and a text that fails it selects ANSI instead of raising an error.
    QTest::newRow("empty") << "" << int(Kind::Ansi) << ansi << QByteArray();
    QTest::newRow("other case") << "utf-8" << int(Kind::Ansi) << ansi << QByteArray();
    QTest::newRow("trailing blank") << "UTF-8 " << int(Kind::Ansi) << ansi << QByteArray();
    QTest::newRow("prefix") << "Unicode big" << int(Kind::Ansi) << ansi << QByteArray();
}

void TestTextEncoding::listTextSelectsEncoding()
{
    QFETCH(QString, text);
    QFETCH(int, kind);
    QFETCH(int, codePage);
    QFETCH(QByteArray, preamble);
    const TextEncoding& encoding = EncodingForListText(text);
    QCOMPARE(int(encoding.kind()), kind);
    QCOMPARE(encoding.CodePage(), codePage);
    QCOMPARE(encoding.GetPreamble(), preamble);
    QCOMPARE(&EncodingForListText(text), &encoding);  // one shared object per encoding
}

void TestTextEncoding::ansiCodePageFollowsLocale_data()
{
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<int>("codePage");
    // Language and territory decide the page, not the charset after the dot: zh_CN.UTF-8 gives 936
    // although it names UTF-8. Chinese is split by territory, 936 for CN and SG, 950 for TW and
    // HK.
    QTest::newRow("Simplified Chinese") << QByteArray("zh_CN.UTF-8") << 936;
    QTest::newRow("Singapore Chinese") << QByteArray("zh_SG.GBK") << 936;
    QTest::newRow("Taiwan") << QByteArray("zh_TW.UTF-8") << 950;
    QTest::newRow("Hong Kong") << QByteArray("zh_HK") << 950;
    QTest::newRow("Japanese") << QByteArray("ja_JP.UTF-8") << 932;
    QTest::newRow("Korean") << QByteArray("ko_KR.EUC-KR") << 949;
    QTest::newRow("Thai") << QByteArray("th_TH.UTF-8") << 874;
    QTest::newRow("Vietnamese") << QByteArray("vi_VN") << 1258;
    QTest::newRow("Russian") << QByteArray("ru_RU.UTF-8") << 1251;
    QTest::newRow("Serbian Cyrillic") << QByteArray("sr_RS.UTF-8") << 1251;
    // The modifier after @ counts too: the same sr_RS.UTF-8 gives 1251 without it and 1250 with
    // @latin.
    QTest::newRow("Serbian Latin") << QByteArray("sr_RS.UTF-8@latin") << 1250;
    QTest::newRow("Polish") << QByteArray("pl_PL.UTF-8") << 1250;
    QTest::newRow("Greek") << QByteArray("el_GR.UTF-8") << 1253;
    QTest::newRow("Turkish") << QByteArray("tr_TR.UTF-8") << 1254;
    QTest::newRow("Hebrew") << QByteArray("he_IL.UTF-8") << 1255;
    QTest::newRow("Persian") << QByteArray("fa_IR.UTF-8") << 1256;
    QTest::newRow("Lithuanian") << QByteArray("lt_LT.UTF-8") << 1257;
    QTest::newRow("German") << QByteArray("de_DE.UTF-8") << 1252;
    // Locales that name no language fall to 1252, with or without a charset.
    QTest::newRow("C") << QByteArray("C") << 1252;
    QTest::newRow("C.UTF-8") << QByteArray("C.UTF-8") << 1252;
    QTest::newRow("POSIX") << QByteArray("POSIX") << 1252;
}

void TestTextEncoding::ansiCodePageFollowsLocale()
{
    QFETCH(QByteArray, locale);
    QFETCH(int, codePage);
    // The locale is passed in as an argument, so these rows leave the environment alone.
    QCOMPARE(AnsiCodePageForLocale(locale), codePage);
    // Every code page the locale can give has a table here.
    QVERIFY(IcuCodePageEncoding::converterName(codePage));
    QCOMPARE(IcuCodePageEncoding::create(Kind::Ansi, codePage)->CodePage(), codePage);
}

void TestTextEncoding::ansiCodePageReadsLocaleVariablesInOrder()
{
    // Kept so that the end of the test can put the values back: the environment belongs to the
    // whole process, and later slots run in it.
    const QByteArray all = qgetenv("LC_ALL"), ctype = qgetenv("LC_CTYPE"), lang = qgetenv("LANG");
    // The three variables get locales with three different pages, so each result shows which
    // variable was read: 936 from LC_ALL, 1251 from LC_CTYPE, 932 from LANG.
    qputenv("LC_ALL", "zh_CN.UTF-8");
    qputenv("LC_CTYPE", "ru_RU.UTF-8");
    qputenv("LANG", "ja_JP.UTF-8");
    QCOMPARE(SystemAnsiCodePage(), 936);
    // An empty value must count as not set. If it were taken as a locale, the search would stop
    // here and never reach LC_CTYPE.
    qputenv("LC_ALL", "");
    QCOMPARE(SystemAnsiCodePage(), 1251);
    qputenv("LC_CTYPE", "");
    QCOMPARE(SystemAnsiCodePage(), 932);
    qputenv("LANG", "C");
    QCOMPARE(SystemAnsiCodePage(), 1252);
    qputenv("LC_ALL", all);
    qputenv("LC_CTYPE", ctype);
    qputenv("LANG", lang);
}

void TestTextEncoding::sharedAnsiMatchesLocale()
{
    // CTest runs this binary under the C locale and again under a Chinese one.
    const int expected = qEnvironmentVariableIntValue("TXTMERGE_EXPECT_ANSI");
    // qEnvironmentVariableIntValue gives 0 when the variable is unset or holds no number, so a run
    // by hand is skipped rather than failed.
    if (expected == 0)
        QSKIP("run by CTest with TXTMERGE_EXPECT_ANSI set");
    const TextEncoding& ansi = TextEncoding::ANSI();
    QCOMPARE(ansi.CodePage(), expected);
    if (expected == 936) {
        QCOMPARE(ansi.GetString(hexBytes("C4 E3 BA C3")), QStringLiteral("你好"));
        QCOMPARE(ansi.GetBytes(u"你好"), hexBytes("C4 E3 BA C3"));
    } else {
        // These bytes are those of 1252, so a run that expects a page other than 936 has to expect
        // 1252. The Chinese character has no byte there and becomes 3F, the question mark.
        QCOMPARE(ansi.GetString(hexBytes("E9 80")), QStringLiteral("é€"));
        QCOMPARE(ansi.GetBytes(u"é€你"), hexBytes("E9 80 3F"));
    }
}

void TestTextEncoding::utf8Decoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // The number of replacement characters matters as much as their place: a sequence cut short
    // gives one for all its bytes that fitted, and a byte that fits nothing gives one of its own.
    const QString r(QChar(0xFFFD));
    QTest::newRow("ascii") << QByteArray("plain") << "plain";
    QTest::newRow("chinese") << hexBytes("E4 BD A0 E5 A5 BD") << "你好";
    QTest::newRow("astral") << hexBytes("F0 9F 98 80") << QString::fromUcs4(U"\U0001F600");
    QTest::newRow("stray continuation") << hexBytes("61 80 62") << "a" + r + "b";
    // C4 wants a continuation byte and E3 is none: one replacement. E3 BA is a good start that C3
    // breaks off: one for both bytes. C3 is broken off by 0D: the third. CR and LF then come
    // through untouched.
    QTest::newRow("GBK bytes") << hexBytes("C4 E3 BA C3 0D 0A") << r + r + r + "\r\n";
    QTest::newRow("truncated at end") << hexBytes("61 E2 82") << "a" + r;
    // After ED only 80 to 9F may follow, so A0 cannot continue it and each of the three bytes is
    // replaced alone. In the next row F4 allows only 80 to 8F, so 90 ends it at once and four
    // bytes give four replacements.
    QTest::newRow("surrogate encoded") << hexBytes("ED A0 80 61") << r + r + r + "a";
    QTest::newRow("above U+10FFFF") << hexBytes("F4 90 80 80") << r + r + r + r;
    // C0 can start nothing and AF is a stray. E0 needs A0 to BF next, so 80 does not belong to it:
    // five bytes, five replacements.
    QTest::newRow("overlong") << hexBytes("C0 AF E0 80 AF") << r + r + r + r + r;
    // F0 9F 98 is a correct start of a four-byte character, so the three bytes share one
    // replacement. The 41 that breaks it off must not be swallowed.
    QTest::newRow("cut four-byte") << hexBytes("F0 9F 98 41") << r + "A";
    QTest::newRow("long ascii then accent")
        << QByteArray("abcdefghijklmnopqrstuvwxyz0123456789") + hexBytes("C3 A9")
        << "abcdefghijklmnopqrstuvwxyz0123456789é";
    // The length 3 is needed: without it fromUtf16 would stop at the NUL and the row would expect
    // only "a".
    QTest::newRow("NUL kept") << hexBytes("61 00 62") << QString::fromUtf16(u"a\0b", 3);
}

void TestTextEncoding::utf8Decoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(TextEncoding::UTF8().GetString(bytes), text);
}

// ICU's converter replaces each maximal subpart of an ill-formed sequence, as Unicode
// recommends; the fast decoder must agree with it on anything.
void TestTextEncoding::utf8DecodingMatchesIcuOnRandomBytes()
{
    UErrorCode error = U_ZERO_ERROR;
    UConverter* icu = ucnv_open("UTF-8", &error);
    QVERIFY(U_SUCCESS(error));
    // A fixed seed gives the same byte strings in each run, so a failure can be repeated.
    QRandomGenerator random(20261213);
    // Bytes at the edges of the UTF-8 rules: the limits of ASCII and of continuation bytes, lead
    // bytes that narrow what may follow (E0, ED, F0, F4), and bytes that can never occur (C0, F5,
    // FF).
    static const unsigned char interesting[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0,
                                                0xBF, 0xC0, 0xC2, 0xDF, 0xE0, 0xE1, 0xED, 0xEF,
                                                0xF0, 0xF1, 0xF4, 0xF5, 0xFF};
    for (int round = 0; round < 20000; ++round) {
        QByteArray bytes(random.bounded(1, 48), Qt::Uninitialized);
        // About two bytes in three come from the table. Evenly random bytes would seldom form
        // sequences that are valid or nearly so, which is where decoders differ.
        for (char& byte : bytes)
            byte = char(random.bounded(3) == 0 ? random.bounded(256)
                                               : interesting[random.bounded(int(sizeof interesting))]);
        // UTF-8 never gives more UTF-16 units than it has bytes, so this cannot overflow: the
        // longest input, 47 bytes, gets room for 98 units.
        std::vector<UChar> expected(std::size_t(bytes.size()) * 2 + 4);
        UChar* target = expected.data();
        const char* source = bytes.constData();
        error = U_ZERO_ERROR;
        // One converter serves all rounds, so state left by the round before must be cleared.
        ucnv_reset(icu);
        // The flush argument, true, says that the input ends here. Without it ICU would hold back
        // a sequence cut off at the end and wait for more bytes instead of replacing it. The call
        // also moves target forward, which gives the length below.
        ucnv_toUnicode(icu, &target, expected.data() + expected.size(), &source,
                       bytes.constData() + bytes.size(), nullptr, true, &error);
        QVERIFY(U_SUCCESS(error));
        const QString icuText(reinterpret_cast<const QChar*>(expected.data()),
                              target - expected.data());
        const QString ours = TextEncoding::UTF8().GetString(bytes);
        if (ours != icuText)
            QFAIL(qPrintable("differs from ICU on " + bytes.toHex(' ')));
    }
    ucnv_close(icu);
}

void TestTextEncoding::utf8EncodingMatchesQtOnValidText()
{
    QRandomGenerator random(7);
    for (int round = 0; round < 5000; ++round) {
        QString text;
        const int length = random.bounded(0, 70);
        for (int i = 0; i < length; ++i) {
            // One case for each length in UTF-8, from one byte to four. The upper bounds are
            // exclusive, and no range touches the surrogates, so the text is valid and must
            // survive the way back as well.
            switch (random.bounded(4)) {
            case 0:
                text += QChar(random.bounded(0x20, 0x80));
                break;
            case 1:
                text += QChar(random.bounded(0x80, 0x800));
                break;
            case 2:
                text += QChar(random.bounded(0x4E00, 0xA000));
                break;
            default:
                text += QString::fromUcs4(std::array<char32_t, 1>{char32_t(random.bounded(0x10000, 0x110000))}.data(), 1);
            }
        }
        QCOMPARE(TextEncoding::UTF8().GetBytes(text), text.toUtf8());
        QCOMPARE(TextEncoding::UTF8().GetString(text.toUtf8()), text);
    }
}

void TestTextEncoding::utf8EncodingReplacesLoneSurrogates()
{
    // D800 is followed by "b" and DC00 has no high surrogate before it, so each becomes EF BF BD.
    // D83D DE00 is a true pair and gives four bytes. DBFF stands at the end with no partner and is
    // replaced too.
    const char16_t units[] = {u'a', 0xD800, u'b', 0xDC00, 0xD83D, 0xDE00, 0xDBFF};
    QCOMPARE(TextEncoding::UTF8().GetBytes(QStringView(units, 7)),
             hexBytes("61 EF BF BD 62 EF BF BD F0 9F 98 80 EF BF BD"));
}

void TestTextEncoding::codePages_data()
{
    QTest::addColumn<int>("codePage");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("encoded");
    QTest::addColumn<QByteArray>("decodable");  // bytes whose decoding is checked
    QTest::addColumn<QString>("decoded");
    const QString r(QChar(0xFFFD));
    QTest::newRow("936") << 936 << "你好€" << hexBytes("C4 E3 BA C3 80") << hexBytes("C4 E3 BA C3 80")
                         << "你好€";
    // The text ends after C4, which in 936 only starts a two-byte character; the half must show up
    // as a replacement and not vanish.
    QTest::newRow("936 lone lead byte") << 936 << "a" << hexBytes("61") << hexBytes("61 C4")
                                        << "a" + r;
    QTest::newRow("950") << 950 << "中文" << hexBytes("A4 A4 A4 E5") << hexBytes("A4 A4 A4 E5")
                         << "中文";
    QTest::newRow("932") << 932 << "日本\\" << hexBytes("93 FA 96 7B 5C") << hexBytes("93 FA 96 7B")
                         << "日本";
    // GB18030 has bytes for every character: four for those outside GBK.
    QTest::newRow("54936") << 54936 << QStringLiteral("你好€\U0001F600")
                           << hexBytes("C4 E3 BA C3 A2 E3 94 39 FC 36")
                           << hexBytes("C4 E3 BA C3 A2 E3 94 39 FC 36 81")
                           << QStringLiteral("你好€\U0001F600") + r;
    QTest::newRow("1251") << 1251 << "Жж" << hexBytes("C6 E6") << hexBytes("C6 E6") << "Жж";
    // Each character without a place in the page gives exactly one 3F. Since that cannot be
    // undone, the decoding column holds other bytes.
    QTest::newRow("1252 unmappable") << 1252 << "aЖ你" << hexBytes("61 3F 3F") << hexBytes("61 E9")
                                     << "aé";
    // Bytes from 80 up are not ASCII and are replaced one by one, not read as some Latin page. In
    // the same way é becomes "?" and not a plain "e".
    QTest::newRow("ASCII") << 20127 << "aé你" << hexBytes("61 3F 3F") << hexBytes("61 80 FF")
                           << "a" + r + r;
    // Characters that ICU would otherwise drop without a trace.
    QTest::newRow("ASCII default-ignorable") << 20127 << QStringView(u"\uFEFFa\u200Bb").toString()
                                             << hexBytes("3F 61 3F 62") << hexBytes("3F") << "?";
    QTest::newRow("1252 default-ignorable") << 1252 << QStringView(u"a\u200D\u2060").toString()
                                            << hexBytes("61 3F 3F") << hexBytes("61") << "a";
}

void TestTextEncoding::codePages()
{
    QFETCH(int, codePage);
    QFETCH(QString, text);
    QFETCH(QByteArray, encoded);
    QFETCH(QByteArray, decodable);
    QFETCH(QString, decoded);
    const auto encoding = IcuCodePageEncoding::create(Kind::Ansi, codePage);
    QCOMPARE(encoding->GetBytes(text), encoded);
    QCOMPARE(encoding->GetString(decodable), decoded);
    QVERIFY(encoding->GetPreamble().isEmpty());
}

void TestTextEncoding::codePagesMatchPlainIcu_data()
{
    QTest::addColumn<int>("codePage");
    for (int codePage : {936, 54936, 950, 932, 949, 1251, 1252, 20127, 437})
        QTest::addRow("%d", codePage) << codePage;
}

// Long texts of ASCII runs of every length between other characters, lone surrogates, and bytes
// that form no character: the program's ASCII runs and its converter's state carried between
// them must give what ICU gives for the whole buffer in one call.
void TestTextEncoding::codePagesMatchPlainIcu()
{
    QFETCH(int, codePage);
    const auto encoding = IcuCodePageEncoding::create(Kind::Ansi, codePage);
    // The page number is the seed, so each page gets its own texts and the same ones in each run.
    QRandomGenerator random{quint32(codePage)};
    // Repeats and neighbours make further cases: a run of D800 followed by a run of DC00 holds one
    // true pair where they meet, with lone surrogates on both sides.
    const QString pieces[] = {"a", "0123456789abcdefghijklmnopqrstuvwxyz", "\r\n", "中文",
                              "日本", "한", "é", "Ж", "€", QString(QChar(0xD800)),
                              QString(QChar(0xDC00)), QStringView(u"\U0001F600").toString()};
    // A run may end in half a character, which then takes the first byte of the next piece: in
    // 936, 81 followed by "a" is a single character, so that "a" must not be counted as ASCII.
    const QByteArray bytePieces[] = {"a", "0123456789abcdefghijklmnopqrstuvwxyz", "\r\n",
                                     "\xD6\xD0", "\x81", "\x80", "\xFF", "\xA4\xA4", "\x93\xFA",
                                     "\xE9", "\x1A"};
    for (int round = 0; round < 20; ++round) {
        QString text;
        QByteArray bytes;
        while (text.size() < 5000) {
            const QString& piece = pieces[random.bounded(int(std::size(pieces)))];
            text += piece.repeated(random.bounded(1, 40));
        }
        while (bytes.size() < 5000) {
            const QByteArray& piece = bytePieces[random.bounded(int(std::size(bytePieces)))];
            bytes += piece.repeated(random.bounded(1, 40));
        }
        const QByteArray encoded = plainicu::encode(codePage, text);
        const QString decoded = plainicu::decode(codePage, bytes);
        // Both inputs hold at least 5000 units or bytes, so a null result can only mean that the
        // reference gave nothing, and comparing with it would prove nothing.
        QVERIFY(!encoded.isNull() && !decoded.isNull());
        if (encoding->GetBytes(text) != encoded)
            QFAIL(qPrintable(QStringLiteral("encoding differs in round %1").arg(round)));
        if (encoding->GetString(bytes) != decoded)
            QFAIL(qPrintable(QStringLiteral("decoding differs in round %1").arg(round)));
    }
}

// GB18030 is a UTF: every character but a lone surrogate goes to bytes and back as it was, none
// is written as "?", and ICU's converter the program names is a table of its own, not GBK's.
void TestTextEncoding::gb18030HoldsEveryCharacter()
{
    const TextEncoding& gb18030 = CodePageEncoding(54936);
    QCOMPARE(gb18030.CodePage(), 54936);
    QCOMPARE(CodePageEncodingName(gb18030), QStringLiteral("GB18030"));
    QVERIFY(gb18030.GetPreamble().isEmpty());
    UErrorCode error = U_ZERO_ERROR;
    // Alias 0 is ICU's own name for the converter, so this shows which table is really opened,
    // whatever spelling converterName uses.
    QCOMPARE(QByteArray(ucnv_getAlias(IcuCodePageEncoding::converterName(54936), 0, &error)),
             QByteArray("gb18030"));
    QString every;
    // All code points but the 2048 surrogates, 1,112,064 characters in one string.
    for (char32_t c = 0; c <= 0x10FFFF; ++c)
        if (c < 0xD800 || c > 0xDFFF)
            every += QString::fromUcs4(&c, 1);
    const QByteArray bytes = gb18030.GetBytes(every);
    // The one "?" is U+003F itself. In GB18030 the later bytes of a character are 30 to 39 or from
    // 40 up, never 3F, so a second one could only be a substitute for a lost character.
    QCOMPARE(bytes.count('?'), 1);
    QVERIFY(gb18030.GetString(bytes) == every);
    QCOMPARE(gb18030.GetBytes(QStringLiteral("€")), hexBytes("A2 E3"));  // GBK's would be 80
}

void TestTextEncoding::utf7RoundTripsChinese()
{
    // The plus sign opens an encoded run in UTF-7, so a literal one has to be escaped to come back
    // as it was.
    const QString text = QStringLiteral("合并 a+b 文本\r\n");
    const QByteArray bytes = TextEncoding::UTF7().GetBytes(text);
    QVERIFY(bytes.endsWith("\r\n"));
    // The cast matters where char is signed: a byte from 80 up would be negative there and pass
    // the comparison.
    for (char byte : bytes)
        QVERIFY(uchar(byte) < 0x80);
    QCOMPARE(TextEncoding::UTF7().GetString(bytes), text);
    QCOMPARE(TextEncoding::UTF7().GetBytes(u"a\r\nb\r\n"), QByteArray("a\r\nb\r\n"));
}

void TestTextEncoding::utf16OddByteIsIgnored()
{
    // 61 00 makes one unit; the 62 left over is dropped without a replacement character, unlike a
    // sequence cut short in UTF-8.
    QCOMPARE(TextEncoding::Unicode().GetString(hexBytes("61 00 62")), QStringLiteral("a"));
    QCOMPARE(TextEncoding::BigEndianUnicode().GetString(hexBytes("00 61 00")), QStringLiteral("a"));
    // A lone byte gives no unit, so the fresh buffer never gets memory to copy into.
    QCOMPARE(TextEncoding::Unicode().GetString(hexBytes("91")), QString());
    QCOMPARE(TextEncoding::BigEndianUnicode().GetString(hexBytes("91")), QString());
    QCOMPARE(TextEncoding::Unicode().GetBytes(QStringView()), QByteArray());
    // UTF-16 can hold a lone surrogate, so it is written as it stands, D8 00, where UTF-8 puts a
    // replacement.
    const char16_t lone[] = {0xD800, u'x'};
    QCOMPARE(TextEncoding::BigEndianUnicode().GetBytes(QStringView(lone, 2)),
             hexBytes("D8 00 00 78"));
}

void TestTextEncoding::loneSurrogateBeforeAsciiAcrossCalls_data()
{
    QTest::addColumn<QString>("encoding");
    // The chunks hold only ASCII and one lone surrogate, so the same bytes are expected whichever
    // ANSI page the locale gives.
    QTest::newRow("ANSI") << "ANSI";
    QTest::newRow("ASCII") << "ASCII";
}

// A save hands the encoder one chunk after another; a high surrogate that ends one chunk has no
// partner in the next when that begins with ASCII, and must become "?" before that ASCII.
void TestTextEncoding::loneSurrogateBeforeAsciiAcrossCalls()
{
    QFETCH(QString, encoding);
    const auto encoder = EncodingForListText(encoding).newEncoder();
    // The calls append to this buffer, so at the end it holds the output of both chunks in order.
    PodBuffer<char> out;
    const char16_t first[] = {u'x', 0xD83D};
    // At the end of this chunk D83D may still be half of a pair, so the encoder has to remember
    // it. Only the "0" that opens the next chunk settles that it stands alone.
    encoder->encode(QStringView(first, 2), out);
    encoder->encode(u"0123456789abcdefghijklmnop", out);
    encoder->finish(out);
    QCOMPARE(QByteArray(out.data(), qsizetype(out.size())),
             QByteArray("x?0123456789abcdefghijklmnop"));
}

// Starts the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestTextEncoding)
#include "tst_textencoding.moc"
