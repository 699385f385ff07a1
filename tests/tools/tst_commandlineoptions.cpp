// The command line's arguments as the merge takes them: every spelling of an option, FILEs and
// options in any order, names kept byte for byte, and each mistake with its message.

#include "CommandLineHelp.h"
#include "CommandLineOption.h"
#include "CommandLineOptions.h"
#include "encoding/EncodingList.h"
#include "TestSupport.h"

#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

using namespace txtmerge;

namespace {

// The options that are set, by their long names, then the request when it is not a merge.
QString summary(const CommandLineOptions& options)
{
    // The entries join in the order of the checks below, not in the order given on the command
    // line, so an expected text in the rows has to follow this order. Options without a check
    // here, such as --indent or --css, leave no trace in the text; everyOptionIsTaken covers those
    // by comparing whole option sets.
    QStringList set;
    const std::pair<bool, const char*> flags[] = {
        {options.addFileName, "add-file-name"}, {options.addBlankLine, "add-blank-line"},
        {options.deleteRepeat, "delete-repeat"}, {options.recursive, "recursive"},
        {options.skipMissing, "skip-missing"},   {options.quiet, "quiet"},
        {options.verbose, "verbose"},
    };
    for (const auto& [on, name] : flags)
        if (on)
            set << QString::fromLatin1(name);
    // Zero stands for no limit and adds nothing, so a row without --memory-limit expects no
    // "limit=" entry. Otherwise the limit shows in bytes.
    if (options.memoryLimit)
        set << QStringLiteral("limit=%1").arg(options.memoryLimit);
    // This is set by --epub but also by an output ending in .epub, so the rows that write b.epub
    // expect "book" although no option says it.
    if (options.book)
        set << QStringLiteral("book");
    // The pairs hold pointers, so the three texts are not copied, and they must share one type for
    // the braced list to compile. An empty text is left out, just as if the option had not been
    // given.
    for (const auto& [value, name] : {std::pair{&options.title, "title"},
                                      std::pair{&options.author, "author"},
                                      std::pair{&options.chapterPattern, "chapter-pattern"}})
        if (!value->isEmpty())
            set << QStringLiteral("%1=%2").arg(QLatin1String(name), *value);
    // The cover's name is kept as bytes and turned into text just for this comparison. Bytes that
    // are no UTF-8 become replacement characters, so an expected text for such a name must go
    // through the same conversion.
    if (!options.cover.isEmpty())
        set << QStringLiteral("cover=") + QString::fromUtf8(options.cover);
    if (options.madeCover)
        set << QStringLiteral("made-cover");
    if (options.vertical)
        set << QStringLiteral("vertical");
    if (!options.headingRules.isEmpty())
        set << QStringLiteral("heading-rules=") + QString::fromUtf8(options.headingRules);
    // One entry for each rule left out, holding the rule's name and the reason, in the order they
    // are stored. The list of exclusions below is shown the same way, which lets a row check the
    // order of a repeated option.
    for (const QString& skipped : options.headingRulesSkipped)
        set << QStringLiteral("skipped=") + skipped;
    for (const QString& exclusion : options.headingExclusions)
        set << QStringLiteral("heading-exclude=") + exclusion;
    if (options.request == CommandLineOptions::Request::RulesReport)
        set << QStringLiteral("RULES-REPORT");
    if (options.request == CommandLineOptions::Request::Help)
        set << QStringLiteral("HELP");
    if (options.request == CommandLineOptions::Request::Version)
        set << QStringLiteral("VERSION");
    if (options.request == CommandLineOptions::Request::CheckChapters)
        set << QStringLiteral("CHECK-CHAPTERS");
    // With nothing set the result is the empty text, which is what rows ending in "" ask for: a
    // flag turned on by mistake would show up as a word.
    return set.join(u' ');
}

} // namespace

// Qt Test runs the private slots in the order declared, initTestCase before the tests and
// cleanupTestCase after them. A slot ending in _data fills the table for the test of the same
// name, which then runs once per row. Both test names and column names are matched as text, so
// renaming one means renaming its partner.
class TestCommandLineOptions final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void parses_data();
    void parses();
    void usageErrors_data();
    void usageErrors();
    void parsingTwiceGivesTheSame();
    void encodingNames_data();
    void encodingNames();
    void everyOptionIsTaken_data();
    void everyOptionIsTaken();
    void helpHoldsEveryOptionWithinItsColumns();

private:
    // A member and not a local, so that the files made in initTestCase last through all the tests.
    // The directory goes when the test object is destroyed, after cleanupTestCase has run.
    QTemporaryDir m_dir;
};

