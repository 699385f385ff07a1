// The text before a novel's first chapter: its blurb (简介, 内容简介, 文案, 作品简介), which
// readers' libraries show as the book's description, once became a chapter named after the
// file. Now it is the book's front page under its own heading and its dc:description; text that
// is no blurb stays the chapter it was, every line of it.

#include "encoding/EncodingList.h"
#include "merge/MergeControl.h"
#include "merge/MergeJob.h"
#include "merge/MergeRun.h"
#include "TestSupport.h"
#include "BookEntries.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>


using namespace txtmerge;

namespace {

// The texts of a page's blocks: "p:TEXT", "lead:TEXT", "h1:TEXT", "h2:TEXT".
QStringList blocksOf(const QByteArray& xhtml)
{
    QStringList blocks;
    QXmlStreamReader reader(xhtml);
    // A parse error also ends this loop, so input with no XML in it gives an empty list, which is
    // what rows without a front page expect.
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString name = reader.name().toString();
        if (name == u"p" || name == u"h1" || name == u"h2") {
            // The class outranks the tag: an element of class lead is reported as "lead" even when
            // it is a p.
            const QString kind =
                reader.attributes().value("class") == u"lead" ? QStringLiteral("lead") : name;
            // readElementText() takes plain text only: a child element inside the block raises a
            // reader error, which stops the loop and leaves the list short.
            blocks << kind + u':' + reader.readElementText();
        }
    }
    return blocks;
}

// The titles the contents list, in order.
QStringList contentsOf(const QString& book)
{
    QStringList titles;
    const QString nav = QString::fromUtf8(entryOf(book, "EPUB/nav.xhtml"));
    // The landmarks are links too and would be taken for titles, so only what stands before them
    // is searched; without landmarks section() gives the whole page.
    const QString toc = nav.section(QStringLiteral("epub:type=\"landmarks\""), 0, 0);
    // The title is matched in the raw markup, so an entity such as &amp; would come back
    // undecoded, and a title with a tag inside it would not match.
    const QRegularExpression link(QStringLiteral("<a href=\"[^\"]+\">([^<]*)</a>"));
    for (auto match = link.globalMatch(toc); match.hasNext();)
        titles << match.next().captured(1);
    return titles;
}

// Reads the first description element by its local name, so the dc: prefix does not matter. The
// XML reader decodes entities, which lets the result be compared with the plain text that was
// given.
QString descriptionOf(const QString& book)
{
    QXmlStreamReader reader(entryOf(book, "EPUB/content.opf"));
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == u"description")
            return reader.readElementText();
    return {};
}

} // namespace

class TestFrontMatter final : public QObject
{
    Q_OBJECT
private slots:
    void textBeforeTheFirstChapter_data();
    void textBeforeTheFirstChapter();
    void descriptionAndSubjectsGiven();
};

