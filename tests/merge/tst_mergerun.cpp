#include "base/Errors.h"
#include "base/WorkerThreads.h"
#include "encoding/CodePageEncodings.h"
#include "encoding/EncodingList.h"
#include "encoding/TextEncoding.h"
#include "io/SafeFileWriter.h"
#include "merge/FileNameLine.h"
#include "merge/MergeControl.h"
#include "merge/MergeJob.h"
#include "merge/MergeRun.h"
#include "rules/CleanupRules.h"
#include "rules/ReplaceRuleFile.h"
#include "SampleTexts.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace txtmerge;

namespace {

// What became of one run. A cancelled run has an empty error as well, so success means that the
// error is empty and cancelled is false.
struct MergeResult
{
    QString error; // ClassName and Message on two lines; empty on success
    bool cancelled = false;
    QStringList skipped;
};

// Runs a merge and turns its outcome into values that can be compared. The control lives inside
// this function, so hooks may refer to it during the run but not afterwards.
MergeResult runMerge(const MergeJob& job, const std::function<void(MergeControl&)>& setUp = {})
{
    MergeResult result;
    MergeControl control;
    // Set before setUp is called, so that setUp could put its own handler in place of this one.
    control.fileSkipped = [&result](const QString& path) { result.skipped << path; };
    if (setUp)
        setUp(control);
    // Cancelling is told apart from failing: MergeCancelled has its own handler and leaves no
    // error text.
    try {
        MergeFiles(job, control);
    } catch (const Exception& error) {
        result.error = ErrorReportText(error, u'\n');
    } catch (const MergeCancelled&) {
        result.cancelled = true;
    }
    return result;
}

// The names of this process's threads as the system shows them (top -H, gdb).
QStringList threadNames()
{
    QStringList names;
    for (const QString& task :
         QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (comm.open(QIODevice::ReadOnly))
            names << QString::fromUtf8(comm.readAll().trimmed());
    }
    return names;
}

// Sets LC_ALL (the locale's "ANSI" code page, and detection's preference) until the returned
// guard goes.
auto useLocale(const QByteArray& locale)
{
    // If LC_ALL was not set, it is put back as an empty value, which the C library treats as
    // unset.
    const QByteArray old = qgetenv("LC_ALL");
    qputenv("LC_ALL", locale);
    // The caller must keep the guard in a named variable; a discarded one would restore the locale
    // at once. The old value is captured by copy, as this function's own variable is gone by then.
    return qScopeGuard([old] { qputenv("LC_ALL", old); });
}

// Lines of text with repeats, some long, some empty, in several scripts.
QStringList randomLines(quint32 seed, int count)
{
    // The same seed gives the same lines, so two runs can be compared and a failure repeats.
    QRandomGenerator random(seed);
    const QStringList pieces{"a", "b", "第", "章", "é", "  ", "x"};
    QStringList lines;
    for (int i = 0; i < count; ++i) {
        QString line;
        // About one line in eight has up to 299 pieces, the others up to 11. Length 0 gives empty
        // lines, and short lines from only seven pieces give many repeats.
        const int length = random.bounded(8) == 0 ? random.bounded(300) : random.bounded(12);
        for (int j = 0; j < length; ++j)
            line += pieces[random.bounded(pieces.size())];
        lines << line;
    }
    return lines;
}

} // namespace

class TestMergeRun final : public QObject
{
    Q_OBJECT
private slots:
    void init() { QVERIFY(m_dir.isValid()); }
    void cleanup()
    {
        SafeFileWriter::setDataSyncForTests({});
        for (const QFileInfo& entry : QDir(m_dir.path())
                                          .entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                         QDir::Hidden | QDir::System)) {
            if (entry.isDir())
                QDir(entry.filePath()).removeRecursively();
            else
                QFile::remove(entry.filePath());
        }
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
    void outputMayBeAnInput();
    void existingOutputIsReplaced();
    void rtfOutputIsTheSameText();
    void outputThatIsALinkIsWrittenThrough_data();
    void outputThatIsALinkIsWrittenThrough();
    void linkInASharedFolderIsFollowedOnlyWhenTrusted_data();
    void linkInASharedFolderIsFollowedOnlyWhenTrusted();
    void unreadableInputEndsTheRun_data();
    void unreadableInputEndsTheRun();
    void outputInMissingFolder();
    void unreadableInputIsReportedBeforeMissingFolder();
    void failedWriteLeavesExistingOutputIntact();
    void failedSyncLeavesExistingOutputIntact();
    void folderWithoutRoomForTemporaryFile();
    void removalTakesInFileNameAndSeparatorLines();
    void removalOnDiskMatchesRemovalInMemory_data();
    void removalOnDiskMatchesRemovalInMemory();
    void cancelAtEachStageLeavesNothing_data();
    void cancelAtEachStageLeavesNothing();
    void progressCountsTheFiles();
    void progressThroughASplitStaysBelowFullUntilCommitted();
    void inputPastFourGiBIsCountedWhole();
    void mixedEncodingsAreEachDetected_data();
    void mixedEncodingsAreEachDetected();
    void undecodableBytesAreCounted_data();
    void undecodableBytesAreCounted();
    void convertedBookRunsOnePoolOfNamedThreads();
    void perFileCountsHoldAfterASpill();
    void longLinesComeInPartsWithTheSameBytes_data();
    void longLinesComeInPartsWithTheSameBytes();
    void cleanupCountsLinesAcrossPiecesAndFiles();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // The folder is given with its closing slash, ready for the name to follow directly.
    MergeJob::Input row(const QString& name) const
    {
        return {.folder = m_dir.path() + u'/', .name = name};
    }
    void writeLines(const QString& name, const QByteArray& text) { writeBytes(path(name), text); }
    // Fills in what each run needs and leaves the options at their defaults, so a test sets just
    // those it is about.
    MergeJob job(const QStringList& names, const QString& output,
                 const QString& encoding = QStringLiteral("UTF-8")) const
    {
        MergeJob job;
        for (const QString& name : names)
            job.files << row(name);
        job.outputPath = output;
        // The job keeps only the address, which works because EncodingForListText gives a
        // reference to an encoding and not a copy.
        job.encoding = &EncodingForListText(encoding);
        return job;
    }
    // Every entry of the folder, hidden ones included.
    QStringList folderEntries() const
    {
        // Sorted by name, so lists taken before and after a run can be compared directly.
        return QDir(m_dir.path())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                       QDir::Name);
    }
    QTemporaryDir m_dir;
};

