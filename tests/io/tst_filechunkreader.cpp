#include "base/Errors.h"
#include "base/NativePath.h"
#include "encoding/CodePageEncodings.h"
#include "encoding/EncodingList.h"
#include "encoding/TextEncoding.h"
#include "io/FileChunkReader.h"
#include "LineFile.h"
#include "TestSupport.h"
#include "text/LineDecoding.h"
#include "text/LineList.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace txtmerge;

// Reading a file piece by piece must give exactly the lines of reading it whole, in every
// encoding and for any piece size, whatever the breaks, the characters at the cuts and the
// length of the lines; so must a reading that cuts long lines within them, once the parts of
// each line are joined again.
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
    QTest::addColumn<QString>("encoding"); // a text of the list, or a code page's number
    QTest::addColumn<int>("pieceBytes");
    QTest::addColumn<bool>("cutLines");
    QStringList encodings = EncodingListTexts();
    encodings << "936"
              << "932"
              << "950"
              << "949";
    for (const QString& encoding : encodings)
        for (const int pieceBytes : {16, 37, 1000})
            for (const bool cut : {false, true})
                QTest::addRow("%s, %d bytes%s", qPrintable(encoding), pieceBytes,
                              cut ? ", long lines cut" : "")
                    << encoding << pieceBytes << cut;
}

void TestFileChunkReader::piecesReadAsWhole()
{
    QFETCH(QString, encoding);
    QFETCH(int, pieceBytes);
    QFETCH(bool, cutLines);
    const TextEncoding& text =
        encoding.toInt() ? CodePageEncoding(encoding.toInt()) : EncodingForListText(encoding);
    QRandomGenerator random(quint32(pieceBytes) * 31 + quint32(encoding.size()));
    // Breaks of every kind, characters of one to four bytes, long lines, a preamble.
    const QStringList pieces{"a", "\r\n", "\n", "\r", "é", "第", "😀", "+", "-", " ", "\t", "Z"};
    QString content;
    for (int i = 0; i < 3000; ++i)
        content += pieces[random.bounded(pieces.size())];
    content += QString(2500, u'x');
    QByteArray bytes = text.preamble() + text.GetBytes(content);
    // Bytes that form no character, too.
    if (encoding != "Unicode" && encoding != "Unicode big endian")
        bytes.insert(bytes.size() / 2, "\x81\n\xFF\n");
    const QString file = m_dir.filePath("in.txt");
    writeBytes(file, bytes);

    LineList whole;
    LoadFromFile(whole, file, text);
    QStringList pieced;
    FileChunkReader reader(NativePath(file), text, std::size_t(pieceBytes), cutLines);
    PodBuffer<char> chunk;
    PodBuffer<char16_t> scratch;
    bool afterCr = false, lineOpen = false, cutSeen = false;
    while (reader.next(chunk)) {
        // A cut piece is about its size: at most twice, after the preamble of the first.
        QVERIFY(chunk.size() <= 2 * std::size_t(pieceBytes) + 4 || !cutLines ||
                text.kind() == TextEncoding::Kind::Utf7);
        LineList piece;
        const bool continues = lineOpen;
        AppendDecodedPiece(piece, chunk.data(), chunk.size(), text, scratch, afterCr, lineOpen);
        lineOpen = lineOpen && reader.cutInLine();
        cutSeen = cutSeen || reader.cutInLine();
        QStringList lines = linesOf(piece);
        if (continues && !lines.isEmpty())
            pieced.last() += lines.takeFirst();
        pieced += lines;
    }

    QCOMPARE(reader.bytesRead(), std::size_t(bytes.size()));
    QCOMPARE(pieced, linesOf(whole));
    // UTF-7 carries a state through its characters: it has no cut but after a line feed.
    QCOMPARE(cutSeen, cutLines && text.kind() != TextEncoding::Kind::Utf7);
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
