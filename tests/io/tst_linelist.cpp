/*
 * Checks how a list of text lines is filled from files, kept in memory and written back, comparing
 * lines and file bytes with values written by hand or worked out a second way. Table tests come in
 * pairs: a _data slot names columns, and the slot of the same name fetches them under those names
 * for each row. Random tests use fixed seeds, so a failure comes back on the next run. The tests
 * share one temporary folder that isn't emptied between them. Error tests go through expectError,
 * which hands back the exception so that its class name and message can be checked.
 */
#include "TestSupport.h"
#include "PlainIcu.h"
#include "LineFile.h"
#include "encoding/EncodingList.h"
#include "base/Errors.h"
#include "encoding/IcuCodePageEncoding.h"
#include "text/LineList.h"
#include "encoding/TextEncoding.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace txtmerge;

namespace {


// Built unit by unit: QString::fromUtf16 would take a leading FFFE for a byte-order mark.
QString unitsText(std::initializer_list<char16_t> units)
{
    // QChar holds one 16-bit unit, so the array can be read as QChars without decoding, and a lone
    // surrogate passes unchanged. The QString copies the units, which it must, as the initializer
    // list's array ends with the caller's expression.
    return QString(reinterpret_cast<const QChar*>(units.begin()), qsizetype(units.size()));
}


// Hands back a copy of the exception the call must raise. Error can't be deduced from the
// argument, so callers name it, as in expectError<EFOpenError>(...). Another kind of Exception, or
// none, ends the program through qFatal, as there is no Error to return then.
template <typename Error, typename Call> Error expectError(Call call)
{
    // Handlers are tried in order, so the expected class has to stand before Exception; the other
    // way round the general handler would take the expected error as well.
    try {
        call();
    } catch (const Error& error) {
        return error;
    } catch (const Exception& other) {
        qFatal("unexpected %s", qPrintable(ErrorReportText(other)));
    }
    qFatal("no error raised");
}

} // namespace

