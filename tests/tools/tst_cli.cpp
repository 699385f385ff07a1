#include "CommandLine.h"
#include "CommandLineStream.h"
#include "TestPaths.h"
#include "SampleTexts.h"
#include "TestSupport.h"
#include "encoding/CodePageEncodings.h"
#include "encoding/TextEncoding.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>

#include <csignal>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>
#include <fcntl.h>
#include <unzip.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace txtmerge;

namespace {

// The folder comes from a macro that has to be a string literal, because it is joined to the
// program's name by literal concatenation at compile time.
const QString cliPath = QStringLiteral(TXTMERGE_BIN_DIR "/txtmerge-cli");

// What one run left behind. The exit code and both streams are filled in even when the run timed
// out or crashed, so finished has to be checked before exitCode means anything.
struct CliResult
{
    bool finished = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    // Text that ends in a line break yields a last empty element, so "a\n" gives two entries and
    // empty output gives one. The tests count on that when they compare whole lists.
    QStringList errLines() const { return QString::fromUtf8(err).split(u'\n'); }
};

QProcessEnvironment pinnedEnvironment()
{
    // The locale is pinned so that ANSI is code page 1252.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LC_ALL and LC_CTYPE take precedence over LANG, so a value inherited from the developer's
    // shell would defeat the LANG set below. The rest of the environment is passed on as it is.
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANGUAGE"})
        environment.remove(name);
    environment.insert("LANG", "C.UTF-8");
    return environment;
}

// Runs the program with input on its standard input, which is then closed.
CliResult runCli(const QStringList& arguments, const QString& workingDirectory,
                 const QByteArray& input = {}, const QMap<QString, QString>& variables = {})
{
    QProcess process;
    QProcessEnvironment environment = pinnedEnvironment();
    // These go in after the pinned values and so replace them: the conversion tests pass
    // LANG=zh_TW.UTF-8 here to make ANSI mean Big5, and the book test passes its own TMPDIR.
    for (auto variable = variables.cbegin(); variable != variables.cend(); ++variable)
        environment.insert(variable.key(), variable.value());
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workingDirectory);
    startBuiltProgram(process, cliPath, arguments);
    process.write(input);
    // The channel closes once the written bytes are through, which gives the program its end of
    // file. Without it a run that reads "-" would wait for more input until the time limit.
    process.closeWriteChannel();
    CliResult result;
    // False for a program that did not start, ran longer than two minutes or was ended by a
    // signal.
    result.finished =
        process.waitForFinished(120'000) && process.exitStatus() == QProcess::NormalExit;
    // The process is stopped and waited for here, so that it no longer writes into the folder when
    // cleanup removes it. For a program that has crashed already this does nothing.
    if (!result.finished) {
        process.kill();
        process.waitForFinished();
    }
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

// Runs the command line inside this process, its standard output and standard error captured:
// a row of a table costs no process. Names are the system's bytes, as argv gives them; relative
// ones are taken from the working folder.
CliResult runInProcess(const QList<QByteArray>& arguments)
{
    CliResult result;
    CommandLineStream::output().capture(&result.out);
    CommandLineStream::errors().capture(&result.err);
    const auto release = qScopeGuard([] {
        CommandLineStream::output().capture(nullptr);
        CommandLineStream::errors().capture(nullptr);
    });
    result.exitCode = RunCommandLine(QList<QByteArray>{"txtmerge-cli"} + arguments);
    result.finished = true;
    return result;
}

} // namespace

class TestCli final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void usageErrors_data();
    void usageErrors();
    void help();
    void version();
    void encodings_data();
    void encodings();
    void codePagesByName_data();
    void codePagesByName();
    void options_data();
    void options();
    void fileNameLineComesFromTheLastPathPart();
    void namesAreTheirBytes_data();
    void namesAreTheirBytes();
    void unreadableInputsStopTheRun_data();
    void unreadableInputsStopTheRun();
    void skipMissingWarnsAndGoesOn();
    void folders_data();
    void folders();
    void standardStreams_data();
    void standardStreams();
    void closedPipeEndsTheRunQuietly();
    void verboseNamesEachFile();
    void undecodedBytesAreToldForEachFile_data();
    void undecodedBytesAreToldForEachFile();
    void autoReadsEachFileInItsEncoding_data();
    void autoReadsEachFileInItsEncoding();
    void failures_data();
    void failures();
    void bookForStandardOutputIsSpooledPrivately();
    void existingOutputIsReplaced();
    void interruptLeavesTheOutput_data();
    void interruptLeavesTheOutput();
    void killedRunIsCleanedUpByTheNextButNotARunningOne();
    void memoryLimitGivesTheSameBytes();
    void addressSpaceLimitMakesTheRemovalSpill();
    void memoryLimitHoldsTheWholeProcess_data();
    void memoryLimitHoldsTheWholeProcess();
    void checkChapters_data();
    void checkChapters();
    void rulesReport_data();
    void rulesReport();
    void ruleRunningPastItsLimitIsToldOnce();
    void chapterProblemsWarnAndTheMergeGoesOn();
    void conversionEqualsOpenCc_data();
    void conversionEqualsOpenCc();
    void conversionComesBeforeRemovalAndTitles();
    void charactersTheOutputCannotHoldAreCounted();
    void cleanupTakesOutJunkAndNothingElse_data();
    void cleanupTakesOutJunkAndNothingElse();
    void cleanupRulesThatCannotBeUsedStopTheRun_data();
    void cleanupRulesThatCannotBeUsedStopTheRun();
    void backtrackingCleanupRuleIsToldOnce();
    void backtrackingCleanupRuleIsGivenUp();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // A run in this process, in the test's folder; one that reads standard input or writes
    // standard output ("-") has a process of its own, as they are this process's streams.
    CliResult run(const QStringList& arguments, const QByteArray& input = {})
    {
        if (arguments.contains(QStringLiteral("-")) || !input.isEmpty())
            return runCli(arguments, m_dir.path(), input);
        QList<QByteArray> bytes;
        for (const QString& argument : arguments)
            bytes << argument.toUtf8();
        return runInProcess(bytes);
    }
    // Makes a file of the named kind that no merge can read, and gives the reason the program
    // names; empty when this system cannot make one.
    QString makeBadInput(const QString& kind, const QString& name);
    QTemporaryDir m_dir;
    QTemporaryDir m_memoryInputs; // the large inputs, made once for all the rows
};

void TestCli::initTestCase()
{
    QVERIFY2(QFileInfo(cliPath).isExecutable(), qPrintable(cliPath));
    // Runs in this process take the locale from it: pinned as for the program's own runs.
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANGUAGE"})
        qunsetenv(name);
    qputenv("LANG", "C.UTF-8");
}

void TestCli::init()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir::setCurrent(m_dir.path()));
}

void TestCli::cleanup()
{
    // Removing the whole folder also takes hidden files and subfolders, such as temporary output
    // left by a failed test, which would otherwise upset the directory listings that later tests
    // compare.
    QVERIFY(QDir(m_dir.path()).removeRecursively());
    QVERIFY(QDir().mkpath(m_dir.path()));
}

void TestCli::usageErrors_data()
{
    // The parser's wording is tabled in tst_commandlineoptions; here, that its refusals reach
    // standard error with the usage and status 2, one met while parsing and one after.
    // IN and OUT stand for an existing input and a new output.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("reason");
    QTest::newRow("ambiguous option")
        << QStringList{"--add", "-o", "OUT", "IN"}
        << "option '--add' is ambiguous; possibilities: '--add-file-name' '--add-blank-line'";
    QTest::newRow("standard input twice")
        << QStringList{"-o", "OUT", "-", "IN", "-"} << "standard input (-) given more than once";
    QTest::newRow("chapter check with an output")
        << QStringList{"--check-chapters", "-o", "OUT", "IN"}
        << "--check-chapters merges nothing: it takes no output (-o)";
    QTest::newRow("unknown conversion")
        << QStringList{"--convert", "s2j", "-o", "OUT", "IN"}
        << "unknown conversion 's2j'; one of: s2t t2s s2twp tw2s s2hk hk2s s2tw tw2sp t2tw tw2t "
           "t2hk hk2t t2jp jp2t";
}

// Checks the shape of a refusal: the reason on the first line, an empty line, then the usage, all
// on standard error. Standard output stays empty so that a pipeline does not take the usage for
// merged text.
void TestCli::usageErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, reason);
    writeBytes(path("in.txt"), "a");
    // IN and OUT are replaced only where they are a whole argument. IN is created beforehand so
    // that a missing file cannot be the reason for the refusal.
    for (QString& argument : arguments) {
        if (argument == "IN")
            argument = path("in.txt");
        else if (argument == "OUT")
            argument = path("out.txt");
    }

    const CliResult result = run(arguments);

    QVERIFY(result.finished);
    QCOMPARE(result.exitCode, 2);
    QCOMPARE(result.out, QByteArray());
    const QStringList lines = result.errLines();
    // Guards the indexing below; fewer lines would make lines[2] run past the end of the list.
    QVERIFY2(lines.size() > 3, result.err.constData());
    QVERIFY2(lines[0].startsWith("txtmerge-cli: ") && lines[0].contains(reason),
             qPrintable(lines[0]));
    QCOMPARE(lines[1], QString());
    QVERIFY2(lines[2].startsWith("Usage: "), qPrintable(lines[2]));
    QVERIFY(result.err.contains("--output"));
    // A refused command line must not have created its output, though most rows name one.
    QVERIFY(!QFileInfo::exists(path("out.txt")));
}

void TestCli::help()
{
    // Help that was asked for goes to standard output with status 0, unlike the usage shown after
    // an error. The texts looked for are samples of the option list, and the ones made of two
    // spaces and a digit are the entries of the exit status table.
    for (const char* option : {"--help", "-h"}) {
        const CliResult result = run({option});
        QVERIFY(result.finished);
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.err, QByteArray());
        QVERIFY2(result.out.startsWith("Usage: "), result.out.constData());
        for (const char* text :
             {"-o, --output", "-e, --encoding", "--add-file-name", "--add-blank-line",
              "--delete-repeat", "-r, --recursive", "--skip-missing", "-q, --quiet", "--verbose",
              "Unicode big endian", "FILE", "--check-chapters", "Exit status:", "  0 ", "  1 ",
              "  2 ", "  3 "})
            QVERIFY2(result.out.contains(text), text);
    }
}

void TestCli::version()
{
    const CliResult result = run({"--version"});
    QVERIFY(result.finished);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.err, QByteArray());
    // Exactly one line break together with the fixed beginning means that the version is a single
    // line and that nothing else is printed.
    QVERIFY2(result.out.startsWith("txtmerge-cli ") && result.out.count('\n') == 1,
             result.out.constData());
}

