// The book's paragraphs as a reader's XML parser reads them back: every paragraph, however hard
// its characters, is well-formed XHTML whose text is the paragraph's, with what XML cannot hold
// as U+FFFD. The rows put each hard character among long plain runs, so that the vector scan
// for text that needs no escaping and the character-by-character path both meet it.

#include "book/BookWriter.h"
#include "book/ZipWriter.h"
#include "io/SafeFileWriter.h"

#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <unzip.h>

using namespace txtmerge;

namespace {

// The entry's bytes, read from the archive with minizip's reader; empty when it is not there.
QByteArray entryOf(const QString& archive, const char* name)
{
    unzFile zip = unzOpen64(QFile::encodeName(archive).constData());
    if (!zip)
        return {};
    QByteArray bytes;
    if (unzLocateFile(zip, name, 1) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
        char buffer[1 << 14];
        for (int got; (got = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, got);
        unzCloseCurrentFile(zip);
    }
    unzClose(zip);
    return bytes;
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
        ZipWriter zip(file);
        BookDetails details;
        details.title = QStringLiteral("Hard");
        details.fallbackLanguage = QStringLiteral("en");
        details.modified = QDateTime::currentDateTimeUtc();
        BookWriter book(zip, details, false);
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

QTEST_GUILESS_MAIN(TestBookWriter)
#include "tst_bookwriter.moc"
