// The rules' preview of the listed files: what it tells is what the merge's rules report finds
// (the rule chosen, each heading with its file, line and level), with the job's encoding,
// conversion and rules; a FIFO or a device in the list is left out at once; past what it shows
// it stops; a cancelled run tells nothing; a file that cannot be read is told as the merge
// tells it.

#include "dialogs/RulesPreview.h"
#include "encoding/CodePageEncodings.h"
#include "encoding/EncodingList.h"
#include "rules/HeadingRuleSet.h"
#include "rules/HeadingRulesFile.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace txtmerge;

namespace {

// Each heading as "FILE LINE LEVEL TEXT".
QStringList headingsOf(const PreviewResult& result)
{
    QStringList lines;
    for (const PreviewHeading& heading : result.headings)
        lines << QStringLiteral("%1 %2 %3 %4")
                     .arg(heading.file)
                     .arg(heading.line)
                     .arg(heading.level)
                     .arg(heading.title);
    return lines;
}

} // namespace

class TestRulesPreview final : public QObject
{
    Q_OBJECT
private slots:
    void init() { QVERIFY(m_dir.isValid()); }
    void tellsTheRuleAndEachHeadingWithItsLevel();
    void readsAsTheMergeReads();
    void fifoAndDeviceAreLeftOutAtOnce();
    void stopsPastWhatItShows();
    void cancelledRunTellsNothing();
    void unreadableFileIsTold();

private:
    MergeJob jobOf(const QStringList& names) const;
    // Runs the preview of the job to its end; false when it did not end in time.
    bool preview(RulesPreview& preview, MergeJob job);
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

MergeJob TestRulesPreview::jobOf(const QStringList& names) const
{
    MergeJob job;
    for (const QString& name : names)
        job.files << MergeJob::Input{.folder = m_dir.path() + u'/', .name = name};
    job.encoding = &EncodingForListText(QStringLiteral("UTF-8"));
    job.outputPath = path(QStringLiteral("书.epub"));
    return job;
}

bool TestRulesPreview::preview(RulesPreview& preview, MergeJob job)
{
    QSignalSpy finished(&preview, &RulesPreview::finished);
    preview.start(std::move(job));
    return finished.wait(60000) && !preview.running();
}

void TestRulesPreview::tellsTheRuleAndEachHeadingWithItsLevel()
{
    const QString filler = QString(1100, u'文') + u'\n';
    writeBytes(path("a.txt"), (QStringLiteral("书名\n第一卷 风起\n第1章 甲\n") + filler +
                               QStringLiteral("第1节 子\n") + filler + QStringLiteral("第2章 乙\n"))
                                  .toUtf8());
    writeBytes(path("b.txt"), "第3章 丙\n正文。\n");
    RulesPreview run;
    QVERIFY(preview(run, jobOf({"a.txt", "b.txt"})));
    const PreviewResult& result = run.result();
    QCOMPARE(result.error, QString());
    QCOMPARE(result.rule, QStringLiteral("第N章 卷N 序章"));
    QCOMPARE(result.count, 3); // 第3章 is within 1,000 characters of 第2章: not counted again
    QCOMPARE(headingsOf(result),
             QStringList({"a.txt 2 1 第一卷 风起", "a.txt 3 2 第1章 甲", "a.txt 5 3 第1节 子",
                          "a.txt 7 2 第2章 乙", "b.txt 1 2 第3章 丙"}));
    QVERIFY(!result.cut);

    // The job's rules, not the shipped ones: with 第N章 off, no rule finds a heading.
    QString error;
    std::vector<HeadingRule> rules = *ParseHeadingRules(HeadingRuleSet::shippedJson(), error);
    rules.front().enabled = false;
    MergeJob job = jobOf({"a.txt", "b.txt"});
    job.headingRulesText = HeadingRulesJson(rules);
    QVERIFY(preview(run, job));
    QCOMPARE(run.result().rule, QString());
    QCOMPARE(headingsOf(run.result()), QStringList());
}

// In the job's encoding, and converted as the merge converts.
void TestRulesPreview::readsAsTheMergeReads()
{
    writeBytes(path("gbk.txt"),
               CodePageEncoding(936).GetBytes(QStringLiteral("第一章 开端\n正文\n")));
    RulesPreview run;
    MergeJob job = jobOf({"gbk.txt"});
    QVERIFY(preview(run, job));
    QCOMPARE(headingsOf(run.result()), QStringList()); // GBK read as UTF-8: no 第 in it
    job.encoding = &CodePageEncoding(936);
    job.conversion = QStringLiteral("s2t");
    QVERIFY(preview(run, job));
    QCOMPARE(headingsOf(run.result()), QStringList({"gbk.txt 1 1 第一章 開端"}));
}

// A FIFO would wait for a writer for ever, /dev/zero never ends: the merge leaves them out, and
// so does its preview.
void TestRulesPreview::fifoAndDeviceAreLeftOutAtOnce()
{
    QCOMPARE(::mkfifo(QFile::encodeName(path("fifo.txt")).constData(), 0600), 0);
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path("zero.txt")));
    writeBytes(path("a.txt"), "第1章 甲\n正文\n");
    RulesPreview run;
    QVERIFY(preview(run, jobOf({"fifo.txt", "zero.txt", "a.txt"})));
    QCOMPARE(run.result().error, QString());
    QCOMPARE(run.result().skipped, QStringList({path("fifo.txt"), path("zero.txt")}));
    QCOMPARE(headingsOf(run.result()), QStringList({"a.txt 1 1 第1章 甲"}));
}

