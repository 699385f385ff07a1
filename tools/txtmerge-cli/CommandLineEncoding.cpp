/*
 * Turns an encoding name as typed into the one spelling the run uses, and that spelling into the
 * merge job's encoding. The list's texts and the code pages' names are looked up in turn, the list
 * first.
 */
#include "CommandLineEncoding.h"

#include "encoding/CodePageEncodings.h"
#include "encoding/EncodingList.h"
#include "merge/MergeJob.h"

namespace txtmerge {

namespace {

// "auto" spares the shell the list's own Chinese text, which is taken as well.
constexpr QLatin1StringView autoName("auto");

} // namespace

QString CommandLineEncodingName(const QString& given)
{
    if (given.compare(autoName, Qt::CaseInsensitive) == 0)
        return EncodingListTexts()[autoDetectIndex];
    for (const QString& text : EncodingListTexts())
        if (given.compare(text, Qt::CaseInsensitive) == 0)
            return text;
    for (const QString& name : CodePageNames())
        if (given.compare(name, Qt::CaseInsensitive) == 0)
            return name;
    return {};
}

QStringList CommandLineEncodingWords()
{
    QStringList words = EncodingListTexts().mid(0, autoDetectIndex);
    // The list's own auto-detect text is cut off above, so auto stands in its place.
    words << QString(autoName) << CodePageNames();
    return words;
}

void SetJobEncoding(const QString& name, MergeJob& job)
{
    // Zero means the name is no code page, so it is looked up as a list text below.
    if (const int codePage = CodePageNamed(name)) {
        job.encoding = &CodePageEncoding(codePage);
        job.detectEncodings = false;
        return;
    }
    job.encoding = &EncodingForListText(name);
    job.detectEncodings = IsAutoDetectListText(name);
}

} // namespace txtmerge
