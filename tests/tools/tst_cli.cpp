#include "TestPaths.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace txtmerge;

namespace {

const QString cliPath = QStringLiteral(TXTMERGE_BIN_DIR "/txtmerge-cli");

struct CliResult
{
    bool finished = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    QStringList errLines() const { return QString::fromUtf8(err).split(u'\n'); }
};

CliResult runCli(const QStringList& arguments, const QString& workingDirectory)
{
    // The locale is pinned so that ANSI is code page 1252.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANGUAGE"})
        environment.remove(name);
    environment.insert("LANG", "C.UTF-8");
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workingDirectory);
    process.start(cliPath, arguments);
    CliResult result;
    result.finished =
        process.waitForFinished(120'000) && process.exitStatus() == QProcess::NormalExit;
    if (!result.finished) {
        process.kill();
        process.waitForFinished();
    }
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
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
    void options_data();
    void options();
    void fileNameLineComesFromTheLastPathPart();
    void nonRegularFilesAreSkippedWithAWarning();
    void failures_data();
    void failures();
    void existingOutputIsReplaced();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    CliResult run(const QStringList& arguments) { return runCli(arguments, m_dir.path()); }
    QTemporaryDir m_dir;
};

void TestCli::initTestCase()
{
    QVERIFY2(QFileInfo(cliPath).isExecutable(), qPrintable(cliPath));
}

void TestCli::init()
{
    QVERIFY(m_dir.isValid());
}

void TestCli::cleanup()
{
    QVERIFY(QDir(m_dir.path()).removeRecursively());
    QVERIFY(QDir().mkpath(m_dir.path()));
}

void TestCli::usageErrors_data()
{
    // IN and OUT stand for an existing input and a new output.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no output") << QStringList{"IN"} << "output";
    QTest::newRow("output without a value") << QStringList{"IN", "-o"} << "-o";
    QTest::newRow("no FILE") << QStringList{"-o", "OUT"} << "no FILE";
    QTest::newRow("encoding in another case")
        << QStringList{"-e", "utf-8", "-o", "OUT", "IN"} << "unknown encoding 'utf-8'";
    QTest::newRow("encoding with a blank")
        << QStringList{"--encoding", "ANSI ", "-o", "OUT", "IN"} << "unknown encoding 'ANSI '";
    QTest::newRow("unknown option") << QStringList{"--bogus", "-o", "OUT", "IN"} << "bogus";
}

void TestCli::usageErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, reason);
    writeBytes(path("in.txt"), "a");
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
    QVERIFY2(lines.size() > 3, result.err.constData());
    QVERIFY2(lines[0].startsWith("txtmerge-cli: ") && lines[0].contains(reason),
             qPrintable(lines[0]));
    QCOMPARE(lines[1], QString());
    QVERIFY2(lines[2].startsWith("Usage: "), qPrintable(lines[2]));
    QVERIFY(result.err.contains("--output"));
    QVERIFY(!QFileInfo::exists(path("out.txt")));
}

void TestCli::help()
{
    for (const char* option : {"--help", "-h"}) {
        const CliResult result = run({option});
        QVERIFY(result.finished);
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.err, QByteArray());
        QVERIFY2(result.out.startsWith("Usage: "), result.out.constData());
        for (const char* text :
             {"-o, --output", "-e, --encoding", "--add-file-name", "--add-blank-line",
              "--delete-repeat", "Unicode big endian", "FILE"})
            QVERIFY2(result.out.contains(text), text);
    }
}

void TestCli::version()
{
    const CliResult result = run({"--version"});
    QVERIFY(result.finished);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.err, QByteArray());
    QVERIFY2(result.out.startsWith("txtmerge-cli ") && result.out.count('\n') == 1,
             result.out.constData());
}

void TestCli::encodings_data()
{
    // The file is read in the encoding given and written in it again. An empty encoding means
    // that no -e is given.
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("output");
    QTest::newRow("default is ANSI 1252")
        << "" << hexBytes("E9 0A 80") << hexBytes("E9 0D 0A 80 0D 0A");
    QTest::newRow("ANSI") << "ANSI" << hexBytes("61 0A 62") << hexBytes("61 0D 0A 62 0D 0A");
    QTest::newRow("ANSI 1252") << "ANSI" << hexBytes("E9 0D 80") << hexBytes("E9 0D 0A 80 0D 0A");
    QTest::newRow("ASCII") << "ASCII" << hexBytes("61 0A 62") << hexBytes("61 0D 0A 62 0D 0A");
    QTest::newRow("ASCII replaces")
        << "ASCII" << hexBytes("61 E9 0A 62") << hexBytes("61 3F 0D 0A 62 0D 0A");
    QTest::newRow("UTF-7") << "UTF-7" << hexBytes("61 0A 62") << hexBytes("61 0D 0A 62 0D 0A");
    QTest::newRow("UTF-7 Chinese")
        << "UTF-7" << QByteArray("+VAhedg-") << QByteArray("+VAhedg\r\n");
    QTest::newRow("UTF-8") << "UTF-8" << hexBytes("61 0A 62")
                           << hexBytes("EF BB BF 61 0D 0A 62 0D 0A");
    QTest::newRow("UTF-8 preamble read") << "UTF-8" << hexBytes("EF BB BF 61 0D 0A 62 0D 0A")
                                         << hexBytes("EF BB BF 61 0D 0A 62 0D 0A");
    QTest::newRow("Unicode") << "Unicode" << hexBytes("FF FE 61 00 0A 00 62 00")
                             << hexBytes("FF FE 61 00 0D 00 0A 00 62 00 0D 00 0A 00");
    QTest::newRow("Unicode big endian")
        << "Unicode big endian" << hexBytes("FE FF 00 61 00 0A 00 62")
        << hexBytes("FE FF 00 61 00 0D 00 0A 00 62 00 0D 00 0A");
}

