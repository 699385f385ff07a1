// A book's cover as readers' shelves and stores take it: a JPEG or PNG image, never SVG (which
// Kobo's shelf, Android readers and Send-to-Kindle do not show). A made cover shows the title in
// real glyphs whatever its characters (the SVG cover it replaces was ill-formed on a control
// character); an image the user gives is kept byte for byte, scaled down only past 4000 pixels
// on a side, and one whose header declares a size too large to decode (a PNG of 100000 × 100000
// pixels in a few bytes) is refused before a pixel of it is decoded.

#include "book/BookCover.h"
#include "book/MadeCover.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QImage>
#include <QTest>

using namespace txtmerge;

namespace {

QImage decoded(const QByteArray& bytes)
{
    QImage image;
    image.loadFromData(bytes);
    return image;
}

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 85);
    return bytes;
}

// A PNG image of one colour.
QByteArray solid(int width, int height, const char* format)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(40, 90, 140));
    return encoded(image, format);
}

// The pixels of the image that differ from its ground (the colour at its corner) in the
// rectangle, by more than JPEG's noise.
int inkIn(const QImage& image, const QRect& area)
{
    const QColor ground = image.pixelColor(2, 2);
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            ink += std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green()) +
                       std::abs(c.blue() - ground.blue()) >
                   90;
        }
    return ink;
}

} // namespace

class TestBookCoverImage final : public QObject
{
    Q_OBJECT
private slots:
    void madeCoverShowsTheTitle_data();
    void madeCoverShowsTheTitle();
    void madeCoverDrawsTheCharactersThemselves();
    void givenImage_data();
    void givenImage();
};

void TestBookCoverImage::madeCoverShowsTheTitle_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("author");
    QTest::addColumn<QString>("part");
    QTest::newRow("Chinese") << QStringLiteral("斗破苍穹") << QStringLiteral("天蚕土豆")
                             << QString();
    QTest::newRow("control characters") << QStringLiteral("a\x01"
                                                          "b\nc\x1F")
                                        << QString() << QString();
    QTest::newRow("lone surrogates")
        << QStringLiteral("x") + QChar(0xD800) + u'y' << QString() << QString();
    QTest::newRow("markup") << QStringLiteral("<b>&amp; \"q\"</b>") << QStringLiteral("<i>")
                            << QString();
    QTest::newRow("beyond the first plane") << QStringLiteral("𠀀😀") << QString() << QString();
    QTest::newRow("empty") << QString() << QString() << QString();
    QTest::newRow("very long") << QStringLiteral("一本名字很长的小说").repeated(40)
                               << QStringLiteral("Someone With A Long Name").repeated(6)
                               << QStringLiteral("第 12 册");
    QTest::newRow("one long word") << QStringLiteral("W").repeated(200) << QString() << QString();
}

// A JPEG image of 1200 × 1800 pixels with the title in it, and nothing drawn past its frame,
// however long the title.
void TestBookCoverImage::madeCoverShowsTheTitle()
{
    QFETCH(QString, title);
    QFETCH(QString, author);
    QFETCH(QString, part);
    const CoverImage cover = MadeCover(title, author, QStringLiteral("zh-Hans"), part);
    QCOMPARE(cover.mediaType, QByteArray("image/jpeg"));
    QCOMPARE(cover.extension, QByteArray("jpg"));
    QCOMPARE(CoverMediaTypeOf(cover.bytes), QByteArray("image/jpeg"));
    const QImage image = decoded(cover.bytes);
    QCOMPARE(image.size(), QSize(madeCoverWidth, madeCoverHeight));
    QVERIFY2(inkIn(image, QRect(150, 330, 900, 760)) > 300,
             qPrintable(QString::number(inkIn(image, QRect(150, 330, 900, 760)))));
    if (!author.isEmpty())
        QVERIFY(inkIn(image, QRect(150, 1380, 900, 200)) > 500);
    // Between the edge and the frame nothing is drawn.
    for (const QRect& edge : {QRect(0, 0, 1200, 80), QRect(0, 1720, 1200, 80),
                              QRect(0, 0, 80, 1800), QRect(1120, 0, 80, 1800)})
        QCOMPARE(inkIn(image, edge), 0);
}

