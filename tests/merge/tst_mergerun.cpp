#include "text/EncodingList.h"
#include "base/Errors.h"
#include "merge/FileNameLine.h"
#include "text/LineList.h"
#include "merge/MergeRun.h"
#include "merge/MergeSource.h"
#include "base/RegularFile.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace txtmerge;

namespace {

// The answer at the front of the queue, which moves on while more than one answer is left: a
// list of one answer gives it every time.
template <typename T> T nextAnswer(QList<T>& answers)
{
    return answers.size() > 1 ? answers.takeFirst() : answers.first();
}

// A merge source that hands out fixed rows and options and records what the merge asks for.
class FakeSource final : public MergeSource
{
public:
    struct Row
    {
        QString folder;
        QString name;
    };

    QList<Row> rows;
    QList<bool> addFileName{false};
    QList<bool> addBlankLine{false};
    QList<bool> deleteRepeat{false};
    QStringList encodings{QStringLiteral("UTF-8")};
    QString output;
    // Called with the number of the request (from 1) before the encoding is handed out.
    std::function<void(int)> beforeEncoding;
    // What the source plans at the start, and whether it wants the merged list afterwards.
    std::optional<OutputPlan> plan;
    bool listWanted = true;

    QStringList calls;
    QStringList skipped;

    qsizetype FileCount() override
    {
        calls << QStringLiteral("count");
        return rows.size();
    }
    QString FileFolder(qsizetype index) override
    {
        logRow(index);
        return index < rows.size() ? rows[index].folder : QString();
    }
    QString FileName(qsizetype index) override
    {
        logRow(index);
        return index < rows.size() ? rows[index].name : QString();
    }
    bool AddFileName() override { return answer(QStringLiteral("add-file-name"), addFileName); }
    bool AddBlankLine() override { return answer(QStringLiteral("add-blank-line"), addBlankLine); }
    bool DeleteRepeat() override { return answer(QStringLiteral("delete-repeat"), deleteRepeat); }
    const TextEncoding& GetSelectedEncoding() override
    {
        calls << QStringLiteral("encoding");
        if (beforeEncoding)
            beforeEncoding(++m_encodingRequests);
        return EncodingForListText(nextAnswer(encodings));
    }
    QString OutputPath() override
    {
        calls << QStringLiteral("output");
        return output;
    }
    void Yield() override
    {
        // The removal and the save yield on a time budget; only the yields between rows, which
        // come before the run asks about the removal, are counted.
        if (!calls.contains(QStringLiteral("delete-repeat")))
            calls << QStringLiteral("yield");
    }
    void FileSkipped(const QString& path) override
    {
        calls << QStringLiteral("skipped");
        skipped << path;
    }
    std::optional<OutputPlan> PlannedOutput() override { return plan; }
    bool MergedLinesWanted() override { return listWanted; }

    // Whether the merge asked for the cells of the row at index.
    bool rowRead(qsizetype index) const
    {
        return calls.contains(QStringLiteral("row %1").arg(index));
    }

private:
    void logRow(qsizetype index)
    {
        const QString entry = QStringLiteral("row %1").arg(index);
        if (calls.isEmpty() || calls.last() != entry)
            calls << entry;
    }
    bool answer(const QString& call, QList<bool>& answers)
    {
        calls << call;
        return nextAnswer(answers);
    }

    int m_encodingRequests = 0;
};

struct MergeResult
{
    LineList merged;
    LineList file;
    QString error; // ClassName and Message on two lines; empty on success
};

MergeSource::OutputPlan planOf(const QString& path, const QString& encoding, bool deleteRepeat)
{
    return {path, &EncodingForListText(encoding), deleteRepeat};
}

MergeResult runMerge(FakeSource& source)
{
    MergeResult result;
    result.merged.Add(u"from an earlier run");
    try {
        MergeFiles(source, result.merged, result.file);
    } catch (const Exception& error) {
        result.error = ErrorReportText(error, u'\n');
    }
    return result;
}




} // namespace