void TestCli::encodings()
{
    QFETCH(QString, encoding);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, output);
    writeBytes(path("in.txt"), input);
    QStringList arguments{"-o", path("out.txt"), path("in.txt")};
    if (!encoding.isEmpty())
        arguments = QStringList{"-e", encoding} + arguments;

    const CliResult result = run(arguments);

    QVERIFY(result.finished);
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.out, QByteArray());
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(readBytes(path("out.txt")), output);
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
    QTest::newRow("file names") << QStringList{"--add-file-name"} << ab
                                << QStringList{"a", "a", "x", "b", "a", "y"};
    QTest::newRow("separators") << QStringList{"--add-blank-line"} << ab
                                << QStringList{"a", "x", "  ", "a", "y", "  "};
    QTest::newRow("removal") << QStringList{"--delete-repeat"} << ab << QStringList{"a", "x", "y"};
    QTest::newRow("all three") << QStringList{"--delete-repeat", "--add-blank-line",
                                              "--add-file-name"}
                               << ab << QStringList{"a", "x", "  ", "b", "y"};
}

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

void TestCli::nonRegularFilesAreSkippedWithAWarning()
{
    writeBytes(path("real.txt"), "real");
    QVERIFY(QDir(m_dir.path()).mkdir("folder.txt"));
    QCOMPARE(::mkfifo(QFile::encodeName(path("fifo.txt")).constData(), 0600), 0);
    QVERIFY(QFile::link("/dev/zero", path("zero.txt")));
    const QStringList skipped{path("folder.txt"), path("fifo.txt"), path("zero.txt"),
                              path("missing.txt")};

    const CliResult result =
        run(QStringList{"--add-blank-line", "-e", "UTF-8", "-o", path("out.txt"), skipped[0],
                        skipped[1], path("real.txt"), skipped[2], skipped[3]});

    QVERIFY(result.finished);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, QByteArray());
    QCOMPARE(readBytes(path("out.txt")), utf8Output({"real", "  "}));
    QStringList lines = result.errLines();
    QCOMPARE(lines.takeLast(), QString());
    QCOMPARE(lines.size(), skipped.size());
    for (int i = 0; i < skipped.size(); ++i)
        QVERIFY2(lines[i].contains("warning") && lines[i].contains(skipped[i]),
                 qPrintable(lines[i]));
}

void TestCli::failures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("className");
    QTest::newRow("output folder missing") << "missing folder"
                                           << "EFCreateError";
    QTest::newRow("input cannot be opened") << "unreadable"
                                            << "EFOpenError";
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
        message = "Cannot create file \"" + output + "\". ";
    } else {
        if (!makeUnreadable(path("b.txt")))
            QSKIP("no file here can be made unreadable");
        writeBytes(output, "previous");
        message = "Cannot open file \"" + path("b.txt") + "\". Permission denied";
    }

    const CliResult result = run({"-o", output, path("a.txt"), path("b.txt")});

    QVERIFY(result.finished);
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.out, QByteArray());
    const QStringList lines = result.errLines();
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], "ClassName: " + className);
    QCOMPARE(lines[2], QString());
    if (kind == "missing folder") {
        // The system's reason follows the file name.
        QVERIFY2(lines[1].startsWith("Message: " + message) &&
                     lines[1].size() > QString("Message: " + message).size(),
                 qPrintable(lines[1]));
        QVERIFY(!QFileInfo::exists(path("no")));
    } else {
        QCOMPARE(lines[1], "Message: " + message);
        QCOMPARE(readBytes(output), QByteArray("previous"));
    }
}

void TestCli::existingOutputIsReplaced()
{
    writeBytes(path("in.txt"), "new");
    writeBytes(path("out.txt"), QByteArray(10000, 'x'));

    const CliResult result = run({"-e", "UTF-8", "-o", path("out.txt"), path("in.txt")});

    QVERIFY(result.finished);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(readBytes(path("out.txt")), utf8Output({"new"}));
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