void TestCli::encodings_data()
{
    // The file is read in the encoding given and written in it again. An empty encoding means
    // that no -e is given: each file is read in the encoding detected in it, the output UTF-8.
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QByteArray>("errors");  // what standard error gets
    const QByteArray gbk = CodePageEncoding(936).GetBytes(samples::simplifiedChinese + u'\n');
    QTest::newRow("default is auto: UTF-8")
        << "" << QByteArray("中文\n") << QByteArray("\xEF\xBB\xBF中文\r\n") << QByteArray();
    QTest::newRow("default is auto: GBK")
        << "" << gbk << utf8Output({samples::simplifiedChinese}) << QByteArray();
    QTest::newRow("default is auto: windows-1252")
        << "" << hexBytes("E9 0A 80") << QByteArray("\xEF\xBB\xBF\xC3\xA9\r\n\xE2\x82\xAC\r\n")
        << QByteArray();
    QTest::newRow("ANSI") << "ANSI" << hexBytes("61 0A 62") << hexBytes("61 0D 0A 62 0D 0A")
                          << QByteArray();
    QTest::newRow("ANSI 1252") << "ANSI" << hexBytes("E9 0D 80") << hexBytes("E9 0D 0A 80 0D 0A")
                               << QByteArray();
    QTest::newRow("ASCII") << "ASCII" << hexBytes("61 0A 62") << hexBytes("61 0D 0A 62 0D 0A")
                           << QByteArray();
    QTest::newRow("ASCII replaces, and says so")
        << "ASCII" << hexBytes("61 E9 0A 62") << hexBytes("61 3F 0D 0A 62 0D 0A")
        << QByteArray("txtmerge-cli: warning: 'in.txt': 1 byte did not decode in ASCII "
                      "(detected: windows-1252)\n");
    QTest::newRow("UTF-7") << "UTF-7" << hexBytes("61 0A 62") << hexBytes("61 0D 0A 62 0D 0A")
                           << QByteArray();
    QTest::newRow("UTF-7 Chinese")
        << "UTF-7" << QByteArray("+VAhedg-") << QByteArray("+VAhedg\r\n") << QByteArray();
    QTest::newRow("UTF-8") << "UTF-8" << hexBytes("61 0A 62")
                           << hexBytes("EF BB BF 61 0D 0A 62 0D 0A") << QByteArray();
    QTest::newRow("UTF-8 preamble read") << "UTF-8" << hexBytes("EF BB BF 61 0D 0A 62 0D 0A")
                                         << hexBytes("EF BB BF 61 0D 0A 62 0D 0A") << QByteArray();
    QTest::newRow("Unicode") << "Unicode" << hexBytes("FF FE 61 00 0A 00 62 00")
                             << hexBytes("FF FE 61 00 0D 00 0A 00 62 00 0D 00 0A 00")
                             << QByteArray();
    QTest::newRow("Unicode big endian")
        << "Unicode big endian" << hexBytes("FE FF 00 61 00 0A 00 62")
        << hexBytes("FE FF 00 61 00 0D 00 0A 00 62 00 0D 00 0A") << QByteArray();
}

void TestCli::encodings()
{
    QFETCH(QString, encoding);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, output);
    QFETCH(QByteArray, errors);
    writeBytes(path("in.txt"), input);
    QStringList arguments{"-o", "out.txt", "in.txt"};
    if (!encoding.isEmpty())
        arguments = QStringList{"-e", encoding} + arguments;

    const CliResult result = run(arguments);

    QVERIFY(result.finished);
    QCOMPARE(result.err, errors);
    QCOMPARE(result.out, QByteArray());
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(readBytes(path("out.txt")), output);
}

void TestCli::codePagesByName_data()
{
    // A code page named to -e reads the file and writes it, and its name line too: a text in its
    // script, which the code page holds and windows-1252 ("ANSI" here) does not.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("codePage");
    QTest::addColumn<QString>("text");
    QTest::newRow("GBK") << "GBK" << 936 << "中文";
    QTest::newRow("gbk") << "gbk" << 936 << "简体";
    QTest::newRow("GB18030, beyond GBK") << "GB18030" << 54936 << QStringLiteral("中文\U0001F600");
    QTest::newRow("Big5") << "big5" << 950 << "繁體";
    QTest::newRow("Shift_JIS") << "Shift_JIS" << 932 << "日本";
    QTest::newRow("EUC-JP") << "euc-jp" << 51932 << "日本語";
    QTest::newRow("EUC-KR") << "EUC-KR" << 949 << "한국";
    QTest::newRow("KOI8-R") << "KOI8-R" << 20866 << "жж";
    QTest::newRow("windows-1250") << "windows-1250" << 1250 << "łódź";
    QTest::newRow("windows-1251") << "WINDOWS-1251" << 1251 << "жж";
    QTest::newRow("windows-1253") << "windows-1253" << 1253 << "ωω";
    QTest::newRow("windows-1254") << "windows-1254" << 1254 << "ğş";
    QTest::newRow("windows-1255") << "windows-1255" << 1255 << "שלום";
    QTest::newRow("windows-1256") << "windows-1256" << 1256 << "سلام";
    QTest::newRow("windows-1257") << "windows-1257" << 1257 << "ąė";
    QTest::newRow("windows-1258") << "windows-1258" << 1258 << "đ";
}

void TestCli::codePagesByName()
{
    QFETCH(QString, name);
    QFETCH(int, codePage);
    QFETCH(QString, text);
    const TextEncoding& encoding = CodePageEncoding(codePage);
    writeBytes(path(text + ".txt"), encoding.GetBytes(text + "\n"));

    const CliResult result = run({"-e", name, "--add-file-name", "-o", "out.txt", text + ".txt"});

    QVERIFY(result.finished);
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(readBytes(path("out.txt")), encoding.GetBytes(text + "\r\n" + text + "\r\n"));
}

void TestCli::options_data()
{
    // A.txt holds "a", "x"; B.txt holds "a", "y".
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("lines");
    const QStringList ab{"A.txt", "B.txt"};
    QTest::newRow("none") << QStringList{} << ab << QStringList{"a", "x", "a", "y"};
    QTest::newRow("order given") << QStringList{} << QStringList{"B.txt", "A.txt"}
                                 << QStringList{"a", "y", "a", "x"};
    QTest::newRow("same file twice")
        << QStringList{} << QStringList{"A.txt", "A.txt"} << QStringList{"a", "x", "a", "x"};
    // The line added before each file is its name in lower case without the extension, so A.txt
    // adds "a" in front of its own "a".
    QTest::newRow("file names") << QStringList{"--add-file-name"} << ab
                                << QStringList{"a", "a", "x", "b", "a", "y"};
    // The separator is a line of two spaces, not an empty one, and it follows the last file too.
    QTest::newRow("separators") << QStringList{"--add-blank-line"} << ab
                                << QStringList{"a", "x", "  ", "a", "y", "  "};
    QTest::newRow("removal") << QStringList{"--delete-repeat"} << ab << QStringList{"a", "x", "y"};
    // Removal works on the added lines as well. The full sequence would be a, a, x, two spaces, b,
    // a, y, two spaces; keeping the first of each leaves a, x, one separator, b, y.
    QTest::newRow("all three") << QStringList{"--delete-repeat", "--add-blank-line",
                                              "--add-file-name"}
                               << ab << QStringList{"a", "x", "  ", "b", "y"};
}

// Merges the files in the order the row gives them and compares the whole output, so a line too
// many, a missing one or a changed order all fail.
void TestCli::options()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, files);
    QFETCH(QStringList, lines);
    writeBytes(path("A.txt"), "a\nx\n");
    writeBytes(path("B.txt"), "a\ny\n");
    QStringList arguments = options + QStringList{"-e", "UTF-8", "--output", path("out.txt")};
    for (const QString& file : files)
        arguments << path(file);

    const CliResult result = run(arguments);

    QVERIFY(result.finished);
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.out, QByteArray());
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(readBytes(path("out.txt")), utf8Output(lines));
}

// The added name line uses only the last part of the path: Dir.TXT/Note.TXT gives "note", with no
// trace of the folder. The output's own extension, .rtf here, does not change what is written, and
// a Chinese name passes through whole.
void TestCli::fileNameLineComesFromTheLastPathPart()
{
    QVERIFY(QDir(m_dir.path()).mkpath("Dir.TXT"));
    writeBytes(path("Dir.TXT/Note.TXT"), "n");
    writeBytes(path("Rel.rtf"), "r");
    writeBytes(path("中文.txt"), "中");

    // Relative names are taken from the working folder.
    const CliResult result = run({"--add-file-name", "--encoding=UTF-8", "-o", "out.rtf",
                                  "Dir.TXT/Note.TXT", "Rel.rtf", path("中文.txt")});

    QVERIFY(result.finished);
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(readBytes(path("out.rtf")), utf8Output({"note", "n", "rel", "r", "中文", "中"}));
}

// Each name reaches its file by the bytes it was given as, though every byte that is no UTF-8
// reads as the same U+FFFD: once, the output's old content was merged in place of an input.
void TestCli::namesAreTheirBytes_data()
{
    // A flat list in pairs, so its length has to be even.
    QTest::addColumn<QList<QByteArray>>("files");  // name, content, name, content ...
    QTest::addColumn<QList<QByteArray>>("arguments");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QByteArray>("expected");
    // The output exists already and its name, like the first input's, is one invalid byte plus
    // ".txt". If the two were mixed up, "previous" would appear in the result instead of "input".
    QTest::newRow("output and an input read alike")
        << QList<QByteArray>{"\xB0.txt", "previous\n", "\xC1.txt", "input\n", "x.txt", "x\n"}
        << QList<QByteArray>{"-e", "UTF-8", "-o", "\xB0.txt", "\xC1.txt", "x.txt"}
        << QByteArray("\xB0.txt") << QByteArray("\xEF\xBB\xBFinput\r\nx\r\n");
    // The inputs are given in the order B1, B0, so "second" has to come first. Reading one file
    // twice, or swapping them, shows at once.
    QTest::newRow("two inputs that differ only in bytes that are no UTF-8")
        << QList<QByteArray>{"\xB0.txt", "first\n", "\xB1.txt", "second\n"}
        << QList<QByteArray>{"-e", "UTF-8", "\xB1.txt", "--output=out.txt", "\xB0.txt"}
        << QByteArray("out.txt") << QByteArray("\xEF\xBB\xBFsecond\r\nfirst\r\n");
}

