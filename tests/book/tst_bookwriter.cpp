// The book's paragraphs as a reader's XML parser reads them back: every paragraph, however hard
// its characters, is well-formed XHTML whose text is the paragraph's, with what XML cannot hold
// as U+FFFD. The rows put each hard character among long plain runs, so that the vector scan
// for text that needs no escaping and the character-by-character path both meet it.

#include "BookEntries.h"
#include "TestSupport.h"
#include "base/Errors.h"
#include "base/WorkerThreads.h"
#include "book/BookWriter.h"
#include "book/MadeCover.h"
#include "book/ZipWriter.h"
#include "io/SafeFileWriter.h"

#include <QDir>
#include <QHash>
#include <QImage>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <functional>

#include <hb.h>

#include <unzip.h>

using namespace txtmerge;

Q_DECLARE_METATYPE(txtmerge::BookLayout)

namespace {

// Makes a book in folder of the chapters: title, then its lines, each a paragraph unless it
// starts with '#', which makes it a section, or is BREAK, a scene break when breaks is set.
QString makeBook(const QTemporaryDir& folder, const QList<QStringList>& chapters,
                 const QString& userLanguage = QStringLiteral("en"),
                 const std::function<void(BookDetails&)>& detail = {}, bool breaks = false)
{
    const QString archive = folder.filePath("book.epub");
    SafeFileWriter file(archive);
    WorkerThreads workers;
    ZipWriter zip(file, workers);
    BookDetails details;
    details.title = QStringLiteral("Book");
    details.fallbackLanguage = userLanguage;
    details.modified = QDateTime::currentDateTimeUtc();
    if (detail)
        detail(details);
    BookWriter book(zip, details);
    for (const QStringList& chapter : chapters) {
        book.beginChapter(chapter.first());
        for (const QString& line : chapter.mid(1)) {
            if (line.startsWith(u'#')) {
                book.addSection(line.mid(1));
            } else if (breaks && line == u"BREAK") {
                book.addSceneBreak();
            } else if (line.startsWith(u'|')) { // a paragraph in parts, split at '|'
                const QStringList parts = line.mid(1).split(u'|');
                for (qsizetype i = 0; i < parts.size(); ++i) {
                    const QByteArray bytes = parts[i].toUtf8();
                    book.addParagraphPart(bytes.constData(), std::size_t(bytes.size()),
                                          i + 1 == parts.size());
                }
            } else {
                const QByteArray bytes = line.toUtf8();
                book.addParagraph(bytes.constData(), std::size_t(bytes.size()));
            }
        }
    }
    book.finish();
    file.commit();
    return archive;
}

// The names and sizes of the archive's chapter files, in the archive's order.
QList<std::pair<QByteArray, QByteArray>> chapterFiles(const QString& archive)
{
    QList<std::pair<QByteArray, QByteArray>> files;
    unzFile zip = unzOpen64(QFile::encodeName(archive).constData());
    if (!zip)
        return files;
    for (int at = unzGoToFirstFile(zip); at == UNZ_OK; at = unzGoToNextFile(zip)) {
        char name[256];
        unz_file_info64 info;
        unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        if (!QByteArray(name).startsWith("EPUB/text/"))
            continue;
        files.push_back({name, currentEntry(zip)});
    }
    unzClose(zip);
    return files;
}

// The text of each <p> of an XHTML file; a parse error fails the test that asks.
QStringList paragraphsOf(const QByteArray& xhtml, QString& error)
{
    QStringList paragraphs;
    QXmlStreamReader reader(xhtml);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == u"p")
            paragraphs << reader.readElementText();
    }
    if (reader.hasError())
        error = reader.errorString();
    return paragraphs;
}

} // namespace

class TestBookWriter final : public QObject
{
    Q_OBJECT
private slots:
    void hardParagraphsReadBackAsTheirText();
    void partsAreWholeAndCutAtParagraphsAndHeadings();
    void shortChaptersShareAFile();
    void zip64FieldsOnlyWhereNeeded();
    void contentsListEveryHeadingInOrder();
    void contentsNestByLevel();
    void languageFollowsTheScriptOfTheText_data();
    void languageFollowsTheScriptOfTheText();
    void coverAndLayout_data();
    void coverAndLayout();
    void titlesKeepEveryDocumentWellFormed_data();
    void titlesKeepEveryDocumentWellFormed();
    void layoutAsChosen_data();
    void layoutAsChosen();
    void sceneBreaksStandBetweenParagraphs();
    void embeddedFontHoldsEveryCharacterShown();
    void fullDiskInTheContentsFailsTheBook_data();
    void fullDiskInTheContentsFailsTheBook();
    void paragraphInPartsReadsAsWhole_data();
    void paragraphInPartsReadsAsWhole();
};

