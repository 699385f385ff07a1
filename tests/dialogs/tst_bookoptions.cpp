// The window's book options: what the settings file's [Book] keys give (a value that is no such
// value gives the default), what a change writes (only the keys that changed, every other byte
// of the file as it was), and the merge job they make, which must be the one the command line's
// options make for the same choices.

#include "CommandLineOption.h"
#include "CommandLineOptions.h"
#include "dialogs/BookOptions.h"
#include "settings/IniHelper.h"
#include "TestSupport.h"

#include <QTemporaryDir>
#include <QTest>

using namespace txtmerge;

namespace {

// The enum's value is the index into the words, so their order must follow the order of
// TextAlign's values: a value added or moved there needs the same change here, or the lookup gives
// the wrong word or reads past the array.
QString alignWord(TextAlign align)
{
    const char* words[] = {"justify", "left", "center", "right"};
    return QLatin1String(words[int(align)]);
}

// The options that differ from the defaults, as "name=value" words.
QString summary(const BookOptions& options)
{
    // Default-constructed options stand for the defaults. Heading alignment, font face and
    // chapters per book have no unset state, so they are compared with these; an expected summary
    // therefore names only what a stored key really changed.
    const BookOptions plain;
    QStringList set;
    if (options.cover == BookOptions::Cover::Made)
        set << QStringLiteral("cover=made");
    if (options.cover == BookOptions::Cover::Image)
        set << QStringLiteral("cover=image:") + QString::fromUtf8(options.coverImage);
    if (options.vertical)
        set << QStringLiteral("vertical");
    const BookLayout& layout = options.layout;
    // Each pair points at an optional: *measure asks whether it is set, **measure is its number. A
    // stored 0 is thus still reported, as in "spacing=0", while an unset measure leaves no word.
    for (const auto& [measure, name] : {std::pair{&layout.firstLineIndent, "indent"},
                                        std::pair{&layout.paragraphSpacing, "spacing"},
                                        std::pair{&layout.lineHeight, "line-height"}})
        if (*measure)
            set << QStringLiteral("%1=%2").arg(QLatin1String(name)).arg(**measure);
    if (layout.textAlign)
        set << QStringLiteral("text-align=") + alignWord(*layout.textAlign);
    if (layout.headingAlign != plain.layout.headingAlign)
        set << QStringLiteral("heading-align=") + alignWord(layout.headingAlign);
    if (layout.sceneBreaks)
        set << QStringLiteral("scene-breaks");
    if (!options.stylesheet.isEmpty())
        set << QStringLiteral("css=") + QString::fromUtf8(options.stylesheet);
    if (!options.font.isEmpty())
        set << QStringLiteral("font=") + QString::fromUtf8(options.font);
    if (options.fontFace != plain.fontFace)
        set << QStringLiteral("face=%1").arg(options.fontFace);
    if (options.split == MergeJob::Split::Volumes)
        set << QStringLiteral("split=volumes");
    if (options.split == MergeJob::Split::Chapters)
        set << QStringLiteral("split=chapters");
    // Reported whatever the split is, so a rejected count shows up as a missing word: with
    // SplitEvery=0 the summary is just "split=chapters".
    if (options.splitChapters != plain.splitChapters)
        set << QStringLiteral("every=%1").arg(options.splitChapters);
    return set.join(u' ');
}

// The book's part of a job, as words, for two jobs to be compared.
QString bookPart(const MergeJob& job)
{
    // The words are matched by position, and only what is listed here is compared. A new book
    // field of MergeJob has to be added, or two jobs that differ in it would still count as equal.
    QStringList parts{job.bookTitle,
                      job.bookAuthor,
                      QString::fromUtf8(job.bookCover),
                      QString::number(job.bookCoverMade),
                      QString::number(job.bookVertical),
                      QString::fromUtf8(job.bookStylesheet),
                      QString::fromUtf8(job.bookFont),
                      QString::number(job.bookFontFace),
                      QString::number(int(job.bookSplit)),
                      QString::number(job.bookSplitChapters)};
    const BookLayout& layout = job.bookLayout;
    // An unset measure becomes "-", which keeps it apart from one set to 0.
    for (const std::optional<double>* measure :
         {&layout.firstLineIndent, &layout.paragraphSpacing, &layout.lineHeight})
        parts << (*measure ? QString::number(**measure) : QStringLiteral("-"));
    parts << (layout.textAlign ? alignWord(*layout.textAlign) : QStringLiteral("-"))
          << alignWord(layout.headingAlign) << QString::number(layout.sceneBreaks);
    return parts.join(u'|');
}

} // namespace