// QtTest runs the private slots in the order they are declared, with init before each test
// function and each data row.
class TestLineList final : public QObject
{
    Q_OBJECT
private slots:
    // Stops a test at once if the temporary folder could not be made, so that this doesn't show up
    // later as a puzzling file error.
    void init() { QVERIFY(m_dir.isValid()); }
    void listOperations();
    void load_data();
    void load();
    void save_data();
    void save();
    void saveReplacesLongerFileWhole();
    void loadThenSaveNormalisesLineEnds();
    void loadMissingFileRaisesOpenErrorAndKeepsList();
    void loadRefusesWhatIsNotARegularFile();
    void saveIntoMissingFolderRaisesCreateError();
    void saveOverReadOnlyFileRaisesCreateError();
    void failedWriteLeavesPreviousFileIntact();
    void linesAreHeldCompactly();
    void longSaveYields();
    void utf8LoadSplitsAsDecodeThenSplit();
    void everyUnitSurvivesTheStore();
    void codePageLoadInPiecesMatchesWholeDecode();
    void codePageSaveMatchesWholeEncode();

private:
    // Builds a name inside the test folder without creating anything, so it also serves for files
    // and folders that must be missing.
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

// Takes lists through adding, appending, assigning and clearing, with a repeated line and an empty
// one among them, since a list must keep both.
void TestLineList::listOperations()
{
    LineList list = listOf({"b", "a", "b", ""});
    QCOMPARE(list.Count(), 4);
    QCOMPARE(list[2], u"b");
    QCOMPARE(list[3], u"");
    LineList other = listOf({"x"});
    other.AddStrings(list);
    // A list appended to itself grows while it is being read. The end must be fixed beforehand:
    // five lines become ten, not an endless copy.
    other.AddStrings(other);
    QCOMPARE(linesOf(other), QStringList({"x", "b", "a", "b", "", "x", "b", "a", "b", ""}));
    list.Assign(other);
    QCOMPARE(linesOf(list), linesOf(other));
    // A cleared list has to take new lines like a fresh one, with no old text or offsets showing
    // through.
    list.Clear();
    QCOMPARE(list.Count(), 0);
    list.Add(u"again");
    QCOMPARE(linesOf(list), QStringList({"again"}));
}

void TestLineList::load_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QStringList>("lines");
    // U+FFFD, the character a decoder puts where bytes form none.
    const QString r(QChar(0xFFFD));
    QTest::newRow("UTF-8 preamble skipped") << hexBytes("EF BB BF 61 0D 0A 62") << "UTF-8"
                                            << QStringList{"a", "b"};
    // A preamble is skipped only when it belongs to the chosen encoding. Read as ANSI, EF BB BF
    // are the three characters ï, » and ¿ of the first line.
    QTest::newRow("UTF-8 preamble as ANSI text")
        << hexBytes("EF BB BF 61 0D 0A 62") << "ANSI" << QStringList{"ï»¿a", "b"};
    QTest::newRow("Unicode") << hexBytes("FF FE 61 00 0D 00 0A 00 62 00") << "Unicode"
                             << QStringList{"a", "b"};
    // With the bytes of each unit taken in the other order, 0D 00 becomes U+0D00 and 0A 00 becomes
    // U+0A00, neither of them a break. The ten bytes give one line of five units, the swapped mark
    // FFFE included.
    QTest::newRow("Unicode read big endian")
        << hexBytes("FF FE 61 00 0D 00 0A 00 62 00") << "Unicode big endian"
        << QStringList{unitsText({0xFFFE, 0x6100, 0x0D00, 0x0A00, 0x6200})};
    QTest::newRow("Unicode big endian") << hexBytes("FE FF 00 61 00 0A 00 62") << "Unicode big endian"
                                        << QStringList{"a", "b"};
    // The length 4 is passed because the text holds NULs; a length found by scanning would stop at
    // the first one.
    QTest::newRow("NUL stays in its line")
        << hexBytes("61 00 62 00") << "ANSI" << QStringList{QString::fromUtf16(u"a\0b\0", 4)};
    QTest::newRow("NUL at line start") << hexBytes("61 0A 00 62 0A 63") << "ASCII"
                                       << QStringList{"a", QString::fromUtf16(u"\0b", 2), "c"};
    // C4 lacks its second byte, E3 BA lacks its third and C3 is followed by CR, so three
    // replacement characters come out. The CR LF after them still breaks the line.
    QTest::newRow("malformed UTF-8 keeps the rest")
        << hexBytes("C4 E3 BA C3 0D 0A 6F 6B") << "UTF-8" << QStringList{r + r + r, "ok"};
    QTest::newRow("CR LF, CR, LF") << QByteArray("a\r\nb\rc\nd") << "ASCII"
                                   << QStringList{"a", "b", "c", "d"};
    // CR and LF join only in that order. Here LF ends "a" and CR ends an empty line.
    QTest::newRow("LF CR is two breaks") << QByteArray("a\n\rb") << "ASCII"
                                         << QStringList{"a", "", "b"};
    // A break ends a line and doesn't start another: "a\r\n" is one line, and "a\r\n\r\n" is two,
    // the second one empty.
    QTest::newRow("final break adds no line") << QByteArray("a\r\n") << "UTF-8" << QStringList{"a"};
    QTest::newRow("empty line before end") << QByteArray("a\r\n\r\n") << "UTF-8"
                                           << QStringList{"a", ""};
    QTest::newRow("empty file") << QByteArray() << "UTF-8" << QStringList{};
    QTest::newRow("preamble only") << hexBytes("FF FE") << "Unicode" << QStringList{};
    // Seven bytes are three whole units, a, LF and b, and half of a fourth. The half adds no
    // character to the last line.
    QTest::newRow("odd byte lost") << hexBytes("61 00 0A 00 62 00 63") << "Unicode"
                                   << QStringList{"a", "b"};
    // For a scan in steps of 16 bytes the first break, at bytes 20 and 21, falls inside a step,
    // and the second, at byte 48, on the first byte of one.
    QTest::newRow("long lines cross vector steps")
        << QByteArray("0123456789abcdefghij\r\n0123456789abcdefghijklmnop\nz") << "UTF-8"
        << QStringList{"0123456789abcdefghij", "0123456789abcdefghijklmnop", "z"};
    // The six base64 digits VAhedg carry 36 bits: the units 5408 and 5E76, then four bits of
    // padding. The minus closes the run and is no part of the text.
    QTest::newRow("UTF-7") << QByteArray("+VAhedg-\r\nx") << "UTF-7" << QStringList{"合并", "x"};
}

void TestLineList::load()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    QFETCH(QStringList, lines);
    writeBytes(path("in.txt"), bytes);
    // The old line shows whether a load replaces or appends; even an empty file must leave nothing
    // of it.
    LineList list = listOf({"old"});
    LoadFromFile(list, path("in.txt"), EncodingForListText(encoding));
    QCOMPARE(linesOf(list), lines);
}