// The name is put in lower case, A to Z only; then the first ".txt" in it is removed, then the
// first ".rtf". The rows below pin down the order and the limits of these steps.
void TestMergeRun::fileNameLine_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("line");
    QTest::newRow("Notes.TXT") << "Notes.TXT"
                               << "notes";
    QTest::newRow("Report.Rtf") << "Report.Rtf"
                                << "report";
    // In lower case this is "a.txt.txt". One ".txt" is removed and the other stays.
    QTest::newRow("a.TXT.txt") << "a.TXT.txt"
                               << "a.txt";
    QTest::newRow("b.txt.rtf") << "b.txt.rtf"
                               << "b";
    // The extension is removed wherever it stands, not just at the end: "x.txtfile.rtf" loses
    // ".txt" in the middle and then ".rtf", which leaves "xfile".
    QTest::newRow("x.txtfile.rtf") << "x.txtfile.rtf"
                                   << "xfile";
    QTest::newRow("Chinese") << "中文.txt"
                             << "中文";
    // Ä lies outside A to Z and keeps its case, while B and C become small.
    QTest::newRow("capital outside A to Z") << "ÄBC.TXT"
                                            << "Äbc";
    // "a.rtf.txt.rtf" loses ".txt" and becomes "a.rtf.rtf", then loses one ".rtf". The removal is
    // not repeated, so "a.rtf" remains.
    QTest::newRow(".txt first, then .rtf, once each") << "a.rtf.TXT.rtf"
                                                      << "a.rtf";
    // Other extensions are kept and only put in lower case.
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
    // A slash is put between folder and name even when the folder ends in one. The doubled slash
    // names the same file.
    QTest::newRow("folder ends in separator") << "/home/ann/"
                                              << "新文件名"
                                              << ".txt"
                                              << "/home/ann//新文件名.txt";
    QTest::newRow("root") << "/"
                          << "out"
                          << ".rtf"
                          << "//out.rtf";
    // Blanks may be part of a real name, so neither folder nor name is trimmed.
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
    // One file ends in a line break and the other does not; both give whole lines in the output.
    writeLines("Alpha.TXT", "x\ny\n");
    writeLines("Beta.rtf", "z");
    MergeJob merge = job({"Alpha.TXT", "Beta.rtf"}, OutputFilePath(m_dir.path(), "merged", ".txt"));
    merge.addFileName = true;
    merge.addBlankLine = true;

    QCOMPARE(runMerge(merge).error, QString());
    // The preamble comes once, at the start. Each file gives its name line, its lines and a
    // separator of two blanks, and the separator follows the last file too.
    QCOMPARE(readBytes(path("merged.txt")),
             hexBytes("EF BB BF") + "alpha\r\nx\r\ny\r\n  \r\nbeta\r\nz\r\n  \r\n");
}

void TestMergeRun::gatheredLines_data()
{
    // Three files: a.txt holds "1", "2"; Empty.txt is empty; c.rtf holds "", "3".
    QTest::addColumn<bool>("addFileName");
    QTest::addColumn<bool>("addBlankLine");
    QTest::addColumn<QStringList>("lines");
    // The empty line that opens c.rtf is a line like any other and stays, while Empty.txt adds
    // nothing.
    QTest::newRow("options off") << false << false << QStringList{"1", "2", "", "3"};
    QTest::newRow("file names") << true << false
                                << QStringList{"a", "1", "2", "empty", "c", "", "3"};
    QTest::newRow("separators") << false << true
                                << QStringList{"1", "2", "  ", "  ", "", "3", "  "};
    // An empty file was still read, so it gets its name line and its separator with nothing
    // between them.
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
    // Starts with a break, so its first line is empty and its last one has no break.
    writeLines("c.rtf", "\n3");
    MergeJob merge = job({"a.txt", "Empty.txt", "c.rtf"}, path("out.txt"));
    merge.addFileName = addFileName;
    merge.addBlankLine = addBlankLine;

    QCOMPARE(runMerge(merge).error, QString());
    QCOMPARE(readBytes(path("out.txt")), utf8Output(lines));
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
    QTest::newRow("link to a regular file") << "file link" << true;
}

// The odd entry stands between two regular files, so the test shows both that it is skipped and
// that the run goes on to the file after it.
void TestMergeRun::entries()
{
    QFETCH(QString, kind);
    QFETCH(bool, read);
    writeLines("first.txt", "1");
    writeLines("last.txt", "2");
    writeLines("target.data", "linked");
    const QString entry = path("entry.txt");
    // For the kind "missing" none of the branches applies, and entry.txt is simply not there.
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
    // Both options are on so that a skipped entry would betray itself by a name line or a
    // separator left behind.
    MergeJob merge = job({"first.txt", "entry.txt", "last.txt"}, path("out.txt"));
    merge.addFileName = true;
    merge.addBlankLine = true;

    const MergeResult result = runMerge(merge);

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
    // The full path is reported, not the bare name from the row, and a file that was read is not
    // in the list.
    QCOMPARE(result.skipped, read ? QStringList{} : QStringList{entry});
}

void TestMergeRun::allRowsSkippedStillWritesTheOutput()
{
    // UTF-8 has a preamble and ANSI has none, so the output of a merge without lines is three
    // bytes long in one case and empty in the other.
    for (const char* encoding : {"UTF-8", "ANSI"}) {
        MergeJob merge = job({"deleted1.txt", "deleted2.txt"}, path("out.txt"), encoding);
        merge.addFileName = true;
        merge.addBlankLine = true;
        // Removal is switched on too, so it has to cope with no lines at all.
        merge.deleteRepeat = true;
        const MergeResult result = runMerge(merge);
        QCOMPARE(result.error, QString());
        QCOMPARE(result.skipped.size(), 2);
        QCOMPARE(readBytes(path("out.txt")), EncodingForListText(encoding).preamble());
    }
}

void TestMergeRun::outputMayBeAnInput()
{
    writeLines("a.txt", "a1\na2");
    writeLines("b.txt", "b1");
    // The output is also the first input. Opening it for writing at the start would empty it
    // before it was read, so the old file has to stay until the merge is complete.
    MergeJob merge = job({"a.txt", "b.txt"}, path("a.txt"));
    merge.addFileName = true;

    QCOMPARE(runMerge(merge).error, QString());
    QCOMPARE(readBytes(path("a.txt")), utf8Output({"a", "a1", "a2", "b", "b1"}));
}

void TestMergeRun::existingOutputIsReplaced()
{
    writeLines("in.txt", "new");
    writeLines("out.txt", QByteArray(10000, 'x'));
    // A mode that a new file would hardly get by default, so finding it afterwards shows that it
    // was carried over.
    QCOMPARE(::chmod(QFile::encodeName(path("out.txt")).constData(), 0640), 0);

    // The old content is far longer than the new, so a tail left over would show in the
    // comparison.
    QCOMPARE(runMerge(job({"in.txt"}, path("out.txt"))).error, QString());
    QCOMPARE(readBytes(path("out.txt")), utf8Output({"new"}));
    // The new file keeps the permissions of the one it replaced.
    struct stat status;
    QCOMPARE(::stat(QFile::encodeName(path("out.txt")).constData(), &status), 0);
    // The mask leaves the permission bits and drops those that tell the kind of file.
    QCOMPARE(status.st_mode & 0777, mode_t(0640));
}

