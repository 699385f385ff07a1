// A long serial as a series of books, as readers keep them (large books are slow on readers):
// one book a volume, or one every N chapters, each complete (its contents, its numbered title
// and cover, the series in EPUB 3's collection and in calibre's metadata), written in turn as
// "书名 (1).epub", "书名 (2).epub" … beside the output's name. The removal of repeated
// paragraphs runs over the whole series, in memory or on the disk, and a merge that fails or is
// cancelled leaves no book of it.

#include "encoding/EncodingList.h"
#include "merge/MergeControl.h"
#include "merge/MergeDestination.h"
#include "merge/MergeJob.h"
#include "merge/MergeRun.h"
#include "TestSupport.h"
#include "BookEntries.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <dirent.h>
#include <sys/stat.h>

using namespace txtmerge;

namespace {

// A book as the test reads it: its title, its series' index, its contents' titles joined by
// '|', how many times the repeated line stands in its text, and its cover's bytes.
struct SeriesBook
{
    QString title;
    int index = 0;
    QString contents;
    int repeats = 0;
    QByteArray cover;
};

SeriesBook readBook(const QByteArray& path)
{
    SeriesBook book;
    const QString opf = QString::fromUtf8(entryOf(path, "EPUB/content.opf"));
    book.title =
        QRegularExpression(QStringLiteral("<dc:title>([^<]*)</dc:title>")).match(opf).captured(1);
    const QString position =
        QRegularExpression(QStringLiteral("property=\"group-position\">(\\d+)<"))
            .match(opf)
            .captured(1);
    const QString calibre =
        QRegularExpression(QStringLiteral("calibre:series_index\" content=\"(\\d+)\""))
            .match(opf)
            .captured(1);
    book.index = position == calibre ? position.toInt() : -1;
    if (!opf.contains(QStringLiteral("<meta name=\"calibre:series\" content=\"渡口\"/>")) ||
        !opf.contains(QStringLiteral("id=\"series\">渡口</meta>")))
        book.index = -2;
    const QString nav = QString::fromUtf8(entryOf(path, "EPUB/nav.xhtml"))
                            .section(QStringLiteral("epub:type=\"landmarks\""), 0, 0);
    QStringList titles;
    const QRegularExpression link(QStringLiteral("<a href=\"[^\"]+\">([^<]*)</a>"));
    for (auto match = link.globalMatch(nav); match.hasNext();)
        titles << match.next().captured(1);
    book.contents = titles.join(u'|');
    for (const char* name : {"EPUB/text/c0001.xhtml", "EPUB/text/c0002.xhtml"})
        book.repeats += int(entryOf(path, name).count("广告：重复的一行。"));
    book.cover = entryOf(path, "EPUB/images/cover.jpg");
    return book;
}

// A serial of three volumes of three chapters, a prologue before them and a line repeated in
// every chapter.
QByteArray serial()
{
    QByteArray text = "楔子\n开头。\n广告：重复的一行。\n";
    const char* numbers[] = {"一", "二", "三"};
    for (int volume = 0; volume < 3; ++volume) {
        text += QByteArray("第") + numbers[volume] + "卷 卷名\n";
        for (int chapter = 1; chapter <= 3; ++chapter)
            text += "第" + QByteArray::number(volume * 3 + chapter) + "章 回目\n正文" +
                    QByteArray::number(volume * 3 + chapter) + "。\n广告：重复的一行。\n";
    }
    return text;
}

MergeJob seriesJob(const QByteArray& folder)
{
    MergeJob job;
    job.files << MergeJob::Input{.folder = QStringLiteral("in/"),
                                 .name = QStringLiteral("serial.txt"),
                                 .nativePath = folder + "serial.txt"};
    job.encoding = &EncodingForListText(QStringLiteral("UTF-8"));
    job.book = true;
    job.outputPath = QStringLiteral("渡口.epub");
    job.outputNativePath = folder + "渡口.epub";
    return job;
}

} // namespace

class TestBookSeries final : public QObject
{
    Q_OBJECT
private slots:
    void seriesOfBooks_data();
    void seriesOfBooks();
    void namesOfTheBooks_data();
    void namesOfTheBooks();
    void aCancelledSeriesLeavesNoBook();
};

void TestBookSeries::seriesOfBooks_data()
{
    // How the series is split; the removal (none, in memory, on the disk); each book's contents.
    QTest::addColumn<int>("split");
    QTest::addColumn<unsigned>("chapters");
    QTest::addColumn<QString>("removal");
    QTest::addColumn<QStringList>("contents");
    const QStringList volumes{"楔子|第一卷 卷名|第1章 回目|第2章 回目|第3章 回目",
                              "第二卷 卷名|第4章 回目|第5章 回目|第6章 回目",
                              "第三卷 卷名|第7章 回目|第8章 回目|第9章 回目"};
    const int byVolume = int(MergeJob::Split::Volumes), byChapters = int(MergeJob::Split::Chapters);
    QTest::newRow("a book a volume, the prologue in the first")
        << byVolume << 0u << "none" << volumes;
    QTest::newRow("the same, the removal in memory") << byVolume << 0u << "memory" << volumes;
    QTest::newRow("the same, the removal on the disk") << byVolume << 0u << "disk" << volumes;
    QTest::newRow("every 4 chapters: a volume at the boundary opens the next book")
        << byChapters << 4u << "none"
        << QStringList{"楔子|第一卷 卷名|第1章 回目|第2章 回目|第3章 回目",
                       "第二卷 卷名|第4章 回目|第5章 回目|第6章 回目|第三卷 卷名|第7章 回目",
                       "第8章 回目|第9章 回目"};
    QTest::newRow("every 4 chapters, the removal on the disk")
        << byChapters << 4u << "disk"
        << QStringList{"楔子|第一卷 卷名|第1章 回目|第2章 回目|第3章 回目",
                       "第二卷 卷名|第4章 回目|第5章 回目|第6章 回目|第三卷 卷名|第7章 回目",
                       "第8章 回目|第9章 回目"};
    QTest::newRow("more chapters a book than the serial has: one book")
        << byChapters << 100u << "none" << QStringList{volumes.join(u'|')};
}