// --cover reads its image: the tests run where a PNG image and a text file are.
void TestCommandLineOptions::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The rows name their files without a path, and the expected messages repeat those names as
    // given. Without this change of directory cover.png and the others would not be found.
    QVERIFY(QDir::setCurrent(m_dir.path()));
    // These files are closed when the function returns, and what was written may sit in a buffer
    // until then. That is early enough, as no test reads them before.
    QFile png(QStringLiteral("cover.png")), text(QStringLiteral("notes.txt"));
    QVERIFY(png.open(QIODevice::WriteOnly) && png.write(pngDeclaring(600, 900)) > 0);
    QVERIFY(text.open(QIODevice::WriteOnly) && text.write("just text\n") > 0);
    // Heading rules files, sound and broken; hostile ones are made by the rows that use them.
    const auto write = [](const QByteArray& name, const QByteArray& bytes) {
        // QFile takes its name as text, which cannot carry a byte such as FF through unchanged;
        // fopen takes the bytes.
        std::FILE* file = std::fopen(name.constData(), "wb"); // the name's bytes as they are
        // A failed fopen makes this false without touching the null pointer, and a short write
        // makes it false too.
        const bool wrote = file && std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()),
                                               file) == std::size_t(bytes.size());
        // fclose comes before the look at wrote, so the file is closed even after a failed write.
        // Its own result counts because buffered bytes may reach the disk only there.
        return file && std::fclose(file) == 0 && wrote;
    };
    // Three rules for three outcomes: a sound one, one with an unclosed "(" that is enabled, and
    // the same fault in one that is disabled. The row in parses_data expects just 坏 among the
    // skipped, so the disabled 关 must not be reported.
    QVERIFY(write("rules.json", "[{\"name\": \"标题\", \"rule\": \"^== .* ==$\"},"
                                " {\"name\": \"坏\", \"rule\": \"(\", \"enable\": true},"
                                " {\"name\": \"关\", \"rule\": \"(\", \"enable\": false}]"));
    QVERIFY(write("broken.json", "[\n  {\"name\": \"a\",\n   \"rule\": }]"));
    // The byte FF occurs in no UTF-8 text, so this file can be opened only if its name travels as
    // bytes all the way from the command line.
    QVERIFY(write("r\xff.json", "[{\"rule\": \"^x\"}]"));
    // 5 << 20 is 5242880 blanks, past the 4 MiB (4194304) that the expected message gives as the
    // limit. Blanks between brackets are still sound JSON, an empty array, so nothing but the size
    // can be the reason to refuse it.
    QVERIFY(write("huge.json", "[" + QByteArray(5 << 20, ' ') + "]"));
    // Opening a FIFO to read normally waits for a writer, and there is none here: a parser that
    // opened it like a plain file would hang the test instead of failing it.
    QVERIFY(::mkfifo("fifo.json", 0600) == 0);
    // The link has an ordinary name but leads to a device that gives bytes without end. The check
    // for a regular file has to look at the link's target, or reading would not stop.
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), QStringLiteral("zero.json")));
    QFile css(QStringLiteral("style.css")), gbk(QStringLiteral("gbk.css")),
        large(QStringLiteral("large.css"));
    QVERIFY(css.open(QIODevice::WriteOnly) && css.write("p { color: #333; }\n") > 0);
    // In UTF-8 the byte C4 opens a pair whose second byte must lie between 80 and BF. E3 does not,
    // so the file cannot be read as UTF-8.
    QVERIFY(gbk.open(QIODevice::WriteOnly) && gbk.write("p::before { content: \"\xC4\xE3\"; }") > 0);
    // One byte past a mebibyte, 1048577 in all, to test the very edge of the limit. Blanks are
    // valid UTF-8, so the encoding check cannot be what refuses the file.
    QVERIFY(large.open(QIODevice::WriteOnly) &&
            large.write(QByteArray((1 << 20) + 1, ' ')) == (1 << 20) + 1);
}

// QTemporaryDir removes what it can name in text: not a name that is no UTF-8.
void TestCommandLineOptions::cleanupTestCase()
{
    // The name is relative, so this relies on the directory set in initTestCase. It also has to
    // happen before m_dir is destroyed, since a file left inside would keep the directory from
    // being removed.
    QCOMPARE(::unlink("r\xff.json"), 0);
}