void TestMergeRun::outputThatIsALinkIsWrittenThrough_data()
{
    // Links as "name>target" (ABS/ stands for the test folder), the file the merge must write
    // (empty: EFCreateError and nothing changed).
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<QString>("written");
    QTest::newRow("link to a file") << QStringList{"out.txt>real.txt"} << "real.txt";
    QTest::newRow("absolute link into another folder")
        << QStringList{"out.txt>ABS/sub/real.txt"} << "sub/real.txt";
    // A relative target counts from the folder of its own link, so real.txt here means
    // sub/real.txt. A real.txt also lies in the upper folder and would be hit if the chain were
    // resolved from there.
    QTest::newRow("chain, the second link relative to its own folder")
        << QStringList{"out.txt>sub/hop.txt", "sub/hop.txt>real.txt"} << "sub/real.txt";
    // The last name of the chain may be missing if its folder exists.
    QTest::newRow("dangling link: its target is created")
        << QStringList{"out.txt>sub/new.txt"} << "sub/new.txt";
    // The two links point at each other, so following them never reaches a file. The run must end
    // in an error, not go round for good.
    QTest::newRow("loop") << QStringList{"out.txt>loop.txt", "loop.txt>out.txt"} << "";
    QTest::newRow("target in a folder that is not there")
        << QStringList{"out.txt>missing/real.txt"} << "";
}

// An output that is a symbolic link: the file it points to gets the merge, the link stays, as
// with a shell's redirection. It was once replaced by a plain file, the link's target left old.
void TestMergeRun::outputThatIsALinkIsWrittenThrough()
{
    QFETCH(QStringList, links);
    QFETCH(QString, written);
    QVERIFY(QDir(m_dir.path()).mkdir("sub"));
    writeLines("in.txt", "new");
    writeLines("real.txt", "old real");
    writeLines("sub/real.txt", "old sub");
    QMap<QString, QByteArray> targets;
    for (const QString& link : links) {
        const QString name = link.section(u'>', 0, 0);
        // ABS/ can be filled in only here, because the temporary folder gets a new name on each
        // run.
        const QByteArray target =
            link.section(u'>', 1).replace("ABS/", m_dir.path() + u'/').toUtf8();
        // The target is stored in the link as given, so relative targets stay relative.
        QCOMPARE(::symlink(target.constData(), QFile::encodeName(path(name)).constData()), 0);
        targets[name] = target;
    }
    // The entries of both folders, hidden ones included.
    const auto entries = [&] {
        return folderEntries() + QDir(path("sub")).entryList(QDir::AllEntries | QDir::System |
                                                             QDir::NoDotAndDotDot | QDir::Hidden);
    };
    // Taken after the links are made, so they belong to the state that must be kept.
    const QStringList before = entries();
    const QByteArray realBefore = readBytes(path("real.txt"));
    const QByteArray subBefore = readBytes(path("sub/real.txt"));

    const MergeResult result = runMerge(job({"in.txt"}, path("out.txt")));

    // The links are as they were.
    for (auto link = targets.cbegin(); link != targets.cend(); ++link) {
        char target[4096];
        // readlink doesn't add a NUL, so the length is needed. It gives -1 for a file that is no
        // link; that counts as 0 here, and the empty text then differs from the target.
        const ssize_t length =
            ::readlink(QFile::encodeName(path(link.key())).constData(), target, sizeof target);
        QCOMPARE(QByteArray(target, int(std::max<ssize_t>(length, 0))), link.value());
    }
    QStringList after = entries();
    // An empty name marks the rows that must fail. Both existing files are then checked, as either
    // could have been hit by a link resolved wrongly.
    if (written.isEmpty()) {
        QVERIFY2(result.error.startsWith("ClassName: EFCreateError\n"), qPrintable(result.error));
        QCOMPARE(after, before);
        QCOMPARE(readBytes(path("real.txt")), realBefore);
        QCOMPARE(readBytes(path("sub/real.txt")), subBefore);
        return;
    }
    QCOMPARE(result.error, QString());
    QCOMPARE(readBytes(path(written)), utf8Output({"new"}));
    // Nothing else is left in either folder: no temporary file, no plain file for the link.
    after.removeOne(QFileInfo(written).fileName());
    // The written file may be new, as sub/new.txt is, or have been there before. Its name is taken
    // out of both lists once, so they must agree in either case.
    QStringList expected = before;
    expected.removeOne(QFileInfo(written).fileName());
    QCOMPARE(after, expected);
}

void TestMergeRun::linkInASharedFolderIsFollowedOnlyWhenTrusted_data()
{
    QTest::addColumn<uid_t>("linkOwner");
    QTest::addColumn<bool>("followed");
    QTest::newRow("this user's") << ::geteuid() << true;
    // The number is the one given to the shared folder below; the two must stay the same for this
    // row to mean what it says.
    QTest::newRow("the folder owner's") << uid_t(65533) << true;
    QTest::newRow("another user's") << uid_t(65534) << false;
}

// Another user plants out.txt -> the victim's file in /tmp; merging into /tmp/out.txt must not
// replace that file, whatever fs.protected_symlinks says on this machine.
void TestMergeRun::linkInASharedFolderIsFollowedOnlyWhenTrusted()
{
    QFETCH(uid_t, linkOwner);
    QFETCH(bool, followed);
    // Without root the ownership can't be set up, and the rows would all show the same owner.
    if (::geteuid() != 0)
        QSKIP("giving a link to another user takes root");
    QVERIFY(QDir(m_dir.path()).mkdir("shared"));
    const QByteArray shared = QFile::encodeName(path("shared"));
    QCOMPARE(::chown(shared.constData(), 65533, 65533), 0);
    // Anyone may write in the folder, but the sticky bit lets a user remove only entries of their
    // own, as in /tmp.
    QCOMPARE(::chmod(shared.constData(), 01777), 0);
    writeLines("in.txt", "new");
    writeLines("victim.txt", "the victim's own");
    const QByteArray link = shared + "/out.txt";
    QCOMPARE(::symlink(QFile::encodeName(path("victim.txt")).constData(), link.constData()), 0);
    // lchown changes the link itself; chown would follow it and give away victim.txt instead.
    QCOMPARE(::lchown(link.constData(), linkOwner, linkOwner), 0);
    const QStringList before = folderEntries();

    const MergeResult result = runMerge(job({"in.txt"}, path("shared/out.txt")));

    // The link must still be there in both cases, whether it was followed or refused.
    QCOMPARE(QFileInfo(path("shared/out.txt")).isSymLink(), true);
    QCOMPARE(folderEntries(), before);  // no temporary file left anywhere
    QCOMPARE(QDir(path("shared")).entryList(QDir::AllEntries | QDir::System |
                                            QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"out.txt"});
    if (followed) {
        QCOMPARE(result.error, QString());
        QCOMPARE(readBytes(path("victim.txt")), utf8Output({"new"}));
    } else {
        // The refusal is an ordinary error in creating the file, and its message names the output
        // so that the user can find the link.
        QVERIFY2(result.error.startsWith("ClassName: EFCreateError\n"), qPrintable(result.error));
        QVERIFY2(result.error.contains("out.txt"), qPrintable(result.error));
        QCOMPARE(readBytes(path("victim.txt")), QByteArray("the victim's own"));
    }
}

void TestMergeRun::rtfOutputIsTheSameText()
{
    // The RTF markup is ordinary text to the merge: the line comes out with its braces and
    // backslash, and a line of a .txt file is treated no differently.
    writeLines("a.rtf", "{\\rtf1 plain}\n");
    writeLines("b.txt", "b");
    QByteArray outputs[2];
    const QString extensions[2] = {".txt", ".rtf"};
    for (int i = 0; i < 2; ++i) {
        MergeJob merge =
            job({"a.rtf", "b.txt"}, OutputFilePath(m_dir.path(), "out", extensions[i]));
        merge.addFileName = true;
        QCOMPARE(runMerge(merge).error, QString());
        outputs[i] = readBytes(path("out" + extensions[i]));
    }
    QCOMPARE(outputs[0], utf8Output({"a", "{\\rtf1 plain}", "b", "b"}));
    // The extension of the output changes nothing in its content.
    QCOMPARE(outputs[1], outputs[0]);
}