void TestLineList::save_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QByteArray>("bytes");
    const QStringList ab{"a", "b"};
    // Each line gets a CR LF, the last one too. From here on the rows differ in the preamble:
    // ANSI, ASCII and UTF-7 write none.
    QTest::newRow("ANSI") << "ANSI" << ab << hexBytes("61 0D 0A 62 0D 0A");
    QTest::newRow("ASCII") << "ASCII" << ab << hexBytes("61 0D 0A 62 0D 0A");
    QTest::newRow("UTF-7") << "UTF-7" << ab << hexBytes("61 0D 0A 62 0D 0A");
    QTest::newRow("UTF-8") << "UTF-8" << ab << hexBytes("EF BB BF 61 0D 0A 62 0D 0A");
    QTest::newRow("Unicode") << "Unicode" << ab
                             << hexBytes("FF FE 61 00 0D 00 0A 00 62 00 0D 00 0A 00");
    QTest::newRow("Unicode big endian") << "Unicode big endian" << ab
                                        << hexBytes("FE FF 00 61 00 0D 00 0A 00 62 00 0D 00 0A");
    // A list without lines still gets the preamble of its encoding, so the file is three bytes
    // long here and empty in ANSI.
    QTest::newRow("empty UTF-8") << "UTF-8" << QStringList{} << hexBytes("EF BB BF");
    QTest::newRow("empty ANSI") << "ANSI" << QStringList{} << QByteArray();
    QTest::newRow("empty lines") << "UTF-8" << QStringList{"", "  "}
                                 << hexBytes("EF BB BF 0D 0A 20 20 0D 0A");
    // 中 has no ASCII form and is written as "?" (3F); the a after it is kept.
    QTest::newRow("ASCII replaces") << "ASCII" << QStringList{"中a"} << hexBytes("3F 61 0D 0A");
    QTest::newRow("UTF-8 Chinese") << "UTF-8" << QStringList{"中"} << hexBytes("EF BB BF E4 B8 AD 0D 0A");
    // The base64 run is written without a closing minus, since CR can't be taken for one of its
    // digits. The load table reads the form that has the minus.
    QTest::newRow("UTF-7 Chinese") << "UTF-7" << QStringList{"合并"} << QByteArray("+VAhedg\r\n");
}

void TestLineList::save()
{
    QFETCH(QString, encoding);
    QFETCH(QStringList, lines);
    QFETCH(QByteArray, bytes);
    SaveToFile(listOf(lines), path("out.txt"), EncodingForListText(encoding));
    QCOMPARE(readBytes(path("out.txt")), bytes);
}

void TestLineList::saveReplacesLongerFileWhole()
{
    // The new content is 6 bytes against 10,000 old ones; a save that wrote over the start without
    // cutting the rest would leave the tail of x behind.
    writeBytes(path("out.txt"), QByteArray(10000, 'x'));
    SaveToFile(listOf({"a"}), path("out.txt"), TextEncoding::UTF8());
    QCOMPARE(readBytes(path("out.txt")), hexBytes("EF BB BF 61 0D 0A"));
}

void TestLineList::loadThenSaveNormalisesLineEnds()
{
    // The lengths are given because of the NUL inside. 24 bytes become 28: one more after "one"
    // and after "two", whose breaks were single characters, and two after "last", which had none.
    writeBytes(path("in.txt"), QByteArray("one\ntwo\rthree\0four\r\nlast", 24));
    LineList list;
    LoadFromFile(list, path("in.txt"), TextEncoding::ASCII());
    SaveToFile(list, path("out.txt"), TextEncoding::ASCII());
    QCOMPARE(readBytes(path("out.txt")), QByteArray("one\r\ntwo\r\nthree\0four\r\nlast\r\n", 28));
}

void TestLineList::loadMissingFileRaisesOpenErrorAndKeepsList()
{
    LineList list = listOf({"kept"});
    const QString missing = path("missing.txt");
    const auto error =
        expectError<EFOpenError>([&] { LoadFromFile(list, missing, TextEncoding::UTF8()); });
    QCOMPARE(error.ClassName(), QStringLiteral("EFOpenError"));
    QCOMPARE(error.Message(), "Cannot open file \"" + QFileInfo(missing).absoluteFilePath() +
                                  "\". No such file or directory");
    // A load that fails at opening must not have cleared the list first.
    QCOMPARE(linesOf(list), QStringList{"kept"});

    // A relative name is shown made absolute.
    QDir::setCurrent(m_dir.path());
    // The changed working folder stays for the tests that follow; they name their files through
    // path(), so they don't depend on it.
    const auto relative =
        expectError<EFOpenError>([&] { LoadFromFile(list, "missing.txt", TextEncoding::UTF8()); });
    QVERIFY(relative.Message().startsWith("Cannot open file \"" + QDir(m_dir.path()).absolutePath()));
}