void TestFrontMatter::textBeforeTheFirstChapter_data()
{
    // The files ("NAME=TEXT"); the front page's blocks (none: no front page); the contents; the
    // description.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("front");
    QTest::addColumn<QStringList>("contents");
    QTest::addColumn<QString>("description");
    const QString chapter = QStringLiteral("第一章 开始\n正文。\n");
    // The brackets and colon around the heading and the indent of the paragraphs are dropped.
    // Title and author lines go on the page as leads but stay out of the description, whose
    // paragraphs are joined by a line feed.
    QTest::newRow("headed, after the title and the author")
        << QStringList{"书.txt=斗破苍穹\n作者：天蚕土豆\n\n【内容简介】：\n　　这里是斗气的世界。\n"
                       "　　一切以斗气为尊。\n\n" +
                       chapter}
        << QStringList{"lead:斗破苍穹", "lead:作者：天蚕土豆", "h1:内容简介",
                       "p:这里是斗气的世界。", "p:一切以斗气为尊。"}
        << QStringList{"内容简介", "第一章 开始"}
        << QStringLiteral("这里是斗气的世界。\n一切以斗气为尊。");
    QTest::newRow("the blurb on the heading's line")
        << QStringList{"书.txt=简介：一个少年的故事。\n" + chapter}
        << QStringList{"h1:简介", "p:一个少年的故事。"} << QStringList{"简介", "第一章 开始"}
        << QStringLiteral("一个少年的故事。");
    QTest::newRow("文案, Traditional 作品簡介")
        << QStringList{"書.txt=作品簡介\n一個少年的故事。\n第一章 開始\n正文。\n"}
        << QStringList{"h1:作品簡介", "p:一個少年的故事。"}
        << QStringList{"作品簡介", "第一章 開始"} << QStringLiteral("一個少年的故事。");
    // No heading is in the text, so one is supplied to match its script: 簡介 here, 简介 for the
    // Simplified text of the next row.
    QTest::newRow("unheaded but short: headed in its language")
        << QStringList{"書.txt=一個少年的故事，從山村開始。\n"
                       "第一章 開始\n正文。\n"}
        << QStringList{"h1:簡介", "p:一個少年的故事，從山村開始。"}
        << QStringList{"簡介", "第一章 開始"} << QStringLiteral("一個少年的故事，從山村開始。");
    QTest::newRow("unheaded, after the book's name and author")
        << QStringList{"书.txt=《渡口》\n作者：佚名\n一个少年的故事。\n" + chapter}
        << QStringList{"lead:《渡口》", "lead:作者：佚名", "h1:简介", "p:一个少年的故事。"}
        << QStringList{"简介", "第一章 开始"} << QStringLiteral("一个少年的故事。");
    QTest::newRow("the book's name and author alone stay a chapter")
        << QStringList{"书.txt=书名：渡口\n作者：佚名\n" + chapter} << QStringList()
        << QStringList{"书", "第一章 开始"} << QString();
    // The blurb may end with its file: the chapter that makes it front matter opens the next one.
    QTest::newRow("a file of its own before the chapters")
        << QStringList{"0.txt=文案\n他的故事。\n", "1.txt=" + chapter}
        << QStringList{"h1:文案", "p:他的故事。"} << QStringList{"文案", "第一章 开始"}
        << QStringLiteral("他的故事。");
    // 20 lines of 8 characters are too much for a blurb without a heading; the unheaded rows above
    // have a sentence of 14 characters at most.
    QTest::newRow("unheaded and long: a chapter named after the file")
        << QStringList{"序.txt=" + QStringLiteral("很长的一段前言。\n").repeated(20) + chapter}
        << QStringList() << QStringList{"序", "第一章 开始"} << QString();
    // 简介 runs on into a sentence with no colon after it. The 20 lines that follow keep the text
    // from passing as a short unheaded blurb, so the row rests on the heading rule.
    QTest::newRow("a word of prose is no heading")
        << QStringList{"序.txt=简介这本书的人很多。\n" + QStringLiteral("又一段。\n").repeated(20) +
                       chapter}
        << QStringList() << QStringList{"序", "第一章 开始"} << QString();
    // The same sentence is a blurb in a row above; here no chapter heading follows it.
    QTest::newRow("a short story without headings stays a chapter")
        << QStringList{"短篇.txt=一个少年的故事。\n"} << QStringList() << QStringList{"短篇"}
        << QString();
    QTest::newRow("a heading and nothing after it is no blurb")
        << QStringList{"序.txt=内容简介\n\n" + chapter} << QStringList()
        << QStringList{"序", "第一章 开始"} << QString();
    // Each line is 13 characters of 3 bytes and a line feed, 40 bytes in UTF-8; 2000 of them make
    // 80,000 bytes, past the 65,536 of 64 KiB.
    QTest::newRow("headed, but past 64 KiB before the chapter")
        << QStringList{"序.txt=简介\n" +
                       QStringLiteral("一段很长的简介，写了又写。\n").repeated(2000) + chapter}
        << QStringList() << QStringList{"序", "第一章 开始"} << QString();
    QTest::newRow("a heading first: no front matter")
        << QStringList{"1.txt=" + chapter} << QStringList() << QStringList{"第一章 开始"}
        << QString();
}