// Once it has more headings than it shows it stops: the file after them, which cannot be read,
// is never reached (30 MB of text lie between, more than the merge reads ahead).
void TestRulesPreview::stopsPastWhatItShows()
{
    QByteArray text;
    for (std::size_t i = 1; i <= RulesPreview::mostShown + 10; ++i)
        text += "第" + QByteArray::number(qulonglong(i)) + "章\n" + QByteArray(1200, 'x') + '\n';
    text += QByteArray(30 << 20, 'y');
    writeBytes(path("long.txt"), text);
    QVERIFY(makeUnreadable(path("unreadable.txt")));
    RulesPreview run;
    QVERIFY(preview(run, jobOf({"long.txt", "unreadable.txt"})));
    QCOMPARE(run.result().error, QString());
    QVERIFY(run.result().cut);
    QCOMPARE(run.result().headings.size(), RulesPreview::mostShown);
    QCOMPARE(run.result().headings.back().title, QStringLiteral("第1000章"));
}

// A run cancelled, or replaced by a newer one, tells nothing; one under way when the preview
// goes is stopped and waited for.
void TestRulesPreview::cancelledRunTellsNothing()
{
    // A file of 8 GiB that takes no room: its NULs are one line, which goes by in pieces.
    const QByteArray huge = QFile::encodeName(path("huge.txt"));
    QFile file(path("huge.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(qint64(8) << 30));
    file.close();
    writeBytes(path("a.txt"), "第1章 甲\n");
    {
        RulesPreview run;
        QSignalSpy finished(&run, &RulesPreview::finished);
        run.start(jobOf({"huge.txt"}));
        QVERIFY(run.running());
        run.cancel();
        QVERIFY(!run.running());
        // A newer run's outcome is the one told.
        QVERIFY(preview(run, jobOf({"a.txt"})));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(headingsOf(run.result()), QStringList({"a.txt 1 1 第1章 甲"}));
        run.start(jobOf({"huge.txt"}));
        QTRY_VERIFY(run.progress(1000) > 0);
    } // gone with a run under way: stopped at its next piece
}

void TestRulesPreview::unreadableFileIsTold()
{
    QVERIFY(makeUnreadable(path("secret.txt")));
    RulesPreview run;
    QVERIFY(preview(run, jobOf({"secret.txt"})));
    QVERIFY2(run.result().error.startsWith(QStringLiteral("ClassName: EFOpenError\nMessage: ")),
             qPrintable(run.result().error));
}

QTEST_GUILESS_MAIN(TestRulesPreview)
#include "tst_rulespreview.moc"