void TestBookWriter::hardParagraphsReadBackAsTheirText()
{
    // The stored bytes of the hard part, and the text a reader must find there.
    const std::pair<QByteArray, QString> hard[] = {
        {QByteArray("\0", 1), QStringLiteral("\uFFFD")},
        {"\x1F", QStringLiteral("\uFFFD")},
        {"a\tb", QStringLiteral("a\tb")},
        {"\xEF\xBF\xBE", QStringLiteral("\uFFFD")},                  // U+FFFE
        {"\xEF\xBF\xBF", QStringLiteral("\uFFFD")},                  // U+FFFF
        {"\xED\xA0\x80", QStringLiteral("\uFFFD")},                  // a lone surrogate as stored
        {"<&>\"'", QStringLiteral("<&>\"'")},
        {"\xEF\xBC\x8C\xE3\x80\x82\xEF\xBC\x81", QStringLiteral("，。！")},  // full-width
        {"\xED\x80\x80\xED\x9F\xBB", QStringLiteral("\uD000\uD7FB")},          // Hangul
        {"\xEF\xBF\xBD", QStringLiteral("\uFFFD")},                  // U+FFFD itself
        {"\xE4\xB8\xAD\xE6\x96\x87", QStringLiteral("中文")},
    };
    const QByteArray plain = QByteArray("Plain ASCII that runs for well past one vector.");
    const QByteArray chinese = QByteArray("这一段是很长的中文，用来走过向量扫描。");
    QList<QByteArray> paragraphs;
    for (const auto& [bytes, text] : hard) {
        for (const QByteArray& around : {plain, chinese}) {
            // Alone, at the start, in the middle, at the end, twice.
            const QByteArray alone = bytes.startsWith('a') ? bytes : "x" + bytes + "y";
            paragraphs << alone << bytes + around << around + bytes + around << around + bytes
                       << around + bytes + bytes + around;
        }
    }
    QStringList expected;
    for (const auto& [bytes, text] : hard) {
        for (const QByteArray& around : {plain, chinese}) {
            const QString a = QString::fromUtf8(around);
            const QString alone =
                bytes.startsWith('a') ? text : QStringLiteral("x") + text + QStringLiteral("y");
            expected << alone << text + a << a + text + a << a + text << a + text + text + a;
        }
    }

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString archive = folder.filePath("hard.epub");
    {
        SafeFileWriter file(archive);
        WorkerThreads workers;
        ZipWriter zip(file, workers);
        BookDetails details;
        details.title = QStringLiteral("Hard");
        details.fallbackLanguage = QStringLiteral("en");
        details.modified = QDateTime::currentDateTimeUtc();
        BookWriter book(zip, details);
        book.beginChapter(QStringLiteral("One"));
        for (const QByteArray& paragraph : paragraphs)
            book.addParagraph(paragraph.constData(), std::size_t(paragraph.size()));
        book.finish();
        file.commit();
    }

    QString error;
    const QStringList read = paragraphsOf(entryOf(archive, "EPUB/text/c0001.xhtml"), error);
    QCOMPARE(error, QString());
    QCOMPARE(read.size(), expected.size());
    for (qsizetype i = 0; i < read.size(); ++i)
        QVERIFY2(read[i] == expected[i],
                 qPrintable(QStringLiteral("paragraph %1: %2 against %3")
                                .arg(i)
                                .arg(QString::fromLatin1(read[i].toUtf8().toHex(' ')),
                                     QString::fromLatin1(expected[i].toUtf8().toHex(' ')))));
}