void TestMergeRun::unreadableInputEndsTheRun_data()
{
    QTest::addColumn<bool>("outputExists");
    QTest::addColumn<bool>("deleteRepeat");
    QTest::newRow("no output yet") << false << false;
    QTest::newRow("output exists") << true << false;
    QTest::newRow("output exists, removal") << true << true;
}

void TestMergeRun::unreadableInputEndsTheRun()
{
    QFETCH(bool, outputExists);
    QFETCH(bool, deleteRepeat);
    // 200,000 bytes, so the run is well under way before it comes to the file it can't read.
    writeLines("a.txt", QByteArray("a\n").repeated(100000)); // more than one piece
    writeLines("c.txt", "c");
    const QString bad = path("b.txt");
    // Whether a file can be made unreadable depends on the user and the system; if it can't, there
    // is nothing to test.
    if (!makeUnreadable(bad))
        QSKIP("no file here can be made unreadable");
    if (outputExists)
        writeLines("out.txt", "previous");
    // Taken after the unreadable file and the old output are made, so the later comparison expects
    // both.
    const QStringList before = folderEntries();
    MergeJob merge = job({"a.txt", "b.txt", "c.txt"}, path("out.txt"));
    merge.deleteRepeat = deleteRepeat;

    const MergeResult result = runMerge(merge);

    // The error names the second file. Unlike an entry that is missing or no regular file, one
    // that may not be read ends the run and is not skipped.
    QCOMPARE(result.error, "ClassName: EFOpenError\nMessage: Cannot open file \"" + bad +
                               "\". Permission denied");
    if (outputExists)
        QCOMPARE(readBytes(path("out.txt")), QByteArray("previous"));
    QCOMPARE(folderEntries(), before); // no output made, no temporary file left
}

void TestMergeRun::outputInMissingFolder()
{
    writeLines("a.txt", "a");
    writeLines("b.txt", "b");
    const QString output = path("no/such/folder/out.txt");

    const MergeResult result = runMerge(job({"a.txt", "b.txt"}, output));

    // The message shows the output path as given. The folders on the way are not created, as the
    // next check makes sure.
    QCOMPARE(result.error, "ClassName: EFCreateError\nMessage: Cannot create file \"" + output +
                               "\". No such file or directory");
    QVERIFY(!QFileInfo::exists(path("no")));
}

// The inputs are opened even when the output cannot be made, so the first failure the run meets
// is the one reported, as when the output is written at the end.
void TestMergeRun::unreadableInputIsReportedBeforeMissingFolder()
{
    writeLines("a.txt", "a");
    if (!makeUnreadable(path("b.txt")))
        QSKIP("no file here can be made unreadable");
    // Two things are wrong at once, the input b.txt and the folder "no". The error about the input
    // has to win.
    const MergeResult result = runMerge(job({"a.txt", "b.txt"}, path("no/out.txt")));
    QVERIFY2(result.error.startsWith("ClassName: EFOpenError"), qPrintable(result.error));
}

void TestMergeRun::failedWriteLeavesExistingOutputIntact()
{
    const QByteArray previous = "the previous output\r\n";
    writeLines("out.txt", previous);
    // 20,000 lines of 1,000 bytes with their break, 20,000,000 in all, about nineteen times the
    // limit set below.
    writeLines("big.txt", (QByteArray(999, 'x') + '\n').repeated(20000)); // 20 MB
    writeLines("small.txt", "s");
    const QStringList before = folderEntries();

    MergeResult result;
    {
        // The limit holds for the run alone, as the object ends with this block; the files are
        // read and listed after it.
        FileSizeLimit diskFull(1 << 20);
        QVERIFY(diskFull.active());
        result = runMerge(job({"small.txt", "big.txt"}, path("out.txt")));
    }

    QCOMPARE(result.error, QStringLiteral("ClassName: EWriteError\nMessage: Stream write error"));
    QCOMPARE(readBytes(path("out.txt")), previous);
    QCOMPARE(folderEntries(), before);
}

void TestMergeRun::failedSyncLeavesExistingOutputIntact()
{
    writeLines("in.txt", "new");
    writeLines("out.txt", "previous");
    const QStringList before = folderEntries();
    // Counts the calls of the hook, to show that the sync was really tried.
    int syncs = 0;
    SafeFileWriter::setDataSyncForTests([&syncs](int) {
        ++syncs;
        // Acts as fsync does when the disk fails: it returns -1 and leaves the reason in errno.
        errno = EIO;
        return -1;
    });

    const MergeResult result = runMerge(job({"in.txt"}, path("out.txt")));

    // One output means one sync. After a failure the run gives up and doesn't try again.
    QCOMPARE(syncs, 1);
    QCOMPARE(result.error, QStringLiteral("ClassName: EWriteError\nMessage: Stream write error"));
    // The sync comes before the rename, so when it fails the old file is still in its place.
    QCOMPARE(readBytes(path("out.txt")), QByteArray("previous"));
    QCOMPARE(folderEntries(), before);
}

// A folder where the output exists and may be written, but no new file can be made: the output
// is never written in place, so it stays as it was.
void TestMergeRun::folderWithoutRoomForTemporaryFile()
{
    writeLines("in.txt", "new");
    QVERIFY(QDir(m_dir.path()).mkdir("locked"));
    const QString locked = path("locked");
    const QString output = locked + "/out.txt";
    writeBytes(output, "previous");
    bool isLocked = false;
    // Creating a file takes write permission on its folder. Root passes over permissions, so for
    // root the folder is made immutable instead, which needs the chattr program and a file system
    // that supports it.
    if (::geteuid() != 0)
        isLocked = QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    else if (!qEnvironmentVariableIsSet("TXTMERGE_NO_CHILD_PROCESSES"))
        isLocked = QProcess::execute("chattr", {"+i", locked}) == 0;  // root: an immutable folder
    if (!isLocked)
        QSKIP("no folder here can be locked against new files");

    const MergeResult result = runMerge(job({"in.txt"}, output));

    // Unlocked before the first check: a failed check leaves the function at once, and cleanup
    // could not empty a locked folder.
    if (::geteuid() != 0)
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    else
        QProcess::execute("chattr", {"-i", locked});
    QVERIFY2(result.error.startsWith("ClassName: EFCreateError\nMessage: Cannot create file \"" +
                                     output + "\". "),
             qPrintable(result.error));
    QCOMPARE(readBytes(output), QByteArray("previous"));
    // Nothing but the old output is in the folder, so no temporary file was left there.
    QCOMPARE(QDir(locked).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"out.txt"});
}