class TestMergeRun final : public QObject
{
    Q_OBJECT
private slots:
    void init() { QVERIFY(m_dir.isValid()); }
    void cleanup()
    {
        QVERIFY(QDir(m_dir.path()).removeRecursively() && QDir().mkpath(m_dir.path()));
    }
    void fileNameLine_data();
    void fileNameLine();
    void outputFilePath_data();
    void outputFilePath();
    void workedExample();
    void gatheredLines_data();
    void gatheredLines();
    void entries_data();
    void entries();
    void allRowsSkippedStillWritesTheOutput();
    void optionsAreReadWhenUsed();
    void outputMayBeAnInput();
    void existingOutputIsReplaced();
    void rtfOutputIsTheSameText();
    void inputThatCannotBeOpenedEndsTheRun_data();
    void inputThatCannotBeOpenedEndsTheRun();
    void outputInMissingFolderFailsAfterReadingAll();
    void failedSaveLeavesExistingOutputIntact();
    void removalTakesInFileNameAndSeparatorLines();
    void earlyOutputWritesWhatTheEndWrites_data();
    void earlyOutputWritesWhatTheEndWrites();
    void choicesChangedDuringTheRunWin_data();
    void choicesChangedDuringTheRunWin();
    void earlyOutputFailureLeavesExistingOutputIntact_data();
    void earlyOutputFailureLeavesExistingOutputIntact();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    FakeSource::Row row(const QString& name) const { return {m_dir.path() + u'/', name}; }
    void writeLines(const QString& name, const QByteArray& text) { writeBytes(path(name), text); }
    QTemporaryDir m_dir;
};

void TestMergeRun::fileNameLine_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("line");
    QTest::newRow("Notes.TXT") << "Notes.TXT"
                               << "notes";
    QTest::newRow("Report.Rtf") << "Report.Rtf"
                                << "report";
    QTest::newRow("a.TXT.txt") << "a.TXT.txt"
                               << "a.txt";
    QTest::newRow("b.txt.rtf") << "b.txt.rtf"
                               << "b";
    QTest::newRow("x.txtfile.rtf") << "x.txtfile.rtf"
                                   << "xfile";
    QTest::newRow("Chinese") << "中文.txt"
                             << "中文";
    QTest::newRow("capital outside A to Z") << "ÄBC.TXT"
                                            << "Äbc";
    QTest::newRow(".txt first, then .rtf, once each") << "a.rtf.TXT.rtf"
                                                      << "a.rtf";
    QTest::newRow("other extension") << "Log.md"
                                     << "log.md";
    QTest::newRow("blanks kept") << " A B .txt"
                                 << " a b ";
}

void TestMergeRun::fileNameLine()
{
    QFETCH(QString, name);
    QFETCH(QString, line);
    QCOMPARE(FileNameLine(name), line);
}

void TestMergeRun::outputFilePath_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("path");
    QTest::newRow("plain") << "/home/ann"
                           << "新文件名"
                           << ".txt"
                           << "/home/ann/新文件名.txt";
    QTest::newRow("folder ends in separator") << "/home/ann/"
                                              << "新文件名"
                                              << ".txt"
                                              << "/home/ann//新文件名.txt";
    QTest::newRow("root") << "/"
                          << "out"
                          << ".rtf"
                          << "//out.rtf";
    QTest::newRow("blanks kept") << " /tmp "
                                 << " out "
                                 << ".txt"
                                 << " /tmp / out .txt";
}

void TestMergeRun::outputFilePath()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, extension);
    QFETCH(QString, path);
    QCOMPARE(OutputFilePath(folder, name, extension), path);
}

