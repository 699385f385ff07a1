// Stands in for the desktop's opener (xdg-open) in the double-click tests: each argument is a
// percent-encoded address; its local path as bytes (or, for any other address, the address as
// given) is appended as one line to the file named by TXTMERGE_OPEN_RECORD. The path's bytes are
// taken from the address as they are, so a name that is not UTF-8 is recorded as it was sent.

#include <QByteArray>
#include <QFile>
#include <QUrl>

#include <cstdlib>


int main(int argc, char* argv[])
{
    const QByteArray recordPath = qgetenv("TXTMERGE_OPEN_RECORD");
    if (recordPath.isEmpty())
        return 2;
    QFile record(QString::fromLocal8Bit(recordPath));
    if (!record.open(QIODevice::WriteOnly | QIODevice::Append))
        return 3;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        const QUrl url = QUrl::fromEncoded(argument);
        const QByteArray line =
            url.isLocalFile()
                ? QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1())
                : argument;
        record.write(line + '\n');
    }
    return record.flush() ? EXIT_SUCCESS : 4;
}