void TestCommandLineOptions::parses_data()
{
    QTest::addColumn<QList<QByteArray>>("arguments");  // after the program's name
    QTest::addColumn<QList<QByteArray>>("files");
    // A bare string literal streamed into a row becomes a QString. That suits the last two
    // columns, but this one holds bytes, so each row wraps its output in QByteArray.
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("set");
    // Taken from the list and not written out, so the rows that give no -e follow the list if its
    // text changes.
    const QString automatic = EncodingListTexts()[autoDetectIndex];  // the default

    QTest::newRow("short options") << QList<QByteArray>{"-o", "out.txt", "-e", "UTF-8", "a.txt"}
                                   << QList<QByteArray>{"a.txt"} << QByteArray("out.txt")
                                   << "UTF-8" << "";
    QTest::newRow("values joined") << QList<QByteArray>{"-oout.txt", "--encoding=Unicode", "a"}
                                   << QList<QByteArray>{"a"} << QByteArray("out.txt")
                                   << "Unicode" << "";
    // The blanks sit inside one argument, as they would after a shell has removed the quotes; the
    // value must not be split at them.
    QTest::newRow("encoding with blanks")
        << QList<QByteArray>{"--output", "o", "a", "-e", "Unicode big endian"}
        << QList<QByteArray>{"a"} << QByteArray("o") << "Unicode big endian" << "";
    QTest::newRow("no encoding given") << QList<QByteArray>{"-o", "o", "a"}
                                       << QList<QByteArray>{"a"} << QByteArray("o") << automatic
                                       << "";
    QTest::newRow("ANSI") << QList<QByteArray>{"-o", "o", "-e", "ANSI", "a"}
                          << QList<QByteArray>{"a"} << QByteArray("o") << "ANSI" << "";
    // Covers options that follow the FILEs, two letters sharing one dash (-rq), and a size with a
    // suffix: 512M is 512 × 1024 × 1024 = 536870912 bytes. The expected flags stand in the order
    // of summary().
    QTest::newRow("every flag, options after the files")
        << QList<QByteArray>{"a", "b", "--add-file-name", "--add-blank-line", "--delete-repeat",
                             "-rq", "--skip-missing", "--verbose", "-o", "o", "--memory-limit",
                             "512M"}
        << QList<QByteArray>{"a", "b"} << QByteArray("o") << automatic
        << "add-file-name add-blank-line delete-repeat recursive skip-missing quiet verbose "
           "limit=536870912";
    // The ending is compared without regard to case, yet the output keeps the letters it was
    // given.
    QTest::newRow("a book by the output's name, in any case")
        << QList<QByteArray>{"-o", "Novel.EPUB", "a"} << QList<QByteArray>{"a"}
        << QByteArray("Novel.EPUB") << automatic << "book";
    // The output "-" has no ending to go by, so --epub alone makes this a book. The chapter
    // pattern shows that blanks and "=" inside a separate value are left as they are.
    QTest::newRow("a book by --epub, with its details")
        << QList<QByteArray>{"--epub", "-o", "-", "--title=书名", "--author", "某某",
                             "--chapter-pattern", "^== .* ==$", "a"}
        << QList<QByteArray>{"a"} << QByteArray("-") << automatic
        << "book title=书名 author=某某 chapter-pattern=^== .* ==$";
    QTest::newRow("a cover and a vertical layout")
        << QList<QByteArray>{"-o", "b.epub", "--cover", "cover.png", "--vertical", "a"}
        << QList<QByteArray>{"a"} << QByteArray("b.epub") << automatic
        << "book cover=cover.png vertical";
    QTest::newRow("a made cover")
        << QList<QByteArray>{"-o", "b.epub", "--made-cover", "a"} << QList<QByteArray>{"a"}
        << QByteArray("b.epub") << automatic << "book made-cover";
    // A pattern ICU rejects inside a rules file costs that rule alone and the parse still
    // succeeds, whereas the same "(" given to --heading-exclude is a usage error. Offset 1 is the
    // place just after the "(", where the closing one is missed.
    QTest::newRow("heading rules, a rule ICU rejects named, exclusions in order, the report")
        << QList<QByteArray>{"-o",
                             "b.epub",
                             "--heading-rules",
                             "rules.json",
                             "--heading-exclude",
                             "^广告",
                             "--heading-exclude=^推荐",
                             "--rules-report",
                             "a"}
        << QList<QByteArray>{"a"} << QByteArray("b.epub") << automatic
        << "book heading-rules=rules.json skipped=坏: U_REGEX_MISMATCHED_PAREN at offset 1 "
           "heading-exclude=^广告 heading-exclude=^推荐 RULES-REPORT";
    // The expected text goes through the same fromUtf8 as in summary(), so both sides show the
    // same replacement character. That the file was found by its real bytes shows in the parse
    // giving no error.
    QTest::newRow("heading rules by a name that is not UTF-8")
        << QList<QByteArray>{"-o", "b.epub", "--heading-rules", "r\xff.json", "a"}
        << QList<QByteArray>{"a"} << QByteArray("b.epub") << automatic
        << QStringLiteral("book heading-rules=") + QString::fromUtf8("r\xff.json");
    // The end of the whole path decides: this one ends in .txt, and the .epub before the slash
    // must not count.
    QTest::newRow("not a book: .epub only in a folder's name")
        << QList<QByteArray>{"-o", "x.epub/out.txt", "a"} << QList<QByteArray>{"a"}
        << QByteArray("x.epub/out.txt") << automatic << "";
    // A long option may be cut short as long as one option alone begins that way: --out can only
    // be --output, and --del only --delete-repeat. A new option sharing such a beginning would
    // make this row fail as ambiguous.
    QTest::newRow("long options shortened") << QList<QByteArray>{"--out", "o", "--del", "a"}
                                            << QList<QByteArray>{"a"} << QByteArray("o")
                                            << automatic << "delete-repeat";
    // Everything after "--" is a FILE, so -r must not turn on recursive and --verbose must not be
    // looked up.
    QTest::newRow("after --, names that look like options")
        << QList<QByteArray>{"-o", "o", "--", "-r", "--verbose", "-"}
        << QList<QByteArray>{"-r", "--verbose", "-"} << QByteArray("o") << automatic << "";
    QTest::newRow("standard input and output") << QList<QByteArray>{"-o", "-", "-"}
                                               << QList<QByteArray>{"-"} << QByteArray("-")
                                               << automatic << "";
    // None of these names is valid UTF-8, so a trip through text would damage them. The row also
    // gives one name as both output and FILE, which the parser accepts without complaint.
    QTest::newRow("names by their bytes")
        << QList<QByteArray>{"-o", "\xB0.txt", "\xC1.txt", "\xC1\x80.txt", "\xB0.txt"}
        << QList<QByteArray>{"\xC1.txt", "\xC1\x80.txt", "\xB0.txt"} << QByteArray("\xB0.txt")
        << automatic << "";
    QTest::newRow("the last output wins") << QList<QByteArray>{"-o", "a", "-o", "b", "f"}
                                          << QList<QByteArray>{"f"} << QByteArray("b") << automatic
                                          << "";
    // Help is exempt from the checks for an output and a FILE, which would otherwise make this
    // line a usage error.
    QTest::newRow("help needs nothing else") << QList<QByteArray>{"--help"} << QList<QByteArray>{}
                                             << QByteArray() << automatic << "HELP";
    // Parsing stops at -h: the encoding given before it is kept, and the unknown --bogus after it
    // is not reported.
    QTest::newRow("help among other options")
        << QList<QByteArray>{"-e", "UTF-8", "-h", "--bogus"} << QList<QByteArray>{}
        << QByteArray() << "UTF-8" << "HELP";
    QTest::newRow("version") << QList<QByteArray>{"-v"} << QList<QByteArray>{} << QByteArray()
                             << automatic << "VERSION";
    // A check writes nothing, so the missing output is no mistake here. Other options still count,
    // as -r shows, and so do the FILEs on both sides of them.
    QTest::newRow("chapter check needs no output")
        << QList<QByteArray>{"a", "--check", "-r", "b"} << QList<QByteArray>{"a", "b"}
        << QByteArray() << automatic << "recursive CHECK-CHAPTERS";
}