// Each character is drawn in a font that has it: two titles of one character each give two
// different pictures, where a font without them would draw the same empty box twice.
void TestBookCoverImage::madeCoverDrawsTheCharactersThemselves()
{
    const QRect titleBox(150, 330, 900, 760);
    for (const auto& [one, other] :
         {std::pair{u"甲", u"乙"}, std::pair{u"あ", u"ア"}, std::pair{u"書", u"书"}}) {
        const QImage a = decoded(MadeCover(QString::fromUtf16(one), {}, {}).bytes);
        const QImage b = decoded(MadeCover(QString::fromUtf16(other), {}, {}).bytes);
        const int inkA = inkIn(a, titleBox), inkB = inkIn(b, titleBox);
        QVERIFY(inkA > 2000 && inkB > 2000);
        int differing = 0;
        for (int y = titleBox.top(); y <= titleBox.bottom(); y += 2)
            for (int x = titleBox.left(); x <= titleBox.right(); x += 2)
                differing += (qGray(a.pixel(x, y)) < 128) != (qGray(b.pixel(x, y)) < 128) &&
                             a.pixel(2, 2) == b.pixel(2, 2);
        // Different colours from different titles differ everywhere: compare ink alone.
        if (a.pixel(2, 2) != b.pixel(2, 2))
            differing = std::abs(inkA - inkB) + 1;
        QVERIFY2(differing > 200, qPrintable(QString::fromUtf16(one)));
    }
}

void TestBookCoverImage::givenImage_data()
{
    // The image, the budget for scaling it, the size the cover has (empty: refused), whether the
    // bytes are kept, and the start of the reason for a refusal.
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<quint64>("budget");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<QString>("reason");
    const quint64 plenty = coverScalingBytes;
    QTest::newRow("a PNG") << solid(600, 900, "PNG") << plenty << QSize(600, 900) << true
                           << QString();
    QTest::newRow("a JPEG of 4000 on a side")
        << solid(4000, 300, "JPG") << plenty << QSize(4000, 300) << true << QString();
    QTest::newRow("a PNG past 4000")
        << solid(4800, 600, "PNG") << plenty << QSize(4000, 500) << false << QString();
    QTest::newRow("a JPEG past 4000")
        << solid(3000, 6000, "JPG") << plenty << QSize(2000, 4000) << false << QString();
    QTest::newRow("past 4000, too little memory to scale")
        << solid(4800, 600, "PNG") << quint64(8) << QSize() << false
        << QStringLiteral("An image of 4800 × 600 pixels, which would take 19 MiB to scale down "
                          "to 4000 pixels on a side: more than the 1 MiB it may");
    QTest::newRow("a PNG that declares 100000 × 100000 pixels")
        << pngDeclaring(100000, 100000) << plenty << QSize() << false
        << QStringLiteral("An image of 100000 × 100000 pixels, which would take 38209 MiB");
    QTest::newRow("a PNG that declares no size")
        << pngDeclaring(0, 10) << plenty << QSize() << false
        << QStringLiteral("A damaged image: its header");
    QTest::newRow("a PNG signature and nothing else")
        << QByteArray("\x89PNG\r\n\x1A\n") << plenty << QSize() << false
        << QStringLiteral("A damaged image: its header gives no size");
    QTest::newRow("a JPEG start and nothing else")
        << QByteArray("\xFF\xD8\xFF\xE0 junk") << plenty << QSize() << false
        << QStringLiteral("A damaged image: its header gives no size");
    QTest::newRow("a PNG past 4000 whose pixels are cut short")
        << pngDeclaring(5000, 100) << plenty << QSize() << false
        << QStringLiteral("A damaged image: ");
    QTest::newRow("an SVG image") << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\"/>")
                                  << plenty << QSize() << false
                                  << QStringLiteral("Not a JPEG or PNG image");
}

void TestBookCoverImage::givenImage()
{
    QFETCH(QByteArray, image);
    QFETCH(quint64, budget);
    QFETCH(QSize, size);
    QFETCH(bool, kept);
    QFETCH(QString, reason);
    QString error;
    const std::optional<CoverImage> cover = CoverOfImage(image, error, budget);
    if (!size.isValid()) {
        QVERIFY(!cover);
        QVERIFY2(error.startsWith(reason), qPrintable(error));
        return;
    }
    QVERIFY2(cover, qPrintable(error));
    QCOMPARE(cover->mediaType, CoverMediaTypeOf(image)); // a given cover keeps its format
    QCOMPARE(CoverMediaTypeOf(cover->bytes), cover->mediaType);
    QCOMPARE(cover->bytes == image, kept);
    QCOMPARE(decoded(cover->bytes).size(), size);
}

QTEST_MAIN(TestBookCoverImage)
#include "tst_bookcover_image.moc"