void TestMergeRun::workedExample()
{
    writeLines("Alpha.TXT", "x\ny\n");
    writeLines("Beta.rtf", "z");
    FakeSource source;
    source.rows = {row("Alpha.TXT"), row("Beta.rtf")};
    source.addFileName = {true};
    source.addBlankLine = {true};
    source.output = OutputFilePath(m_dir.path(), "merged", ".txt");

    const MergeResult result = runMerge(source);

    QCOMPARE(result.error, QString());
    QCOMPARE(readBytes(path("merged.txt")),
             hexBytes("EF BB BF") + "alpha\r\nx\r\ny\r\n  \r\nbeta\r\nz\r\n  \r\n");
    QCOMPARE(linesOf(result.merged), QStringList({"alpha", "x", "y", "  ", "beta", "z", "  "}));
    QCOMPARE(linesOf(result.file), QStringList{"z"});
    QCOMPARE(source.calls,
             QStringList({"count", "yield", "row 0", "encoding", "add-file-name", "add-blank-line",
                          "yield", "row 1", "encoding", "add-file-name", "add-blank-line",
                          "delete-repeat", "output", "encoding"}));
}

void TestMergeRun::gatheredLines_data()
{
    // Three files: a.txt holds "1", "2"; Empty.txt is empty; c.rtf holds "", "3".
    QTest::addColumn<bool>("addFileName");
    QTest::addColumn<bool>("addBlankLine");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("options off") << false << false << QStringList{"1", "2", "", "3"};
    QTest::newRow("file names") << true << false
                                << QStringList{"a", "1", "2", "empty", "c", "", "3"};
    QTest::newRow("separators") << false << true
                                << QStringList{"1", "2", "  ", "  ", "", "3", "  "};
    QTest::newRow("both") << true << true
                          << QStringList{"a", "1", "2", "  ", "empty", "  ", "c", "", "3", "  "};
}

void TestMergeRun::gatheredLines()
{
    QFETCH(bool, addFileName);
    QFETCH(bool, addBlankLine);
    QFETCH(QStringList, lines);
    writeLines("a.txt", "1\r\n2\r\n");
    writeLines("Empty.txt", "");
    writeLines("c.rtf", "\n3");
    FakeSource source;
    source.rows = {row("a.txt"), row("Empty.txt"), row("c.rtf")};
    source.addFileName = {addFileName};
    source.addBlankLine = {addBlankLine};
    source.output = path("out.txt");

    const MergeResult result = runMerge(source);

    QCOMPARE(result.error, QString());
    QCOMPARE(readBytes(path("out.txt")), utf8Output(lines));
    QCOMPARE(linesOf(result.merged), lines);
}

void TestMergeRun::entries_data()
{
    // Each row names one entry, listed between two regular files.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("read");
    QTest::newRow("missing file") << "missing" << false;
    QTest::newRow("folder named x.txt") << "folder" << false;
    QTest::newRow("FIFO named f.txt") << "fifo" << false;
    QTest::newRow("link to /dev/zero named z.txt") << "device link" << false;
    QTest::newRow("link to a missing file") << "dangling link" << false;
    QTest::newRow("row gone during the run") << "gone" << false;
    QTest::newRow("link to a regular file") << "file link" << true;
}

void TestMergeRun::entries()
{
    QFETCH(QString, kind);
    QFETCH(bool, read);
    writeLines("first.txt", "1");
    writeLines("last.txt", "2");
    writeLines("target.data", "linked");
    FakeSource source;
    source.rows = {row("first.txt"), row("entry.txt"), row("last.txt")};
    const QString entry = path("entry.txt");
    if (kind == "folder")
        QVERIFY(QDir(m_dir.path()).mkdir("entry.txt"));
    else if (kind == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(entry).constData(), 0600), 0);
    else if (kind == "device link")
        QVERIFY(QFile::link("/dev/zero", entry));
    else if (kind == "dangling link")
        QVERIFY(QFile::link(path("nowhere.txt"), entry));
    else if (kind == "file link")
        QVERIFY(QFile::link(path("target.data"), entry));
    else if (kind == "gone")
        source.rows[1] = {}; // what the window hands out for a removed row
    source.addFileName = {true};
    source.addBlankLine = {true};
    source.output = path("out.txt");

    const MergeResult result = runMerge(source);

    QCOMPARE(result.error, QString());
    QStringList lines{"first", "1", "  "};
    if (read)
        lines << "entry"
              << "linked"
              << "  ";
    lines << "last"
          << "2"
          << "  ";
    QCOMPARE(readBytes(path("out.txt")), utf8Output(lines));
    QCOMPARE(source.skipped, read ? QStringList{} : QStringList{kind == "gone" ? "" : entry});
    QVERIFY(source.rowRead(2));
}