void TestCommandLineOptions::parses()
{
    // The names and types fetched must match the columns added in parses_data, or Qt Test stops
    // the run.
    QFETCH(QList<QByteArray>, arguments);
    QFETCH(QList<QByteArray>, files);
    QFETCH(QByteArray, output);
    QFETCH(QString, encoding);
    QFETCH(QString, set);
    QString error;
    // The parser expects the program's name first, as in argv, and the rows leave it out. Without
    // it the first real argument would be taken for the name.
    const CommandLineOptions options =
        ParseCommandLine(QList<QByteArray>{"txtmerge-cli"} + arguments, error);
    // Compared first, because a failed QCOMPARE leaves the function: when a row breaks, the report
    // then shows the parser's message and not just some differing field. An empty error means the
    // parse succeeded.
    QCOMPARE(error, QString());
    QCOMPARE(options.files, files);
    QCOMPARE(options.output, output);
    QCOMPARE(options.encoding, encoding);
    QCOMPARE(summary(options), set);
}

// Each row holds a single mistake or, where there are more, pins down which one is reported. The
// messages are compared whole, so a change of wording in the parser has to be made here as well.
void TestCommandLineOptions::usageErrors_data()
{
    QTest::addColumn<QList<QByteArray>>("arguments");
    QTest::addColumn<QString>("error");
    QTest::newRow("no output") << QList<QByteArray>{"a"} << "an output file is required (-o PATH)";
    QTest::newRow("no FILE") << QList<QByteArray>{"-o", "o"} << "no FILE to merge";
    QTest::newRow("output without a value") << QList<QByteArray>{"a", "-o"}
                                            << "missing value for '-o'";
    QTest::newRow("long option without a value") << QList<QByteArray>{"a", "--encoding"}
                                                 << "missing value for '--encoding'";
    QTest::newRow("unknown long option") << QList<QByteArray>{"--bogus", "-o", "o", "a"}
                                         << "unknown option '--bogus'";
    // In a cluster the message names the faulty letter alone: r is known, x is not, so it says
    // '-x' and not '-rx'.
    QTest::newRow("unknown short option") << QList<QByteArray>{"-rx", "-o", "o", "a"}
                                          << "unknown option '-x'";
    // The long option before it matters: the message must name the x and not anything left over
    // from --quiet.
    QTest::newRow("unknown short option after a long one")
        << QList<QByteArray>{"--quiet", "-xr", "-o", "o", "a"} << "unknown option '-x'";
    QTest::newRow("ambiguous shortening")
        << QList<QByteArray>{"--add", "-o", "o", "a"}
        << "option '--add' is ambiguous; possibilities: '--add-file-name' '--add-blank-line'";
    // The message repeats the option as typed but without its value, so "=UTF-8" must be cut off
    // before the name is shown.
    QTest::newRow("ambiguous shortening with a value, after a FILE")
        << QList<QByteArray>{"a", "--e=UTF-8", "-o", "o"}
        << "option '--e' is ambiguous; possibilities: '--encoding' '--epub'";
    // --add-f fits one option only, so it is first resolved and then refused, and the message
    // gives the full name.
    QTest::newRow("value for a shortened option that takes none")
        << QList<QByteArray>{"--add-f=yes", "-o", "o", "a"}
        << "option '--add-file-name' takes no value";
    QTest::newRow("a cover that is no image")
        << QList<QByteArray>{"-o", "b.epub", "--cover", "notes.txt", "a"}
        << "--cover takes a JPEG or PNG image: 'notes.txt': Not a JPEG or PNG image";
    // A heading rules file: each fault named with the file, and the place in it.
    QTest::newRow("heading rules, malformed")
        << QList<QByteArray>{"-o", "b.epub", "--heading-rules", "broken.json", "a"}
        << "--heading-rules: broken.json: line 3, column 13: object is missing after a comma";
    QTest::newRow("heading rules, not there")
        << QList<QByteArray>{"-o", "b.epub", "--heading-rules", "gone.json", "a"}
        << "--heading-rules: gone.json: No such file or directory";
    QTest::newRow("heading rules, a FIFO")
        << QList<QByteArray>{"-o", "b.epub", "--heading-rules", "fifo.json", "a"}
        << "--heading-rules: fifo.json: Not a regular file";
    QTest::newRow("heading rules, a link to /dev/zero")
        << QList<QByteArray>{"-o", "b.epub", "--heading-rules", "zero.json", "a"}
        << "--heading-rules: zero.json: Not a regular file";
    QTest::newRow("heading rules, huge")
        << QList<QByteArray>{"-o", "b.epub", "--heading-rules", "huge.json", "a"}
        << "--heading-rules: huge.json: Larger than 4 MiB";
    QTest::newRow("heading rules and a chapter pattern")
        << QList<QByteArray>{"-o",         "b.epub", "--chapter-pattern", "^x", "--heading-rules",
                             "rules.json", "a"}
        << "--chapter-pattern and --heading-rules: give one of them";
    QTest::newRow("heading rules for a text")
        << QList<QByteArray>{"-o", "b.txt", "--heading-rules", "rules.json", "a"}
        << "--heading-rules is for a book (an output ending in .epub, or --epub)";
    QTest::newRow("an empty heading exclusion")
        << QList<QByteArray>{"-o", "b.epub", "--heading-exclude=", "a"}
        << "--heading-exclude: an empty pattern would leave no heading";
    QTest::newRow("a heading exclusion ICU cannot read")
        << QList<QByteArray>{"-o", "b.epub", "--heading-exclude", "(", "a"}
        << "invalid heading exclusion '(': U_REGEX_MISMATCHED_PAREN at offset 1";
    // This row and the next give the same two options in opposite orders and expect one message,
    // so the clash must be found whichever comes first.
    QTest::newRow("a cover and a made one")
        << QList<QByteArray>{"-o", "b.epub", "--made-cover", "--cover", "cover.png", "a"}
        << "--cover and --made-cover: give one of them";
    QTest::newRow("a made cover and a cover")
        << QList<QByteArray>{"-o", "b.epub", "--cover", "cover.png", "--made-cover", "a"}
        << "--cover and --made-cover: give one of them";
    QTest::newRow("a cover that is not there")
        << QList<QByteArray>{"-o", "b.epub", "--cover", "gone.png", "a"}
        << "--cover takes a JPEG or PNG image: 'gone.png': No such file or directory";
    // Two options here need a book; the one reported is the first given, under its full name
    // though it was typed as --vert.
    QTest::newRow("a book's option without a book, shortened")
        << QList<QByteArray>{"-o", "b.txt", "--vert", "--author=", "a"}
        << "--vertical is for a book (an output ending in .epub, or --epub)";
    // An empty title still counts as given. A check that looked for a non-empty title would let
    // this through.
    QTest::newRow("a book's option given empty")
        << QList<QByteArray>{"-o", "b.txt", "--title=", "a"}
        << "--title is for a book (an output ending in .epub, or --epub)";
    QTest::newRow("an indent that is no number")
        << QList<QByteArray>{"-o", "b.epub", "--indent", "2em", "a"}
        << "not a number from 0 to 10: '2em'";
    // The decimal sign is a point whatever the user's locale, so "0,5" is refused whole and not
    // read as 0.
    QTest::newRow("a number with a comma")
        << QList<QByteArray>{"-o", "b.epub", "--paragraph-spacing=0,5", "a"}
        << "not a number from 0 to 5: '0,5'";
    // 1e300 is a proper floating-point number, so it is the bound of 4 that refuses it and not the
    // reading of the digits.
    QTest::newRow("a number past its bounds")
        << QList<QByteArray>{"-o", "b.epub", "--line-height", "1e300", "a"}
        << "not a number from 1 to 4: '1e300'";
    QTest::newRow("a number below them") << QList<QByteArray>{"-o", "b.epub", "--indent=-1", "a"}
                                         << "not a number from 0 to 10: '-1'";
    // Comparisons with NaN are false, so a test for "below the least or above the greatest" alone
    // would accept it.
    QTest::newRow("not a number at all") << QList<QByteArray>{"-o", "b.epub", "--indent", "nan", "a"}
                                         << "not a number from 0 to 10: 'nan'";
    // Alignment names are compared with their case, unlike encoding names, where
    // encodingNames_data accepts "gbk" for GBK.
    QTest::newRow("an alignment of no name")
        << QList<QByteArray>{"-o", "b.epub", "--text-align", "Justify", "a"}
        << "unknown alignment 'Justify'; one of: justify left center right";
    QTest::newRow("a stylesheet not in UTF-8")
        << QList<QByteArray>{"-o", "b.epub", "--css", "gbk.css", "a"}
        << "--css takes a stylesheet: 'gbk.css': Not a stylesheet in UTF-8";
    QTest::newRow("a stylesheet past a megabyte")
        << QList<QByteArray>{"-o", "b.epub", "--css", "large.css", "a"}
        << "--css takes a stylesheet: 'large.css': Larger than 1 MiB";
    QTest::newRow("a stylesheet that is a device")
        << QList<QByteArray>{"-o", "b.epub", "--css", "/dev/zero", "a"}
        << "--css takes a stylesheet: '/dev/zero': Not a regular file";
    QTest::newRow("a font that is no font")
        << QList<QByteArray>{"-o", "b.epub", "--font", "notes.txt", "a"}
        << "--font takes a TrueType or OpenType font: 'notes.txt': Not a TrueType or OpenType "
           "font";
    // The index comes before the font it belongs to, so it can be checked only once both are
    // known. Faces count from 0: with two of them, 0 and 1 exist and 2 does not. The row needs
    // this font installed at this path, as do the font rows of everyOptionIsTaken.
    QTest::newRow("a face the collection lacks, given before the font")
        << QList<QByteArray>{"-o", "b.epub", "--font-index", "2", "--font",
                             "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", "a"}
        << "--font takes a TrueType or OpenType font: "
           "'/usr/share/fonts/truetype/wqy/wqy-microhei.ttc': Has 2 faces, 0 to 1";
    QTest::newRow("a face of no font") << QList<QByteArray>{"-o", "b.epub", "--font-index=1", "a"}
                                       << "--font-index is the face of a --font";
    // An argument that follows an option needing a value is that value even when it starts with a
    // dash, so "-1" is judged as a number and not as an unknown option.
    QTest::newRow("a face that is no number")
        << QList<QByteArray>{"-o", "b.epub", "--font-index", "-1", "a"}
        << "not a face's number: '-1'";
    QTest::newRow("a series to standard output")
        << QList<QByteArray>{"--epub", "-o", "-", "--split", "volumes", "a"}
        << "a series is several books, which standard output (-o -) cannot take: name an "
           "output file";
    QTest::newRow("a series split two ways")
        << QList<QByteArray>{"-o", "b.epub", "--split=volumes", "--split-every", "10", "a"}
        << "--split and --split-every: a series is split one way";
    QTest::newRow("a split of no name") << QList<QByteArray>{"-o", "b.epub", "--split", "parts", "a"}
                                        << "unknown split 'parts'; one of: volumes";
    QTest::newRow("no chapters a book")
        << QList<QByteArray>{"-o", "b.epub", "--split-every", "0", "a"}
        << "not a number of chapters from 1 to 1000000: '0'";
    QTest::newRow("an empty subject") << QList<QByteArray>{"-o", "b.epub", "--subject=", "a"}
                                      << "--subject takes a text";
    QTest::newRow("a layout without a book")
        << QList<QByteArray>{"-o", "b.txt", "--scene-breaks", "a"}
        << "--scene-breaks is for a book (an output ending in .epub, or --epub)";
    QTest::newRow("encoding with a blank")
        << QList<QByteArray>{"--encoding", "ANSI ", "-o", "o", "a"} << "unknown encoding 'ANSI '";
    QTest::newRow("an unknown repeat scope")
        << QList<QByteArray>{"-o", "b.epub", "--repeat-scope", "file", "a"}
        << "unknown repeat scope 'file'; one of: book chapter";
    // No FILE is given either, yet the size is what gets reported: a bad value comes before the
    // check for missing FILEs.
    QTest::newRow("not a memory size") << QList<QByteArray>{"--memory-limit", "lots", "-o", "o"}
                                       << "not a memory size: 'lots'";
    QTest::newRow("chapter check with an output")
        << QList<QByteArray>{"--check-chapters", "-o", "o", "a"}
        << "--check-chapters merges nothing: it takes no output (-o)";
    QTest::newRow("chapter check of no FILE") << QList<QByteArray>{"--check-chapters"}
                                              << "no FILE to check";
    // Standard input can be read through just once, so a second "-" is refused although an
    // ordinary FILE may be named twice as far as these rows go.
    QTest::newRow("standard input twice") << QList<QByteArray>{"-o", "o", "-", "a", "-"}
                                          << "standard input (-) given more than once";
}

