// A font embedded in a book, cut by HarfBuzz's subsetter to the characters the book uses: a CJK
// font of 5 to 26 MB becomes a few hundred kilobytes that hold every character of the text and
// no other. What the user names may be anything: a file that is no font, a collection asked
// for a face it lacks, a device; each is refused with its reason before the merge.

#include "book/BookFont.h"
#include "TestSupport.h"

#include <QTemporaryDir>
#include <QTest>

#include <hb.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace txtmerge;

namespace {

// The package's CJK font (fonts-wqy-microhei), a collection of two faces with TrueType outlines.
const QByteArray collection = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
// A font with CFF outlines, where the machine has one (fonts-urw-base35).
const QByteArray cffFont = "/usr/share/fonts/opentype/urw-base35/NimbusRoman-Regular.otf";

// The characters a font maps, in order.
QList<std::uint32_t> charactersOf(const QByteArray& font)
{
    hb_blob_t* blob = hb_blob_create(font.constData(), unsigned(font.size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, 0);
    hb_set_t* set = hb_set_create();
    hb_face_collect_unicodes(face, set);
    QList<std::uint32_t> characters;
    for (hb_codepoint_t c = HB_SET_VALUE_INVALID; hb_set_next(set, &c);)
        characters << c;
    hb_set_destroy(set);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    return characters;
}

} // namespace

class TestBookFont final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void codePointsOfTheText_data();
    void codePointsOfTheText();
    void subsetHoldsTheTextsCharacters_data();
    void subsetHoldsTheTextsCharacters();
    void fontInAFolderWhoseNameIsNotUtf8();
    void fontsThatCannotBeUsed_data();
    void fontsThatCannotBeUsed();

private:
    QTemporaryDir m_dir;
};

void TestBookFont::initTestCase()
{
    if (!QFile::exists(QString::fromLatin1(collection)))
        QSKIP("fonts-wqy-microhei is not installed (scripts/install-deps.sh installs it)");
}

void TestBookFont::codePointsOfTheText_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QList<std::uint32_t>>("characters");
    QTest::newRow("ASCII, once each") << QByteArray("abba") << QList<std::uint32_t>{'a', 'b'};
    QTest::newRow("Chinese and punctuation")
        << QByteArray("天下，天。") << QList<std::uint32_t>{0x3002, 0x5929, 0x4E0B, 0xFF0C};
    QTest::newRow("beyond the first plane")
        << QByteArray("\xF0\xA0\x80\x80\xF0\x9F\x98\x80") << QList<std::uint32_t>{0x20000, 0x1F600};
    QTest::newRow("a lone surrogate as stored is none")
        << QByteArray("a\xED\xA0\x80z") << QList<std::uint32_t>{'a', 'z'};
    QTest::newRow("a character cut at the end is none")
        << QByteArray("a\xE5\xA4") << QList<std::uint32_t>{'a'};
}

void TestBookFont::codePointsOfTheText()
{
    QFETCH(QByteArray, stored);
    QFETCH(QList<std::uint32_t>, characters);
    CodePoints points;
    points.add(stored.constData(), std::size_t(stored.size()));
    QList<std::uint32_t> got;
    points.forEach([&](std::uint32_t c) { got << c; });
    std::sort(characters.begin(), characters.end());
    QCOMPARE(got, characters);
    QCOMPARE(points.count(), std::size_t(characters.size()));
}

void TestBookFont::subsetHoldsTheTextsCharacters_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<unsigned>("face");
    QTest::addColumn<QByteArray>("type");
    QTest::newRow("a collection's first face") << collection << 0u << QByteArray("font/ttf");
    QTest::newRow("its second face") << collection << 1u << QByteArray("font/ttf");
    QTest::newRow("CFF outlines") << cffFont << 0u << QByteArray("font/otf");
}