void TestCli::namesAreTheirBytes()
{
    QFETCH(QList<QByteArray>, files);
    QFETCH(QList<QByteArray>, arguments);
    QFETCH(QByteArray, output);
    QFETCH(QByteArray, expected);
    const QByteArray folder = QFile::encodeName(m_dir.path()) + '/';
    // Qt cannot remove names that are not UTF-8: the folder goes by its bytes, whatever happens.
    const auto removeNames = qScopeGuard([&] {
        removeNativeTree(folder);
        QDir().mkpath(m_dir.path());
    });
    for (qsizetype i = 0; i + 1 < files.size(); i += 2)
        QVERIFY(writeNative(folder + files[i], files[i + 1]));
    const CliResult result = runInProcess(arguments);
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.exitCode, 0);
    QFile merged;
    const int fd = ::open((folder + output).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    QVERIFY(merged.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
    QCOMPARE(merged.readAll(), expected);
}

QString TestCli::makeBadInput(const QString& kind, const QString& name)
{
    const QString file = path(name);
    // Nothing has to be made for this kind, so its reason is always available.
    // skipMissingWarnsAndGoesOn relies on that when it uses the first entry of its list.
    if (kind == "missing")
        return "No such file or directory";
    if (kind == "unreadable")
        return makeUnreadable(file) ? "Permission denied" : QString();
    if (kind == "folder")
        return QDir(m_dir.path()).mkdir(name) ? "Is a directory" : QString();
    // A FIFO without a writer blocks whoever opens it for reading, so the program has to find out
    // the file's type before it reads, or the run would hang until the time limit.
    if (kind == "FIFO")
        return ::mkfifo(QFile::encodeName(file).constData(), 0600) == 0 ? "not a regular file"
                                                                       : QString();
    // A link to a device that yields bytes without end: the type that counts is the target's, and
    // a program that went on to read it would not come to an end.
    if (kind == "device")
        return QFile::link("/dev/zero", file) ? "not a regular file" : QString();
    // An unknown kind looks like one that cannot be made, so a misspelt row is skipped and not
    // failed.
    return QString();
}

void TestCli::unreadableInputsStopTheRun_data()
{
    // One bad FILE among good ones stops the run before the output is touched, whether the
    // output exists (it keeps its bytes), does not (it is not made) or is standard output (it
    // gets nothing).
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("output");
    // Five kinds with two output states give ten rows; the two rows below add standard output for
    // the kinds that fail in different ways, one by being absent and one by its type.
    for (const char* kind : {"missing", "unreadable", "folder", "FIFO", "device"}) {
        QTest::addRow("%s, output exists", kind) << kind << "existing";
        QTest::addRow("%s, no output yet", kind) << kind << "new";
    }
    QTest::newRow("missing, standard output") << "missing"
                                              << "-";
    QTest::newRow("FIFO, standard output") << "FIFO"
                                           << "-";
}

void TestCli::unreadableInputsStopTheRun()
{
    QFETCH(QString, kind);
    QFETCH(QString, output);
    writeBytes(path("a.txt"), "a");
    writeBytes(path("c.txt"), "c");
    const QString reason = makeBadInput(kind, "bad.txt");
    if (reason.isEmpty())
        QSKIP("this system cannot make such a file");
    if (output == "existing")
        writeBytes(path("out.txt"), "previous");
    const QString target = output == "-" ? output : path("out.txt");

    // Standard input, a FILE for the runs into standard output, is not read when the run stops
    // first.
    QStringList arguments{"-e", "UTF-8", "-o", target, path("a.txt"), path("bad.txt")};
    if (output == "-")
        arguments << "-";
    const CliResult result =
        run(arguments + QStringList{path("c.txt")}, output == "-" ? "stdin" : "");

    QVERIFY(result.finished);
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.out, QByteArray());
    QCOMPARE(QString::fromUtf8(result.err),
             "txtmerge-cli: cannot read '" + path("bad.txt") + "': " + reason + "\n");
    if (output == "existing")
        QCOMPARE(readBytes(path("out.txt")), QByteArray("previous"));
    else
        QVERIFY(!QFileInfo::exists(path("out.txt")));
    QCOMPARE(QDir(m_dir.path()).entryList({"out*", ".out*"}, QDir::AllEntries | QDir::Hidden),
             output == "existing" ? QStringList{"out.txt"} : QStringList{});
}

void TestCli::skipMissingWarnsAndGoesOn()
{
    writeBytes(path("a.txt"), "a");
    QStringList bad;
    for (const char* kind : {"missing", "unreadable", "folder", "FIFO", "device"}) {
        const QString name = QStringLiteral("%1.txt").arg(kind);
        // Kinds this system cannot make are left out of the list, so the number of warnings
        // expected below follows from bad.size().
        if (!makeBadInput(kind, name).isEmpty())
            bad << path(name);
    }
    // The good file stands after one bad input and before the others, so skipping has to work both
    // ahead of the first text and after it.
    const QStringList arguments =
        QStringList{"--skip-missing", "-e", "UTF-8", "-o", path("out.txt"), bad[0], path("a.txt")} +
        bad.mid(1);

    // The quiet run uses the same files and must give the same output and status; only the
    // warnings go away.
    for (const bool quiet : {false, true}) {
        const CliResult result = run(quiet ? QStringList{"--quiet"} + arguments : arguments);

        QVERIFY(result.finished);
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(readBytes(path("out.txt")), utf8Output({"a"}));
        if (quiet) {
            QCOMPARE(result.err, QByteArray());
            continue;
        }
        QStringList lines = result.errLines();
        // Takes off the empty entry behind the final line break, so that what remains is one line
        // for each skipped file, in the order of the arguments.
        QCOMPARE(lines.takeLast(), QString());
        QCOMPARE(lines.size(), bad.size());
        for (int i = 0; i < bad.size(); ++i)
            QVERIFY2(lines[i].startsWith("txtmerge-cli: warning: skipping '" + bad[i] + "': "),
                     qPrintable(lines[i]));
    }
}

void TestCli::folders_data()
{
    // tree/ holds: 10.txt, 9.TXT, b.rtf, .hidden.txt, notes.md, a FIFO f.txt, and the subfolders
    // s10 (y.txt), s9 (x.txt, deep/z.txt) and .cache (h.txt), and link, a link to s9.
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("lines");
    // Shows the order within a folder: its files first in natural order, 9 before 10, then its
    // subfolders in the same order, s9 before s10, each with its own files ahead of deeper ones.
    // Hidden entries, notes.md and the FIFO are left out, and the link is not followed, or x and z
    // would appear twice.
    QTest::newRow("recursive") << QStringList{"-r"} << QStringList{"tree"} << 0
                               << QStringList{"9", "10", "b", "x", "z", "y"};
    // The arguments keep their own order, so b.rtf comes after the folder although it sorts before
    // it in the tree. The slash at the end of the folder's name makes no difference.
    QTest::newRow("recursive, a subfolder and a file")
        << QStringList{"--recursive"} << QStringList{"tree/s9/", "tree/b.rtf"} << 0
        << QStringList{"x", "z", "b"};
    // Without -r a folder is an unreadable input like any other and stops the run.
    QTest::newRow("a folder without -r") << QStringList{} << QStringList{"tree"} << 1
                                         << QStringList{};
    // Here the folder is passed over as an unreadable input, and the file named beside it is still
    // merged.
    QTest::newRow("a folder without -r, skipped")
        << QStringList{"--skip-missing"} << QStringList{"tree", "tree/b.rtf"} << 0
        << QStringList{"b"};
}

void TestCli::folders()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, files);
    QFETCH(int, exitCode);
    QFETCH(QStringList, lines);
    const QDir root(m_dir.path());
    for (const char* folder : {"tree/s10", "tree/s9/deep", "tree/.cache"})
        QVERIFY(root.mkpath(folder));
    // Each file holds a text of its own, so the merged lines tell which files were read and in
    // what order.
    const QList<std::pair<const char*, const char*>> contents{
        {"10.txt", "10"},     {"9.TXT", "9"},         {"b.rtf", "b"},
        {".hidden.txt", "h"}, {"notes.md", "m"},      {"s10/y.txt", "y"},
        {"s9/x.txt", "x"},    {"s9/deep/z.txt", "z"}, {".cache/h.txt", "h"}};
    for (const auto& [name, text] : contents)
        writeBytes(path("tree/") + name, text);
    // The FIFO has an extension that would be taken, so only its type can keep it out; opening it
    // would block the run.
    QCOMPARE(::mkfifo(QFile::encodeName(path("tree/f.txt")).constData(), 0600), 0);
    QVERIFY(QFile::link(path("tree/s9"), path("tree/link")));

    const CliResult result = run(options + QStringList{"-e", "UTF-8", "-o", "out.txt"} + files);

    QVERIFY(result.finished);
    QCOMPARE(result.exitCode, exitCode);
    // The message names the folder as it was typed, relative to the working folder.
    if (exitCode == 0)
        QCOMPARE(readBytes(path("out.txt")), utf8Output(lines));
    else
        QCOMPARE(result.err, QByteArray("txtmerge-cli: cannot read 'tree': Is a directory\n"));
}

void TestCli::standardStreams_data()
{
    // The same merge is run once with files only and once with "-" for in.txt and/or the
    // output: the bytes must be the same.
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("standardInput");
    QTest::addColumn<bool>("standardOutput");
    const QStringList all{"--add-blank-line", "--delete-repeat"};
    QTest::newRow("in, UTF-8") << "UTF-8" << QStringList{} << true << false;
    QTest::newRow("out, UTF-8") << "UTF-8" << QStringList{} << false << true;
    QTest::newRow("in and out, UTF-8, options") << "UTF-8" << all << true << true;
    QTest::newRow("out, Unicode, options") << "Unicode" << all << false << true;
    QTest::newRow("in and out, Unicode big endian")
        << "Unicode big endian" << QStringList{} << true << true;
    QTest::newRow("out, ANSI") << "ANSI" << QStringList{"--delete-repeat"} << false << true;
}

void TestCli::standardStreams()
{
    QFETCH(QString, encoding);
    QFETCH(QStringList, options);
    QFETCH(bool, standardInput);
    QFETCH(bool, standardOutput);
    const QByteArray text("in\nrepeat\nin\n");
    QByteArray input = text;
    // utf16() gives the characters in the byte order of the machine, two bytes each, with no
    // preamble in front.
    if (encoding == "Unicode") {
        const QString wide = QString::fromUtf8(text);
        input = QByteArray(reinterpret_cast<const char*>(wide.utf16()), wide.size() * 2);
    } else if (encoding == "Unicode big endian") {
        input.clear();
        // The text is plain ASCII, so a zero byte in front of each character makes big endian
        // UTF-16: "i" becomes 00 69.
        for (const char c : text)
            input.append('\0').append(c);
    }
    writeBytes(path("in.txt"), input);
    // For the one-byte encodings the first file already holds "repeat", so removal has to work
    // across the file and the stream. For the Unicode encodings it is empty, and the second "in"
    // of the input is the repeat.
    writeBytes(path("other.txt"), encoding.startsWith("Unicode") ? QByteArray() : "repeat\nx\n");
    const QStringList base = options + QStringList{"-e", encoding};
    // This run, with files only, sets the bytes that the second run has to match.
    const CliResult fileRun =
        run(base + QStringList{"-o", path("file.txt"), path("other.txt"), path("in.txt")});
    QVERIFY(fileRun.finished);
    QCOMPARE(fileRun.exitCode, 0);
    const QByteArray expected = readBytes(path("file.txt"));
    // Two empty outputs would also be equal; this makes sure that there is more than a preamble to
    // compare.
    QVERIFY(expected.size() > 6);

    // The input is written to the process in every row, but only the rows that name "-" use it.
    // Both runs take their files in the same order, other.txt first.
    const CliResult streamRun =
        run(base + QStringList{"-o", standardOutput ? "-" : path("stream.txt"), path("other.txt"),
                               standardInput ? "-" : path("in.txt")},
            input);

    QVERIFY(streamRun.finished);
    QCOMPARE(streamRun.err, QByteArray());
    QCOMPARE(streamRun.exitCode, 0);
    if (standardOutput) {
        QCOMPARE(streamRun.out, expected);
        // "-" has to mean the stream and not a file of that name.
        QVERIFY(!QFileInfo::exists(path("-")));
    } else {
        QCOMPARE(streamRun.out, QByteArray());
        QCOMPARE(readBytes(path("stream.txt")), expected);
    }
    // Nothing is left beside the output or in the folder of temporary files.
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({"file.txt", "in.txt", "other.txt"}) +
                 (standardOutput ? QStringList{} : QStringList{"stream.txt"}));
}

