#include "CommandLineEncoding.h"

#include "encoding/EncodingList.h"
#include "merge/MergeJob.h"

namespace txtmerge {

namespace {

// "auto" spares the shell the list's own Chinese text, which is taken as well.
constexpr QLatin1StringView autoName("auto");

} // namespace

QString CommandLineEncodingName(const QString& given)
{
    if (given == autoName)
        return EncodingListTexts()[autoDetectIndex];
    return EncodingListTexts().contains(given) ? given : QString();
}

QStringList CommandLineEncodingWords()
{
    QStringList words = EncodingListTexts().mid(0, autoDetectIndex);
    words << QString(autoName);
    return words;
}

void SetJobEncoding(const QString& name, MergeJob& job)
{
    job.encoding = &EncodingForListText(name);
    job.detectEncodings = IsAutoDetectListText(name);
}

} // namespace txtmerge
