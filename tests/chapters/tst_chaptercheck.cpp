/*
 * Tests the chapter check from its smallest readings up to whole lists of files. Rows first pin
 * how a number, a heading, a file name and a folder name are read. The list rows then write files
 * to a temporary folder, run ChapterCheck::run() on their paths and compare its problems, turned
 * to lines by described(), with the expected ones in order. The last tests cover a guessed
 * encoding given to ScanChapterFile() and a run that is cancelled. Qt Test calls a slot once for
 * each row of the slot that has its name and the ending _data.
 */
#include "chapters/ChapterCheck.h"
#include "chapters/ChapterFileScan.h"
#include "chapters/DecodedText.h"
#include "chapters/NumberReading.h"
#include "encoding/CodePageEncodings.h"
#include "encoding/TextEncoding.h"
#include "rules/HeadingFinder.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

using namespace txtmerge;

namespace {

// A problem as a line, the files by their names: the expectations read as the list does.
QString described(const ChapterProblem& problem, const QStringList& names)
{
    // A problem holds indexes into the list that was checked, so names must run parallel to the
    // paths given to run(). In a repeated or same problem, other is the earlier file and file the
    // later one.
    switch (problem.kind) {
    case ChapterProblem::Kind::Order:
        return QStringLiteral("order %1 %2 %3")
            .arg(problem.number.text(), names[problem.file], problem.last.text());
    case ChapterProblem::Kind::Repeated:
        return QStringLiteral("repeated %1 %2 %3")
            .arg(problem.number.text(), names[problem.other], names[problem.file]);
    case ChapterProblem::Kind::Same:
        return QStringLiteral("same %1 %2").arg(names[problem.other], names[problem.file]);
    // The number and last are the two ends of the gap, both missing themselves. With chapters 2
    // and 5 present the line says 3 4, and the file is the one that holds chapter 2.
    case ChapterProblem::Kind::Missing:
        return QStringLiteral("missing %1 %2 %3")
            .arg(problem.number.text(), problem.last.text(), names[problem.file]);
    case ChapterProblem::Kind::Unreadable:
        return QStringLiteral("unreadable %1").arg(names[problem.file]);
    }
    // A kind with no case above gives an empty line, which matches no expected problem, so the
    // list test fails.
    return {};
}

// Writes the volume, a dot and the chapter, as in "2.3". An absent mark becomes "-" and so stays
// apart from the number 0.
QString marksText(const ChapterMarks& marks)
{
    auto text = [](const std::optional<std::uint64_t>& n) {
        return n ? QString::number(*n) : QStringLiteral("-");
    };
    return text(marks.volume) + u'.' + text(marks.chapter);
}

// Code page 936 also has traditional characters, so rows can put 風起 in it and in Big5 and differ
// only in their bytes.
QByteArray gbk(const QString& text)
{
    return CodePageEncoding(936).GetBytes(text);
}

QByteArray big5(const QString& text)
{
    return CodePageEncoding(950).GetBytes(text);
}

// The encoding's preamble goes before the text, so the file states its own encoding.
QByteArray utf16WithMark(const QString& text)
{
    return TextEncoding::Unicode().GetPreamble() + TextEncoding::Unicode().GetBytes(text);
}

// Text of many pieces (see DecodedText::pieceBytes), its lines ended by lineBreak.
QByteArray longText(const QByteArray& lineBreak)
{
    // A body line is 12 bytes of UTF-8 and its break: 40000 of them make 520000 bytes with "\n"
    // and 560000 with "\r\n". The same line thus lies at different offsets in the two forms, and
    // comparing them piece by piece in bytes would not find them equal.
    return ("第1章" + lineBreak) + ("一行正文" + lineBreak).repeated(40000);
}

} // namespace

class TestChapterCheck final : public QObject
{
    Q_OBJECT
private slots:
    void numbers_data();
    void numbers();
    void marks_data();
    void marks();
    void folderVolumes_data();
    void folderVolumes();
    void lists_data();
    void lists();
    void guessedEncodingNeedsAHeadingOutsideAscii_data();
    void guessedEncodingNeedsAHeadingOutsideAscii();
    void cancelledGivesNothing();
};