void TestCli::closedPipeEndsTheRunQuietly()
{
    // A merge far larger than a pipe holds, whose reader takes 10 bytes and goes, as head -c 10
    // does: the program must end at once by SIGPIPE, without a message.
    QByteArray line(99, 'x');
    line.append('\n');
    QByteArray big;
    // 200,000 lines of 100 bytes make 20 MB, and the file is merged twice.
    for (int i = 0; i < 200'000; ++i)
        big.append(line);
    writeBytes(path("big.txt"), big);
    // The paths reach the shell as its arguments, never inside the command text.
    QProcess shell;
    shell.setProcessEnvironment(pinnedEnvironment());
    // The program's path is $0, the big file $1 and the file for its errors $2. Inside the script
    // PIPESTATUS[0] is the status of the program, not of head, and it goes to standard error to
    // stay apart from the bytes head let through. The emulator variable is unquoted so that it
    // disappears when it is empty.
    shell.start("bash", {"-c", R"($TXTMERGE_TEST_EMULATOR "$0" -e UTF-8 -o - "$1" "$1" 2>"$2" |
                                      head -c 10
                                  echo "${PIPESTATUS[0]}" >&2)",
                         cliPath, path("big.txt"), path("errors")});
    shell.closeWriteChannel();
    QVERIFY(shell.waitForFinished(30'000));

    // Ten bytes: the three of the preamble and seven from the first line.
    QCOMPARE(shell.readAllStandardOutput(), QByteArray("\xEF\xBB\xBFxxxxxxx"));
    QCOMPARE(shell.readAllStandardError(), QByteArray("141\n"));  // 128 + SIGPIPE
    // The program's own messages went to this file, so it being empty is what shows that the
    // program ended quietly.
    QCOMPARE(readBytes(path("errors")), QByteArray());
}

void TestCli::verboseNamesEachFile()
{
    writeBytes(path("a.txt"), "a");
    const QByteArray polish = CodePageEncoding(1250).GetBytes(samples::polish);
    writeBytes(path("pl.txt"), polish);
    const int lost = nonAsciiBytes(polish);

    const CliResult result =
        run({"--verbose", "-e", "ASCII", "-o", "out.txt", "a.txt", "-", "pl.txt"}, "b");

    QVERIFY(result.finished);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.errLines(),
             QStringList({"txtmerge-cli: 'a.txt': ASCII, bytes not decoded: 0",
                          "txtmerge-cli: '-': ASCII, bytes not decoded: 0",
                          QStringLiteral("txtmerge-cli: 'pl.txt': ASCII, bytes not decoded: %1 "
                                         "(detected: windows-1250)")
                              .arg(lost),
                          QStringLiteral("txtmerge-cli: warning: 'pl.txt': %1 bytes did not decode "
                                         "in ASCII (detected: windows-1250)")
                              .arg(lost),
                          ""}));
}

void TestCli::undecodedBytesAreToldForEachFile_data()
{
    // Files a.txt (ASCII), pl.txt (Polish in windows-1250), u8.txt ("中" in UTF-8: E4 B8 AD, of
    // which GBK reads E4 B8 and not AD) and mark.txt (a UTF-8 mark, then a byte FF that forms
    // nothing); the lines on standard error, %1 standing for the bytes of pl.txt outside ASCII.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("locale");  // a process's; empty for a run in this one (C.UTF-8)
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("a code page that reads no Polish")
        << QStringList{"-e", "ASCII", "a.txt", "pl.txt"} << ""
        << QStringList{"warning: 'pl.txt': %1 bytes did not decode in ASCII (detected: "
                       "windows-1250)"};
    QTest::newRow("UTF-8 read as GBK")
        << QStringList{"-e", "GBK", "u8.txt", "a.txt"} << ""
        << QStringList{"warning: 'u8.txt': 1 byte did not decode in GBK (detected: UTF-8)"};
    QTest::newRow("ANSI, windows-1252") << QStringList{"-e", "ANSI", "u8.txt"} << ""
                                        << QStringList{};
    QTest::newRow("ANSI under a Chinese locale")
        << QStringList{"-e", "ANSI", "u8.txt"} << "zh_CN.UTF-8"
        << QStringList{"warning: 'u8.txt': 1 byte did not decode in ANSI (detected: UTF-8)"};
    QTest::newRow("detected, and still not all decoded")
        << QStringList{"mark.txt", "a.txt", "pl.txt"} << ""
        << QStringList{"warning: 'mark.txt': 1 byte did not decode in UTF-8 (detected: UTF-8)"};
    QTest::newRow("quiet") << QStringList{"-q", "-e", "ASCII", "pl.txt", "mark.txt"} << ""
                           << QStringList{};
    QTest::newRow("quiet and verbose")
        << QStringList{"-q", "--verbose", "-e", "ASCII", "pl.txt"} << ""
        << QStringList{"'pl.txt': ASCII, bytes not decoded: %1 (detected: windows-1250)"};
}

// Bytes that did not decode are told for their file without --verbose: under a Chinese locale
// "ANSI" read UTF-8 files as GBK and wrote '?' for their characters, with status 0 and not a word
// on standard error.
void TestCli::undecodedBytesAreToldForEachFile()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, locale);
    QFETCH(QStringList, lines);
    const QByteArray polish = CodePageEncoding(1250).GetBytes(samples::polish);
    writeBytes(path("a.txt"), "a\n");
    writeBytes(path("pl.txt"), polish);
    writeBytes(path("u8.txt"), "中\n");
    writeBytes(path("mark.txt"), "\xEF\xBB\xBFx\xFFy\n");

    arguments = QStringList{"-o", "out.txt"} + arguments;
    const CliResult result = locale.isEmpty()
                                 ? run(arguments)
                                 : runCli(arguments, m_dir.path(), {}, {{"LANG", locale}});

    QVERIFY(result.finished);
    QCOMPARE(result.exitCode, 0);
    QStringList expected;
    for (const QString& line : lines)
        expected << "txtmerge-cli: " + line.arg(nonAsciiBytes(polish)) + "\n";
    QCOMPARE(QString::fromUtf8(result.err), expected.join(QString()));
}

void TestCli::autoReadsEachFileInItsEncoding_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("auto") << "auto";
    QTest::newRow("the list's own text") << "自动检测";
}

// Three inputs in three encodings, one of them from standard input, are each detected separately
// and come out as one UTF-8 text. Only the first ends in a line break, yet the texts must not run
// together.
void TestCli::autoReadsEachFileInItsEncoding()
{
    QFETCH(QString, name);
    const QString chinese = samples::simplifiedChinese, russian = samples::russian;
    writeBytes(path("gbk.txt"), CodePageEncoding(936).GetBytes(chinese + u'\n'));
    writeBytes(path("u16.txt"), CodePageEncoding(1200).GetBytes("1\n" + chinese));

    const CliResult result = run({"--verbose", "-e", name, "-o", "out.txt", "gbk.txt", "-",
                                  "u16.txt"},
                                 CodePageEncoding(1251).GetBytes(russian));

    QVERIFY(result.finished);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.errLines(),
             QStringList({"txtmerge-cli: 'gbk.txt': GBK, bytes not decoded: 0",
                          "txtmerge-cli: '-': windows-1251, bytes not decoded: 0",
                          "txtmerge-cli: 'u16.txt': UTF-16LE, bytes not decoded: 0", ""}));
    QCOMPARE(readBytes(path("out.txt")), utf8Output({chinese, russian, "1", chinese}));
}

void TestCli::failures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("className");
    QTest::newRow("output folder missing") << "missing folder"
                                           << "EFCreateError";
    QTest::newRow("output is a folder") << "output folder"
                                        << "EFCreateError";
}

void TestCli::failures()
{
    QFETCH(QString, kind);
    QFETCH(QString, className);
    writeBytes(path("a.txt"), "a");
    QString output = path("out.txt");
    QString message;
    if (kind == "missing folder") {
        writeBytes(path("b.txt"), "b");
        output = path("no/such/out.txt");
        // Ends after the full stop and the space, because the reason that follows is the system's
        // own wording; the test below only asks that there is one.
        message = "Cannot create file \"" + output + "\". ";
    } else {
        writeBytes(path("b.txt"), "b");
        output = path("out");
        QVERIFY(QDir(m_dir.path()).mkdir("out"));
        message = "Cannot create file \"" + output + "\". Is a directory";
    }

    const CliResult result = run({"-o", output, path("a.txt"), path("b.txt")});

    QVERIFY(result.finished);
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.out, QByteArray());
    const QStringList lines = result.errLines();
    // The class name, the message and the empty entry after the last line break.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], "ClassName: " + className);
    QCOMPARE(lines[2], QString());
    if (kind == "missing folder") {
        // The system's reason follows the file name.
        QVERIFY2(lines[1].startsWith("Message: " + message) &&
                     lines[1].size() > QString("Message: " + message).size(),
                 qPrintable(lines[1]));
        // The missing folders on the way to the output must not be created.
        QVERIFY(!QFileInfo::exists(path("no")));
    } else {
        QCOMPARE(lines[1], "Message: " + message);
        // Nothing may be left inside the folder that was named as the output.
        QVERIFY(QDir(output).isEmpty());
    }
}

// A book for standard output is made whole in a file of no name: it once went to
// $TMPDIR/stdout.epub, which any user could read, redirect with a link, or block with a folder.
void TestCli::bookForStandardOutputIsSpooledPrivately()
{
    writeBytes(path("a.txt"), "第1章\n一句。\n");
    QVERIFY(QDir(m_dir.path()).mkpath("spool/stdout.epub"));
    QVERIFY(QFile::link(path("victim"), path("spool/stdout.epub.tmp")));
    const auto spoolEntries = [&] {
        return QDir(path("spool")).entryList(QDir::AllEntries | QDir::System | QDir::Hidden |
                                             QDir::NoDotAndDotDot);
    };
    const QStringList before = spoolEntries();
    const QStringList arguments{"--epub", "-e", "UTF-8", "-o", "-", "a.txt"};

    // Qt's GUI module, which draws the cover, makes its runtime folder in $TMPDIR when the
    // session names none: here the session does, as a desktop's does.
    QVERIFY(QDir(m_dir.path()).mkpath("runtime"));
    QVERIFY(QFile::setPermissions(path("runtime"), QFile::ReadOwner | QFile::WriteOwner |
                                                       QFile::ExeOwner));
    const CliResult made = runCli(arguments, m_dir.path(), {},
                                  {{"TMPDIR", path("spool")}, {"XDG_RUNTIME_DIR", path("runtime")}});

    QVERIFY(made.finished);
    QCOMPARE(made.err, QByteArray());
    QCOMPARE(made.exitCode, 0);
    QVERIFY(made.out.startsWith("PK\x03\x04"));
    QCOMPARE(spoolEntries(), before);
    QVERIFY(!QFileInfo::exists(path("victim")));

    // A spool folder that is not there is named, with the system's reason.
    const CliResult failed = runCli(arguments, m_dir.path(), {}, {{"TMPDIR", path("missing")}});
    QVERIFY(failed.finished);
    QCOMPARE(failed.exitCode, 1);
    QCOMPARE(failed.out, QByteArray());
    QCOMPARE(failed.errLines().value(0), "ClassName: EFCreateError");
    QVERIFY2(failed.errLines().value(1).startsWith("Message: Cannot create file \"" +
                                                   path("missing") + "\". No such file"),
             failed.err.constData());
}