void TestLineList::loadRefusesWhatIsNotARegularFile()
{
    QVERIFY(QDir(m_dir.path()).mkdir("folder.txt"));
    // Opening a FIFO for reading normally waits for a writer, and /dev/zero never ends, so a load
    // that didn't check the kind of file would hang here instead of failing.
    QCOMPARE(::mkfifo(QFile::encodeName(path("fifo.txt")).constData(), 0600), 0);
    QVERIFY(QFile::link("/dev/zero", path("zero.txt")));
    for (const char* name : {"folder.txt", "fifo.txt", "zero.txt"}) {
        LineList list = listOf({"kept"});
        expectError<EFOpenError>([&] { LoadFromFile(list, path(name), TextEncoding::ANSI()); });
        QCOMPARE(linesOf(list), QStringList{"kept"});
    }
}

void TestLineList::saveIntoMissingFolderRaisesCreateError()
{
    const QString target = path("no/such/folder/out.txt");
    const auto error = expectError<EFCreateError>(
        [&] { SaveToFile(listOf({"a"}), target, TextEncoding::UTF8()); });
    QCOMPARE(error.ClassName(), QStringLiteral("EFCreateError"));
    QVERIFY2(error.Message().startsWith("Cannot create file \"" + target + "\". "),
             qPrintable(error.Message()));
    // Some reason must follow the fixed opening of the message; its wording is left open.
    QVERIFY(error.Message().size() > QString("Cannot create file \"" + target + "\". ").size());
    // The failed save must not have made the folders on the way.
    QVERIFY(!QFileInfo::exists(path("no")));
}

void TestLineList::saveOverReadOnlyFileRaisesCreateError()
{
    // Root passes over permission bits, so the read-only mode below would refuse nothing.
    if (::geteuid() == 0)
        QSKIP("root may write any file");
    writeBytes(path("ro.txt"), "old");
    QFile::setPermissions(path("ro.txt"), QFile::ReadOwner);
    // The folder stays writable, so a new file could be renamed over this one whatever its mode.
    // The refusal has to come from the mode of the existing file.
    expectError<EFCreateError>([&] { SaveToFile(listOf({"a"}), path("ro.txt"), TextEncoding::UTF8()); });
    QCOMPARE(readBytes(path("ro.txt")), QByteArray("old"));
}

void TestLineList::failedWriteLeavesPreviousFileIntact()
{
    const QByteArray previous = "the previous output\r\n";
    writeBytes(path("out.txt"), previous);
    const QStringList filesBefore = QDir(m_dir.path()).entryList(QDir::Files);
    LineList big;
    const QString line(1000, QChar(u'x'));
    for (int i = 0; i < 20000; ++i)  // about 20 MB, far past the limit below
        big.Add(line);

    QString kind;
    {
        // The limit is 1,048,576 bytes, while the save needs about 20 million, so writing fails
        // midway. The object ends with the inner block, before the results are looked at.
        FileSizeLimit diskFull(1 << 20);
        QVERIFY(diskFull.active());
        try {
            SaveToFile(big, path("out.txt"), TextEncoding::UTF8());
        } catch (const Exception& error) {
            kind = ErrorReportText(error, u'\n');
        }
    }

    QCOMPARE(kind, QStringLiteral("ClassName: EWriteError\nMessage: Stream write error"));
    QCOMPARE(readBytes(path("out.txt")), previous);
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), filesBefore);  // no temporary left
}

void TestLineList::linesAreHeldCompactly()
{
    LineList list;
    const QString line = QStringLiteral("short line");  // 10 characters
    for (int i = 0; i < 1'000'000; ++i)
        list.Add(line);
    // The bound is 20 * 1.6 = 32 bytes a line. Two bytes per character would need 20 + 4 + 8 = 32
    // before any slack, and so fail. A million lines make fixed costs vanish in the average.
    const double perLine = double(list.memoryUsed()) / double(list.Count());
    // 10 bytes of text, 2 of line break and an 8-byte offset; growth slack aside, no per-line
    // heap block and one byte per ASCII character.
    QVERIFY2(perLine < 20 * 1.6, qPrintable(QString::number(perLine)));
}