// The rows cover plain and full-width digits, Chinese numerals with units, numerals written digit
// by digit, and the upper limit.
void TestChapterCheck::numbers_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("value"); // "-" for none
    auto row = [](const char* number, const char* value) {
        QTest::newRow(number) << QString::fromUtf8(number) << QString::fromUtf8(value);
    };
    row("0012", "12");
    row("１２３", "123");
    row("十", "10");
    row("十一", "11");
    row("二十", "20");
    // 零 only marks the empty place of the tens: 100 + 3.
    row("一百零三", "103");
    row("一百一十", "110");
    row("两千", "2000");
    row("兩千零一", "2001");
    // Units add up from the left: 1 × 10000 + 2 × 1000 + 3 × 100 = 12300.
    row("一万两千三百", "12300");
    row("十二万", "120000");
    // The last 万 multiplies everything before it, not just the 五千: (30000 + 5000) × 10000 =
    // 350000000.
    row("三万五千万", "350000000");
    // With no unit among them, the numerals are read as decimal digits.
    row("二〇一六", "2016");
    row("零", "0");
    row("99999999999", "99999999999");
    // Eighteen nines are still read, and one more, in the next row, is already no number. The
    // limit lies well below what 64 bits hold.
    row("999999999999999999", "999999999999999999");
    row("1000000000000000000", "-");
    row("99999999999999999999999", "-");
    // This is 1 followed by five 万, or 10 to the 20th, and the next row is 9900 × 10 to the 16th.
    // Neither fits in 64 bits, so the limit has to hold while units are multiplied, not only for
    // strings of digits.
    row("一万万万万万", "-");
    row("九千九百万万万万", "-");
    row("abc", "-");
}

// No number becomes "-", so that 零, which is 0, cannot pass for a failed reading.
void TestChapterCheck::numbers()
{
    QFETCH(QString, number);
    QFETCH(QString, value);
    const std::optional<std::uint64_t> read = NumberValue(number);
    QCOMPARE(read ? QString::number(*read) : QStringLiteral("-"), value);
}

// The isName column chooses the reader: MarksOfName() for file names, which also takes bare
// numbers, or MarksOfHeading() for lines of text.
void TestChapterCheck::marks_data()
{
    // VOLUME.CHAPTER, "-" for none.
    QTest::addColumn<bool>("isName");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("marks");
    auto heading = [](const char* text, const char* marks) {
        QTest::newRow(text) << false << QString::fromUtf8(text) << QString::fromUtf8(marks);
    };
    auto name = [](const char* text, const char* marks) {
        QTest::newRow(text) << true << QString::fromUtf8(text) << QString::fromUtf8(marks);
    };
    heading("第一百零三回 风起", "-.103");
    heading("第 12 章", "-.12");
    heading("第二卷 第三章 归来", "2.3");
    heading("第三部", "3.-");
    // 第二部分 is a part of the chapter, not a volume, so the volume stays empty.
    heading("第3章 第二部分", "-.3");
    heading("Chapter 7", "-.7");
    heading("CHAPTER XIV", "-.14");
    heading("序章 开端", "-.-");
    // A number past the limit leaves the mark empty instead of being cut down to some other
    // chapter.
    heading("第99999999999999999999章", "-.-");
    name("0012 风起.txt", "-.12");
    name("book_07.txt", "-.7");
    name("第一卷 第003章 标题.txt", "1.3");
    name("chapter 9.txt", "-.9");
    // A name that merely begins with a Chinese numeral has no chapter; bare numbers count here
    // when they are digits.
    name("一个人.txt", "-.-");
    // The number marked by 第 and 章 wins over the bare one in brackets.
    name("第十二章(1).txt", "-.12");
    // Of two bare numbers the first counts: 2, not 0.
    name("v2.0.txt", "-.2");
    // The volume takes its own number, and the bare number left over is the chapter.
    name("第2卷 013.txt", "2.13");
    name("第1集.txt", "1.-");
}