void TestMergeRun::allRowsSkippedStillWritesTheOutput()
{
    for (const QString& encoding : {"UTF-8", "ANSI"}) {
        FakeSource source;
        source.rows = {row("deleted1.txt"), row("deleted2.txt")};
        source.addFileName = {true};
        source.addBlankLine = {true};
        source.encodings = {encoding};
        source.output = path("out.txt");

        const MergeResult result = runMerge(source);

        QCOMPARE(result.error, QString());
        QCOMPARE(readBytes(path("out.txt")), EncodingForListText(encoding).preamble());
        QCOMPARE(result.merged.Count(), 0);
        QCOMPARE(source.calls, QStringList({"count", "yield", "row 0", "skipped", "yield", "row 1",
                                            "skipped", "delete-repeat", "output", "encoding"}));
    }
}

void TestMergeRun::optionsAreReadWhenUsed()
{
    // The same bytes in three files, read as UTF-8, then as ANSI, then as UTF-8 again; the
    // options change from file to file and the encoding once more before the save.
    const QByteArray eAcute = "\xC3\xA9";
    for (const QString& name : {"one.txt", "two.txt", "three.txt"})
        writeLines(name, eAcute);
    FakeSource source;
    source.rows = {row("one.txt"), row("two.txt"), row("three.txt")};
    source.encodings = {"UTF-8", "ANSI", "UTF-8", "Unicode"};
    source.addFileName = {true, false, true};
    source.addBlankLine = {false, true, false};
    source.output = path("out.txt");

    const MergeResult result = runMerge(source);

    QCOMPARE(result.error, QString());
    const QStringList lines{"one", "é", "Ã©", "  ", "three", "é"};
    QCOMPARE(linesOf(result.merged), lines);
    QByteArray expected = hexBytes("FF FE");
    for (const QString& line : lines)
        expected += QByteArray(reinterpret_cast<const char*>(line.utf16()), line.size() * 2) +
                    hexBytes("0D 00 0A 00");
    QCOMPARE(readBytes(path("out.txt")), expected);
}

void TestMergeRun::outputMayBeAnInput()
{
    writeLines("a.txt", "a1\na2");
    writeLines("b.txt", "b1");
    FakeSource source;
    source.rows = {row("a.txt"), row("b.txt")};
    source.addFileName = {true};
    source.output = path("a.txt");

    const MergeResult result = runMerge(source);

    QCOMPARE(result.error, QString());
    QCOMPARE(readBytes(path("a.txt")), utf8Output({"a", "a1", "a2", "b", "b1"}));
}

void TestMergeRun::existingOutputIsReplaced()
{
    writeLines("in.txt", "new");
    writeLines("out.txt", QByteArray(10000, 'x'));
    FakeSource source;
    source.rows = {row("in.txt")};
    source.output = path("out.txt");

    QCOMPARE(runMerge(source).error, QString());
    QCOMPARE(readBytes(path("out.txt")), utf8Output({"new"}));
}

void TestMergeRun::rtfOutputIsTheSameText()
{
    writeLines("a.rtf", "{\\rtf1 plain}\n");
    writeLines("b.txt", "b");
    QByteArray outputs[2];
    const QString extensions[2] = {".txt", ".rtf"};
    for (int i = 0; i < 2; ++i) {
        FakeSource source;
        source.rows = {row("a.rtf"), row("b.txt")};
        source.addFileName = {true};
        source.output = OutputFilePath(m_dir.path(), "out", extensions[i]);
        QCOMPARE(runMerge(source).error, QString());
        outputs[i] = readBytes(path("out" + extensions[i]));
    }
    QCOMPARE(outputs[0], utf8Output({"a", "{\\rtf1 plain}", "b", "b"}));
    QCOMPARE(outputs[1], outputs[0]);
}