// The subset maps the text's characters and no other, as a font of its own (never a
// collection), far smaller than the font.
void TestBookFont::subsetHoldsTheTextsCharacters()
{
    QFETCH(QByteArray, path);
    QFETCH(unsigned, face);
    QFETCH(QByteArray, type);
    if (!QFile::exists(QString::fromLatin1(path)))
        QSKIP("the font is not installed");
    QString error;
    const std::optional<BookFontFile> font = ReadBookFont(path, face, error);
    QVERIFY2(font, qPrintable(error));
    const bool cjk = path == collection;
    const QByteArray text = cjk ? QByteArray("第一章 渡口\n天还没亮，渡口上已经有人了。Ｏｋ 42")
                                : QByteArray("The night was long, and 42 ships sailed.");
    CodePoints points;
    points.add(text.constData(), std::size_t(text.size()));
    const EmbeddedFont subset = SubsetFont(*font, points);
    QCOMPARE(subset.mediaType, type);
    QCOMPARE(subset.extension, type.mid(5));
    QVERIFY(!subset.bytes.startsWith("ttcf"));
    QList<std::uint32_t> expected;
    points.forEach([&](std::uint32_t c) {
        if (c != '\n')
            expected << c;
    });
    QList<std::uint32_t> mapped = charactersOf(subset.bytes);
    mapped.removeAll(0x0A); // a font may map the line break to nothing
    mapped.removeAll(0x0D);
    mapped.removeAll(0x00);
    QCOMPARE(mapped, expected);
    QVERIFY2(subset.bytes.size() < font->bytes.size() / 10,
             qPrintable(QString::number(subset.bytes.size())));
    QVERIFY(FontSubsetBytes(*font) > 0);
}

// A name is the system's bytes: a font in a folder whose name is not UTF-8 is read.
void TestBookFont::fontInAFolderWhoseNameIsNotUtf8()
{
    const QByteArray folder = QFile::encodeName(m_dir.path()) + "/\xD7\xD6\xCC\xE5/"; // GBK 字体
    QCOMPARE(::mkdir(folder.constData(), 0700), 0);
    QVERIFY(writeNative(folder + "font.ttc", readBytes(QString::fromLatin1(collection))));
    QString error;
    const std::optional<BookFontFile> font = ReadBookFont(folder + "font.ttc", 1, error);
    QVERIFY2(font, qPrintable(error));
    QVERIFY(font->name.contains(u"font.ttc"));
    QVERIFY(removeNativeTree(folder));
}

void TestBookFont::fontsThatCannotBeUsed_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<unsigned>("face");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a text") << "text" << 0u << "Not a TrueType or OpenType font";
    QTest::newRow("empty") << "empty" << 0u << "Not a TrueType or OpenType font";
    QTest::newRow("a face the collection lacks") << "collection" << 2u << "Has 2 faces, 0 to 1";
    QTest::newRow("a collection cut short") << "truncated" << 0u << "A font without glyphs";
    QTest::newRow("a device") << "device" << 0u << "Not a regular file";
    QTest::newRow("a FIFO") << "fifo" << 0u << "Not a regular file";
    QTest::newRow("past 64 MiB") << "huge" << 0u << "Larger than 64 MiB";
    QTest::newRow("not there") << "missing" << 0u << "No such file or directory";
}

void TestBookFont::fontsThatCannotBeUsed()
{
    QFETCH(QString, kind);
    QFETCH(unsigned, face);
    QFETCH(QString, reason);
    QByteArray path = QFile::encodeName(m_dir.filePath(kind));
    if (kind == "text") {
        writeBytes(m_dir.filePath(kind), "not a font at all\n");
    } else if (kind == "empty") {
        writeBytes(m_dir.filePath(kind), {});
    } else if (kind == "collection") {
        path = collection;
    } else if (kind == "truncated") {
        writeBytes(m_dir.filePath(kind), readBytes(QString::fromLatin1(collection)).left(4096));
    } else if (kind == "device") {
        path = "/dev/zero";
    } else if (kind == "fifo") {
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
    } else if (kind == "huge") {
        writeBytes(m_dir.filePath(kind), {});
        QCOMPARE(::truncate(path.constData(), off_t(65) << 20), 0); // sparse
    }
    QString error;
    QVERIFY(!ReadBookFont(path, face, error));
    QCOMPARE(error, reason);
}

QTEST_GUILESS_MAIN(TestBookFont)
#include "tst_bookfont.moc"
