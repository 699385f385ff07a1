// A zip archive's bytes reach its sink through a thread of the writer's own, its deflated
// entries made whole on workers or streamed when large: every entry reads back, in its order,
// with its bytes and checksum. When the sink fails, its own error (the file and the system's
// reason) reaches whoever makes the entries.

#include "base/Errors.h"
#include "base/WorkerThreads.h"
#include "book/ZipWriter.h"
#include "io/ByteSink.h"
#include "io/SafeFileWriter.h"

#include <QTemporaryDir>
#include <QTest>

#include <unzip.h>

using namespace txtmerge;

namespace {

// Takes bytes until it is full, then fails as a full disk would.
class FillingSink final : public PatchableSink
{
public:
    explicit FillingSink(std::size_t room) : m_room(room) {}
    void write(const char*, std::size_t size) override
    {
        if (taken + size > m_room)
            throw CannotWriteFile(QStringLiteral("book.epub"),
                                  QStringLiteral("No space left on device"));
        taken += size;
    }
    void patch(std::uint64_t, const char*, std::size_t) override {}
    std::size_t taken = 0;

private:
    std::size_t m_room;
};

// Bytes that do not compress, so the archive is as large as they are.
QByteArray noise(qsizetype size)
{
    QByteArray data(size, Qt::Uninitialized);
    std::uint32_t state = 2463534242u;
    for (char& byte : data) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = char(state);
    }
    return data;
}

// An archive of one entry of 4 MiB. Returns the message of the write error it met, if any.
QString makeArchive(PatchableSink& sink)
{
    const QByteArray data = noise(4 << 20);
    try {
        WorkerThreads workers;
        ZipWriter zip(sink, workers);
        zip.beginEntry("text.xhtml", ZipWriter::Method::Deflated, QDateTime::currentDateTime());
        for (qsizetype at = 0; at < data.size(); at += 4096)
            zip.write(data.constData() + at, 4096);
        zip.endEntry();
        zip.finish();
    } catch (const EWriteError& error) {
        return error.Message();
    }
    return {};
}

// Text that compresses, as a book's parts do.
QByteArray prose(qsizetype size)
{
    QByteArray data;
    for (int line = 0; data.size() < size; ++line)
        data += "<p>\u7b2c" + QByteArray::number(line * 7919 % 100003) + " line of text</p>\n";
    data.truncate(size);
    return data;
}

struct Entry
{
    QByteArray name;
    ZipWriter::Method method;
    QByteArray bytes;
    int level = 1;  // libdeflate's, for an entry deflated whole
};

} // namespace

class TestZipWriter final : public QObject
{
    Q_OBJECT
private slots:
    void entriesReadBackWhole();
    void sinksFailureReachesTheMaker_data();
    void sinksFailureReachesTheMaker();
};

void TestZipWriter::sinksFailureReachesTheMaker_data()
{
    // How short of the whole archive the sink falls.
    QTest::addColumn<qsizetype>("shortBy");
    QTest::newRow("in an entry's data") << qsizetype(2 << 20);
    // The directory is written last.
    QTest::newRow("in the directory") << qsizetype(10);
}

void TestZipWriter::sinksFailureReachesTheMaker()
{
    QFETCH(qsizetype, shortBy);
    FillingSink unbounded{std::size_t(-1)};
    QCOMPARE(makeArchive(unbounded), QString());
    QVERIFY(unbounded.taken > std::size_t(4 << 20));
    FillingSink sink{unbounded.taken - std::size_t(shortBy)};
    const QString message = makeArchive(sink);
    QVERIFY2(message.contains(QLatin1String("book.epub")) &&
                 message.contains(QLatin1String("No space left on device")),
             qPrintable(message));
}

void TestZipWriter::entriesReadBackWhole()
{
    using Method = ZipWriter::Method;
    const qsizetype mib = 1 << 20;
    QList<Entry> entries = {
        {"mimetype", Method::Stored, "application/epub+zip"},
        {"empty.xhtml", Method::Deflated, {}},
        {"one.xhtml", Method::Deflated, "x"},
        {"whole-noise.bin", Method::Deflated, noise(mib)},          // the largest made whole
        {"streamed-noise.bin", Method::Deflated, noise(mib + 1)},   // the smallest streamed
        {"streamed-prose.xhtml", Method::Deflated, prose(3 * mib + 5)},
        {"image.jpg", Method::Stored, noise(10000)},
    };
    // Many parts at once, so that several are deflated together, at levels that change from one
    // to the next, and must still come in order.
    for (int part = 0; part < 40; ++part)
        entries.push_back({"part" + QByteArray::number(part) + ".xhtml", Method::Deflated,
                           prose(256 * 1024 + part * 997), part % 3 == 0 ? 1 : part % 3 == 1 ? 2 : 9});

    QTemporaryDir folder;
    const QString archive = folder.filePath("a.zip");
    {
        SafeFileWriter file(archive);
        WorkerThreads workers;
        ZipWriter zip(file, workers);
        for (const Entry& entry : entries) {
            zip.setDeflateLevel(entry.level);
            zip.beginEntry(entry.name, entry.method, QDateTime::currentDateTime());
            // Handed in pieces of uneven size, as a book's writer hands its blocks.
            for (qsizetype at = 0; at < entry.bytes.size(); at += 70001)
                zip.write(entry.bytes.constData() + at,
                          std::size_t(std::min<qsizetype>(70001, entry.bytes.size() - at)));
            zip.endEntry();
        }
        zip.finish();
        file.commit();
    }

    unzFile zip = unzOpen64(QFile::encodeName(archive).constData());
    QVERIFY(zip);
    int index = 0;
    for (int at = unzGoToFirstFile(zip); at == UNZ_OK; at = unzGoToNextFile(zip), ++index) {
        QVERIFY(index < entries.size());
        const Entry& entry = entries[index];
        char name[256];
        unz_file_info64 info;
        QCOMPARE(unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0),
                 UNZ_OK);
        QCOMPARE(QByteArray(name), entry.name);
        QCOMPARE(info.compression_method, entry.method == Method::Stored ? 0ul : 8ul);
        QCOMPARE(info.uncompressed_size, std::uint64_t(entry.bytes.size()));
        if (entry.name.endsWith(".xhtml") && entry.bytes.size() > 1000)
            QVERIFY2(info.compressed_size < info.uncompressed_size / 2, name);
        QCOMPARE(unzOpenCurrentFile(zip), UNZ_OK);
        QByteArray bytes;
        char buffer[1 << 16];
        for (int got; (got = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, got);
        // Closing checks the entry's checksum against its bytes.
        QCOMPARE(unzCloseCurrentFile(zip), UNZ_OK);
        QVERIFY2(bytes == entry.bytes, name);
    }
    unzClose(zip);
    QCOMPARE(index, entries.size());
}

QTEST_GUILESS_MAIN(TestZipWriter)
#include "tst_zipwriter.moc"