void TestMergeRun::inputThatCannotBeOpenedEndsTheRun_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("outputExists");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("readAhead");
    for (const bool readAhead : {false, true}) {
        const char* mode = readAhead ? ", next file read ahead" : "";
        QTest::addRow("deleted just before it is read%s", mode)
            << "deleted" << false << "No such file or directory" << readAhead;
        QTest::addRow("unreadable, output exists%s", mode)
            << "unreadable" << true << "Permission denied" << readAhead;
    }
}

void TestMergeRun::inputThatCannotBeOpenedEndsTheRun()
{
    QFETCH(QString, kind);
    QFETCH(bool, outputExists);
    QFETCH(QString, reason);
    QFETCH(bool, readAhead);
    writeLines("a.txt", "a");
    writeLines("c.txt", "c");
    const QString bad = path("b.txt");
    FakeSource source;
    source.rows = {row("a.txt"), row("b.txt"), row("c.txt")};
    source.output = path("out.txt");
    if (readAhead) {
        source.plan = planOf(source.output, "UTF-8", false);
        source.listWanted = false;
    }
    if (kind == "deleted") {
        writeLines("b.txt", "b");
        source.beforeEncoding = [bad](int request) {
            if (request == 2)
                QFile::remove(bad);
        };
    } else if (!makeUnreadable(bad)) {
        QSKIP("no file here can be made unreadable");
    }
    if (outputExists)
        writeLines("out.txt", "previous");

    const MergeResult result = runMerge(source);

    QCOMPARE(result.error,
             "ClassName: EFOpenError\nMessage: Cannot open file \"" + bad + "\". " + reason);
    QVERIFY(source.rowRead(1));
    QVERIFY(!source.rowRead(2));
    QVERIFY(!source.calls.contains("output"));
    if (!readAhead)
        QCOMPARE(linesOf(result.merged), QStringList{"a"});
    if (outputExists)
        QCOMPARE(readBytes(path("out.txt")), QByteArray("previous"));
    else
        QVERIFY(!QFileInfo::exists(path("out.txt")));
}

void TestMergeRun::outputInMissingFolderFailsAfterReadingAll()
{
    writeLines("a.txt", "a");
    writeLines("b.txt", "b");
    const QString output = path("no/such/folder/out.txt");
    FakeSource source;
    source.rows = {row("a.txt"), row("b.txt")};
    source.addBlankLine = {true};
    source.output = output;

    const MergeResult result = runMerge(source);

    const QString prefix =
        "ClassName: EFCreateError\nMessage: Cannot create file \"" + output + "\". ";
    QVERIFY2(result.error.startsWith(prefix) && result.error.size() > prefix.size(),
             qPrintable(result.error));
    QVERIFY(source.rowRead(1));
    QCOMPARE(linesOf(result.merged), QStringList({"a", "  ", "b", "  "}));
    QVERIFY(!QFileInfo::exists(path("no")));
}

void TestMergeRun::failedSaveLeavesExistingOutputIntact()
{
    const QByteArray previous = "the previous output\r\n";
    writeLines("out.txt", previous);
    writeLines("big.txt", (QByteArray(999, 'x') + '\n').repeated(2000)); // 2 MB
    writeLines("small.txt", "s");
    const QStringList filesBefore = QDir(m_dir.path()).entryList(QDir::Files);
    FakeSource source;
    source.rows = {row("small.txt"), row("big.txt")};
    source.output = path("out.txt");

    MergeResult result;
    {
        FileSizeLimit diskFull(1 << 20);
        QVERIFY(diskFull.active());
        result = runMerge(source);
    }

    QCOMPARE(result.error, QStringLiteral("ClassName: EWriteError\nMessage: Stream write error"));
    QCOMPARE(result.merged.Count(), 2001);
    QCOMPARE(readBytes(path("out.txt")), previous);
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), filesBefore); // no temporary left
}