void TestFrontMatter::textBeforeTheFirstChapter()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, front);
    QFETCH(QStringList, contents);
    QFETCH(QString, description);
    QTemporaryDir dir;
    MergeJob job;
    for (const QString& file : files) {
        const QString name = file.section(u'=', 0, 0);
        // section() from field 1 takes everything after the first '=', so a text may hold that
        // sign itself.
        writeBytes(dir.filePath(name), file.section(u'=', 1).toUtf8());
        job.files << MergeJob::Input{.folder = dir.path() + u'/', .name = name};
    }
    job.encoding = &EncodingForListText(QStringLiteral("UTF-8"));
    job.book = true;
    job.outputPath = dir.filePath("book.epub");
    // The same with the removal of repeated paragraphs, which the front matter never meets.
    for (const bool removal : {false, true}) {
        job.deleteRepeat = removal;
        MergeControl control;
        // Both passes write the same output path, so the second book replaces the first and the
        // checks below read the book just made.
        MergeFiles(job, control);
        const QByteArray page = entryOf(job.outputPath, "EPUB/text/front.xhtml");
        QCOMPARE(blocksOf(page), front);
        QCOMPARE(contentsOf(job.outputPath), contents);
        QCOMPARE(descriptionOf(job.outputPath), description);
        // The page must also have its place in the reading order, and a book without front matter
        // must not refer to one.
        QCOMPARE(entryOf(job.outputPath, "EPUB/content.opf").contains("<itemref idref=\"front\"/>"),
                 !front.isEmpty());
    }
    // Text that is no front matter is all in the chapters, in order.
    if (front.isEmpty() && files.size() == 1) {
        job.deleteRepeat = false;
        MergeControl control;
        MergeFiles(job, control);
        const QStringList text = blocksOf(entryOf(job.outputPath, "EPUB/text/c0001.xhtml"));
        // Blank lines make no block in the page, so they are left out of the count here too.
        QStringList lines = files.first().section(u'=', 1).split(u'\n', Qt::SkipEmptyParts);
        for (QString& line : lines)
            line = line.trimmed();
        // A chapter named after its file has a heading that is no line of the text, hence the
        // extra block. For 书名：渡口 the 4 lines give 5 blocks, 书 first; when the text opens with its
        // own heading, 2 lines give 2.
        QCOMPARE(text.size(), lines.size() + (contents.first() != lines.first() ? 1 : 0));
        // Each text that gets here ends in a line of prose, so the last block is a paragraph; with
        // the count, this shows the end was not cut off.
        QCOMPARE(text.last(), QStringLiteral("p:") + lines.last());
    }
}

// --description takes the place of the blurb's; --subject gives each subject; the blurb's page
// stays.
void TestFrontMatter::descriptionAndSubjectsGiven()
{
    QTemporaryDir dir;
    writeBytes(dir.filePath("a.txt"), "简介\n他的故事。\n第一章 开始\n正文。\n");
    MergeJob job;
    job.files << MergeJob::Input{.folder = dir.path() + u'/', .name = QStringLiteral("a.txt")};
    job.encoding = &EncodingForListText(QStringLiteral("UTF-8"));
    job.book = true;
    job.outputPath = dir.filePath("book.epub");
    // The ampersand, the angle brackets and the line break have to survive being written to XML
    // and read back.
    job.bookDescription = QStringLiteral("A tale & <more>\nin two lines");
    job.bookSubjects = {QStringLiteral("玄幻"), QStringLiteral("小说")};
    MergeControl control;
    MergeFiles(job, control);
    QCOMPARE(descriptionOf(job.outputPath), job.bookDescription);
    const QByteArray opf = entryOf(job.outputPath, "EPUB/content.opf");
    // Matched on the raw bytes: one element a subject, in the order given, on neighbouring lines.
    QVERIFY2(opf.contains("<dc:subject>玄幻</dc:subject>\n<dc:subject>小说</dc:subject>"),
             opf.constData());
    // The page still shows the blurb from the file, not the description that was given.
    QCOMPARE(blocksOf(entryOf(job.outputPath, "EPUB/text/front.xhtml")),
             (QStringList{"h1:简介", "p:他的故事。"}));
}

QTEST_MAIN(TestFrontMatter)
#include "tst_frontmatter.moc"
