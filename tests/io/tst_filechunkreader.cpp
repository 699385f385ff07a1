#include "base/Errors.h"
#include "base/NativePath.h"
#include "io/FileChunkReader.h"
#include "LineFile.h"
#include "TestSupport.h"
#include "encoding/EncodingList.h"
#include "text/LineDecoding.h"
#include "text/LineList.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace txtmerge;

// Reading a file piece by piece must give exactly the lines of reading it whole, in every
// encoding and for any piece size, whatever the breaks, the characters at the cuts and the
// length of the lines.
class TestFileChunkReader final : public QObject
{
    Q_OBJECT
private slots:
    void piecesReadAsWhole_data();
    void piecesReadAsWhole();
    void piecesEndAfterALineFeed();
    void missingFileIsOpenError();

private:
    QTemporaryDir m_dir;
};

void TestFileChunkReader::piecesReadAsWhole_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<int>("pieceBytes");
    for (const QString& encoding : EncodingListTexts())
        for (const int pieceBytes : {16, 37, 1000})
            QTest::addRow("%s, %d bytes", qPrintable(encoding), pieceBytes)
                << encoding << pieceBytes;
}

void TestFileChunkReader::piecesReadAsWhole()
{
    QFETCH(QString, encoding);
    QFETCH(int, pieceBytes);
    const TextEncoding& text = EncodingForListText(encoding);
    QRandomGenerator random(quint32(pieceBytes) * 31 + quint32(encoding.size()));
    // Breaks of every kind, characters of one to four bytes, long lines, a preamble.
    const QStringList pieces{"a", "\r\n", "\n", "\r", "é", "第", "😀", "+", "-", " ", "\t", "Z"};
    QString content;
    for (int i = 0; i < 3000; ++i)
        content += pieces[random.bounded(pieces.size())];
    content += QString(500, u'x');
    QByteArray bytes = text.preamble() + text.GetBytes(content);
    // Bytes that form no character, too.
    if (encoding != "Unicode" && encoding != "Unicode big endian")
        bytes.insert(bytes.size() / 2, "\x81\n\xFF\n");
    const QString file = m_dir.filePath("in.txt");
    writeBytes(file, bytes);

    LineList whole;
    LoadFromFile(whole, file, text);
    LineList pieced;
    FileChunkReader reader(NativePath(file), text, std::size_t(pieceBytes));
    PodBuffer<char> chunk;
    PodBuffer<char16_t> scratch;
    while (reader.next(chunk))
        AppendDecodedLines(pieced, chunk.data(), chunk.size(), text, scratch);

    QCOMPARE(reader.bytesRead(), std::size_t(bytes.size()));
    QCOMPARE(linesOf(pieced), linesOf(whole));
}

void TestFileChunkReader::piecesEndAfterALineFeed()
{
    // In UTF-16 the byte 0A of another character (U+260A) is no line feed: the first piece runs
    // past its size to the real one.
    const QString file = m_dir.filePath("units.txt");
    const QByteArray signs = hexBytes("0A 26").repeated(8);
    const QByteArray rest = hexBytes("41 00").repeated(20);
    writeBytes(file, hexBytes("FF FE") + signs + hexBytes("0A 00") + rest);
    FileChunkReader reader(NativePath(file), EncodingForListText("Unicode"), 16);
    PodBuffer<char> chunk;
    QVERIFY(reader.next(chunk));
    QCOMPARE(QByteArray(chunk.data(), qsizetype(chunk.size())), signs + hexBytes("0A 00"));
    QByteArray after;
    while (reader.next(chunk))
        after += QByteArray(chunk.data(), qsizetype(chunk.size()));
    QCOMPARE(after, rest);
}

void TestFileChunkReader::missingFileIsOpenError()
{
    try {
        FileChunkReader reader(NativePath(m_dir.filePath("missing.txt")),
                               EncodingForListText("UTF-8"), 16);
        QFAIL("a missing file was opened");
    } catch (const EFOpenError&) {
    }
}

QTEST_GUILESS_MAIN(TestFileChunkReader)
#include "tst_filechunkreader.moc"