void TestCli::existingOutputIsReplaced()
{
    writeBytes(path("in.txt"), "new");
    // Far longer than the new content, so that bytes left over from the old file would show.
    writeBytes(path("out.txt"), QByteArray(10000, 'x'));

    const CliResult result = run({"-e", "UTF-8", "-o", path("out.txt"), path("in.txt")});

    QVERIFY(result.finished);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(readBytes(path("out.txt")), utf8Output({"new"}));
}

void TestCli::interruptLeavesTheOutput_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("status");
    // The statuses follow the shell's custom of 128 plus the signal's number: 2 for SIGINT, 15 for
    // SIGTERM.
    QTest::newRow("SIGINT") << int(SIGINT) << 130;
    QTest::newRow("SIGTERM") << int(SIGTERM) << 143;
}

// Ctrl+C or a kill in the middle of a merge stops it cleanly: the previous output stays as it
// was and no temporary file or spill folder is left.
void TestCli::interruptLeavesTheOutput()
{
    QFETCH(int, signal);
    QFETCH(int, status);
    QByteArray text;
    text.reserve(20 << 20);
    // 7919 and 1000003 have no common factor, so the first 1,000,003 lines are all different and
    // the remaining 499,997 repeat earlier ones. The product reaches about 1.2e10, which is why it
    // is worked out in 64 bits.
    for (int i = 0; i < 1500000; ++i)
        text.append("line ").append(QByteArray::number(qint64(i) * 7919 % 1000003)).append('\n');
    writeBytes(m_dir.filePath("big.txt"), text);
    writeBytes(m_dir.filePath("out.txt"), "previous");
    // Taken before the start, so that the comparison at the end also covers hidden files and
    // folders.
    const QStringList before = QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden |
                                                            QDir::NoDotAndDotDot);
    QProcess process;
    process.setProcessEnvironment(pinnedEnvironment());
    process.setWorkingDirectory(m_dir.path());
    // On the disk with a tiny memory, so the run lasts; it is under way once its temporary
    // output shows beside the target.
    startBuiltProgram(process, cliPath,
                      {"-o", "out.txt", "-e", "UTF-8", "--delete-repeat", "--memory-limit", "1M",
                       "big.txt", "big.txt", "big.txt"});
    QVERIFY(process.waitForStarted());
    // A signal sent earlier could arrive before the program is ready to handle it, and the test
    // would then say nothing about a merge under way.
    QTRY_VERIFY_WITH_TIMEOUT(
        !QDir(m_dir.path()).entryList({".out.txt.txtmerge-*"}, QDir::Files | QDir::Hidden).isEmpty(),
        30000);
    QCOMPARE(::kill(pid_t(process.processId()), signal), 0);
    QVERIFY(process.waitForFinished(30000));
    // A normal exit with the status above means that the program caught the signal and ended by
    // itself; one killed by the signal would count as a crash.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), status);
    QCOMPARE(readBytes(m_dir.filePath("out.txt")), QByteArray("previous"));
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             before);
}

// A run killed outright cannot clean up: the previous output stays as it was, and what it
// leaves is named as this program's. The next merge into that folder removes those, but not the
// files of a merge still running there, however old they look.
void TestCli::killedRunIsCleanedUpByTheNextButNotARunningOne()
{
    QByteArray text;
    text.reserve(20 << 20);
    for (int i = 0; i < 1500000; ++i)
        text.append("line ").append(QByteArray::number(qint64(i) * 7919 % 1000003)).append('\n');
    writeBytes(m_dir.filePath("big.txt"), text);
    writeBytes(m_dir.filePath("small.txt"), "new\n");
    writeBytes(m_dir.filePath("out.txt"), "previous");
    // Lists both the temporary outputs and the folders a run makes, whatever output they belong
    // to, because the output's name is part of theirs.
    const auto ours = [&] {
        return QDir(m_dir.path()).entryList({".*.txtmerge-*"}, QDir::AllEntries | QDir::Hidden);
    };
    // Both long runs are alike but for the output's name, and that name is how their leftovers are
    // told apart below. The three passes over the big file under a tiny memory limit keep them
    // busy long enough.
    const auto startLong = [&](QProcess& process, const QString& output) {
        process.setProcessEnvironment(pinnedEnvironment());
        process.setWorkingDirectory(m_dir.path());
        startBuiltProgram(process, cliPath,
                          {"-o", output, "-e", "UTF-8", "--delete-repeat", "--memory-limit", "1M",
                           "big.txt", "big.txt", "big.txt"});
    };

    QProcess killed;
    startLong(killed, "out.txt");
    QVERIFY(killed.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(!QDir(m_dir.path()).entryList({".out.txt.txtmerge-??????"},
                                                           QDir::Files | QDir::Hidden).isEmpty(),
                             30000);
    QCOMPARE(::kill(pid_t(killed.processId()), SIGKILL), 0);
    QVERIFY(killed.waitForFinished(30000));
    // SIGKILL cannot be caught, so the program has no chance to tidy up, unlike in the interrupt
    // test.
    QCOMPARE(killed.exitStatus(), QProcess::CrashExit);
    QCOMPARE(readBytes(m_dir.filePath("out.txt")), QByteArray("previous"));
    const QStringList left = ours();
    // Without leftovers the rest of the test would prove nothing.
    QVERIFY(!left.isEmpty());
    for (const QString& name : left)
        QVERIFY2(name.startsWith(".out.txt.txtmerge-"), qPrintable(name));

    // Started for QProcess too: the blocking run below handles none of this one's events, and
    // it once still said Starting when asked.
    QProcess running;
    startLong(running, "live.txt");
    QVERIFY(running.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(!QDir(m_dir.path()).entryList({".live.txt.txtmerge-??????"},
                                                           QDir::Files | QDir::Hidden).isEmpty(),
                             30000);
    // Remembered now, because the files of the live run have to be recognised by name after the
    // next merge has cleaned up.
    const QStringList live = ours().filter(".live.txt.");
    // As if all of them had lain there a while: only the lock tells the live ones apart.
    const struct timespec longAgo[2] = {{std::time(nullptr) - 3600, 0},
                                        {std::time(nullptr) - 3600, 0}};
    // Sets the access and change times of every entry, dead and live, one hour back, so that age
    // cannot be what spares the live ones. A link would be changed itself, not its target.
    for (const QString& name : ours())
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(m_dir.filePath(name)).constData(),
                             longAgo, AT_SYMLINK_NOFOLLOW), 0);

    // Writes to the same output as the killed run, in the folder where the live run is still at
    // work on live.txt.
    const CliResult next = runCli({"-o", "out.txt", "-e", "UTF-8", "small.txt"}, m_dir.path());
    QCOMPARE(next.exitCode, 0);
    QVERIFY(readBytes(m_dir.filePath("out.txt")).endsWith("new\r\n"));
    QCOMPARE(running.state(), QProcess::Running);
    const QStringList after = ours();
    // Each file the live run had before is still there, while nothing of the killed one remains.
    for (const QString& name : live)
        QVERIFY2(after.contains(name), qPrintable(name));
    QVERIFY2(after.filter(".out.txt.").isEmpty(), qPrintable(after.join(' ')));

    // The live run is ended in an orderly way and removes its own files, so the folder holds none
    // at the end.
    QCOMPARE(::kill(pid_t(running.processId()), SIGTERM), 0);
    QVERIFY(running.waitForFinished(30000));
    QVERIFY(ours().isEmpty());
}

// Under a memory limit the removal goes on on the disk; the output is the same.
void TestCli::memoryLimitGivesTheSameBytes()
{
    QByteArray text;
    // 300,000 lines with only 100,003 different numbers, so each line occurs about three times and
    // the removal has much to drop and to remember.
    for (int i = 0; i < 300000; ++i)
        text.append('w').append(QByteArray::number(qint64(i) * 7919 % 100003)).append('\n');
    writeBytes(m_dir.filePath("a.txt"), text);
    // Starts a third of the way into the first file, possibly in the middle of a line, so nearly
    // all of its lines are repeats from the file before.
    writeBytes(m_dir.filePath("b.txt"), text.mid(text.size() / 3));
    const QStringList common{"-e", "UTF-8", "--delete-repeat", "--add-file-name", "a.txt",
                             "b.txt"};
    const CliResult free = runCli(QStringList{"-o", "free.txt"} + common, m_dir.path());
    const CliResult limited =
        runCli(QStringList{"-o", "limited.txt", "--memory-limit", "1M"} + common, m_dir.path());
    QCOMPARE(free.exitCode, 0);
    QCOMPARE(limited.exitCode, 0);
    // Compared with an unlimited run rather than a fixed text: which occurrence is kept and the
    // order of the lines must not depend on the limit.
    QCOMPARE(readBytes(m_dir.filePath("limited.txt")), readBytes(m_dir.filePath("free.txt")));
    // A limit that is not a size is a usage error.
    QCOMPARE(runCli({"-o", "x.txt", "--memory-limit", "lots", "a.txt"}, m_dir.path()).exitCode, 2);
}