void TestChapterCheck::marks()
{
    QFETCH(bool, isName);
    QFETCH(QString, text);
    QFETCH(QString, marks);
    QCOMPARE(marksText(isName ? MarksOfName(text) : MarksOfHeading(text)), marks);
}

void TestChapterCheck::folderVolumes_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("volume"); // 0: none
    QTest::newRow("第一卷") << QStringLiteral("第一卷") << 1;
    QTest::newRow("第二部 远行") << QStringLiteral("第二部 远行") << 2;
    QTest::newRow("卷三") << QStringLiteral("卷三") << 3;
    QTest::newRow("卷 04") << QStringLiteral("卷 04") << 4;
    QTest::newRow("Volume 5") << QStringLiteral("Volume 5") << 5;
    QTest::newRow("vol. 6") << QStringLiteral("vol. 6") << 6;
    QTest::newRow("Book VII") << QStringLiteral("Book VII") << 7;
    QTest::newRow("Part 8 - the end") << QStringLiteral("Part 8 - the end") << 8;
    QTest::newRow("a chapter's name") << QStringLiteral("第3章") << 0;
    // The volume word must end where it is matched: Book followed by more letters is another word.
    QTest::newRow("a word that starts like one") << QStringLiteral("Bookcase 3") << 0;
    QTest::newRow("a plain folder") << QStringLiteral("novel") << 0;
}

// No volume is compared as 0, the value the rows use for a folder that names none.
void TestChapterCheck::folderVolumes()
{
    QFETCH(QString, folder);
    QFETCH(int, volume);
    QCOMPARE(int(VolumeOfFolderName(folder).value_or(0)), volume);
}