// The tests share one temporary folder and one settings path in it. Most write their own
// Config.ini there, then read it back through ReadBookOptions or compare its bytes.
class TestBookOptions final : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // the settings an earlier one left.
    void init();
    void storedKeysAreRead_data();
    void storedKeysAreRead();
    void onlyChangedKeysAreWritten();
    void aPathThatIsNotUtf8IsNotStored();
    void titleAndAuthorComeFromTheName();
    void jobIsTheCommandLines_data();
    void jobIsTheCommandLines();

private:
    QString settingsPath() const { return m_dir.filePath(QStringLiteral("Config.ini")); }
    QTemporaryDir m_dir;
};

void TestBookOptions::init()
{
    QVERIFY(m_dir.isValid());
    // The result is ignored because before the first test there is no file to remove.
    QFile::remove(settingsPath());
}

// Each row pairs raw [Book] lines with the summary() of what is read from them; an empty summary
// means that every value fell back to its default.
void TestBookOptions::storedKeysAreRead_data()
{
    QTest::addColumn<QByteArray>("stored"); // the lines of [Book]
    QTest::addColumn<QString>("options");
    QTest::newRow("nothing stored") << QByteArray() << "";
    QTest::newRow("a made cover") << QByteArray("Cover=made") << "cover=made";
    QTest::newRow("an image") << QByteArray("Cover=image\nCoverImage=/书/封面.png")
                              << "cover=image:/书/封面.png";
    // The kind alone is not enough: without a CoverImage path the cover stays the default one.
    QTest::newRow("an image without its path") << QByteArray("Cover=image") << "";
    QTest::newRow("a cover of no kind") << QByteArray("Cover=painted") << "";
    QTest::newRow("vertical, scene breaks")
        << QByteArray("Vertical=1\nSceneBreaks=1") << "vertical scene-breaks";
    QTest::newRow("measures") << QByteArray("Indent=1.5\nParagraphSpacing=0\nLineHeight=2")
                              << "indent=1.5 spacing=0 line-height=2";
    // Each of the three values is outside its own bounds, so a single missing check would leave a
    // word in the summary.
    QTest::newRow("measures out of bounds")
        << QByteArray("Indent=11\nParagraphSpacing=-1\nLineHeight=0.5") << "";
    // "nan" is accepted by many number parsers and compares false with any bound, so a range check
    // can miss it; "1,8" has a decimal comma.
    QTest::newRow("measures that are no numbers")
        << QByteArray("Indent=two\nParagraphSpacing=nan\nLineHeight=1,8") << "";
    QTest::newRow("alignments") << QByteArray("TextAlign=center\nHeadingAlign=left")
                                << "text-align=center heading-align=left";
    QTest::newRow("alignments of no kind") << QByteArray("TextAlign=middle\nHeadingAlign=") << "";
    QTest::newRow("a stylesheet, a font and its face")
        << QByteArray("Css=/s.css\nFont=/f.ttc\nFontIndex=2") << "css=/s.css font=/f.ttc face=2";
    QTest::newRow("faces out of bounds") << QByteArray("FontIndex=-1") << "";
    QTest::newRow("a face past the most") << QByteArray("FontIndex=10000") << "";
    QTest::newRow("a book a volume") << QByteArray("Split=volumes") << "split=volumes";
    QTest::newRow("every 5 chapters")
        << QByteArray("Split=chapters\nSplitEvery=5") << "split=chapters every=5";
    // Keys are judged one by one: the count of 0 gives way to the default, but the split by
    // chapters stands.
    QTest::newRow("every 0 chapters")
        << QByteArray("Split=chapters\nSplitEvery=0") << "split=chapters";
    QTest::newRow("a split of no kind") << QByteArray("Split=halves") << "";
}