void TestCommandLineOptions::usageErrors()
{
    QFETCH(QList<QByteArray>, arguments);
    QFETCH(QString, error);
    QString reported;
    // The returned options are dropped on purpose: after a usage error the message alone is what
    // this test pins down.
    ParseCommandLine(QList<QByteArray>{"txtmerge-cli"} + arguments, reported);
    QCOMPARE(reported, error);
}

// getopt keeps its place in globals; each parse starts afresh.
void TestCommandLineOptions::parsingTwiceGivesTheSame()
{
    // An option with its value stands between the two FILEs, so a second parse that started where
    // the first ended would lose some of them.
    const QList<QByteArray> arguments{"txtmerge-cli", "a", "-o", "o", "b", "--delete-repeat"};
    QString error;
    const CommandLineOptions first = ParseCommandLine(arguments, error);
    const CommandLineOptions second = ParseCommandLine(arguments, error);
    QCOMPARE(error, QString());
    QCOMPARE(second.files, first.files);
    // Comparing the two runs with each other would also pass if both had lost their FILEs, so the
    // expected list is spelled out once.
    QCOMPARE(second.files, (QList<QByteArray>{"a", "b"}));
    QCOMPARE(summary(second), summary(first));
}

void TestCommandLineOptions::encodingNames_data()
{
    // What -e is given; the name the run goes by, empty for a usage error.
    QTest::addColumn<QByteArray>("given");
    QTest::addColumn<QString>("name");
    QTest::newRow("a code page") << QByteArray("GBK") << "GBK";
    QTest::newRow("in small letters") << QByteArray("gbk") << "GBK";
    QTest::newRow("GB18030") << QByteArray("gb18030") << "GB18030";
    QTest::newRow("in mixed case") << QByteArray("shift_JIS") << "Shift_JIS";
    QTest::newRow("windows-") << QByteArray("Windows-1258") << "windows-1258";
    QTest::newRow("a list text in another case") << QByteArray("utf-8") << "UTF-8";
    QTest::newRow("with blanks") << QByteArray("unicode BIG endian") << "Unicode big endian";
    // "auto" in any case leads to the same entry of the list as giving no -e at all.
    QTest::newRow("auto in capitals") << QByteArray("AUTO") << EncodingListTexts()[autoDetectIndex];
    // Case is forgiven, spelling is not: the listed name has an underscore, so a dash in its place
    // makes a usage error.
    QTest::newRow("a spelling not listed") << QByteArray("Shift-JIS") << "";
    QTest::newRow("a code page without an encoding here") << QByteArray("windows-874") << "";
    QTest::newRow("a name of the detected") << QByteArray("UTF-16LE") << "";
    QTest::newRow("GB2312") << QByteArray("GB2312") << "";
}

