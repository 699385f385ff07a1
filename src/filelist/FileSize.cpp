/*
 * Takes a file's size from stat and formats it as KiB text in integer arithmetic; the -1 of a
 * failed query passes through the formatter as zero.
 */
#include "FileSize.h"

#include <QFile>

#include <sys/stat.h>

namespace txtmerge {

qint64 QueryFileSize(const QString& path)
{
    return QueryFileSize(QFile::encodeName(path));
}

qint64 QueryFileSize(const QByteArray& path)
{
    struct stat status;
    if (path.isEmpty() || ::stat(path.constData(), &status) != 0 || S_ISDIR(status.st_mode))
        return -1;
    return qint64(status.st_size);
}

QString FileSizeText(qint64 bytes, const QLocale& locale)
{
    const bool negative = bytes < 0;
    // Negating in unsigned arithmetic keeps the most negative qint64 from overflowing.
    const quint64 magnitude = negative ? quint64(0) - quint64(bytes) : quint64(bytes);
    // Hundredths of a KiB, rounded half away from zero, without overflow for any size.
    quint64 whole = magnitude / 1024;
    quint64 hundredths = ((magnitude % 1024) * 100 + 512) / 1024;
    // 1023 bytes round to 100 hundredths, which must carry to give 1.00.
    if (hundredths == 100) {
        ++whole;
        hundredths = 0;
    }
    QString text;
    // A negative size that rounds to zero, such as -1, gets no minus sign.
    if (negative && (whole != 0 || hundredths != 0))
        text += QLatin1Char('-');
    text += QString::number(whole) + locale.decimalPoint() +
            QStringLiteral("%1").arg(hundredths, 2, 10, QLatin1Char('0')) +
            QStringLiteral(" KB");
    return text;
}

QString RightChars(const QString& text, qsizetype count)
{
    if (count < 0 || count >= text.size())
        return text;
    return text.right(count);
}

} // namespace txtmerge