void TestLineList::longSaveYields()
{
    LineList list;
    for (int i = 0; i < 2'000'000; ++i)
        list.Add(QStringLiteral("line %1 of a long list").arg(i % 1000));
    int yields = 0;
    QElapsedTimer clock;
    clock.start();
    SaveToFile(list, path("long.txt"), TextEncoding::UTF8(), [&] { ++yields; });
    const qint64 took = clock.elapsed();
    // The expected size is 3 bytes of preamble, 2 of break for each line, and the text. Adding up
    // character counts gives bytes only because the lines are pure ASCII.
    QCOMPARE(QFileInfo(path("long.txt")).size(), qint64(3 + 2'000'000 * 2) + [&] {
        qint64 text = 0;
        for (qsizetype i = 0; i < list.Count(); ++i)
            text += list[i].size();
        return text;
    }());
    // About one yield per 20 ms of work; the check only holds when the save was long enough.
    if (took >= 100)
        QVERIFY2(yields >= 1, qPrintable(QString::number(took)));
    // Yielding too often fails as well. A save of 95 ms may yield at most 95 / 20 + 1 = 5 times,
    // in whole numbers.
    QVERIFY2(yields <= took / 20 + 1, qPrintable(QString::number(yields)));
}

// Loading UTF-8 decodes and splits in one pass; it must give exactly the lines that decoding
// the whole text first and splitting it afterwards gives.
void TestLineList::utf8LoadSplitsAsDecodeThenSplit()
{
    QRandomGenerator random(42);
    // Some pieces are parts of characters: C3 and 80 are malformed alone but form À when they
    // meet, and ED A0 80 would be a surrogate, which UTF-8 forbids. CR and LF can also meet by
    // chance.
    static const char* const pieces[] = {"a", "bc", "\r", "\n", "\r\n", "\xE4\xBD\xA0", "\xC3",
                                         "\x80", "\xF0\x9F\x98\x80", "\xED\xA0\x80", "\0",
                                         "0123456789abcdefghijklmnopqrstuv"};
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes;
        // The upper bound is excluded, so a round has 0 to 39 pieces, and empty input comes up
        // too.
        const int count = random.bounded(0, 40);
        for (int i = 0; i < count; ++i) {
            const char* piece = pieces[random.bounded(int(std::size(pieces)))];
            // A QByteArray made from a C string ends at the first NUL, so the NUL piece would come
            // out empty; it is built by length instead.
            bytes += piece[0] == 0 ? QByteArray(1, '\0') : QByteArray(piece);
        }
        LineList oneStep;
        oneStep.AddUtf8Text(bytes.constData(), std::size_t(bytes.size()));
        const QString text = TextEncoding::UTF8().GetString(bytes);
        LineList twoSteps;
        twoSteps.AddText(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size()));
        if (linesOf(oneStep) != linesOf(twoSteps))
            QFAIL(qPrintable("differs on " + bytes.toHex(' ')));
    }
}

// Lines of every kind of unit, lone surrogates and a line break inside a line included, long
// enough to cross the save's chunks and blocks at awkward places, are written unit for unit.
void TestLineList::everyUnitSurvivesTheStore()
{
    // The pieces hold surrogates alone, paired and in reverse order. D800 followed by DC00 from
    // two separate pieces becomes a real pair, so validity can be judged only on the finished
    // line.
    QRandomGenerator random(7);
    const QString pieces[] = {"a",  "xyz0123456789", "中", "é", unitsText({0xD83D, 0xDE00}),
                              unitsText({0xD800}), unitsText({0xDC00}), unitsText({0xDC00, 0xD800}),
                              unitsText({0xFFFD}), "\r", unitsText({0x7FF, 0x800, 0xFFFF})};
    QStringList lines;
    qsizetype units = 0;
    // 2,621,440 units, which is 5 MiB as UTF-16.
    while (units < (qsizetype(5) << 20) / 2) {
        QString line;
        const int count = lines.size() == 3 ? 40'000 : random.bounded(0, 60);  // one long line
        for (int i = 0; i < count; ++i)
            line += pieces[random.bounded(int(std::size(pieces)))];
        units += line.size();
        lines << line;
    }
    LineList list;
    for (const QString& line : lines)
        list.Add(line);
    QCOMPARE(linesOf(list), lines);

    QByteArray unicode = hexBytes("FF FE"), utf8 = hexBytes("EF BB BF");
    for (const QString& line : lines) {
        // The units are copied as they lie in memory, with no encoder in between, so the expected
        // file doesn't lean on the code it checks.
        unicode += QByteArray(reinterpret_cast<const char*>(line.utf16()), line.size() * 2) +
                   hexBytes("0D 00 0A 00");
        // UTF-8 can't hold a lone surrogate, so each becomes U+FFFD. A pair such as D83D DE00 is
        // stepped over whole; DC00 D800 with nothing to pair with gives two replacements.
        QString valid = line;
        for (qsizetype i = 0; i < valid.size(); ++i) {
            if (valid[i].isHighSurrogate() && i + 1 < valid.size() && valid[i + 1].isLowSurrogate())
                ++i;
            else if (valid[i].isSurrogate())
                valid[i] = QChar(0xFFFD);
        }
        utf8 += valid.toUtf8() + "\r\n";
    }
    SaveToFile(list, path("unicode.txt"), TextEncoding::Unicode());
    QVERIFY(readBytes(path("unicode.txt")) == unicode);
    SaveToFile(list, path("utf8.txt"), TextEncoding::UTF8());
    QVERIFY(readBytes(path("utf8.txt")) == utf8);
}