// A chapter's file is cut at paragraph ends past about 256 KiB, and at headings too, and no
// file is left without text: a chapter whose one paragraph passed the size once left an empty
// part in the spine before the next chapter.
void TestBookWriter::partsAreWholeAndCutAtParagraphsAndHeadings()
{
    QStringList manySections{QStringLiteral("Sections")};
    for (int i = 0; i < 30000; ++i)
        manySections << QStringLiteral("#Section %1").arg(i);
    QTemporaryDir folder;
    const QString archive = makeBook(
        folder, {{QStringLiteral("One long line"), QString(300'000, u'x')},
                 {QStringLiteral("Two"), QStringLiteral("after the long line")},
                 manySections});

    const auto files = chapterFiles(archive);
    QStringList names;
    for (const auto& [name, xhtml] : files) {
        names << QString::fromLatin1(name);
        QVERIFY2(xhtml.contains("<p>") || xhtml.contains("<h2"), name.constData());
        QVERIFY2(xhtml.contains("lang=\"en\" xml:lang=\"en\""), name.constData());
        QVERIFY2(xhtml.size() < (400 << 10), name.constData());
    }
    // The short second chapter leaves room for the third, whose sections go on in its parts.
    QCOMPARE(names.mid(0, 3), QStringList({"EPUB/text/c0001.xhtml", "EPUB/text/c0002.xhtml",
                                           "EPUB/text/c0003-2.xhtml"}));
    QVERIFY2(names.size() > 4, qPrintable(names.join(u' ')));  // the sections took several parts
}

// Short chapters share a file, each from a new page, where the contents find it; a file is
// begun by a chapter once the one before holds 128 KiB.
void TestBookWriter::shortChaptersShareAFile()
{
    QList<QStringList> chapters;
    for (int c = 1; c <= 40; ++c)
        chapters << QStringList{QStringLiteral("Chapter %1").arg(c), QString(5000, u'a'),
                                QString(5000, u'b')};
    QTemporaryDir folder;
    const QString archive = makeBook(folder, chapters);
    QHash<QString, QByteArray> files;
    for (const auto& [name, xhtml] : chapterFiles(archive))
        files.insert(QString::fromLatin1(name).mid(5), xhtml);
    // Fourteen chapters of 10 KB fill 128 KiB.
    QVERIFY2(files.size() == 3, qPrintable(QStringList(files.keys()).join(u' ')));

    const QString nav = QString::fromUtf8(entryOf(archive, "EPUB/nav.xhtml"));
    const QRegularExpression link(QStringLiteral("<li><a href=\"([^\"#]+)(#[^\"]+)?\">([^<]+)</a>"));
    int listed = 0;
    for (auto match = link.globalMatch(nav); match.hasNext();) {
        const auto item = match.next();
        const QByteArray xhtml = files.value(item.captured(1));
        const QByteArray title = item.captured(3).toUtf8();
        // The first of a file heads it; the others start a page of their own at their anchor.
        const QByteArray heading = item.captured(2).isEmpty()
                                       ? "<body>\n<h1>" + title + "</h1>"
                                       : "<h1 id=\"" + item.captured(2).mid(1).toLatin1() +
                                             "\" class=\"next\">" + title + "</h1>";
        QVERIFY2(xhtml.contains(heading), qPrintable(item.captured(0)));
        QCOMPARE(title, QStringLiteral("Chapter %1").arg(++listed).toUtf8());
    }
    QCOMPARE(listed, 40);
    QVERIFY(entryOf(archive, "EPUB/style.css").contains("h1.next { page-break-before: always;"));
}

// The navigation document and the NCX list every chapter with its sections under it, in order,
// however many: past a megabyte of titles they wait in a temporary file, and a folder for it
// that cannot be made fails the book with the folder's name, never a book with half a list.
void TestBookWriter::contentsListEveryHeadingInOrder()
{
    QList<QStringList> chapters;
    QStringList expected;  // "title@target", a section's title indented
    int anchor = 0;
    for (int c = 1; c <= 3; ++c) {
        QStringList chapter{QStringLiteral("第%1章 <&\"title\">").arg(c)};
        expected << chapter.first() + u'@' + QStringLiteral("text/c%1.xhtml").arg(c, 4, 10, QChar(u'0'));
        const int sections = c == 2 ? 25000 : 2;
        for (int i = 0; i < sections; ++i) {
            chapter << QStringLiteral("#Section %1.%2").arg(c).arg(i) << QStringLiteral("text");
            expected << QStringLiteral("  Section %1.%2@").arg(c).arg(i) + u'#' +
                            QString::number(++anchor);
        }
        chapter << QString(140'000, u'y');  // so that the next chapter begins a file
        chapters << chapter;
    }
    QTemporaryDir folder;
    const QString archive = makeBook(folder, chapters);

    // The entries of a list, as "title@target" (a section's indented, its target only as its
    // anchor's number); item is the element that nests, label holds the title, link the target.
    const auto listed = [](const QByteArray& xml, const QString& item, const QString& label,
                           const QString& link, const char* linkAttribute, QString& error) {
        QStringList entries;
        QXmlStreamReader reader(xml);
        int depth = 0;
        QString title;
        while (!reader.atEnd()) {
            const auto token = reader.readNext();
            if (token == QXmlStreamReader::EndElement && reader.name() == item)
                --depth;
            if (token != QXmlStreamReader::StartElement)
                continue;
            if (reader.name() == u"nav" && reader.attributes().value("epub:type") == u"landmarks")
                break;
            if (reader.name() == item)
                ++depth;
            if (reader.name() == link) {
                const QString target = reader.attributes().value(linkAttribute).toString();
                if (link == label)
                    title = reader.readElementText();
                entries << (depth > 1 ? QStringLiteral("  ") + title + QStringLiteral("@#") +
                                            target.section(QStringLiteral("#s"), 1)
                                      : title + u'@' + target);
            } else if (reader.name() == label) {
                title = reader.readElementText();
            }
        }
        if (reader.hasError())
            error = reader.errorString();
        return entries;
    };
    QString error;
    const QStringList nav = listed(entryOf(archive, "EPUB/nav.xhtml"), QStringLiteral("li"),
                                   QStringLiteral("a"), QStringLiteral("a"), "href", error);
    QCOMPARE(error, QString());
    QCOMPARE(nav.size(), expected.size());
    QCOMPARE(nav, expected);
    const QStringList ncx = listed(entryOf(archive, "EPUB/toc.ncx"), QStringLiteral("navPoint"),
                                   QStringLiteral("text"), QStringLiteral("content"), "src", error);
    QCOMPARE(error, QString());
    QCOMPARE(ncx, expected);

    QTemporaryDir failing;
    const bool wasSet = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray temporary = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(folder.filePath("missing")));
    const auto restore = qScopeGuard([&] {
        if (wasSet)
            qputenv("TMPDIR", temporary);
        else
            qunsetenv("TMPDIR");
    });
    try {
        makeBook(failing, chapters);
        QFAIL("a book was made without its contents");
    } catch (const EFCreateError& error) {
        QVERIFY2(error.Message().contains(folder.filePath("missing")), qPrintable(error.Message()));
    }
}

// Volumes hold their chapters and chapters their sections, in the navigation document and the
// NCX alike: once every section sat under the one chapter before it, two levels at most. An
// entry more than one below the one before comes one below it.
void TestBookWriter::contentsNestByLevel()
{
    QTemporaryDir folder;
    const QString archive = folder.filePath("book.epub");
    {
        SafeFileWriter file(archive);
        WorkerThreads workers;
        ZipWriter zip(file, workers);
        BookDetails details;
        details.title = QStringLiteral("Book");
        details.fallbackLanguage = QStringLiteral("zh-CN");
        details.modified = QDateTime::currentDateTimeUtc();
        BookWriter book(zip, details);
        const QByteArray text = "正文。";
        const auto paragraph = [&] { book.addParagraph(text.constData(), std::size_t(text.size())); };
        book.beginChapter(QStringLiteral("序章"), 1);
        paragraph();
        book.beginChapter(QStringLiteral("第一卷"), 1);
        book.beginChapter(QStringLiteral("第1章"), 2);
        paragraph();
        book.addSection(QStringLiteral("第1节"), 3);
        paragraph();
        book.addSection(QStringLiteral("第2节"), 3);
        book.beginChapter(QStringLiteral("第2章"), 2);
        book.beginChapter(QStringLiteral("第二卷"), 1);
        book.addSection(QStringLiteral("第3节"), 3);  // one below its volume
        book.beginChapter(QStringLiteral("后记"), 1);
        paragraph();
        book.finish();
        file.commit();
    }
    const QStringList expected{"1 序章", "1 第一卷", "2 第1章", "3 第1节", "3 第2节", "2 第2章",
                               "1 第二卷", "2 第3节", "1 后记"};
    // "level title" of each entry, the level by how deep its item is.
    const auto listed = [](const QByteArray& xml, const QString& item, const QString& label) {
        QStringList entries;
        QXmlStreamReader reader(xml);
        int depth = 0;
        while (!reader.atEnd()) {
            const auto token = reader.readNext();
            if (token == QXmlStreamReader::EndElement && reader.name() == item)
                --depth;
            if (token != QXmlStreamReader::StartElement)
                continue;
            if (reader.name() == u"nav" && reader.attributes().value("epub:type") == u"landmarks")
                break;
            if (reader.name() == item)
                ++depth;
            else if (reader.name() == label && depth > 0)
                entries << QString::number(depth) + u' ' + reader.readElementText();
        }
        return reader.hasError() ? QStringList{reader.errorString()} : entries;
    };
    QCOMPARE(listed(entryOf(archive, "EPUB/nav.xhtml"), "li", "a"), expected);
    const QByteArray ncx = entryOf(archive, "EPUB/toc.ncx");
    QCOMPARE(listed(ncx, "navPoint", "text"), expected);
    QVERIFY2(ncx.contains("<meta name=\"dtb:depth\" content=\"3\"/>"), ncx.constData());
}

// Zip64 fields only where an entry needs them: a small book's local and central headers agree,
// with none. Once every chapter's local header had a zip64 field and "version 4.5" that its
// central entry did not, which readers without zip64 may refuse.
void TestBookWriter::zip64FieldsOnlyWhereNeeded()
{
    QTemporaryDir folder;
    const QString archive =
        makeBook(folder, {{QStringLiteral("One"), QStringLiteral("第一段。")},
                          {QStringLiteral("Two"), QStringLiteral("第二段。"), QString(300'000, u'y')}});
    QFile file(archive);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const auto u16 = [&](qsizetype at) {
        return int(quint8(bytes[at])) | int(quint8(bytes[at + 1])) << 8;
    };
    int local = 0, central = 0;
    for (qsizetype at = bytes.indexOf("PK\x03\x04"); at >= 0; at = bytes.indexOf("PK\x03\x04", at + 4)) {
        if (at + 30 > bytes.size())
            break;
        ++local;
        QVERIFY2(u16(at + 4) < 45, qPrintable(QString::number(u16(at + 4))));  // version needed
        QCOMPARE(u16(at + 28), 0);  // no extra field
    }
    for (qsizetype at = bytes.indexOf("PK\x01\x02"); at >= 0; at = bytes.indexOf("PK\x01\x02", at + 4)) {
        ++central;
        QVERIFY2(u16(at + 6) < 45, qPrintable(QString::number(u16(at + 6))));
        QCOMPARE(u16(at + 30), 0);
    }
    QVERIFY(central >= 8);
    QVERIFY(local >= central);  // deflated text may hold the signature too
}

void TestBookWriter::languageFollowsTheScriptOfTheText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("contents");
    // Chinese and Japanese indent a paragraph's first line and leave no space between them.
    QTest::addColumn<QByteArray>("paragraphs");
    const QByteArray indented = "p { text-indent: 2em; margin: 0; text-align: justify; }";
    const QByteArray spaced = "p { margin: 0 0 0.6em; }";
    const QString traditional = QStringLiteral("這一夜無人入睡，城門關閉，遠處傳來鐘聲。");
    const QString simplified = QStringLiteral("这一夜无人入睡，城门关闭，远处传来钟声。");
    QTest::newRow("Traditional, English user") << traditional << "en" << "zh-Hant" << "目錄"
                                               << indented;
    QTest::newRow("Traditional, Simplified user") << traditional << "zh-CN" << "zh-Hant"
                                                  << "目錄" << indented;
    QTest::newRow("Simplified, Taiwanese user") << simplified << "zh-TW" << "zh-Hans" << "目录"
                                                << indented;
    QTest::newRow("Simplified, English user") << simplified << "en" << "zh-Hans" << "目录"
                                              << indented;
    QTest::newRow("neither: the user's Chinese") << QStringLiteral("人口大小") << "zh-TW"
                                                 << "zh-Hant" << "目錄" << indented;
    QTest::newRow("Japanese") << QStringLiteral("これは日本語の文章です。") << "en" << "ja"
                              << "目次" << indented;
    QTest::newRow("Korean") << QStringLiteral("한국어 문장입니다.") << "en" << "ko" << "Contents"
                            << spaced;
    QTest::newRow("English") << QStringLiteral("The night was long.") << "zh-CN" << "en"
                             << "Contents" << spaced;
}

// A Big5 novel's book once said zh with the heading 目录 unless the user's locale was zh_TW.
void TestBookWriter::languageFollowsTheScriptOfTheText()
{
    QFETCH(QString, text);
    QFETCH(QString, user);
    QFETCH(QString, language);
    QFETCH(QString, contents);
    QFETCH(QByteArray, paragraphs);
    QTemporaryDir folder;
    const QString archive = makeBook(folder, {{QStringLiteral("一"), text}}, user);
    const QString opf = QString::fromUtf8(entryOf(archive, "EPUB/content.opf"));
    const QString nav = QString::fromUtf8(entryOf(archive, "EPUB/nav.xhtml"));
    QVERIFY2(opf.contains("<dc:language>" + language + "</dc:language>"), qPrintable(opf));
    QVERIFY2(nav.contains("xml:lang=\"" + language + "\""), qPrintable(nav));
    QVERIFY2(nav.contains("<h1>" + contents + "</h1>"), qPrintable(nav));
    const QByteArray style = entryOf(archive, "EPUB/style.css");
    QVERIFY2(style.contains("\n" + paragraphs + "\n"), style.constData());
    // Every chapter file says it too, so that a reader picks the right glyphs.
    const QString chapter = QString::fromUtf8(entryOf(archive, "EPUB/text/c0001.xhtml"));
    QVERIFY2(chapter.contains("lang=\"" + language + "\" xml:lang=\"" + language + "\""),
             qPrintable(chapter));
    // The landmarks lead to the contents and the start of the text.
    QVERIFY2(nav.contains("epub:type=\"landmarks\"") &&
                 nav.contains("epub:type=\"bodymatter\" href=\"text/c0001.xhtml\""),
             qPrintable(nav));
}

void TestBookWriter::coverAndLayout_data()
{
    QTest::addColumn<QByteArray>("image");  // empty: none given
    QTest::addColumn<bool>("vertical");
    QTest::newRow("a PNG image") << QByteArray("\x89PNG\r\n\x1A\n and the rest of it") << false;
    QTest::newRow("a JPEG image, vertical") << QByteArray("\xFF\xD8\xFF\xE0 the rest") << true;
    QTest::newRow("made from the title") << QByteArray() << false;
}

// The cover is marked for readers' libraries (cover-image, the older meta), comes first in the
// reading order and among the landmarks; a vertical book runs right to left.
void TestBookWriter::coverAndLayout()
{
    QFETCH(QByteArray, image);
    QFETCH(bool, vertical);
    QTemporaryDir folder;
    const QString archive = makeBook(
        folder, {{QStringLiteral("一"), QStringLiteral("正文。")}}, QStringLiteral("zh-TW"),
        [&](BookDetails& details) {
            details.title = QStringLiteral("書名 & <b>");
            details.author = QStringLiteral("某某");
            if (!image.isEmpty())
                details.cover = CoverImage{image, CoverMediaTypeOf(image),
                                           image.startsWith('\x89') ? "png" : "jpg"};
            details.vertical = vertical;
        });
    // A made cover is a JPEG image, as every reader's shelf shows one.
    const QByteArray type = image.isEmpty() ? "image/jpeg" : CoverMediaTypeOf(image);
    const QByteArray extension = image.startsWith('\x89') ? "png" : "jpg";
    const QByteArray opf = entryOf(archive, "EPUB/content.opf");
    QVERIFY2(opf.contains("<item id=\"cover-image\" href=\"images/cover." + extension +
                          "\" media-type=\"" + type + "\" properties=\"cover-image\"/>"),
             opf.constData());
    QVERIFY(opf.contains("<meta name=\"cover\" content=\"cover-image\"/>"));
    const qsizetype spine = opf.indexOf("<spine");
    QVERIFY(spine > 0);
    QCOMPARE(opf.indexOf("<itemref", spine), opf.indexOf("<itemref idref=\"cover\"/>", spine));
    QCOMPARE(opf.mid(spine).startsWith("<spine toc=\"ncx\" page-progression-direction=\"rtl\">"),
             vertical);
    const QByteArray cover = entryOf(archive, "EPUB/images/cover." + extension);
    if (image.isEmpty())
        QCOMPARE(QImage::fromData(cover).size(), QSize(madeCoverWidth, madeCoverHeight));
    else
        QCOMPARE(cover, image);
    QVERIFY(entryOf(archive, "EPUB/cover.xhtml").contains("src=\"images/cover." + extension));
    QVERIFY(entryOf(archive, "EPUB/nav.xhtml").contains("epub:type=\"cover\" href=\"cover.xhtml\""));
    QCOMPARE(entryOf(archive, "EPUB/style.css").contains("writing-mode: vertical-rl"), vertical);
}

void TestBookWriter::titlesKeepEveryDocumentWellFormed_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown");
    const QString r(QChar::ReplacementCharacter);
    QTest::newRow("control characters")
        << QStringLiteral("a\x01" "b\nc\x1F\rd\te") << "a" + r + "b" + r + "c" + r + r + "d\te";
    QTest::newRow("lone surrogates") << QStringLiteral("x") + QChar(0xD800) + u'y' + QChar(0xDC00)
                                     << "x" + r + "y" + r;
    QTest::newRow("noncharacters") << QStringLiteral("x\uFFFEy\uFFFF") << "x" + r + "y" + r;
    QTest::newRow("markup") << QStringLiteral("<b>&amp; \"q\" 'a'</b>")
                            << QStringLiteral("<b>&amp; \"q\" 'a'</b>");
    QTest::newRow("beyond the first plane") << QStringLiteral("𠀀😀") << QStringLiteral("𠀀😀");
}

// A title is the book's, its author's, a chapter's and a section's, from the command line or a
// file's name or its lines: whatever it holds, every document that shows it is well-formed and
// shows it, with what XML cannot hold as U+FFFD (the package's writer, QXmlStreamWriter, would
// drop some of those characters and keep others).
void TestBookWriter::titlesKeepEveryDocumentWellFormed()
{
    QFETCH(QString, title);
    QFETCH(QString, shown);
    QTemporaryDir folder;
    const QByteArray png("\x89PNG\r\n\x1A\n and the rest");  // no cover made of the title
    const QString archive = makeBook(
        folder, {{title, u'#' + title, QStringLiteral("text")}}, QStringLiteral("en"),
        [&](BookDetails& details) {
            details.title = title;
            details.author = title;
            details.cover = CoverImage{png, "image/png", "png"};
        });
    // Where the title shows, as text or as an attribute's value.
    const std::pair<const char*, int> documents[] = {
        {"EPUB/content.opf", 2},       // its title and author
        {"EPUB/cover.xhtml", 2},       // the page's title, the image's text
        {"EPUB/nav.xhtml", 4},         // chapter, section, the cover's and the text's landmarks
        {"EPUB/toc.ncx", 3},           // the book's title, chapter, section
        {"EPUB/text/c0001.xhtml", 3},  // the page's title, chapter, section
    };
    for (const auto& [name, times] : documents) {
        QXmlStreamReader reader(entryOf(archive, name));
        int found = 0;
        while (!reader.atEnd()) {
            reader.readNext();
            if (reader.isCharacters())
                found += reader.text() == shown;
            for (const QXmlStreamAttribute& attribute : reader.attributes())
                found += attribute.value() == shown;
        }
        QVERIFY2(!reader.hasError(),
                 qPrintable(name + QStringLiteral(": ") + reader.errorString()));
        QVERIFY2(found == times, qPrintable(name + QStringLiteral(": %1 times").arg(found)));
    }
}

void TestBookWriter::layoutAsChosen_data()
{
    // The language the text gives, what is chosen, and lines the stylesheet must hold.
    QTest::addColumn<QString>("text");
    QTest::addColumn<BookLayout>("layout");
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<QList<QByteArray>>("lines");
    const QString chinese = QStringLiteral("这一夜无人入睡，城门关闭。");
    const QString english = QStringLiteral("The night was long.");
    QTest::newRow("Chinese as it comes")
        << chinese << BookLayout{} << QByteArray()
        << QList<QByteArray>{"body { margin: 0 5%; line-height: 1.6; }",
                             "p { text-indent: 2em; margin: 0; text-align: justify; }",
                             "h2 { font-size: 1.15em; text-align: center; margin: 1.5em 0 1em; }"};
    QTest::newRow("English as it comes")
        << english << BookLayout{} << QByteArray()
        << QList<QByteArray>{"p { margin: 0 0 0.6em; }"};
    BookLayout chosen;
    chosen.firstLineIndent = 0;
    chosen.paragraphSpacing = 0.25;
    chosen.lineHeight = 2;
    chosen.textAlign = TextAlign::Left;
    chosen.headingAlign = TextAlign::Left;
    QTest::newRow("Chinese, everything chosen")
        << chinese << chosen << QByteArray("p { color: red; }")
        << QList<QByteArray>{"body { margin: 0 5%; line-height: 2; }",
                             "h1 { font-size: 1.4em; text-align: left; margin: 2em 0 1.5em; }",
                             "p { margin: 0 0 0.25em; }", "hr.scene { border: 0; margin: 0; height: 2em; }",
                             "p { color: red; }"};
    BookLayout justified;
    justified.textAlign = TextAlign::Justify;
    justified.firstLineIndent = 1.5;
    QTest::newRow("English, justified and indented")
        << english << justified << QByteArray()
        << QList<QByteArray>{"p { text-indent: 1.5em; margin: 0 0 0.6em; text-align: justify; }"};
}

// The stylesheet says what was chosen and, for the rest, what the language wants; the user's own
// comes last, so that its rules win.
void TestBookWriter::layoutAsChosen()
{
    QFETCH(QString, text);
    QFETCH(BookLayout, layout);
    QFETCH(QByteArray, extra);
    QFETCH(QList<QByteArray>, lines);
    QTemporaryDir folder;
    const QString archive =
        makeBook(folder, {{QStringLiteral("一"), text}}, QStringLiteral("en"),
                 [&](BookDetails& details) {
                     details.layout = layout;
                     details.extraStylesheet = extra;
                 });
    const QList<QByteArray> css = entryOf(archive, "EPUB/style.css").split('\n');
    for (const QByteArray& line : lines)
        QVERIFY2(css.contains(line), line.constData());
    if (!extra.isEmpty())
        QCOMPARE(css[css.size() - 2], extra);
}

// A scene break comes between two paragraphs of one chapter or section: not after a heading, not
// at a chapter's end, and several in a row are one.
void TestBookWriter::sceneBreaksStandBetweenParagraphs()
{
    QTemporaryDir folder;
    const QString archive = makeBook(
        folder,
        {{QStringLiteral("One"), QStringLiteral("BREAK"), QStringLiteral("a"), QStringLiteral("BREAK"),
          QStringLiteral("BREAK"), QStringLiteral("b"), QStringLiteral("#Section"),
          QStringLiteral("BREAK"), QStringLiteral("c"), QStringLiteral("BREAK")},
         {QStringLiteral("Two"), QStringLiteral("d")}},
        QStringLiteral("en"), {}, true);
    QByteArray body = entryOf(archive, "EPUB/text/c0001.xhtml");
    body = body.mid(body.indexOf("<body>"));
    body.replace("\n", "");
    QCOMPARE(body, QByteArray("<body><h1>One</h1><p>a</p><hr class=\"scene\"/><p>b</p>"
                              "<h2 id=\"s1\">Section</h2><p>c</p>"
                              "<h1 id=\"c2\" class=\"next\">Two</h1><p>d</p></body></html>"));
}

// An embedded font is in the manifest and the stylesheet, and holds every character its pages
// show: the text, the headings (in a file's head and further in), the contents' heading, the
// title on the cover page. One it lacked would show in another font, or as a box.
void TestBookWriter::embeddedFontHoldsEveryCharacterShown()
{
    const QByteArray path = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
    if (!QFile::exists(QString::fromLatin1(path)))
        QSKIP("fonts-wqy-microhei is not installed (scripts/install-deps.sh installs it)");
    QString error;
    std::optional<BookFontFile> font = ReadBookFont(path, 0, error);
    QVERIFY2(font, qPrintable(error));
    QTemporaryDir folder;
    const QString archive = makeBook(
        folder,
        {{QStringLiteral("第一章 甲"), QStringLiteral("乙丙丁。"), QStringLiteral("#第二节 戊"),
          QStringLiteral("己庚")},
         {QStringLiteral("第二章 辛"), QStringLiteral("壬癸 ok")}},
        QStringLiteral("zh-CN"), [&](BookDetails& details) {
            details.title = QStringLiteral("书名");
            details.author = QStringLiteral("作者");
            details.font = font;
        });
    const QByteArray opf = entryOf(archive, "EPUB/content.opf");
    QVERIFY2(opf.contains("<item id=\"font\" href=\"fonts/book.ttf\" media-type=\"font/ttf\"/>"),
             opf.constData());
    const QByteArray css = entryOf(archive, "EPUB/style.css");
    QVERIFY(css.startsWith("@font-face { font-family: \"book\"; src: url(fonts/book.ttf); }\n"));
    QVERIFY(css.contains("font-family: \"book\", serif;"));
    const QByteArray subset = entryOf(archive, "EPUB/fonts/book.ttf");
    hb_blob_t* blob = hb_blob_create(subset.constData(), unsigned(subset.size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, 0);
    hb_set_t* mapped = hb_set_create();
    hb_face_collect_unicodes(face, mapped);
    const QString shown = QStringLiteral("第一章甲乙丙丁。第二节戊己庚第二章辛壬癸 ok书名作者目录");
    for (const char32_t c : shown.toUcs4())
        QVERIFY2(hb_set_has(mapped, c), qPrintable(QString::number(c, 16)));
    QVERIFY(hb_set_get_population(mapped) < 60);
    hb_set_destroy(mapped);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
}

void TestBookWriter::fullDiskInTheContentsFailsTheBook_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::newRow("in the navigation document") << QByteArray("EPUB/nav.xhtml");
    QTest::newRow("in the NCX") << QByteArray("EPUB/toc.ncx");
}

// The lists of the contents are the last large entries, written after the whole text: a disk
// that fills up in either fails the book with the write error, and the book made before stays
// as it was, with no temporary file left beside it.
void TestBookWriter::fullDiskInTheContentsFailsTheBook()
{
    QFETCH(QByteArray, entry);
    QStringList chapter{QStringLiteral("One")};
    for (int i = 0; i < 5000; ++i)
        chapter << QStringLiteral("#Section %1").arg(i);
    QTemporaryDir folder;
    const QString archive = makeBook(folder, {chapter});
    // Where the entry lies: its local header comes before its data and the directory.
    const QByteArray bytes = readBytes(archive);
    const qsizetype offset = bytes.indexOf(entry) - 30;
    QVERIFY(offset > 0 && bytes.mid(offset, 4) == "PK\x03\x04");
    unzFile zip = unzOpen64(QFile::encodeName(archive).constData());
    QVERIFY(zip);
    unz_file_info64 info{};
    if (unzLocateFile(zip, entry.constData(), 1) == UNZ_OK)
        unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0);
    unzClose(zip);
    QVERIFY2(info.compressed_size > (16 << 10), qPrintable(QString::number(info.compressed_size)));

    const QByteArray previous = "the book made before";
    writeBytes(archive, previous);
    QString message;
    {
        FileSizeLimit diskFull(rlim_t(offset) + rlim_t(info.compressed_size / 2));
        QVERIFY(diskFull.active());
        try {
            makeBook(folder, {chapter});
        } catch (const EWriteError& error) {
            message = error.Message();
        }
    }
    QVERIFY2(!message.isEmpty(), "the book was made on a full disk");
    QCOMPARE(readBytes(archive), previous);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"book.epub"});
}

void TestBookWriter::paragraphInPartsReadsAsWhole_data()
{
    // The parts, split at '|', and the paragraphs a reader finds.
    QTest::addColumn<QString>("parts");
    QTest::addColumn<QStringList>("paragraphs");
    QTest::newRow("two parts") << "|ab|cd" << QStringList{"abcd"};
    QTest::newRow("blanks at a cut stay") << "|ab  | 　cd" << QStringList{"ab   　cd"};
    QTest::newRow("blanks at the ends go") << "|  ab|cd \t" << QStringList{"abcd"};
    QTest::newRow("a part of blanks alone") << "|ab|   |cd" << QStringList{"ab   cd"};
    QTest::newRow("blanks only make no paragraph") << "|   |  " << QStringList{};
    QTest::newRow("empty parts") << "||ab||" << QStringList{"ab"};
    QTest::newRow("escaping in every part") << "|a<|&b>|\"" << QStringList{"a<&b>\""};
}

// A line longer than the merge's pieces comes to the book in parts: the book holds no more of it
// than the blanks that may yet end it, and reads as if it had come whole.
void TestBookWriter::paragraphInPartsReadsAsWhole()
{
    QFETCH(QString, parts);
    QFETCH(QStringList, paragraphs);
    QTemporaryDir folder;
    const QString archive = makeBook(folder, {{"One", "before", parts, "after"}});
    QString error;
    const QStringList read = paragraphsOf(chapterFiles(archive).value(0).second, error);
    QCOMPARE(error, QString());
    QCOMPARE(read, QStringList{"before"} + paragraphs + QStringList{"after"});
}

QTEST_MAIN(TestBookWriter)
#include "tst_bookwriter.moc"