void TestMergeRun::removalTakesInFileNameAndSeparatorLines()
{
    // Gathered: a, b, a, "", "  ", b, a, c, "", "  ". The name line of b.txt repeats a line of
    // a.txt, and the second separator repeats the first.
    writeLines("a.txt", "b\na\n\n");
    writeLines("b.txt", "a\nc\n\n");
    MergeJob merge = job({"a.txt", "b.txt"}, path("out.txt"));
    merge.addFileName = true;
    merge.addBlankLine = true;
    merge.deleteRepeat = true;

    QCOMPARE(runMerge(merge).error, QString());
    // The first of equal lines stays in its place and later ones go. Of the ten lines gathered,
    // the second b, both later a's, the second empty line and the second separator are dropped,
    // and c is the one new line from b.txt.
    QCOMPARE(readBytes(path("out.txt")), utf8Output({"a", "b", "", "  ", "c"}));
}

void TestMergeRun::removalOnDiskMatchesRemovalInMemory_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("budgetKiB");
    QTest::addColumn<int>("shards");
    QTest::newRow("UTF-8, buckets") << "UTF-8" << 1u << 256 << 1;
    QTest::newRow("UTF-8, 64 KiB") << "UTF-8" << 2u << 64 << 1;
    QTest::newRow("Unicode") << "Unicode" << 3u << 128 << 1;
    QTest::newRow("UTF-7") << "UTF-7" << 4u << 96 << 1;
    for (int shards : {2, 3, 8})
        QTest::addRow("UTF-8, %d shards", shards) << "UTF-8" << 5u << 256 << shards;
    QTest::newRow("UTF-8, 3 shards, 64 KiB") << "UTF-8" << 6u << 64 << 3;
}

// Whatever the shards side by side and whatever the budget, the bytes are those of one shard in
// memory.
void TestMergeRun::removalOnDiskMatchesRemovalInMemory()
{
    QFETCH(QString, encoding);
    QFETCH(quint32, seed);
    QFETCH(int, budgetKiB);
    QFETCH(int, shards);
    const TextEncoding& text = EncodingForListText(encoding);
    const QStringList lines = randomLines(seed, 60000);
    QStringList names;
    for (int part = 0; part < 3; ++part) {
        const QString name = QStringLiteral("part%1.txt").arg(part);
        writeLines(name, text.GetBytes(lines.mid(part * 15000, 30000).join(u'\n')));
        names << name;
    }
    MergeJob merge = job(names, path("memory.txt"), encoding);
    merge.addFileName = true;
    merge.addBlankLine = true;
    merge.deleteRepeat = true;
    merge.removalShards = 1;
    QCOMPARE(runMerge(merge).error, QString());

    merge.removalShards = unsigned(shards);
    if (shards > 1) {
        merge.outputPath = path("shards.txt");
        QCOMPARE(runMerge(merge).error, QString());
        QCOMPARE(readBytes(path("shards.txt")), readBytes(path("memory.txt")));
        QVERIFY(QFile::remove(path("shards.txt")));
    }
    merge.outputPath = path("disk.txt");
    merge.removalBudget = std::size_t(budgetKiB) << 10;
    MergeStage deepest = MergeStage::Reading;
    const MergeResult result = runMerge(merge, [&deepest](MergeControl& control) {
        control.atCheckpoint = [&deepest](MergeStage stage) {
            if (stage == MergeStage::RemovalOnDisk)
                deepest = stage;
        };
    });

    QCOMPARE(result.error, QString());
    QCOMPARE(deepest, MergeStage::RemovalOnDisk); // the budget was outgrown
    QCOMPARE(readBytes(path("disk.txt")), readBytes(path("memory.txt")));
    QStringList expected = names;
    expected << "disk.txt"
             << "memory.txt";
    expected.sort();
    QCOMPARE(folderEntries(), expected); // the spill folder is gone
}

void TestMergeRun::cancelAtEachStageLeavesNothing_data()
{
    QTest::addColumn<MergeStage>("stage");
    QTest::addColumn<bool>("book");
    // Once every input is read: the removal on the disk judges its buckets on the workers.
    QTest::addColumn<bool>("late");
    QTest::newRow("reading") << MergeStage::Reading << false << false;
    QTest::newRow("removal in memory") << MergeStage::RemovalInMemory << false << false;
    QTest::newRow("removal on disk") << MergeStage::RemovalOnDisk << false << false;
    QTest::newRow("removal on disk, buckets judged") << MergeStage::RemovalOnDisk << false << true;
    QTest::newRow("writing") << MergeStage::Writing << false << false;
    QTest::newRow("just before the rename") << MergeStage::Replacing << false << false;
    QTest::newRow("book, reading") << MergeStage::Reading << true << false;
    QTest::newRow("book, removal in memory") << MergeStage::RemovalInMemory << true << false;
    QTest::newRow("book, removal on disk, buckets judged")
        << MergeStage::RemovalOnDisk << true << true;
    QTest::newRow("book, writing") << MergeStage::Writing << true << false;
    QTest::newRow("book, just before the rename") << MergeStage::Replacing << true << false;
}

void TestMergeRun::cancelAtEachStageLeavesNothing()
{
    QFETCH(MergeStage, stage);
    QFETCH(bool, book);
    QFETCH(bool, late);
    QStringList lines = randomLines(7, 40000);
    writeLines("a.txt", lines.join(u'\n').toUtf8());
    // Lines new to those of a.txt, which a removal on the disk keeps in memory.
    for (int i = 0; i < 20000; ++i)
        lines << QStringLiteral("line %1 of b.txt alone").arg(i);
    writeLines("b.txt", lines.mid(100).join(u'\n').toUtf8());
    const QString output = book ? "out.epub" : "out.txt";
    writeLines(output, "previous");
    const QStringList before = folderEntries();
    MergeJob merge = job({"a.txt", "b.txt"}, path(output));
    merge.deleteRepeat = true;
    merge.removalShards = 3;  // side by side on the workers, whatever the processors
    merge.book = book;
    if (stage == MergeStage::RemovalOnDisk)
        merge.removalBudget = 64 << 10;
    // The same every time: the checkpoints run on the merge's thread alone (a book's once ran on
    // its zip writer's thread too, racing the hooks).
    for (int run = 0; run < (book ? 3 : 1); ++run) {
        bool reached = false;
        std::atomic<bool> elsewhere{false};
        const MergeResult result = runMerge(merge, [&](MergeControl& control) {
            const std::int64_t inputs = QFileInfo(path("a.txt")).size() +
                                        QFileInfo(path("b.txt")).size();
            control.atCheckpoint = [&, stage, late, inputs](MergeStage at) {
                if (QThread::currentThread() != thread())
                    elsewhere = true;
                if (at == stage && !reached && (!late || control.bytesDone() > inputs)) {
                    reached = true;
                    control.cancel();
                }
            };
        });
        QVERIFY(reached);
        QVERIFY(!elsewhere);
        QVERIFY(result.cancelled);
        QCOMPARE(result.error, QString());
        QCOMPARE(readBytes(path(output)), QByteArray("previous"));
        QCOMPARE(folderEntries(), before);
    }
}