void TestCommandLineOptions::encodingNames()
{
    QFETCH(QByteArray, given);
    QFETCH(QString, name);
    QString error;
    const CommandLineOptions options =
        ParseCommandLine({"txtmerge-cli", "-e", given, "-o", "o", "a"}, error);
    if (name.isEmpty()) {
        // The message repeats the name as the user typed it, not in the case of the list.
        QCOMPARE(error, QStringLiteral("unknown encoding '%1'").arg(QString::fromUtf8(given)));
    } else {
        QCOMPARE(error, QString());
        QCOMPARE(options.encoding, name);
    }
}

void TestCommandLineOptions::everyOptionIsTaken_data()
{
    // A value for each option that takes one; a new option's goes here.
    const std::map<QByteArray, QByteArray> values{
        {"output", "o.txt"},          {"encoding", "UTF-8"},      {"convert", "s2t"},
        {"memory-limit", "1M"},       {"title", "书名"},          {"author", "某某"},
        {"cover", "cover.png"},       {"chapter-pattern", "^=="}, {"heading-rules", "rules.json"},
        {"heading-exclude", "^广告"},
        {"indent", "1.5"},      {"paragraph-spacing", "0.5"}, {"line-height", "1.8"},
        {"text-align", "left"}, {"heading-align", "left"},    {"css", "style.css"},
        {"font", "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"}, {"font-index", "1"},
        {"description", "一个故事"}, {"subject", "玄幻"},
        {"split", "volumes"}, {"split-every", "3"}, {"repeat-scope", "chapter"},
        {"cleanup-rules", "watermarks"},
    };
    QTest::addColumn<QByteArray>("value");
    for (const CommandLineOption& option : CommandLineOptionTable()) {
        const auto value = values.find(option.name);
        // An option that takes a value but has none in the map stops here with its name, and QFAIL
        // leaves the function. So a new option cannot slip into the table untested, and
        // value->second below is read only where an entry was found.
        if (option.valueName && value == values.end())
            QFAIL(qPrintable(QStringLiteral("no value to give --%1").arg(option.name)));
        QTest::newRow(option.name) << (option.valueName ? value->second : QByteArray());
    }
}