// Code-page files are decoded in pieces cut after LF bytes; the lines must be those of the whole
// text decoded by ICU in one call: lines across pieces, a line longer than a piece, CR LF, lone
// CRs, Chinese characters and bytes that form none.
void TestLineList::codePageLoadInPiecesMatchesWholeDecode()
{
    const std::unique_ptr<TextEncoding> gbk =
        IcuCodePageEncoding::create(TextEncoding::Kind::Ansi, 936);
    QRandomGenerator random(936);
    // D6 D0 CE C4 is 中文 in GBK and 81 is a lead byte whose meaning hangs on the byte after it. FF
    // forms no character, yet the LF behind it must still end the line.
    static const char* const pieces[] = {"a", "0123456789abcdef", "\r\n", "\n", "\r",
                                         "\xD6\xD0\xCE\xC4", "\x81", "\xFF\x0A", "\x80"};
    QByteArray bytes;
    while (bytes.size() < 600'000) {
        // Adds the long line once: pieces have at most 16 bytes, so the size can't jump over this
        // window, and the 150,000 bytes carry it far past.
        if (bytes.size() > 200'000 && bytes.size() < 200'100)
            bytes += QByteArray(150'000, 'L');  // longer than a piece
        bytes += pieces[random.bounded(int(std::size(pieces)))];
    }
    writeBytes(path("gbk.txt"), bytes);
    LineList list;
    LoadFromFile(list, path("gbk.txt"), *gbk);
    const QString text = plainicu::decode(936, bytes);
    QVERIFY(!text.isNull());
    LineList whole;
    whole.AddText(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size()));
    // Makes sure that many lines were compared, not two nearly empty lists.
    QVERIFY(list.Count() > 10'000);
    QVERIFY(linesOf(list) == linesOf(whole));
}

// Saving in a code page copies runs of ASCII past the encoder; the bytes must be those of the
// whole text encoded by ICU at once, lone surrogates ("?") at the edges of the runs included.
void TestLineList::codePageSaveMatchesWholeEncode()
{
    const std::unique_ptr<TextEncoding> gbk =
        IcuCodePageEncoding::create(TextEncoding::Kind::Ansi, 936);
    QRandomGenerator random(1252);
    const QString pieces[] = {"a", "0123456789abcdefghij", "中文", unitsText({0xD800}),
                              unitsText({0xDC00}), unitsText({0xD83D, 0xDE00}), "é", " "};
    QString whole;
    LineList list;
    for (int i = 0; i < 3000; ++i) {
        QString line;
        // One line is 20,000 Chinese characters, 40,000 bytes in GBK, with no ASCII between them;
        // the others have 0 to 11 mixed pieces.
        const int count = i == 100 ? 20'000 : random.bounded(0, 12);
        for (int k = 0; k < count; ++k)
            line += i == 100 ? QStringLiteral("中") : pieces[random.bounded(int(std::size(pieces)))];
        list.Add(line);
        // The whole text gets its CR LF by hand, as the save adds one after each line.
        whole += line + "\r\n";
    }
    SaveToFile(list, path("gbk.txt"), *gbk);
    const QByteArray expected = plainicu::encode(936, whole);
    QVERIFY(!expected.isNull());
    QVERIFY(readBytes(path("gbk.txt")) == expected);
}

// Runs without a GUI application object, so no display is needed.
QTEST_GUILESS_MAIN(TestLineList)
#include "tst_linelist.moc"
