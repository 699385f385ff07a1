/*
 * Builds the program's exceptions with their finished messages, and turns an exception back into
 * the text of a report. The factories return the exception by value and throw nothing themselves,
 * so the caller has to throw the result.
 */
#include "Errors.h"

#include <QDir>
#include <QFileInfo>

#include <cstring>

namespace txtmerge {

const char* Exception::what() const noexcept
{
    // Built on the first call and kept in the object, because the returned pointer must outlive
    // this call. The ": " means a built text is never empty, so empty means not built yet.
    if (m_what.isEmpty())
        m_what = (ClassName() + QStringLiteral(": ") + m_message).toUtf8();
    return m_what.constData();
}

static QString absoluteNativeName(const QString& fileName)
{
    // Works on the name alone, so a file that doesn't exist still gets its full path.
    return QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath());
}

EFOpenError CannotOpenFile(const QString& fileName, const QString& reason)
{
    return EFOpenError(QStringLiteral("Cannot open file \"") + absoluteNativeName(fileName) + QStringLiteral("\". ") + reason);
}

EFCreateError CannotCreateFile(const QString& fileName, const QString& reason)
{
    return EFCreateError(QStringLiteral("Cannot create file \"") + absoluteNativeName(fileName) + QStringLiteral("\". ") +
                         reason);
}

EWriteError StreamWriteError() { return EWriteError(QStringLiteral("Stream write error")); }

EWriteError CannotWriteFile(const QString& fileName, const QString& reason)
{
    return EWriteError(QStringLiteral("Cannot write file \"") + absoluteNativeName(fileName) +
                       QStringLiteral("\". ") + reason);
}

EReadError CannotReadFile(const QString& fileName, const QString& reason)
{
    return EReadError(QStringLiteral("Cannot read file \"") + absoluteNativeName(fileName) +
                      QStringLiteral("\". ") + reason);
}

EEncodingError InvalidCodePage() { return EEncodingError(QStringLiteral("Invalid code page")); }

EOutOfMemory OutOfMemory() { return EOutOfMemory(QStringLiteral("Out of memory")); }

// Copies the text at once, since a later strerror call may overwrite its buffer.
QString SystemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString ErrorReportText(const Exception& error, QChar lineBreak)
{
    // StreamWriteError() gives "ClassName: EWriteError", lineBreak, "Message: Stream write error",
    // with no break at the end.
    return QStringLiteral("ClassName: ") + error.ClassName() + lineBreak +
           QStringLiteral("Message: ") + error.Message();
}

} // namespace txtmerge