void TestChapterCheck::lists_data()
{
    // Files in list order, each "NAME" then its bytes; the problems as described() tells them.
    QTest::addColumn<QList<QByteArray>>("files");
    QTest::addColumn<QStringList>("problems");
    // The body is the same for every heading, so two files with equal headings would also be
    // reported as the same text. Rows that want only a repeated number add a word to the heading,
    // such as 承 and 转.
    auto chapter = [](const char* heading) { return QByteArray(heading) + "\n正文。\n"; };
    QTest::newRow("whole") << QList<QByteArray>{"a.txt", chapter("第1章"),
                                                "b.txt", chapter("第2章"),
                                                "c.txt", chapter("第3章")}
                           << QStringList{};
    QTest::newRow("gap told after the chapter below it")
        << QList<QByteArray>{"a.txt", chapter("第1章"), "b.txt", chapter("第2章"),
                             "c.txt", chapter("第5章"), "d.txt", chapter("第6章")}
        << QStringList{"missing 3 4 b.txt"};
    // Gaps are sought among the numbers in their own order, 1, 3, 5, and each is told at the file
    // with the number below it: 2 at b.txt and 4 at c.txt. Order looks only at the file just
    // before, so 3 after 1 is in order.
    QTest::newRow("gaps where the list is out of order")
        << QList<QByteArray>{"a.txt",          chapter("第5章"), "b.txt",
                             chapter("第1章"), "c.txt",          chapter("第3章")}
        << QStringList{"order 1 b.txt 5", "missing 2 2 b.txt", "missing 4 4 c.txt"};
    // Later files are paired with the first one that has the number, so d.txt is told against
    // b.txt, not c.txt.
    QTest::newRow("repeated, each later file once")
        << QList<QByteArray>{"a.txt", chapter("第1章 起"), "b.txt", chapter("第2章 承"),
                             "c.txt", chapter("第2章 转"), "d.txt", chapter("第2章 合")}
        << QStringList{"repeated 2 b.txt c.txt", "repeated 2 b.txt d.txt"};
    // After 3 comes 2, which is reported; 4 after 2 is not, and as all of 1 to 4 are present there
    // is no gap.
    QTest::newRow("out of order against the file just before")
        << QList<QByteArray>{"a.txt", chapter("第1章"), "b.txt", chapter("第3章"),
                             "c.txt", chapter("第2章"), "d.txt", chapter("第4章")}
        << QStringList{"order 2 c.txt 3"};
    QTest::newRow("volumes restart the count")
        << QList<QByteArray>{"a.txt", chapter("第一卷 第1章"), "b.txt", chapter("第一卷 第2章"),
                             "c.txt", chapter("第二卷 第1章"), "d.txt", chapter("第二卷 第2章")}
        << QStringList{};
    QTest::newRow("volume heading above the chapter's, gap in a volume")
        << QList<QByteArray>{"a.txt", "第一卷 初入\n\n第1章 起\n",
                             "b.txt", chapter("第一卷 第3章"),
                             "c.txt", "第二部\n第1章\n"}
        << QStringList{"missing 1.2 1.2 a.txt"};
    // The heading closes a.txt, whose own chapter 1 stays outside volume 2. Without the carrying
    // over, b.txt would repeat that chapter 1.
    QTest::newRow("volume heading at an earlier file's end holds for those after")
        << QList<QByteArray>{"a.txt", "第1章\n正文\n第二卷 远行\n",
                             "b.txt", chapter("第1章"),
                             "c.txt", chapter("第2章"),
                             "d.txt", chapter("第3章")}
        << QStringList{};
    // Body lines that look like 第N部 are no volume: once "第九部队出发了。" made the chapters
    // after it volume 9, and 卷N was no volume.
    QTest::newRow("a sentence is no volume heading")
        << QList<QByteArray>{"a.txt", "第1章\n第九部队出发了。\n第三部分的内容很多\n",
                             "b.txt", chapter("第2章"),
                             "c.txt", chapter("第2章 又")}
        << QStringList{"repeated 2 b.txt c.txt"};
    QTest::newRow("卷N is a volume")
        << QList<QByteArray>{"a.txt", "卷一 风起\n第1章\n", "b.txt", chapter("第2章"),
                             "c.txt", "卷二 云涌\n第1章\n", "d.txt", chapter("第3章")}
        << QStringList{"missing 2.2 2.2 c.txt"};
    // The numbers are 101, 102, 105 and 11. The gap from 12 to 100 is told at d.txt, which holds
    // 11, though it is last in the list. Nothing is said of 1 to 10: numbers below the lowest one
    // present do not count as missing.
    QTest::newRow("chinese numerals")
        << QList<QByteArray>{"a.txt", chapter("第一百零一章"), "b.txt", chapter("第一百零二章"),
                             "c.txt", chapter("第一百零五回"), "d.txt", chapter("第十一章")}
        << QStringList{"missing 103 104 b.txt", "order 11 d.txt 105", "missing 12 100 d.txt"};
    QTest::newRow("full-width and Chapter N")
        << QList<QByteArray>{"a.txt", chapter("第１章"),    "b.txt", chapter("Chapter 2"),
                             "c.txt", chapter("CHAPTER IV")}
        << QStringList{"missing 3 3 b.txt"};
    QTest::newRow("names only") << QList<QByteArray>{"001.txt",    "正文一\n", "002.txt",
                                                     "正文二\n",   "004.txt",  "正文四\n",
                                                     "第五章.txt", "正文五\n"}
                                << QStringList{"missing 3 3 002.txt"};
    // By their names these would be 9 and then 8, out of order; their headings make them 1 and 2.
    QTest::newRow("the heading wins over the name")
        << QList<QByteArray>{"9.txt", chapter("第1章"), "8.txt", chapter("第2章")} << QStringList{};
    // The name 1.txt is not used once the text shows a heading, even one without a number;
    // otherwise chapter 1 would be repeated.
    QTest::newRow("a heading with no number is no chapter")
        << QList<QByteArray>{"1.txt", chapter("序章 开端"), "1 第一章.txt", chapter("第1章"),
                             "2.txt", chapter("番外")}
        << QStringList{};
    // The heading stands just past the lines searched, so 2.txt counts as 2 by its name. Read as
    // 9, it would leave 2 to 8 missing.
    QTest::newRow("a heading deep in the text is body text")
        << QList<QByteArray>{"1.txt", chapter("第1章"), "2.txt",
                             QByteArray("行\n").repeated(ChapterFileFacts::topLines) + "第9章\n"}
        << QStringList{};
    // Neither the kind of line break nor a missing last one makes texts differ. A file that is
    // both repeated and the same gets two problems, the repeated number first.
    QTest::newRow("same text, under two names and line breaks")
        << QList<QByteArray>{"a.txt", "第1章\r\n正文\r\n", "b.txt", chapter("第2章"),
                             "c.txt", "第1章\n正文",       "d.txt", "第1章\n正文\n",
                             "e.txt", "第1章\n正文\n"}
        << QStringList{"order 1 c.txt 2",        "repeated 1 a.txt c.txt", "same a.txt c.txt",
                       "repeated 1 a.txt d.txt", "same a.txt d.txt",       "repeated 1 a.txt e.txt",
                       "same a.txt e.txt"};
    // The second 1.txt is the same path, so it is neither a repeat, nor the same text, nor out of
    // order after 2.
    QTest::newRow("a file listed twice counts once")
        << QList<QByteArray>{"1.txt",          chapter("第1章"), "2.txt",
                             chapter("第2章"), "1.txt",          chapter("第1章")}
        << QStringList{};
    QTest::newRow("same size, other text")
        << QList<QByteArray>{"1.txt", "正文甲\n", "2.txt", "正文乙\n"} << QStringList{};
    // The two files differ in bytes and in size, so they can only be found equal by their decoded
    // text.
    QTest::newRow("same text in two encodings")
        << QList<QByteArray>{"1.txt", "第1章 风起云涌\n少年站在山顶，望着远方的城市。\n", "2.txt",
                             gbk(QStringLiteral(
                                 "第1章 风起云涌\n少年站在山顶，望着远方的城市。\n"))}
        << QStringList{"repeated 1 1.txt 2.txt", "same 1.txt 2.txt"};
    // Each file is first read in the encoding of the one before, kept only when it shows a
    // heading: a wrong one would lose b.txt's chapter 2.
    const QString body = QStringLiteral("\n少年站在山顶，望着远方的城市，心中想起了许多往事。\n");
    QTest::newRow("GBK, Big5, UTF-8 and GBK again, each in its own encoding")
        << QList<QByteArray>{"a.txt", gbk("第1章 風起" + body),
                             "b.txt", big5("第2章 風起" + body),
                             "c.txt", ("第3章 風起" + body).toUtf8(),
                             "d.txt", gbk("第4章 風起" + body)}
        << QStringList{};
    QTest::newRow("same text in UTF-16 with its mark")
        << QList<QByteArray>{"1.txt", "第1章 风起\n正文\n", "2.txt",
                             utf16WithMark(QStringLiteral("第1章 风起\r\n正文\r\n"))}
        << QStringList{"repeated 1 1.txt 2.txt", "same 1.txt 2.txt"};
    QTest::newRow("same text over many pieces, and one longer by a line")
        << QList<QByteArray>{"a.txt",          longText("\n"), "b.txt",
                             longText("\r\n"), "c.txt",        longText("\n") + "尾\n"}
        << QStringList{"repeated 1 a.txt b.txt", "same a.txt b.txt", "repeated 1 a.txt c.txt"};
    // The first two files have equal bytes yet are not called the same, as neither was read to its
    // end. Their names still give 1 and 2.
    QTest::newRow("a line too long ends the reading, not the check")
        << QList<QByteArray>{"1.txt", QByteArray(DecodedText::longestLine + 1, 'x'),
                             "2.txt", QByteArray(DecodedText::longestLine + 1, 'x'),
                             "4.txt", chapter("第4章")}
        << QStringList{"missing 3 3 2.txt"};
    // A line is 13 bytes with its break, so dividing by 12 and adding one always passes the limit.
    // For a limit of 1200 it would give 101 lines, or 1313 bytes.
    const QByteArray book =
        "第2章\n" +
        QByteArray("一行正文\n").repeated(int(ChapterFileFacts::longestChapter / 12) + 1);
    QTest::newRow("a file larger than a chapter counts by its heading, not its text")
        << QList<QByteArray>{"1.txt", chapter("第1章"), "2.txt", book, "3.txt", book}
        << QStringList{"repeated 2 2.txt 3.txt"};
    // A gap is one problem with two ends, however many numbers it spans. The heading of c.txt is
    // past the limit and gives no chapter, so no larger gap follows.
    QTest::newRow("huge numbers") << QList<QByteArray>{"a.txt",
                                                       chapter("第1章"),
                                                       "b.txt",
                                                       chapter("第99999999999章"),
                                                       "c.txt",
                                                       chapter("第99999999999999999999999章")}
                                  << QStringList{"missing 2 99999999998 a.txt"};
    // The size is given because the bytes begin with a zero, where a C string would end. Two empty
    // files count as the same text, and the binary one still counts as 3 by its name.
    QTest::newRow("empty and binary files")
        << QList<QByteArray>{"1.txt", chapter("第1章"),
                             "2.txt", QByteArray(),
                             "3.txt", QByteArray("\x00\xFF\x01\xFE\n\x00", 6),
                             "4.txt", QByteArray()}
        << QStringList{"same 2.txt 4.txt"};
    // The program's own -r order: the folders by name, each one's files in order.
    QTest::newRow("volumes given by folders")
        << QList<QByteArray>{"第一卷/001.txt", "正文一\n", "第一卷/002.txt", "正文二\n",
                             "第二卷/001.txt", "正文三\n", "第二卷/002.txt", "正文四\n"}
        << QStringList{};
    QTest::newRow("volumes given by folders, a gap in one")
        << QList<QByteArray>{"卷一/001.txt", "正文一\n",         "卷一/003.txt",
                             "正文三\n",     "Volume 2/001.txt", "正文四\n"}
        << QStringList{"missing 1.2 1.2 卷一/001.txt"};
    QTest::newRow("the text's volume wins over the folder's")
        << QList<QByteArray>{"第一卷/001.txt", chapter("第二卷 第1章"), "第一卷/002.txt",
                             chapter("第二卷 第2章")}
        << QStringList{};
    // Without a volume the folders share one count, so the second 001 repeats the first.
    QTest::newRow("folders that name no volume")
        << QList<QByteArray>{"novel/001.txt", "正文一\n", "extras/001.txt", "正文二\n"}
        << QStringList{"repeated 1 novel/001.txt extras/001.txt"};
    // The unreadable file's name does not fill the gap: 2 is still missing.
    QTest::newRow("unreadable file takes part in nothing")
        << QList<QByteArray>{"1.txt",      chapter("第1章"), "gone/2.txt",
                             QByteArray(), "3.txt",          chapter("第3章")}
        << QStringList{"missing 2 2 1.txt", "unreadable gone/2.txt"};
}