// Each entry of the table is an option getopt knows, by both its names, and its value reaches
// the options: the run differs from the same without it.
void TestCommandLineOptions::everyOptionIsTaken()
{
    QFETCH(QByteArray, value);
    const QByteArray name = QTest::currentDataTag();
    // The result is used without a check for the end because the rows were made from this same
    // table, under these same names. Both iterators and the reference kept here need the table to
    // outlive each call, so it cannot be a fresh copy every time.
    const CommandLineOption& option = *std::find_if(
        CommandLineOptionTable().begin(), CommandLineOptionTable().end(),
        [&](const CommandLineOption& entry) { return name == entry.name; });
    // The smallest command line that parses without the option. --check-chapters refuses an
    // output, and an option for books alone needs one ending in .epub; the rest get a text output.
    // For --output itself the last one wins, so o.txt replaces b.txt and the difference shows.
    QList<QByteArray> without =
        name == "check-chapters"
            ? QList<QByteArray>{"txtmerge-cli", "a"}
            : QList<QByteArray>{"txtmerge-cli", "-o", option.bookOnly ? "b.epub" : "b.txt", "a"};
    if (name == "font-index") // the face of a font
        without << "--font" << "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
    // Puts one spelling after the base line, behind the FILE, and gives back the options together
    // with the error, so every spelling is tried on the same footing.
    const auto with = [&](const QList<QByteArray>& spelling) {
        QString error;
        const CommandLineOptions options = ParseCommandLine(without + spelling, error);
        return std::pair{options, error};
    };
    // Empty for a flag, so that adding it below adds no argument. An empty argument in its place
    // would be taken for a FILE with no name.
    const QList<QByteArray> valueGiven = option.valueName ? QList<QByteArray>{value}
                                                          : QList<QByteArray>{};
    const auto [taken, error] = with(QList<QByteArray>{"--" + name} + valueGiven);
    QCOMPARE(error, QString());
    QString baseError;
    // An option that is accepted but whose value is stored nowhere would leave the two equal. This
    // compares whole option sets, so it also sees fields that summary() does not show.
    QVERIFY(!(taken == ParseCommandLine(without, baseError)));
    // The spellings must agree with the first one. For --output that makes four in all: "--output
    // o.txt", "--output=o.txt", "-o o.txt" and "-oo.txt".
    if (option.valueName)
        QCOMPARE(with({"--" + name + '=' + value}).first, taken);
    if (option.letter) {
        const QByteArray letter = QByteArray("-").append(option.letter);
        QCOMPARE(with(QList<QByteArray>{letter} + valueGiven).first, taken);
        if (option.valueName)
            QCOMPARE(with({letter + value}).first, taken);
    }
}

