#pragma once

#include <QString>

#include <exception>

namespace txtmerge {

// The program's error hierarchy. Every failure that the user gets to see carries a kind name
// (shown after "ClassName: ") and a message (shown after "Message: ").
class Exception : public std::exception
{
public:
    explicit Exception(QString message) : m_message(std::move(message)) {}

    virtual QString ClassName() const { return QStringLiteral("Exception"); }
    const QString& Message() const { return m_message; }
    const char* what() const noexcept override;

private:
    QString m_message;
    mutable QByteArray m_what;
};

#define TXTMERGE_ERROR_KIND(Kind)                                                                 \
    class Kind : public Exception                                                                  \
    {                                                                                              \
    public:                                                                                        \
        using Exception::Exception;                                                                \
        QString ClassName() const override { return QStringLiteral(#Kind); }                      \
    };

TXTMERGE_ERROR_KIND(EFOpenError)
TXTMERGE_ERROR_KIND(EFCreateError)
TXTMERGE_ERROR_KIND(EWriteError)
TXTMERGE_ERROR_KIND(EReadError)
TXTMERGE_ERROR_KIND(EEncodingError)
TXTMERGE_ERROR_KIND(EOutOfMemory)

#undef TXTMERGE_ERROR_KIND

// "Cannot open file "<absolute name>". <reason>"
EFOpenError CannotOpenFile(const QString& fileName, const QString& reason);
// "Cannot create file "<absolute name>". <reason>"
EFCreateError CannotCreateFile(const QString& fileName, const QString& reason);
EWriteError StreamWriteError();
// For the removal's own files on the disk: "Cannot write file "<absolute name>". <reason>" and
// "Cannot read file "<absolute name>". <reason>".
EWriteError CannotWriteFile(const QString& fileName, const QString& reason);
EReadError CannotReadFile(const QString& fileName, const QString& reason);
EEncodingError InvalidCodePage();
EOutOfMemory OutOfMemory();

// The system's words for an errno value, in the user's language where the system has them.
QString SystemReason(int error);

// The two lines the error box and the command line show for a failure.
QString ErrorReportText(const Exception& error, QChar lineBreak = QChar(u'\r'));

} // namespace txtmerge