// Takes the row's list two items at a time, a name and then its bytes, and writes the files before
// checking them all in one run.
void TestChapterCheck::lists()
{
    QFETCH(QList<QByteArray>, files);
    QFETCH(QStringList, problems);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QStringList names, paths;
    for (qsizetype i = 0; i + 1 < files.size(); i += 2) {
        names << QString::fromUtf8(files[i]);
        paths << dir.filePath(names.last());
        // The path is already in the list but no file is made for it, so the check meets one it
        // cannot open.
        if (names.last().startsWith("gone/"))
            continue;
        QVERIFY(QDir().mkpath(QFileInfo(paths.last()).absolutePath()));
        writeBytes(paths.last(), files[i + 1]);
    }

    QStringList found;
    // The indexes in a problem point into paths, and names was filled in step with it.
    for (const ChapterProblem& problem : ChapterCheck::run(paths))
        found << described(problem, names);

    // The whole list is compared, so the order in which problems are told is tested too.
    QCOMPARE(found, problems);
}

// Every row guesses code page 936, and the read column names the encoding that must come out. A
// guess is kept only if it shows a heading with characters outside ASCII.
void TestChapterCheck::guessedEncodingNeedsAHeadingOutsideAscii_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("guess"); // a code page
    QTest::addColumn<QString>("read");
    const QString text = QStringLiteral("\n少年站在山顶，望着远方的城市，心中想起了许多往事。\n");
    QTest::newRow("GBK guessed right") << gbk("第2章" + text) << 936 << "GBK";
    // Read as GBK, the Big5 bytes of 第 and 章 become other characters, so no heading confirms the
    // guess.
    QTest::newRow("GBK guessed for Big5") << big5("第2章" + text) << 936 << "Big5";
    QTest::newRow("GBK guessed for UTF-8") << ("第2章" + text).toUtf8() << 936 << "UTF-8";
    // These letters have the same bytes in GBK and UTF-8, so the heading would show even under the
    // wrong guess.
    QTest::newRow("an ASCII heading confirms nothing")
        << ("Chapter 2" + text).toUtf8() << 936 << "UTF-8";
    QTest::newRow("no heading confirms nothing") << text.toUtf8() << 936 << "UTF-8";
}