// --help holds each option under its names and value, its help wrapped in lines of fewer than
// 80 columns, word for word, every line after the first indented to the help's column, and no
// line left to start with the "-" of "-o -".
void TestCommandLineOptions::helpHoldsEveryOptionWithinItsColumns()
{
    const QStringList lines = CommandLineHelp(QStringLiteral("txtmerge-cli")).split(u'\n');
    // Measured with TerminalColumns and not by the number of characters, and strictly below
    // helpColumns, so a line exactly that wide already fails.
    for (const QString& line : lines)
        QVERIFY2(TerminalColumns(line) < helpColumns, qPrintable(line));
    for (const CommandLineOption& option : CommandLineOptionTable()) {
        // Builds the start of the entry exactly as the help must print it, from the same table the
        // parser is tested against. An entry with a letter gets the form with both names instead.
        QString head = QStringLiteral("  --") + QLatin1String(option.name);
        if (option.letter)
            head = QStringLiteral("  -%1, --%2").arg(QLatin1Char(option.letter)).arg(option.name);
        if (option.valueName)
            head += QStringLiteral(" <%1>").arg(option.valueName);
        // QStringList matches an expression against whole lines, and the two blanks after the head
        // keep --split from finding the line of --split-every. The head is escaped so that its
        // signs stand for themselves.
        const qsizetype at = lines.indexOf(QRegularExpression(
            QStringLiteral("%1  .*").arg(QRegularExpression::escape(head))));
        // Has to come before lines[at] is read, since a missing option gives -1.
        QVERIFY2(at >= 0, qPrintable(head));
        QStringList words = lines[at].mid(head.size()).split(u' ', Qt::SkipEmptyParts);
        const QString indent(25, u' ');
        // A line belongs to the same entry when it has exactly 25 blanks before its first word. A
        // new option starts after two and so ends the loop.
        for (qsizetype next = at + 1; next < lines.size() && lines[next].startsWith(indent) &&
                                      lines[next][indent.size()] != u' ';
             ++next) {
            QVERIFY2(!lines[next].startsWith(indent + QStringLiteral("- ")),
                     qPrintable(lines[next]));
            words += lines[next].split(u' ', Qt::SkipEmptyParts);
        }
        // Both sides have single blanks between words, so where the lines break does not matter,
        // but a word lost, doubled or cut in two at a break does.
        QCOMPARE(words.join(u' '), option.helpText().simplified());
    }
}

// The guiless form runs on a QCoreApplication, so the tests need no display. The moc file is
// included below because the class with Q_OBJECT is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestCommandLineOptions)
#include "tst_commandlineoptions.moc"