void TestMergeRun::removalTakesInFileNameAndSeparatorLines()
{
    // Gathered: a, b, a, "", "  ", b, a, c, "", "  ". The name line of b.txt repeats a line of
    // a.txt, and the second separator repeats the first.
    writeLines("a.txt", "b\na\n\n");
    writeLines("b.txt", "a\nc\n\n");
    FakeSource source;
    source.rows = {row("a.txt"), row("b.txt")};
    source.addFileName = {true};
    source.addBlankLine = {true};
    source.deleteRepeat = {true};
    source.output = path("out.txt");

    const MergeResult result = runMerge(source);

    QCOMPARE(result.error, QString());
    const QStringList lines{"a", "b", "", "  ", "c"};
    QCOMPARE(linesOf(result.merged), lines);
    QCOMPARE(readBytes(path("out.txt")), utf8Output(lines));
    QCOMPARE(source.calls.mid(source.calls.indexOf("delete-repeat")),
             QStringList({"delete-repeat", "output", "encoding"}));
}

void TestMergeRun::earlyOutputWritesWhatTheEndWrites_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<bool>("deleteRepeat");
    QTest::addColumn<bool>("listWanted");
    for (const QString encoding : {"UTF-8", "Unicode", "ANSI"}) {
        for (const bool deleteRepeat : {false, true}) {
            for (const bool listWanted : {true, false}) {
                QTest::addRow("%s, removal %s, list %s", qPrintable(encoding),
                              deleteRepeat ? "on" : "off", listWanted ? "wanted" : "dropped")
                    << encoding << deleteRepeat << listWanted;
            }
        }
    }
}

// Planned or not, wanted afterwards or not, the merge writes the same file; the list is the
// same whenever it is wanted. The files repeat lines within and across each other, the output
// is also the last input, and one file holds a lone surrogate.
void TestMergeRun::earlyOutputWritesWhatTheEndWrites()
{
    QFETCH(QString, encoding);
    QFETCH(bool, deleteRepeat);
    QFETCH(bool, listWanted);
    const QByteArray big = QByteArray("first\n") + QByteArray("line\n").repeated(3000) +
                           QByteArray(300'000, 'y') + "\n中文\nfirst\n";
    auto writeInputs = [&] {
        writeLines("a.txt", big);
        writeLines("b.txt", "b\nfirst\nline\n\n");
        writeBytes(path("c.txt"), hexBytes("61 00 00 D8 0A 00 61 00"));  // "a", lone D800; "a"
        writeLines("out.txt", "x\nb\n");
    };
    QList<FakeSource::Row> rows{row("a.txt"), row("b.txt"), row("c.txt"), row("out.txt")};
    QList<QString> encodings{encoding, encoding, "Unicode", encoding, encoding};

    auto makeSource = [&] {
        FakeSource source;
        source.rows = rows;
        source.addFileName = {true};
        source.addBlankLine = {true};
        source.deleteRepeat = {deleteRepeat};
        source.encodings = encodings;
        source.output = path("out.txt");
        return source;
    };
    writeInputs();
    FakeSource reference = makeSource();
    const MergeResult expected = runMerge(reference);
    QCOMPARE(expected.error, QString());
    const QByteArray expectedBytes = readBytes(path("out.txt"));

    writeInputs();
    FakeSource planned = makeSource();
    planned.plan = planOf(path("out.txt"), encoding, deleteRepeat);
    planned.listWanted = listWanted;
    const MergeResult result = runMerge(planned);
    QCOMPARE(result.error, QString());
    QVERIFY(readBytes(path("out.txt")) == expectedBytes);
    // Writing early yields on a time budget: only the questions are compared.
    const auto questions = [](QStringList calls) {
        calls.removeAll(QStringLiteral("yield"));
        return calls;
    };
    QStringList plannedCalls = questions(planned.calls), referenceCalls = questions(reference.calls);
    if (listWanted) {
        QCOMPARE(linesOf(result.merged), linesOf(expected.merged));
    } else {
        // A source with fixed answers is asked for the next file ahead: the same questions, each
        // as often, in another order.
        plannedCalls.sort();
        referenceCalls.sort();
    }
    QCOMPARE(plannedCalls, referenceCalls);
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files),
             QStringList({"a.txt", "b.txt", "c.txt", "out.txt"}));
}

