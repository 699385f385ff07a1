// A book's cover: the one the user names, else a cover.jpg or cover.png found beside the first
// file, else one made from the title (a JPEG image). What the merge finds by a name of its own may be
// anything: a FIFO once hung the run for ever (no signal, no cancel ended it), a link to
// /dev/zero filled the memory, a cover in a folder whose name is not UTF-8 was never read, and
// an image of a few bytes that declares 100000 × 100000 pixels went into the book as it was.
// Now such a file is told about and the book gets the next cover there is.

#include "base/Errors.h"
#include "encoding/EncodingList.h"
#include "merge/MergeControl.h"
#include "merge/MergeJob.h"
#include "merge/MergeRun.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>

using namespace txtmerge;

namespace {

QByteArray pngBytes()
{
    QImage image(4, 6, QImage::Format_RGB32);
    image.fill(Qt::darkRed);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The names of a book's entries under EPUB/images/.
QStringList imagesOf(const QByteArray& book)
{
    QStringList images;
    unzFile zip = unzOpen64(book.constData());
    if (!zip)
        return {QStringLiteral("not a zip archive")};
    for (int at = unzGoToFirstFile(zip); at == UNZ_OK; at = unzGoToNextFile(zip)) {
        char name[256];
        unz_file_info64 info;
        unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        if (QByteArray(name).startsWith("EPUB/images/"))
            images << QString::fromUtf8(name).mid(12);
    }
    unzClose(zip);
    return images;
}

} // namespace

class TestBookCover final : public QObject
{
    Q_OBJECT
private slots:
    void coverFoundBesideTheInputs_data();
    void coverFoundBesideTheInputs();
    void namedCoverInAFolderThatIsNotUtf8();
};

void TestBookCover::coverFoundBesideTheInputs_data()
{
    // What cover.jpg is, the reason it is refused (none: it is the cover), and the book's image.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("image");
    QTest::newRow("an image") << "png" << QString() << "cover.png";
    // A made cover asked for: the image there is not even looked at.
    QTest::newRow("an image, a made cover asked for") << "made" << QString() << "cover.jpg";
    QTest::newRow("a FIFO") << "fifo"
                            << "Not a regular file"
                            << "cover.jpg";
    QTest::newRow("a link to /dev/zero") << "zero"
                                         << "Not a regular file"
                                         << "cover.jpg";
    QTest::newRow("a folder") << "folder"
                              << "Not a regular file"
                              << "cover.jpg";
    QTest::newRow("no image") << "text"
                              << "Not a JPEG or PNG image"
                              << "cover.jpg";
    QTest::newRow("another user's") << "other"
                                    << "Owned by another user"
                                    << "cover.jpg";
    QTest::newRow("in a folder whose name is not UTF-8") << "latin1" << QString() << "cover.png";
    QTest::newRow("a PNG that declares 100000 × 100000 pixels")
        << "bomb"
        << "An image of 100000 × 100000 pixels, which would take 38209 MiB to scale down to "
           "4000 pixels on a side: more than the 512 MiB it may"
        << "cover.jpg";
    QTest::newRow("a damaged image") << "damaged"
                                     << "A damaged image: its header gives no size"
                                     << "cover.jpg";
}

void TestBookCover::coverFoundBesideTheInputs()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QFETCH(QString, image);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QByteArray folder = QFile::encodeName(dir.path()) + '/';
    if (kind == "latin1") {
        folder += "Gr\xF6\xDF"
                  "e/";
        QCOMPARE(::mkdir(folder.constData(), 0700), 0);
    }
    QVERIFY(writeNative(folder + "001.txt", "第1章 开始\n正文。\n"));
    const QByteArray cover = folder + "cover.jpg";
    if (kind == "png" || kind == "latin1" || kind == "made") {
        QVERIFY(writeNative(folder + "cover.png", pngBytes()));
    } else if (kind == "fifo") {
        QCOMPARE(::mkfifo(cover.constData(), 0600), 0);
    } else if (kind == "zero") {
        QCOMPARE(::symlink("/dev/zero", cover.constData()), 0);
    } else if (kind == "folder") {
        QCOMPARE(::mkdir(cover.constData(), 0700), 0);
    } else if (kind == "text") {
        QVERIFY(writeNative(cover, "not an image"));
    } else if (kind == "bomb") {
        QVERIFY(writeNative(cover, pngDeclaring(100000, 100000)));
    } else if (kind == "damaged") {
        QVERIFY(writeNative(cover, "\xFF\xD8\xFF\xE0 and no more"));
    } else if (kind == "other") {
        if (::getuid() != 0)
            QSKIP("only root can give a file to another user");
        QVERIFY(writeNative(cover, pngBytes()));
        QCOMPARE(::chown(cover.constData(), 4242, 4242), 0);
    }
    MergeJob job;
    job.files << MergeJob::Input{.folder = QStringLiteral("in/"),
                                 .name = QStringLiteral("001.txt"),
                                 .nativePath = folder + "001.txt"};
    job.encoding = &EncodingForListText(QStringLiteral("UTF-8"));
    job.book = true;
    job.bookCoverMade = kind == "made";
    job.outputPath = dir.filePath("book.epub");
    MergeControl control;
    QStringList refused;
    control.foundFileRefused = [&](const QString& path, const QString& why) {
        refused << path.mid(path.lastIndexOf(u'/') + 1) + QStringLiteral(": ") + why;
    };
    MergeFiles(job, control);
    QCOMPARE(refused, reason.isEmpty() ? QStringList()
                                       : QStringList{QStringLiteral("cover.jpg: ") + reason});
    QCOMPARE(imagesOf(QFile::encodeName(job.outputPath)), QStringList{image});
    if (kind == "latin1")
        QVERIFY(removeNativeTree(folder));
}

// --cover with a folder whose name is not UTF-8 was refused as missing: the name is bytes.
void TestBookCover::namedCoverInAFolderThatIsNotUtf8()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray folder = QFile::encodeName(dir.path()) + "/\xB7\xE2\xC3\xE6/"; // GBK 封面
    QCOMPARE(::mkdir(folder.constData(), 0700), 0);
    QVERIFY(writeNative(folder + "front.png", pngBytes()));
    writeBytes(dir.filePath("001.txt"), "正文。\n");
    MergeJob job;
    job.files << MergeJob::Input{.folder = dir.path() + u'/', .name = QStringLiteral("001.txt")};
    job.encoding = &EncodingForListText(QStringLiteral("UTF-8"));
    job.book = true;
    job.bookCover = folder + "front.png";
    job.outputPath = dir.filePath("book.epub");
    MergeControl control;
    MergeFiles(job, control);
    QCOMPARE(imagesOf(QFile::encodeName(job.outputPath)), QStringList{"cover.png"});
    QVERIFY(removeNativeTree(folder));
}

QTEST_MAIN(TestBookCover)
#include "tst_bookcover.moc"