// Under `ulimit -v` the removal spills to the disk before the address space runs out, and the
// run succeeds; it once took the system's free memory for its budget and ran out.
void TestCli::addressSpaceLimitMakesTheRemovalSpill()
{
    if (!qEnvironmentVariableIsEmpty("TXTMERGE_TEST_EMULATOR"))
        QSKIP("qemu-user does not hold the program to an address-space limit");
#ifdef TXTMERGE_ASAN
    QSKIP("the address sanitizer does not start under an address-space limit");
#endif
    QByteArray text, expected("\xEF\xBB\xBF");
    // Each line is 30 bytes, so five million make 150,000,000 bytes, which fits in the 150 MiB
    // reserved.
    text.reserve(150 << 20);
    for (qint64 i = 0; i < 5'000'000; ++i) {
        // The modulus is a prime far above the number of lines, so no number occurs twice. The
        // removal has to remember every line and may drop none. Padding to ten digits keeps the
        // lines equally long.
        const QByteArray number = QByteArray::number(i * 7919 % 1000000007);
        text.append("line ").append(number.rightJustified(10, '0')).append(" distinct text\n");
    }
    // replace() changes a copy, so text keeps its LF line ends for the input file, while the
    // expected output has CR LF behind the preamble.
    expected.append(QByteArray(text).replace("\n", "\r\n"));
    writeBytes(path("distinct.txt"), text);
    text.clear();
    QProcess shell;
    shell.setProcessEnvironment(pinnedEnvironment());
    shell.setWorkingDirectory(m_dir.path());
    // The limit is in KiB, so 614400 is 600 MiB. The program starts only if the limit could be
    // set, and exec puts it in the shell's place, so the status read below is its own.
    shell.start("bash", {"-c", R"(ulimit -v 614400 &&
                                  exec "$0" -e UTF-8 -o out.txt --delete-repeat distinct.txt)",
                         cliPath});
    QVERIFY(shell.waitForFinished(120'000));
    QCOMPARE(shell.readAllStandardError(), QByteArray());
    QCOMPARE(shell.exitCode(), 0);
    QVERIFY(readBytes(path("out.txt")) == expected);
}

namespace {

// The bytes an archive's chapter files hold, uncompressed.
qint64 textBytesOfBook(const QString& book)
{
    qint64 total = 0;
    unzFile zip = unzOpen64(QFile::encodeName(book).constData());
    // A book that cannot be opened gives -1, which fails the size check in the caller.
    if (!zip)
        return -1;
    // Ends at the first status that is not UNZ_OK, which is the normal end of the list but also an
    // error on the way.
    for (int at = unzGoToFirstFile(zip); at == UNZ_OK; at = unzGoToNextFile(zip)) {
        char name[256];
        unz_file_info64 info;
        unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        // Adds up the sizes recorded in the archive without unpacking anything. The sum covers the
        // chapter files whole, their markup included.
        if (QByteArray(name).startsWith("EPUB/text/"))
            total += qint64(info.uncompressed_size);
    }
    unzClose(zip);
    return total;
}

} // namespace

namespace {

// The inputs of the memory-limit table, made once each: large enough that what a merge keeps
// of them shows against a limit of 32M.
QString memoryInput(const QString& folder, const QString& kind)
{
    const QString name = folder + u'/' + kind + QStringLiteral(".txt");
    if (QFileInfo::exists(name))
        return name;
    QByteArray text;
    text.reserve(64 << 20);
    if (kind == "distinct") { // 48 MB of lines that each come once
        for (qint64 i = 0; i < 1'500'000; ++i)
            text.append("line ")
                .append(QByteArray::number(i * 7919 % 1000000007).rightJustified(10, '0'))
                .append(" distinct text\n");
    } else if (kind == "chinese") { // 24 MB of Simplified Chinese to convert
        const QByteArray words[] = {"鼠标", "软件", "信息", "打印机", "内存", "头发", "后来"};
        for (qint64 i = 0; i < 400'000; ++i) {
            text.append("第").append(QByteArray::number(i)).append("行：");
            for (int w = 0; w < 6; ++w)
                text.append(words[(i * 7 + w * 3) % 7]);
            text.append("。\n");
        }
    } else if (kind == "headings") { // 1.2 M chapters, each a distinct paragraph
        for (qint64 i = 1; i <= 1'200'000; ++i)
            text.append("第")
                .append(QByteArray::number(i))
                .append("章 标题\n正文 ")
                .append(QByteArray::number(i * 7919 % 1000000007))
                .append("\n");
    } else if (kind == "short") { // 12 M lines of a letter: the heading rule's sample at its
                                  // fullest, 256,000 lines held
        text = QByteArray("a\n").repeated(12'000'000);
    } else if (kind == "longline") { // one line of 64 MB
        text.append("开始\n").append(QByteArray("字").repeated(22'000'000)).append("\n结束\n");
    }
    writeBytes(name, text);
    return name;
}

} // namespace

void TestCli::memoryLimitHoldsTheWholeProcess_data()
{
    // An option that changes what a merge holds in memory has its row here.
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("limitMiB");
    QTest::newRow("text") << "distinct" << QStringList() << "out.txt" << 32;
    QTest::newRow("text, removal") << "distinct" << QStringList{"--delete-repeat"} << "out.txt" << 32;
    // A book draws its cover with Qt's painter and fonts: they hold about 10 MB more.
    QTest::newRow("book") << "distinct" << QStringList() << "out.epub" << 48;
    QTest::newRow("book, removal") << "distinct" << QStringList{"--delete-repeat"} << "out.epub" << 48;
    QTest::newRow("auto detection") << "chinese" << QStringList{"-e", "auto"} << "out.txt" << 32;
    QTest::newRow("conversion") << "chinese" << QStringList{"--convert", "s2t"} << "out.txt" << 32;
    QTest::newRow("conversion, book") << "chinese" << QStringList{"--convert", "s2t"} << "out.epub" << 48;
    QTest::newRow("book, embedded font")
        << "chinese" << QStringList{"--font", "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"}
        << "out.epub" << 48;
    QTest::newRow("many headings, a series of six books")
        << "headings" << QStringList{"--split-every", "200000"} << "out.epub" << 56;
    QTest::newRow("many headings, book, removal")
        << "headings" << QStringList{"--delete-repeat"} << "out.epub" << 48;
    QTest::newRow("many headings, book, removal by chapter")
        << "headings" << QStringList{"--delete-repeat", "--repeat-scope", "chapter"} << "out.epub"
        << 48;
    // Room for a worker a shard: the removal's shards side by side, their spill's buckets
    // judged at once and read back in segments (with three processors or more).
    QTest::newRow("text, removal, shards side by side")
        << "distinct" << QStringList{"--delete-repeat"} << "out.txt" << 96;
    QTest::newRow("book, removal, shards side by side")
        << "distinct" << QStringList{"--delete-repeat"} << "out.epub" << 96;
    QTest::newRow("one long line") << "longline" << QStringList() << "out.txt" << 32;
    QTest::newRow("one long line, book") << "longline" << QStringList() << "out.epub" << 48;
    QTest::newRow("one long line, rules report")
        << "longline" << QStringList{"--rules-report"} << "out.epub" << 48;
    QTest::newRow("one long line, converted, rules report")
        << "longline" << QStringList{"--rules-report", "--convert", "s2t"} << "out.epub" << 48;
    QTest::newRow("short lines, book") << "short" << QStringList() << "out.epub" << 48;
    const QStringList presets{"--cleanup-rules", "watermarks", "--cleanup-rules",
                              "title-suffixes"};
    QTest::newRow("cleanup, conversion") << "chinese" << presets + QStringList{"--convert", "s2t"}
                                         << "out.txt" << 32;
    QTest::newRow("cleanup, book, removal")
        << "chinese" << presets + QStringList{"--delete-repeat"} << "out.epub" << 48;
    QTest::newRow("cleanup, one long line") << "longline" << presets << "out.txt" << 32;
    QTest::newRow("cleanup, one long line, book") << "longline" << presets << "out.epub" << 48;
}

// --memory-limit is what the whole process peaks at, buffers included, within 8 MiB: once a
// text merge with removal under 32M peaked at 100 MiB, a book at 274 MiB, its removal holding
// every first occurrence in memory, a conversion at 53.8 MB, a book's headings after the
// removal spilled at 291 MB, and a line of 180 MB at 365 MB. A book runs under a
// QGuiApplication, whose cover it draws: 10 MiB more that no plan can take back, so its rows
// are held from 48M; a series draws each book's cover while the text goes on: from 56M.
void TestCli::memoryLimitHoldsTheWholeProcess()
{
    QFETCH(QString, input);
    QFETCH(QStringList, options);
    QFETCH(QString, output);
    QFETCH(int, limitMiB);
    if (!qEnvironmentVariableIsEmpty("TXTMERGE_TEST_EMULATOR"))
        QSKIP("under qemu-user the peak is the emulator's");
#ifdef TXTMERGE_ASAN
    QSKIP("the address sanitizer's shadow memory is not the program's");
#endif
    const QString file = memoryInput(m_memoryInputs.path(), input);
    QProcess timed;
    timed.setProcessEnvironment(pinnedEnvironment());
    timed.setWorkingDirectory(m_dir.path());
    QStringList arguments{"-f",  "%M", cliPath, "-q", "-e", "UTF-8", "--memory-limit",
                          QStringLiteral("%1M").arg(limitMiB), "-o", output,  file};
    arguments += options;
    timed.start("/usr/bin/time", arguments);
    QVERIFY(timed.waitForFinished(120'000));
    QCOMPARE(timed.exitCode(), 0);
    const qint64 peakKiB = timed.readAllStandardError().trimmed().split('\n').last().toLongLong();
    QVERIFY2(peakKiB > 0 && peakKiB <= (limitMiB + 8) * 1024, qPrintable(QString::number(peakKiB)));
    if (options.contains(QStringLiteral("--rules-report"))) {
        QVERIFY(!QFileInfo::exists(path(output)));
        return;
    }
    // The whole text is there.
    // A series is its books, out (1).epub, out (2).epub …
    qint64 written = 0;
    if (options.contains(QStringLiteral("--split-every"))) {
        for (int book = 1; QFileInfo::exists(path(QStringLiteral("out (%1).epub").arg(book)));
             ++book)
            written += textBytesOfBook(path(QStringLiteral("out (%1).epub").arg(book)));
    } else {
        written = output.endsWith(".epub") ? textBytesOfBook(path(output))
                                           : QFileInfo(path(output)).size();
    }
    QVERIFY2(written > QFileInfo(file).size() / 2, qPrintable(QString::number(written)));
}

void TestCli::checkChapters_data()
{
    // Files in order as "NAME=TEXT" (NAME relative to the working folder); the lines printed.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<int>("exitCode");
    // Nothing to report means no output at all and status 0.
    QTest::newRow("whole")
        << QStringList{"a.txt=第1章\n甲", "b.txt=第2章\n乙"} << QByteArray() << 0;
    // The numbers run 1, 2, 5, 2, with Chinese and Arabic numerals counted alike. Chapters 3 and 4
    // are missing after sub/b.txt, 2 comes after 5, 2 occurs twice, and the two files hold the
    // same text although one has CR LF and a final line break. The "missing" line gives the first
    // and last number of the gap and the file before it.
    QTest::newRow("each kind, files as given")
        << QStringList{"a.txt=第1章\n甲", "sub/b.txt=第二章\n乙", "c.txt=第5章\n丙",
                       "d.txt=第二章\r\n乙\r\n"}
        << QByteArray("missing\t3\t4\tsub/b.txt\n"
                      "order\t2\td.txt\t5\n"
                      "repeated\t2\tsub/b.txt\td.txt\n"
                      "same\tsub/b.txt\td.txt\n")
        << 3;
    // Numbers carry their volume, so 1.2 is missing between 1.1 and 1.3, and starting again at 1
    // in the second volume is no fault. The last file names no volume and counts as 2.2, which
    // follows 2.1.
    QTest::newRow("volumes")
        << QStringList{"1.txt=第一卷 第1章", "2.txt=第一卷 第3章", "3.txt=第二卷 第1章",
                       "4.txt=第2章"}
        << QByteArray("missing\t1.2\t1.2\t1.txt\n") << 3;
}

void TestCli::checkChapters()
{
    QFETCH(QStringList, files);
    QFETCH(QByteArray, out);
    QFETCH(int, exitCode);
    QStringList arguments{"--check-chapters"};
    QStringList topFiles;  // nothing is written beside them
    for (const QString& file : files) {
        // Splits at the first "=" only, so the text may itself contain that sign.
        const QString name = file.section(u'=', 0, 0);
        if (!name.contains(u'/'))
            topFiles << name;
        // For a name without a folder the path is ".", which exists already, so this works for
        // both kinds.
        QVERIFY(QDir(m_dir.path()).mkpath(QFileInfo(name).path()));
        writeBytes(path(name), file.section(u'=', 1).toUtf8());
        arguments << name;
    }

    const CliResult result = run(arguments);

    QVERIFY(result.finished);
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.out, out);
    QCOMPARE(result.exitCode, exitCode);
    // The listing is sorted by name, so a row has to give its files outside subfolders in name
    // order, as the rows above do.
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), topFiles);
}