void TestMergeRun::progressCountsTheFiles()
{
    // 300,000 lines of 5 bytes and then 100,000 of 6. These sizes are used again in the total
    // below, so they must change together.
    writeLines("a.txt", QByteArray("line\n").repeated(300000));
    writeLines("b.txt", QByteArray("other\n").repeated(100000));
    QList<int> files;
    std::int64_t total = 0, done = 0;
    const MergeResult result =
        runMerge(job({"a.txt", "b.txt"}, path("out.txt")), [&](MergeControl& control) {
            control.atCheckpoint = [&](MergeStage) {
                // Notes a file only when it differs from the last one, so the list shows the order
                // of the files and not the number of checkpoints.
                if (files.isEmpty() || files.last() != control.currentFile())
                    files << control.currentFile();
                total = control.bytesTotal();
                // In a lambda a failed QVERIFY leaves just the lambda, but it still marks the test
                // as failed.
                QVERIFY(control.bytesDone() >= done);
                done = control.bytesDone();
            };
        });
    QCOMPARE(result.error, QString());
    // The files are counted from 0 and in order, and the run doesn't go back to an earlier one.
    QCOMPARE(files, QList<int>({0, 1}));
    QCOMPARE(total, std::int64_t(300000 * 5 + 100000 * 6));
    // The last checkpoint may come before the end of b.txt, so only the 1,500,000 bytes of a.txt
    // are sure to be counted.
    QVERIFY(done >= 300000 * 5);
}

// A removal on the disk whose buckets are split and merged in passes: the bytes it reads join the
// total before they count as done, so the bar moves on instead of sitting at 100 % while the
// work goes on, and it shows 100 % only once the output is in place. Once, bytes read before a
// split counted as done but never joined the total.
void TestMergeRun::progressThroughASplitStaysBelowFullUntilCommitted()
{
    const QStringList lines = randomLines(11, 60000);
    writeLines("a.txt", lines.join(u'\n').toUtf8());
    writeLines("b.txt", lines.mid(20000).join(u'\n').toUtf8());
    MergeJob merge = job({"a.txt", "b.txt"}, path("out.txt"));
    merge.deleteRepeat = true;
    // 65,536 bytes, small enough beside the two files to force the removal onto the disk.
    merge.removalBudget = 64 << 10;
    QList<int> shown;
    bool overrun = false, onDisk = false;
    // The control is made here and not in runMerge because its counts are read after the run has
    // ended.
    MergeControl control;
    control.atCheckpoint = [&](MergeStage stage) {
        // Kept as a flag, so one checkpoint with more done than the total is enough to fail, even
        // if the counts agree again later.
        overrun = overrun || control.bytesDone() > control.bytesTotal();
        onDisk = onDisk || stage == MergeStage::RemovalOnDisk;
        shown << control.progress(1000);
    };
    // Called directly, so an exception is not turned into a result but reaches QtTest.
    MergeFiles(merge, control);
    QVERIFY(onDisk);
    QVERIFY(!overrun);
    // Both counts grew during the removal and have to meet exactly at the end.
    QCOMPARE(control.bytesDone(), control.bytesTotal());
    // The hook ran for the last time before the output was in place, so even the highest value
    // seen must be below full.
    QVERIFY2(*std::max_element(shown.cbegin(), shown.cend()) < 1000,
             qPrintable(QString::number(shown.last())));
    QCOMPARE(control.progress(1000), 1000);
    // The spill's share was in the total before its work began: the bar was not near full
    // when the reading ended.
    QVERIFY2(shown[shown.size() / 2] < 900, qPrintable(QString::number(shown[shown.size() / 2])));
}