void TestMergeRun::choicesChangedDuringTheRunWin_data()
{
    QTest::addColumn<QString>("finalName");
    QTest::addColumn<QString>("finalEncoding");
    QTest::addColumn<bool>("finalDeleteRepeat");
    QTest::addColumn<bool>("plannedDeleteRepeat");
    QTest::newRow("output renamed") << "other.txt" << "UTF-8" << true << true;
    QTest::newRow("encoding changed") << "out.txt" << "Unicode" << true << true;
    QTest::newRow("removal turned off") << "out.txt" << "UTF-8" << false << true;
    QTest::newRow("removal turned on") << "out.txt" << "UTF-8" << true << false;
}

// A window's choices may change while the merge yields: what is asked at the end decides, and
// the file written early leaves no trace.
void TestMergeRun::choicesChangedDuringTheRunWin()
{
    QFETCH(QString, finalName);
    QFETCH(QString, finalEncoding);
    QFETCH(bool, finalDeleteRepeat);
    QFETCH(bool, plannedDeleteRepeat);
    writeLines("a.txt", "a\nb\na\n");
    writeLines("b.txt", "b\nc\n");
    FakeSource source;
    source.rows = {row("a.txt"), row("b.txt")};
    source.deleteRepeat = {finalDeleteRepeat};
    source.encodings = {"UTF-8", "UTF-8", finalEncoding};
    source.output = path(finalName);
    source.plan = planOf(path("out.txt"), "UTF-8", plannedDeleteRepeat);

    const MergeResult result = runMerge(source);

    QCOMPARE(result.error, QString());
    const QStringList lines =
        finalDeleteRepeat ? QStringList{"a", "b", "c"} : QStringList{"a", "b", "a", "b", "c"};
    QCOMPARE(linesOf(result.merged), lines);
    QByteArray expected = EncodingForListText(finalEncoding).preamble();
    for (const QString& line : lines)
        expected += EncodingForListText(finalEncoding).GetBytes(line + "\r\n");
    QCOMPARE(readBytes(path(finalName)), expected);
    QStringList files{"a.txt", "b.txt", finalName};
    files.sort();
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), files);
}

void TestMergeRun::earlyOutputFailureLeavesExistingOutputIntact_data()
{
    QTest::addColumn<bool>("deleteRepeat");
    QTest::addColumn<bool>("listWanted");
    QTest::newRow("falls back to the save at the end") << false << true;
    QTest::newRow("list dropped as it goes") << false << false;
    QTest::newRow("list thinned as it goes") << true << false;
}

// A disk that fills while the output is written early: the run ends with EWriteError, either
// at once or from the save at the end, and the previous output stays as it was.
void TestMergeRun::earlyOutputFailureLeavesExistingOutputIntact()
{
    QFETCH(bool, deleteRepeat);
    QFETCH(bool, listWanted);
    const QByteArray previous = "the previous output\r\n";
    writeLines("out.txt", previous);
    for (const QString& name : {"big1.txt", "big2.txt", "big3.txt"}) {
        QByteArray lines;  // 1 MB of lines, no two alike
        for (int i = 0; i < 1000; ++i)
            lines += name.toLatin1() + QByteArray::number(i) + QByteArray(990, 'x') + '\n';
        writeLines(name, lines);
    }
    const QStringList filesBefore = QDir(m_dir.path()).entryList(QDir::Files);
    FakeSource source;
    source.rows = {row("big1.txt"), row("big2.txt"), row("big3.txt")};
    source.deleteRepeat = {deleteRepeat};
    source.output = path("out.txt");
    source.plan = planOf(path("out.txt"), "UTF-8", deleteRepeat);
    source.listWanted = listWanted;

    MergeResult result;
    {
        FileSizeLimit diskFull(1 << 20);
        QVERIFY(diskFull.active());
        result = runMerge(source);
    }

    QCOMPARE(result.error, QStringLiteral("ClassName: EWriteError\nMessage: Stream write error"));
    QCOMPARE(readBytes(path("out.txt")), previous);
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), filesBefore); // no temporary left
}

QTEST_GUILESS_MAIN(TestMergeRun)
#include "tst_mergerun.moc"