void TestChapterCheck::guessedEncodingNeedsAHeadingOutsideAscii()
{
    QFETCH(QByteArray, content);
    QFETCH(int, guess);
    QFETCH(QString, read);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeBytes(dir.filePath("2.txt"), content);

    const HeadingRuleSet rules = HeadingRuleSet::shippedRules({QStringLiteral("第N章 卷N 序章")});
    HeadingFinder headings(rules);
    // Scans the file directly, without ChapterCheck, so that the guess can be chosen instead of
    // coming from the file before.
    const ChapterFileFacts facts = ScanChapterFile(dir.filePath("2.txt").toUtf8(), nullptr,
                                                   &CodePageEncoding(guess), 0, headings);

    // Ends the test here when no encoding was found, before the next line dereferences it.
    QVERIFY(facts.encoding);
    QCOMPARE(CodePageEncodingName(*facts.encoding), read);
    // Only the row without a heading begins with a line break. It expects no chapter although the
    // file is called 2.txt: the scan's facts come from the text, not the name.
    QCOMPARE(facts.chapter.value_or(0), content.startsWith("\n") ? 0u : 2u);
}

// A cancelled run must return an empty list, not the problems found so far.
void TestChapterCheck::cancelledGivesNothing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QList<ChapterFile> files;
    for (const char* name : {"1.txt", "3.txt"}) {
        writeBytes(dir.filePath(name), name);
        files.append({dir.filePath(name).toUtf8(), QString::fromLatin1(name)});
    }
    // A full run first shows that these files do have a problem; without it, the empty list below
    // would prove nothing.
    QCOMPARE(ChapterCheck::run(files).size(), 1); // 2 is missing
    std::atomic<int> asked{0};                    // from the threads that read the files
    // The first question is answered no and the second yes, so the run is cancelled once it is
    // under way.
    const QList<ChapterProblem> cancelled =
        ChapterCheck::run(files, {.cancelled = [&asked] { return ++asked > 1; }});
    QVERIFY(cancelled.isEmpty());
    // Exactly two questions: the run goes on after the no and does not ask again after the yes.
    QCOMPARE(asked.load(), 2);
}

// Makes a main() with an application object that needs no display. The moc include has to follow
// because the class with Q_OBJECT is declared in a source file, not a header.
QTEST_GUILESS_MAIN(TestChapterCheck)
#include "tst_chaptercheck.moc"