// Sizes, offsets and progress are 64-bit on every target: a file past 4 GiB is read to its end
// and counted whole, also where size_t has 32 bits. The file is sparse, lines of 16 MiB of NUL
// characters, all equal, so the removal keeps one of them and the output stays small.
void TestMergeRun::inputPastFourGiBIsCountedWhole()
{
    // What it shows matters on 32-bit targets; under an emulator a 64-bit one would only be slow.
    if (sizeof(void*) == 8 && !qEnvironmentVariableIsEmpty("TXTMERGE_TEST_EMULATOR"))
        QSKIP("4 GiB take minutes under an emulator");
    // 4 GiB and 256 MiB are 4,563,402,752 bytes, which divide evenly into 272 lines of 16 MiB.
    constexpr qint64 lineBytes = qint64(16) << 20, size = (qint64(4) << 30) + (qint64(256) << 20);
    {
        QFile file(path("sparse.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Growing the file by its size alone stores no data where the file system supports holes,
        // and the gap reads as NULs.
        QVERIFY(file.resize(size));
        // Writes one LF as the last byte of each 16 MiB, so the file ends in a break and has no
        // partial line.
        for (qint64 end = lineBytes; end <= size; end += lineBytes)
            QVERIFY(file.seek(end - 1) && file.write("\n", 1) == 1);
    }
    MergeJob merge = job({"sparse.txt"}, path("out.txt"));
    merge.deleteRepeat = true;
    std::int64_t done = 0, total = 0;
    bool monotonic = true;
    const MergeResult result = runMerge(merge, [&](MergeControl& control) {
        control.atCheckpoint = [&](MergeStage) {
            monotonic = monotonic && control.bytesDone() >= done;
            done = control.bytesDone();
            total = control.bytesTotal();
        };
    });
    QCOMPARE(result.error, QString());
    QVERIFY(monotonic);
    // A count cut to 32 bits would show only the 256 MiB beyond 4 GiB.
    QCOMPARE(total, size);
    QCOMPARE(done, size);  // by the last checkpoint, just before the output is put in place
    // One line of the 272 is left: 16,777,215 NULs with the preamble before them and CR LF in
    // place of the LF.
    const QByteArray expected = "\xEF\xBB\xBF" + QByteArray(lineBytes - 1, '\0') + "\r\n";
    QCOMPARE(readBytes(path("out.txt")), expected);
}

void TestMergeRun::mixedEncodingsAreEachDetected_data()
{
    // Each file: its encoding as a code page, "+mark" when it starts with its byte-order mark.
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<QStringList>("encodings");
    QTest::addColumn<QStringList>("texts");
    // The six files are read in one run, so what was found for one must not carry over to the
    // next. The last text has just two characters and leaves little to judge by.
    QTest::newRow("Chinese: GBK, UTF-8 and UTF-16 LE, with and without mark")
        << QByteArray("zh_CN.UTF-8")
        << QStringList{"936", "65001", "65001+mark", "1200+mark", "1200", "936"}
        << QStringList{samples::simplifiedChinese, samples::traditionalChinese,
                       samples::japanese, samples::korean,
                       QStringLiteral("第1章\n") + samples::simplifiedChinese,
                       QStringLiteral("中文")};
    // The two encodings hold the same Japanese sample, so only the bytes can tell them apart.
    QTest::newRow("Japanese: Shift_JIS and UTF-8")
        << QByteArray("ja_JP.UTF-8") << QStringList{"932", "65001", "932"}
        << QStringList{samples::japanese, samples::japanese, QStringLiteral("第二章\n") +
                                                                 samples::japanese};
    // Both code pages use one byte per letter and place the Russian letters differently, so
    // reading one as the other gives letters too, only wrong ones.
    QTest::newRow("Russian: windows-1251, KOI8-R and UTF-8")
        << QByteArray("ru_RU.UTF-8") << QStringList{"1251", "20866", "65001+mark"}
        << QStringList{samples::russian, samples::russian, samples::russian};
}

void TestMergeRun::mixedEncodingsAreEachDetected()
{
    QFETCH(QByteArray, locale);
    QFETCH(QStringList, encodings);
    QFETCH(QStringList, texts);
    // The guard must be held to the end of the test, because the locale is the preference when
    // bytes fit more than one encoding.
    const auto restore = useLocale(locale);

    QStringList names, expectedLines, expectedEncodings;
    for (qsizetype i = 0; i < encodings.size(); ++i) {
        const bool mark = encodings[i].endsWith(QLatin1String("+mark"));
        // Takes the part before the plus sign, so "65001+mark" gives 65001; an entry without a
        // plus is used whole.
        const TextEncoding& encoding = CodePageEncoding(encodings[i].section(u'+', 0, 0).toInt());
        const QString text = texts[i] + u'\n' + texts[i].left(20);
        names << QStringLiteral("%1.txt").arg(i);
        // The mark is written only when the row asks for it. Without it the encoding has to be
        // found from the text alone.
        writeLines(names.last(), (mark ? encoding.preamble() : QByteArray()) + encoding.GetBytes(text));
        expectedLines << text.split(u'\n');
        expectedEncodings << CodePageEncodingName(encoding);
    }
    MergeJob merge = job(names, path("out.txt"), EncodingListTexts()[autoDetectIndex]);
    merge.detectEncodings = true;
    // Sized beforehand, as the handler stores each name at its file's index and doesn't append.
    QStringList detected(names.size());
    std::uint64_t undecodable = 0;
    const MergeResult result = runMerge(merge, [&](MergeControl& control) {
        control.fileRead = [&](int file, const FileReading& reading) {
            detected[file] = CodePageEncodingName(*reading.encoding);
            // Added up over the files: a wrong guess that left even one byte without a character
            // would make the sum differ from 0.
            undecodable += reading.undecodableBytes;
        };
    });
    QCOMPARE(result.error, QString());
    QCOMPARE(detected, expectedEncodings);
    QCOMPARE(undecodable, std::uint64_t(0));
    // The same content is compared as text first, so that a failure shows readable characters; the
    // bytes follow for an exact match.
    QCOMPARE(QString::fromUtf8(readBytes(path("out.txt"))), QString::fromUtf8(utf8Output(expectedLines)));
    QCOMPARE(readBytes(path("out.txt")), utf8Output(expectedLines));
}

void TestMergeRun::undecodableBytesAreCounted_data()
{
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<QString>("encoding");  // as the list names it
    QTest::addColumn<QByteArray>("bytes");
    // Counts bytes, not characters. In the GBK row each of the 2,000,000 lines has four bytes that
    // form nothing in UTF-8 and an LF that is fine, which makes 8,000,000.
    QTest::addColumn<int>("undecodable");
    QTest::addColumn<QString>("suggested");  // empty: no suggestion

    QTest::newRow("read in its own encoding")
        << QByteArray("zh_CN.UTF-8") << "UTF-8" << samples::simplifiedChinese.toUtf8() << 0
        << QString();
    // D6 D0 CE C4: each byte starts a sequence of two that the next byte does not continue.
    // 10 MB: the file is read in more than one piece.
    QTest::newRow("GBK read as UTF-8")
        << QByteArray("zh_CN.UTF-8") << "UTF-8"
        << CodePageEncoding(936).GetBytes(QStringLiteral("中文\n")).repeated(2'000'000)
        << 8'000'000 << "GBK";
    // ASCII ends at 7F, so the number expected is that of the bytes above it, counted from the
    // sample and not written by hand.
    const QByteArray polish = CodePageEncoding(1250).GetBytes(samples::polish);
    QTest::newRow("windows-1250 read as ASCII")
        << QByteArray("C") << "ASCII" << polish
        << nonAsciiBytes(polish)
        << "windows-1250";
    // The literal is split because an a right after \xFE would be read as another hex digit. Its 7
    // bytes are the mark, a, LF and one byte of a cut unit, which is the single byte counted.
    QTest::newRow("UTF-16 with an odd last byte")
        << QByteArray("C") << "Unicode" << QByteArray("\xFF\xFE" "a\0\n\0b", 7) << 1
        << "UTF-16LE";
}

void TestMergeRun::undecodableBytesAreCounted()
{
    QFETCH(QByteArray, locale);
    QFETCH(QString, encoding);
    QFETCH(QByteArray, bytes);
    QFETCH(int, undecodable);
    QFETCH(QString, suggested);
    const auto restore = useLocale(locale);
    // The file comes after a clean one: each count is its own file's.
    writeLines("clean.txt", "clean\n");
    writeLines("in.txt", bytes);

    // One place for each input, filled by index in the handler.
    QList<FileReading> readings(2);
    const MergeResult result =
        runMerge(job({"clean.txt", "in.txt"}, path("out.txt"), encoding),
                 [&](MergeControl& control) {
                     control.fileRead = [&](int file, const FileReading& reading) {
                         readings[file] = reading;
                     };
                 });

    QCOMPARE(result.error, QString());
    QCOMPARE(readings[0].undecodableBytes, std::uint64_t(0));
    // A file without bad bytes gives no reason to suggest another encoding, so the pointer stays
    // null.
    QVERIFY(!readings[0].suggested);
    // Compares addresses: the reading must name the very encoding chosen in the job, even when
    // another one is suggested.
    QCOMPARE(readings[1].encoding, &EncodingForListText(encoding));
    QCOMPARE(readings[1].undecodableBytes, std::uint64_t(undecodable));
    // A missing suggestion becomes an empty string, so both cases can be compared with the one
    // column.
    QCOMPARE(readings[1].suggested ? CodePageEncodingName(*readings[1].suggested) : QString(),
             suggested);
}

// A converted book once started a pool of a thread a processor for the conversion and another
// for the book's deflating, all of them nameless: 16 threads on 8 processors.
void TestMergeRun::convertedBookRunsOnePoolOfNamedThreads()
{
    QStringList names;
    QByteArray text;
    for (int line = 0; line < 40000; ++line)
        text +=
            "第" + QByteArray::number(line) + "行：鼠标和软件，这里的内容很多，需要仔细阅读。\n";
    for (int file = 0; file < 6; ++file) {
        writeLines(QStringLiteral("%1.txt").arg(file), text);
        names << QStringLiteral("%1.txt").arg(file);
    }
    MergeJob book = job(names, path("book.epub"));
    book.book = true;
    book.conversion = QStringLiteral("s2t");
    const QString process = threadNames().value(0);
    // This test's own thread, and any a sanitizer runs beside it.
    const int namelessBefore = int(threadNames().count(process));
    int mostWorkers = 0, mostNameless = 0;
    const MergeResult result = runMerge(book, [&](MergeControl& control) {
        control.atCheckpoint = [&](MergeStage) {
            const QStringList now = threadNames();
            mostWorkers =
                std::max(mostWorkers, int(now.filter(QRegularExpression("^worker/\\d+$")).size()));
            mostNameless = std::max(mostNameless, int(now.count(process)));
        };
    });
    QCOMPARE(result.error, QString());
    QVERIFY(mostWorkers >= 1);
    QVERIFY2(mostWorkers <= int(WorkerThreads::perCore()),
             qPrintable(QString::number(mostWorkers)));
    // No thread of the merge goes by the program's name: every one says what it is.
    QCOMPARE(mostNameless, namelessBefore);
}

// Once the removal went on on the disk, the lines it kept were written at the end: each file's
// count of characters its encoding could not hold was once 0, only the total right.
void TestMergeRun::perFileCountsHoldAfterASpill()
{
    // In ASCII every line with é is one character not encoded; the first file's lines come
    // again in the third, which keeps only its own.
    QStringList names;
    QList<int> kept;
    for (int file = 0; file < 3; ++file) {
        QByteArray text;
        const int own = 4000 + file * 1500;
        for (int line = 0; line < own; ++line)
            text += "é " + QByteArray::number(file) + " " + QByteArray::number(line) + "\n";
        if (file == 2)
            for (int line = 0; line < 4000; ++line)
                text += "é 0 " + QByteArray::number(line) + "\n";
        names << QStringLiteral("%1.txt").arg(file);
        writeLines(names.last(), text);
        kept << own;
    }
    // With shards side by side a piece's first occurrences are written while the next piece is
    // judged: still counted for their own file.
    for (const unsigned shards : {1u, 3u})
    for (const std::uint64_t budget : {std::uint64_t(1) << 30, std::uint64_t(64) << 10}) {
        MergeJob merge = job(names, path("out.txt"), QStringLiteral("ASCII"));
        merge.detectEncodings = true; // read as the UTF-8 they are, written in ASCII
        merge.deleteRepeat = true;
        merge.removalBudget = budget;
        merge.removalShards = shards;
        QList<int> counts(3, -1);
        bool spilled = false;
        const MergeResult result = runMerge(merge, [&](MergeControl& control) {
            control.fileRead = [&](int file, const FileReading& reading) {
                counts[file] = int(reading.unencodableCharacters);
            };
            control.atCheckpoint = [&](MergeStage stage) {
                spilled = spilled || stage == MergeStage::RemovalOnDisk;
            };
        });
        QCOMPARE(result.error, QString());
        QCOMPARE(spilled, budget < (std::uint64_t(1) << 20));
        QCOMPARE(counts, kept);
    }
}

void TestMergeRun::longLinesComeInPartsWithTheSameBytes_data()
{
    // The file's text, in the encoding of the list named; the merge writes its lines in it
    // with CR LF, once with pieces of 256 KiB (a tight limit) and once as they come.
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("text");
    const QString han = QString(u'字').repeated(600'000);
    QTest::newRow("a line of 1.8 MB") << "UTF-8" << QStringLiteral("a\n") + han + "\nz\n";
    QTest::newRow("no break at the end") << "UTF-8" << han;
    QTest::newRow("old Mac breaks") << "UTF-8" << (han + u'\r').repeated(3);
    QTest::newRow("CR LF around a long line") << "UTF-8" << QStringLiteral("x\r\n") + han + "\r\n";
    QTest::newRow("UTF-16, pairs") << "Unicode" << QString::fromUtf8("😀").repeated(400'000);
    QTest::newRow("GBK, through ICU") << "936" << han + "\n" + han;
}

// A line longer than a piece once made its piece as long as itself, and one of 180 MB took
// 365 MB; it now comes in parts, the same bytes out.
void TestMergeRun::longLinesComeInPartsWithTheSameBytes()
{
    QFETCH(QString, encoding);
    QFETCH(QString, text);
    const TextEncoding& code =
        encoding.toInt() ? CodePageEncoding(encoding.toInt()) : EncodingForListText(encoding);
    writeLines("long.txt", code.GetBytes(text));
    MergeJob merge = job({"long.txt"}, path("parts.txt"), encoding);
    merge.encoding = &code;
    merge.memoryLimit = std::uint64_t(32) << 20;
    QCOMPARE(runMerge(merge).error, QString());
    merge.outputPath = path("whole.txt");
    merge.memoryLimit = 0;
    QCOMPARE(runMerge(merge).error, QString());
    QString lines = text;
    lines.replace("\r\n", "\n").replace(u'\r', u'\n');
    if (!lines.endsWith(u'\n'))
        lines += u'\n';
    const QByteArray expected = code.preamble() + code.GetBytes(lines.replace("\n", "\r\n"));
    QVERIFY(readBytes(path("parts.txt")) == expected);
    QVERIFY(readBytes(path("whole.txt")) == expected);
}

// The cleanup runs on several pieces at once, yet tells each line it changed by its number in
// its file, in the merge's order, across the pieces of a large file and past lines it deleted
// or split; and it sees the lines as read, before the conversion.
void TestMergeRun::cleanupCountsLinesAcrossPiecesAndFiles()
{
    QByteArray big, kept;
    QStringList expected;
    for (int i = 1; i <= 300'000; ++i) {  // about 9 MB: pieces of 2 MiB
        const QByteArray line = "第" + QByteArray::number(i) + "行，正文说了一些话。";
        if (i % 20'000 == 0) {
            big += "广告：" + QByteArray::number(i) + "\n";
            expected << QStringLiteral("big.txt %1 广告 广告：%1>").arg(i);
        } else if (i % 30'000 == 0) {
            big += line + "分段" + line + "\n";
            kept += line + "\r\n" + line + "\r\n";
            expected << QStringLiteral("big.txt %1 分段 %2分段%2>%2\n%2").arg(i).arg(QString(line));
        } else {
            big += line + "\n";
            kept += line + "\r\n";
        }
    }
    writeLines("big.txt", big);
    writeLines("small.txt", "头一行\n广告在此\n广告\n");
    expected << "small.txt 2 广告 广告在此>在此"
             << "small.txt 3 广告 广告>";
    QString error;
    QStringList warnings;
    const auto rules = ParseReplaceRules(
        R"j([{"name": "广告", "pattern": "^广告：\\d+$|^廣告|广告"},
             {"name": "分段", "pattern": "分段", "replacement": "\n"}])j",
        "mine.json", error);
    QVERIFY2(rules, qPrintable(error));
    MergeJob merge = job({"big.txt", "small.txt"}, path("out.txt"));
    merge.cleanupRules = CleanupRules::compile({*rules}, error, warnings);
    merge.conversion = QStringLiteral("s2t");
    QVERIFY2(merge.cleanupRules, qPrintable(error));
    QStringList told;
    const MergeResult result = runMerge(merge, [&](MergeControl& control) {
        control.cleanupChanged = [&](const QString& file, qint64 line, const QString& rule,
                                     const QString& before, const QString& after) {
            told << QStringLiteral("%1 %2 %3 %4>%5").arg(file).arg(line).arg(rule, before, after);
        };
    });
    QCOMPARE(result.error, QString());
    QCOMPARE(told, expected);
    // Converted after the cleanup: 广告 was found before it became 廣告, and 行 stays 行.
    const QByteArray output = readBytes(path("out.txt"));
    QVERIFY(output.endsWith("\r\n頭一行\r\n在此\r\n"));
    QVERIFY(!output.contains("廣告"));
    QCOMPARE(output.count("\r\n"), kept.count("\r\n") + 2);
}

QTEST_MAIN(TestMergeRun)
#include "tst_mergerun.moc"