void TestBookOptions::storedKeysAreRead()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, options);
    // [Main] comes first, so the reader has to find its section and not just take the first lines.
    writeBytes(settingsPath(), "[Main]\nKeepOnTop=1\n[Book]\n" + stored + "\n");
    QCOMPARE(summary(ReadBookOptions(settingsPath())), options);
}

// The keys that changed, and no other: [Main]'s bytes, and a [Book] key the change left alone,
// stay as they were, and what is written reads back.
void TestBookOptions::onlyChangedKeysAreWritten()
{
    const QByteArray main = "[Main]\r\nKeepOnTop=1\r\nLastFolder=\" /out/ \"\r\nEncoding=6\r\n";
    // The spaces around "=" and the CR LF ends are deliberate: if the unchanged key were written
    // again in the form of the new ones, "Vertical=1", the byte comparison would fail.
    writeBytes(settingsPath(), main + "[Book]\r\nVertical = 1\r\n");
    const BookOptions before = ReadBookOptions(settingsPath());
    QVERIFY(before.vertical);
    // The new options come first, those they are compared with second. With the same options twice
    // there is nothing to write, and the file must keep its bytes.
    QVERIFY(WriteBookOptions(before, before, settingsPath()));
    QCOMPARE(readBytes(settingsPath()), main + "[Book]\r\nVertical = 1\r\n");

    BookOptions after = before;
    after.layout.lineHeight = 1.8;
    after.cover = BookOptions::Cover::Made;
    after.split = MergeJob::Split::Chapters;
    after.splitChapters = 30;
    QVERIFY(WriteBookOptions(after, before, settingsPath()));
    // The new keys go to the end of [Book] with the file's own CR LF. Their order is the writer's,
    // not that of the assignments above: Cover precedes LineHeight although the line height was
    // set first.
    QCOMPARE(readBytes(settingsPath()),
             main + "[Book]\r\nVertical = 1\r\nCover=made\r\nLineHeight=1.8\r\nSplit=chapters\r\n"
                    "SplitEvery=30\r\n");
    QCOMPARE(ReadBookOptions(settingsPath()), after);

    // A measure set back to the language's is stored empty.
    BookOptions unset = after;
    unset.layout.lineHeight.reset();
    QVERIFY(WriteBookOptions(unset, after, settingsPath()));
    // The line breaks on both sides make sure that nothing follows the "=". The key stays in the
    // file, and its empty value reads back as an unset measure.
    QVERIFY(readBytes(settingsPath()).contains("\r\nLineHeight=\r\n"));
    QCOMPARE(ReadBookOptions(settingsPath()), unset);
}

// The settings file holds text: such a path would read back as another file. The rest is
// stored; the key keeps what it held.
void TestBookOptions::aPathThatIsNotUtf8IsNotStored()
{
    writeBytes(settingsPath(), "[Book]\nFont=/old.ttf\n");
    BookOptions options = ReadBookOptions(settingsPath());
    const BookOptions before = options;
    // D7 opens a two-byte UTF-8 sequence, but D6 is no continuation byte, so the path cannot be
    // decoded as UTF-8.
    options.font = "/\xD7\xD6\xCC\xE5.ttf"; // 字体 in GBK
    options.vertical = true;
    // The write succeeds although the font was left out, so true does not mean that every change
    // was stored.
    QVERIFY(WriteBookOptions(options, before, settingsPath()));
    QCOMPARE(readBytes(settingsPath()), QByteArray("[Book]\nFont=/old.ttf\nVertical=1\n"));
}