void TestCli::rulesReport_data()
{
    // Files as "NAME=TEXT", options before them; what the report prints.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("out");
    const QString filler = QString(1100, u'文') + u'\n';
    QTest::newRow("one file, levels from kinds")
        << QStringList{"a.txt=书名\n第一卷 风起\n第1章 甲\n" + filler + "第1节 子\n" + filler +
                       "第2章 乙\n第九部队出发了。\n"}
        << QStringList{"-o", "b.epub"}
        << QByteArray("rule\tb.epub\t第N章 卷N 序章\t3\n"
                      "heading\ta.txt\t2\t1\t第一卷 风起\n"
                      "heading\ta.txt\t3\t2\t第1章 甲\n"
                      "heading\ta.txt\t5\t3\t第1节 子\n"
                      "heading\ta.txt\t7\t2\t第2章 乙\n");
    QTest::newRow("chapter files, lines counted in each")
        << QStringList{"a.txt=\n1、起\n" + filler, "b.txt=2、承\n" + filler}
        << QStringList{"-o", "b.epub"}
        << QByteArray("rule\tb.epub\t1、标题\t2\n"
                      "heading\ta.txt\t2\t1\t1、起\n"
                      "heading\tb.txt\t1\t1\t2、承\n");
    QTest::newRow("no heading found")
        << QStringList{"a.txt=只有正文。\n"} << QStringList{"-o", "b.epub"}
        << QByteArray("rule\tb.epub\t\t0\n");
    QTest::newRow("a tab and a backslash in a heading, by a pattern")
        << QStringList{"a.txt=== a\tb\\c ==\n正文\n"}
        << QStringList{"-o", "b.epub", "--chapter-pattern", "^=="}
        << QByteArray("rule\tb.epub\t--chapter-pattern\t1\n"
                      "heading\ta.txt\t1\t1\t== a\\tb\\\\c ==\n");
    // A line longer than a piece comes in parts, and counts once.
    QTest::newRow("a line of 9 MB between two headings")
        << QStringList{"a.txt=第1章 开始\n" + QString(9 << 20, u'x') + "\n第2章 后来\n"}
        << QStringList{"-o", "b.epub"}
        << QByteArray("rule\tb.epub\t第N章 卷N 序章\t1\n"
                      "heading\ta.txt\t1\t1\t第1章 开始\n"
                      "heading\ta.txt\t3\t1\t第2章 后来\n");
    QTest::newRow("a text has no headings")
        << QStringList{"a.txt=第1章\n"} << QStringList{"-o", "b.txt"} << QByteArray();
    // The cleanup's changes come as it makes them, before the book chooses its rule; the
    // headings keep their lines' numbers as read, past the lines it took out.
    QTest::newRow("cleanup lines, headings counted as read")
        << QStringList{"a.txt=ＵＵ看書 ｗｗw.ｕukanshu.ｃom\n第1章 甲（求月票）\n第1章 甲\n" + filler +
                       "第2章 乙\n"}
        << QStringList{"-o", "b.epub", "--cleanup-rules", "watermarks", "--cleanup-rules",
                       "title-suffixes", "--drop-repeated-title"}
        << QByteArray("cleanup\ta.txt\t1\tUU看書\tＵＵ看書 ｗｗw.ｕukanshu.ｃom\t\n"
                      "cleanup\ta.txt\t2\t括号里的求票加更\t第1章 甲（求月票）\t第1章 甲\n"
                      "cleanup\ta.txt\t3\t--drop-repeated-title\t第1章 甲\t\n"
                      "rule\tb.epub\t第N章 卷N 序章\t2\n"
                      "heading\ta.txt\t2\t1\t第1章 甲\n"
                      "heading\ta.txt\t5\t1\t第2章 乙\n");
    QTest::newRow("cleanup lines of a text")
        << QStringList{"a.txt=正文。本章未完，请点击下一页继续阅读\n"}
        << QStringList{"-o", "b.txt", "--cleanup-rules", "watermarks"}
        << QByteArray("cleanup\ta.txt\t1\t本章未完\t正文。本章未完，请点击下一页继续阅读\t正文。\n");
}

// --rules-report prints what the rules find and writes nothing: no book, no temporary file.
void TestCli::rulesReport()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, options);
    QFETCH(QByteArray, out);
    QStringList arguments = options + QStringList{"-e", "UTF-8", "--rules-report"};
    QStringList names;
    for (const QString& file : files) {
        const QString name = file.section(u'=', 0, 0);
        writeBytes(path(name), file.section(u'=', 1).toUtf8());
        arguments << name;
        names << name;
    }
    const CliResult result = run(arguments);
    QVERIFY(result.finished);
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.out, out);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), names);
}

// A heading rule built to backtrack gives up on the line it cannot settle, which stays a
// paragraph; the rule is told once, with the file and the line, and the book is made.
void TestCli::ruleRunningPastItsLimitIsToldOnce()
{
    writeBytes(path("rules.json"),
               R"([{"name": "回溯", "rule": "^(a|aa)+$|^第\\d+章", "enable": true}])");
    const QByteArray slow = QByteArray(60, 'a') + "b\n";
    writeBytes(path("a.txt"), "第1章\n" + slow + "第2章\n" + slow + "正文\n");
    QElapsedTimer timer;
    timer.start();
    const CliResult result =
        run({"-e", "UTF-8", "-o", "b.epub", "--heading-rules", "rules.json", "a.txt"});
    QVERIFY(result.finished);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.err, QByteArray("txtmerge-cli: warning: the rule '回溯' ran past its time or "
                                    "stack limit at 'a.txt' line 2; such lines stay as they "
                                    "are\n"));
    QVERIFY(QFileInfo(path("b.epub")).size() > 0);
    QVERIFY2(timer.elapsed() < 30'000, qPrintable(QString::number(timer.elapsed())));
}

// The same findings that give status 3 under --check-chapters are only warnings in a merge: it
// ends with 0 and writes every file, the copy included. With -q the warnings go away and the
// output stays the same.
void TestCli::chapterProblemsWarnAndTheMergeGoesOn()
{
    writeBytes(path("1.txt"), "第1章\n甲\n");
    writeBytes(path("3.txt"), "第3章\n丙\n");
    writeBytes(path("copy.txt"), "第3章\n丙\n");
    const QStringList arguments{"-e", "UTF-8", "-o", "out.txt", "1.txt", "3.txt", "copy.txt"};
    const QByteArray merged = utf8Output({"第1章", "甲", "第3章", "丙", "第3章", "丙"});

    const CliResult warned = run(arguments);
    QVERIFY(warned.finished);
    QCOMPARE(warned.exitCode, 0);
    QCOMPARE(warned.out, QByteArray());
    QCOMPARE(warned.err, QByteArray("txtmerge-cli: warning: chapter 2 missing after '1.txt'\n"
                                    "txtmerge-cli: warning: chapter 3 in both '3.txt' and "
                                    "'copy.txt'\n"
                                    "txtmerge-cli: warning: '3.txt' and 'copy.txt' hold the "
                                    "same text\n"));
    QCOMPARE(readBytes(path("out.txt")), merged);

    // Removed so that the output checked at the end can only come from the quiet run.
    QVERIFY(QFile::remove(path("out.txt")));
    const CliResult quiet = run(QStringList{"-q"} + arguments);
    QVERIFY(quiet.finished);
    QCOMPARE(quiet.exitCode, 0);
    QCOMPARE(quiet.err, QByteArray());
    QCOMPARE(readBytes(path("out.txt")), merged);
}

void TestCli::conversionEqualsOpenCc_data()
{
    QTest::addColumn<QString>("conversion");
    QTest::addColumn<QString>("locale");  // whose "ANSI" code page the row's encoding is
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<int>("codePage");  // of the input and the output
    QTest::addColumn<QString>("text");
    const QString simplified = QStringLiteral("第一章 鼠标和软件的信息\n　　头发、面条，后来“发现”了秘密。\n"
                                              "A line of ASCII.\n\n香港的巴士，冲凉。\n");
    const QString traditional = QStringLiteral("第一章 滑鼠與軟體\n　　頭髮、麵條，後來「發現」了祕密。\n"
                                               "A line of ASCII.\n\n裏面，著名，計程車。\n");
    QTest::newRow("s2twp, UTF-8") << "s2twp" << "C.UTF-8" << "UTF-8" << 65001 << simplified;
    QTest::newRow("t2s, UTF-8") << "t2s" << "C.UTF-8" << "UTF-8" << 65001 << traditional;
    QTest::newRow("s2hk, UTF-16") << "s2hk" << "C.UTF-8" << "Unicode" << 1200 << simplified;
    // The locale makes ANSI mean code page 936 here and 950 in the next row, so the conversion is
    // also tried through the two Chinese code pages and not only through Unicode.
    QTest::newRow("t2s, GBK") << "t2s" << "zh_CN.UTF-8" << "ANSI" << 936 << traditional;
    QTest::newRow("t2tw, Big5") << "t2tw" << "zh_TW.UTF-8" << "ANSI" << 950 << traditional;
}

// The merged text, converted, is what OpenCC's command line makes of the same text, in each
// output encoding that holds it; CR LF input lines are lines like any other.
void TestCli::conversionEqualsOpenCc()
{
    QFETCH(QString, conversion);
    QFETCH(QString, locale);
    QFETCH(QString, encoding);
    QFETCH(int, codePage);
    QFETCH(QString, text);
    // The expected text is made by the installed opencc program, so without it there is nothing to
    // compare with.
    if (QStandardPaths::findExecutable(QStringLiteral("opencc")).isEmpty())
        QSKIP("OpenCC's command line (package opencc) is not installed");
    const TextEncoding& codes = CodePageEncoding(codePage);
    QString crlf = text;
    crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    writeBytes(path("a.txt"), codes.GetBytes(text));
    writeBytes(path("b.txt"), codes.GetBytes(crlf));
    // The two inputs hold the same text and differ only in their line ends, so merged they equal
    // the text written twice. That is what opencc is given, as UTF-8 whatever the encoding of the
    // row.
    writeBytes(path("plain.txt"), (text + text).toUtf8());

    const CliResult result = runCli({"-q", "-e", encoding, "--convert", conversion, "-o", "out.txt",
                                     "a.txt", "b.txt"},
                                    m_dir.path(), {}, {{"LANG", locale}});
    QVERIFY(result.finished);
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.exitCode, 0);

    QProcess opencc;
    opencc.start(QStringLiteral("opencc"), {"-c", conversion + QStringLiteral(".json"), "-i",
                                            path("plain.txt"), "-o", path("expected.txt")});
    QVERIFY(opencc.waitForFinished(60'000));
    QCOMPARE(opencc.exitCode(), 0);
    // Empty lines are dropped here and in the merged text below, so only lines with content are
    // compared.
    const QStringList expected =
        QString::fromUtf8(readBytes(path("expected.txt"))).split(u'\n', Qt::SkipEmptyParts);
    QString merged = codes.GetString(readBytes(path("out.txt")));
    // The Unicode outputs begin with a preamble, which opencc's result is not expected to have, so
    // it is taken off before the comparison.
    if (merged.startsWith(QChar(0xFEFF)))
        merged.remove(0, 1);
    QVERIFY2(!merged.contains(u'?'), qPrintable(merged));  // the encoding holds every character
    QCOMPARE(merged.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts), expected);
    QVERIFY(merged != text + text);
}