void TestBookSeries::seriesOfBooks()
{
    QFETCH(int, split);
    QFETCH(unsigned, chapters);
    QFETCH(QString, removal);
    QFETCH(QStringList, contents);
    QTemporaryDir dir;
    // A folder whose name is not UTF-8: the books' names are its bytes too.
    const QByteArray folder = QFile::encodeName(dir.path()) + "/\xB4\xAE/"; // GBK 船
    QCOMPARE(::mkdir(folder.constData(), 0700), 0);
    QVERIFY(writeNative(folder + "serial.txt", serial()));
    MergeJob job = seriesJob(folder);
    job.bookSplit = MergeJob::Split(split);
    job.bookSplitChapters = chapters;
    job.deleteRepeat = removal != "none";
    if (removal == "disk")
        job.removalBudget = 1; // every paragraph goes on on the disk
    MergeControl control;
    MergeFiles(job, control);

    QList<QByteArray> expected;
    for (qsizetype i = 1; i <= contents.size(); ++i)
        expected << "渡口 (" + QByteArray::number(i) + ").epub";
    expected << "serial.txt";
    QList<QByteArray> names; // by their bytes, which QDir cannot read in this folder
    if (DIR* entries = ::opendir(folder.constData())) {
        while (const dirent* entry = ::readdir(entries))
            if (entry->d_name[0] != '.' || entry->d_name[1] > '.')
                names << QByteArray(entry->d_name);
        ::closedir(entries);
    }
    std::sort(expected.begin(), expected.end());
    std::sort(names.begin(), names.end());
    QCOMPARE(names, expected); // the output's own name is not written, nor a temporary file left
    QSet<QByteArray> covers;
    int repeats = 0;
    for (qsizetype i = 0; i < contents.size(); ++i) {
        const SeriesBook book = readBook(SeriesBookPath(job.outputNativePath, int(i) + 1));
        QCOMPARE(book.title, QStringLiteral("渡口 (%1)").arg(i + 1));
        QCOMPARE(book.index, int(i) + 1);
        QCOMPARE(book.contents, contents[i]);
        covers << book.cover;
        repeats += book.repeats;
    }
    QCOMPARE(covers.size(), contents.size());      // each book's cover shows its number
    QCOMPARE(repeats, removal == "none" ? 10 : 1); // one removal for the whole series
    QVERIFY(removeNativeTree(folder));
}

void TestBookSeries::namesOfTheBooks_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QByteArray>("second");
    QTest::newRow("a book") << QByteArray("/in/书名.epub") << QByteArray("/in/书名 (2).epub");
    QTest::newRow("in capitals") << QByteArray("x.EPUB") << QByteArray("x (2).EPUB");
    QTest::newRow("a dot in the folder's name")
        << QByteArray("/a.b/novel") << QByteArray("/a.b/novel (2)");
    QTest::newRow("a name that starts with a dot")
        << QByteArray("/in/.epub") << QByteArray("/in/.epub (2)");
    QTest::newRow("bytes that are not UTF-8")
        << QByteArray("/\xB4\xAE/\xCA\xE9.epub") << QByteArray("/\xB4\xAE/\xCA\xE9 (2).epub");
}

void TestBookSeries::namesOfTheBooks()
{
    QFETCH(QByteArray, output);
    QFETCH(QByteArray, second);
    QCOMPARE(SeriesBookPath(output, 2), second);
}

// A series is written whole or not at all: cancelled before its books take their places, no
// book of it is there, no temporary file is left, and a book of an earlier run stays as it was.
void TestBookSeries::aCancelledSeriesLeavesNoBook()
{
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path()) + '/';
    QVERIFY(writeNative(folder + "serial.txt", serial()));
    QVERIFY(writeNative(folder + "渡口 (2).epub", "an earlier book"));
    MergeJob job = seriesJob(folder);
    job.bookSplit = MergeJob::Split::Volumes;
    MergeControl control;
    control.atCheckpoint = [&control](MergeStage stage) {
        if (stage == MergeStage::Replacing)
            control.cancel();
    };
    QVERIFY_THROWS_EXCEPTION(MergeCancelled, MergeFiles(job, control));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"serial.txt", "渡口 (2).epub"}));
    QCOMPARE(readBytes(dir.filePath("渡口 (2).epub")), QByteArray("an earlier book"));
}

QTEST_MAIN(TestBookSeries)
#include "tst_bookseries.moc"
