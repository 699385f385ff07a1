// A zip archive's bytes reach its sink through a thread of the writer's own: when the sink
// fails, its own error (the file and the system's reason) reaches whoever makes the entries.

#include "base/Errors.h"
#include "io/ByteSink.h"
#include "book/ZipWriter.h"

#include <QTest>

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

// An archive of one entry of 4 MiB. Returns the message of the write error it met, if any.
QString makeArchive(PatchableSink& sink)
{
    const QByteArray data(4 << 20, 'x');
    try {
        ZipWriter zip(sink);
        zip.beginEntry("text.xhtml", ZipWriter::Method::Uncompressed, QDateTime::currentDateTime());
        for (qsizetype at = 0; at < data.size(); at += 4096)
            zip.write(data.constData() + at, 4096);
        zip.endEntry();
        zip.finish();
    } catch (const EWriteError& error) {
        return error.Message();
    }
    return {};
}

} // namespace

class TestZipWriter final : public QObject
{
    Q_OBJECT
private slots:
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

QTEST_GUILESS_MAIN(TestZipWriter)
#include "tst_zipwriter.moc"