// Lines equal once converted are repeats; a book's titles, from its headings, its files' names
// and its own name, are converted with its text.
void TestCli::conversionComesBeforeRemovalAndTitles()
{
    // The first line becomes 頭髮, the same as the second, so only one of the two remains. If the
    // removal came before the conversion, both would still be there.
    writeBytes(path("1.txt"), "头发\n頭髮\nx\n");
    const CliResult removed = run({"-q", "-e", "UTF-8", "--convert", "s2t", "--delete-repeat",
                                   "-o", "out.txt", "1.txt"});
    QCOMPARE(removed.exitCode, 0);
    QCOMPARE(readBytes(path("out.txt")), utf8Output({"頭髮", "x"}));

    // The three sources of a title: this file has no heading, so its name is used; the next has
    // one in its text; and the book takes its title from its own file name, without the brackets
    // 《》.
    writeBytes(path("第一章 头发.txt"), "开头的一段。\n");
    writeBytes(path("2.txt"), "第二章 面条\n后来。\n");
    const CliResult book = run({"-q", "-e", "UTF-8", "--convert", "s2t", "-o", "《头发》.epub",
                                "第一章 头发.txt", "2.txt"});
    QCOMPARE(book.exitCode, 0);
    QString listed;
    unzFile zip = unzOpen64(QFile::encodeName(path("《头发》.epub")).constData());
    QVERIFY(zip);
    // The short second chapter goes on in the first one's file.
    for (const char* name : {"EPUB/nav.xhtml", "EPUB/content.opf", "EPUB/text/c0001.xhtml"}) {
        // The 1 asks for an exact match of upper and lower case in the name.
        QCOMPARE(unzLocateFile(zip, name, 1), UNZ_OK);
        QCOMPARE(unzOpenCurrentFile(zip), UNZ_OK);
        QByteArray bytes;
        char buffer[4096];
        // Ends at 0, the end of the entry, or at a negative error code. The texts of the three
        // entries are put together, so the checks below do not say which entry a word was found
        // in.
        for (int got; (got = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, got);
        unzCloseCurrentFile(zip);
        listed += QString::fromUtf8(bytes);
    }
    unzClose(zip);
    for (const QString& word : {QStringLiteral("第一章 頭髮"), QStringLiteral("第二章 麪條"),
                                QStringLiteral("<dc:title>頭髮</dc:title>"),
                                QStringLiteral("後來")})
        QVERIFY2(listed.contains(word), qPrintable(word));
    // No unconverted form may be left in the navigation, the book's data or the chapter.
    QVERIFY(!listed.contains(QStringLiteral("头发")));
}

// Characters a conversion makes that the output's code page cannot hold (Simplified ones in
// Big5) are written as "?", and said: per file with --verbose, all together as a warning.
void TestCli::charactersTheOutputCannotHoldAreCounted()
{
    const TextEncoding& big5 = CodePageEncoding(950);
    const QString traditional = QStringLiteral("頭髮，後來。\n麵條與軟體\n");
    writeBytes(path("a.txt"), big5.GetBytes(traditional));
    // Plain ASCII loses nothing, so the report on this file must not mention characters that were
    // not encoded.
    writeBytes(path("b.txt"), big5.GetBytes(QStringLiteral("ASCII only\n")));
    const QMap<QString, QString> taiwan{{"LANG", "zh_TW.UTF-8"}};

    const CliResult result = runCli({"--verbose", "-e", "ANSI", "--convert", "t2s", "-o",
                                     "out.txt", "a.txt", "b.txt"},
                                    m_dir.path(), {}, taiwan);
    QCOMPARE(result.exitCode, 0);
    // What the program wrote as "?", told apart from the text's own: each converted character
    // that Big5 has no bytes for.
    const QString merged = big5.GetString(readBytes(path("out.txt")));
    qsizetype lost = 0;
    // The source text has no question mark of its own, so each one in the output stands for a lost
    // character. The expected messages are built from this count.
    for (const QChar c : merged)
        lost += c == u'?';
    // Makes sure that the conversion really produced characters Big5 lacks; with none lost the
    // messages below would be of another form.
    QVERIFY(lost >= 3);
    QCOMPARE(result.errLines(),
             QStringList({QStringLiteral("txtmerge-cli: 'a.txt': ANSI, bytes not decoded: 0, "
                                         "characters not encoded: %1").arg(lost),
                          "txtmerge-cli: 'b.txt': ANSI, bytes not decoded: 0",
                          QStringLiteral("txtmerge-cli: warning: %1 characters that ANSI cannot "
                                         "hold were written as '?'").arg(lost),
                          ""}));

    // The loss does not change the status, and with -q it is not reported.
    const CliResult quiet = runCli({"-q", "-e", "ANSI", "--convert", "t2s", "-o", "out.txt",
                                    "a.txt", "b.txt"},
                                   m_dir.path(), {}, taiwan);
    QCOMPARE(quiet.exitCode, 0);
    QCOMPARE(quiet.err, QByteArray());
}

void TestCli::cleanupTakesOutJunkAndNothingElse_data()
{
    // a.txt as a downloader leaves it: a watermark of mixed widths, a page note, a title with a
    // plea for votes, the title again as the text's first line, CR LF and LF line ends.
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("lines");
    const QStringList presets{"--cleanup-rules", "watermarks", "--cleanup-rules",
                              "title-suffixes"};
    QTest::newRow("presets") << presets
                             << QStringList{"第一章 风起", "第一章 风起", "", "　　他走了。",
                                            "　　她来了。", "", "第二章 雨", "正文。"};
    QTest::newRow("presets, repeated title dropped")
        << presets + QStringList{"--drop-repeated-title"}
        << QStringList{"第一章 风起", "", "　　他走了。", "　　她来了。", "", "第二章 雨", "正文。"};
    QTest::newRow("a file of the user's, by its path")
        << QStringList{"--cleanup-rules", "./mine.json"}
        << QStringList{"第一章 风起", "第一章 风起", "", "　　他走了。",
                       "ＵＵ看書 ｗｗw.ｕukanshu.ｃom", "　　她来了。本章未完，请点击下一页继续阅读", "",
                       "第二章 雨", "正文。"};
}

// A deleted watermark leaves no gap and no other line changes, byte for byte; the junk at a
// line's end goes and the line stays.
void TestCli::cleanupTakesOutJunkAndNothingElse()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, lines);
    writeBytes(path("a.txt"), "第一章 风起（求月票）\r\n第一章 风起\n\n　　他走了。\r\n"
                              "ＵＵ看書 ｗｗw.ｕukanshu.ｃom\n　　她来了。本章未完，请点击下一页继续阅读\n"
                              "\n第二章 雨\n正文。");
    writeBytes(path("mine.json"), R"j([{"pattern": "(求月票)", "isRegex": false,
                                        "scopeTitle": true, "scopeContent": false}])j");
    const CliResult result = run(options + QStringList{"-e", "UTF-8", "-o", "out.txt", "a.txt"});
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(readBytes(path("out.txt")), utf8Output(lines));
}

void TestCli::cleanupRulesThatCannotBeUsedStopTheRun_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("malformed") << "malformed"
                               << "invalid cleanup rules: 'bad.json': line 1, column 2: "
                                  "illegal number";
    QTest::newRow("a pattern ICU cannot read")
        << "pattern"
        << "invalid cleanup rules: rule 1 at line 1 of 'bad.json': the pattern: "
           "U_REGEX_MISMATCHED_PAREN at offset 2";
    QTest::newRow("a FIFO") << "FIFO" << "invalid cleanup rules: 'bad.json': Not a regular file";
    QTest::newRow("a link to /dev/zero")
        << "device" << "invalid cleanup rules: 'bad.json': Not a regular file";
}

// A rules file that cannot be used is a usage error naming it and the place; the output is not
// touched, and a FIFO does not hold the run.
void TestCli::cleanupRulesThatCannotBeUsedStopTheRun()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    if (kind == "malformed")
        writeBytes(path("bad.json"), "[x]");
    else if (kind == "pattern")
        writeBytes(path("bad.json"), R"j([{"pattern": "(a"}])j");
    else
        QVERIFY(!makeBadInput(kind, "bad.json").isEmpty());
    writeBytes(path("a.txt"), "a\n");
    writeBytes(path("out.txt"), "before");
    const CliResult result = run({"-o", "out.txt", "--cleanup-rules", "bad.json", "a.txt"});
    QCOMPARE(result.exitCode, 2);
    QCOMPARE(result.errLines().first(), "txtmerge-cli: " + reason);
    QCOMPARE(readBytes(path("out.txt")), QByteArray("before"));
}

// A rule built to backtrack is told once, with the first line it gave up on, and every line it
// gave up on stays as it was; the other rules go on.
void TestCli::backtrackingCleanupRuleIsToldOnce()
{
    writeBytes(path("evil.json"),
               R"j([{"name": "慢", "pattern": "(a+)+$"}, {"pattern": "x", "isRegex": false}])j");
    const QByteArray evil = QByteArray(40, 'a') + "b";
    writeBytes(path("a.txt"), "ok\n" + evil + "\nx\n" + evil + "\n");
    writeBytes(path("b.txt"), evil + "\n");
    const CliResult result =
        run({"-e", "UTF-8", "-o", "out.txt", "--cleanup-rules", "evil.json", "a.txt", "b.txt"});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.errLines(),
             (QStringList{"txtmerge-cli: warning: the rule '慢' ran past its time or stack limit "
                          "at 'a.txt' line 2; such lines stay as they are",
                          ""}));
    QCOMPARE(readBytes(path("out.txt")),
             utf8Output({"ok", QString(evil), QString(evil), QString(evil)}));
}

// A rule that runs past its limits on line after line is given up: it is not tried from a piece
// some way after the one of its tenth such line, and the files before that piece are cleaned,
// those after it not. Where it stops depends on the pieces alone.
void TestCli::backtrackingCleanupRuleIsGivenUp()
{
    writeBytes(path("evil.json"), R"j([{"name": "慢", "pattern": "(a+)+$"}])j");
    const QByteArray evil = QByteArray(40, 'a') + "b";
    QStringList arguments{"-e", "UTF-8", "-o", "out.txt", "--cleanup-rules", "evil.json"};
    for (int i = 0; i < 300; ++i) {
        const QString name = QStringLiteral("f%1.txt").arg(i, 3, 10, QChar(u'0'));
        writeBytes(path(name),
                   "n" + QByteArray::number(i) + "\n" + evil + "\naaa\n" + evil + "\n" + evil + "\n");
        arguments << name;
    }
    const CliResult result = run(arguments);
    QCOMPARE(result.exitCode, 0);
    const QStringList told = result.errLines();
    QCOMPARE(told.size(), 3);
    QCOMPARE(told[0], "txtmerge-cli: warning: the rule '慢' ran past its time or stack limit at "
                      "'f000.txt' line 2; such lines stay as they are");
    const QRegularExpression givenUp(
        "^txtmerge-cli: warning: the rule '慢' ran past its limits on 10 lines and is not tried "
        "from 'f(\\d{3}).txt' line 1 on$");
    const QRegularExpressionMatch match = givenUp.match(told[1]);
    QVERIFY2(match.hasMatch(), qPrintable(told[1]));
    const int from = match.captured(1).toInt();
    QVERIFY2(from > 3 && from <= 3 + 64, qPrintable(told[1]));
    QStringList expected;
    for (int i = 0; i < 300; ++i) {
        expected << QStringLiteral("n%1").arg(i) << QString(evil);
        if (i >= from)
            expected << "aaa";
        expected << QString(evil) << QString(evil);
    }
    QCOMPARE(readBytes(path("out.txt")), utf8Output(expected));
}

QTEST_MAIN(TestCli)
#include "tst_cli.moc"