void TestBookOptions::titleAndAuthorComeFromTheName()
{
    const QString name = QStringLiteral("《山居》作者：某某");
    BookOptions options;
    MergeJob job;
    // No title, author or namedFor is given yet, so both come from the name: the title from
    // between 《 and 》, the author from after 作者：.
    ApplyBookOptions(options, name, job);
    QCOMPARE(job.bookTitle, QStringLiteral("山居"));
    QCOMPARE(job.bookAuthor, QStringLiteral("某某"));
    // Given for this name, they are the book's; for another name, that name's are.
    options.title = QStringLiteral("山居笔记");
    // The empty author is a choice too: while namedFor matches, it wins over the 某某 that the name
    // would give.
    options.author = QString();
    options.namedFor = name;
    ApplyBookOptions(options, name, job);
    QCOMPARE(job.bookTitle, QStringLiteral("山居笔记"));
    QCOMPARE(job.bookAuthor, QString());
    // The same job is used again, so the earlier title has to be overwritten. This name has no
    // marks, so the whole of it is the title and the author is empty.
    ApplyBookOptions(options, QStringLiteral("新文件名"), job);
    QCOMPARE(job.bookTitle, QStringLiteral("新文件名"));
    QCOMPARE(job.bookAuthor, QString());
}

void TestBookOptions::jobIsTheCommandLines_data()
{
    // The settings' [Book] lines and the options that choose the same.
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QList<QByteArray>>("arguments");
    QTest::newRow("none") << QByteArray() << QList<QByteArray>{};
    QTest::newRow("a made cover") << QByteArray("Cover=made") << QList<QByteArray>{"--made-cover"};
    QTest::newRow("every layout option")
        << QByteArray("Vertical=1\nIndent=1\nParagraphSpacing=0.5\nLineHeight=2\n"
                      "TextAlign=right\nHeadingAlign=left\nSceneBreaks=1")
        << QList<QByteArray>{"--vertical", "--indent",        "1",    "--paragraph-spacing",
                             "0.5",        "--line-height",   "2",    "--text-align",
                             "right",      "--heading-align", "left", "--scene-breaks"};
    // The stored 7 has no counterpart among the arguments: when splitting by volumes, the count
    // must not reach the job.
    QTest::newRow("a book a volume")
        << QByteArray("Split=volumes\nSplitEvery=7") << QList<QByteArray>{"--split", "volumes"};
    // --split-every alone also chooses the split by chapters, which the settings need two keys
    // for.
    QTest::newRow("every 7 chapters")
        << QByteArray("Split=chapters\nSplitEvery=7") << QList<QByteArray>{"--split-every", "7"};
    // No argument matches the stored face, so without a font the job must keep its default face.
    QTest::newRow("a face without its font") << QByteArray("FontIndex=3") << QList<QByteArray>{};
}

// The same choices make the same job, in the window and on the command line.
void TestBookOptions::jobIsTheCommandLines()
{
    QFETCH(QByteArray, stored);
    QFETCH(QList<QByteArray>, arguments);
    writeBytes(settingsPath(), "[Book]\n" + stored + "\n");
    MergeJob window;
    ApplyBookOptions(ReadBookOptions(settingsPath()), QStringLiteral("《山居》作者：某某"), window);

    QString error;
    // The first argument is the program's name and a.txt is the input. The output's name without
    // .epub is the name given to the window's job, so both sides start from the same book name.
    const CommandLineOptions options =
        ParseCommandLine(QList<QByteArray>{"txtmerge-cli", "-o", "《山居》作者：某某.epub"} +
                             arguments + QList<QByteArray>{"a.txt"},
                         error, false);
    QCOMPARE(error, QString());
    MergeJob cli;
    cli.outputPath = QStringLiteral("《山居》作者：某某.epub");
    // Each option with a land function copies its part of the parsed options into the job; entries
    // without one are skipped.
    for (const CommandLineOption& option : CommandLineOptionTable())
        if (option.land)
            option.land(options, cli);
    // The command line leaves the names to the book, which reads them off the output's name.
    const TitleAndAuthor named = TitleAndAuthorOfName(QStringLiteral("《山居》作者：某某"));
    cli.bookTitle = named.title;
    cli.bookAuthor = named.author;
    QCOMPARE(bookPart(window), bookPart(cli));
}

// The test runs without a GUI application, so it needs no display. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestBookOptions)
#include "tst_bookoptions.moc"
