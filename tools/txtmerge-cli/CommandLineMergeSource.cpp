/*
 * Answers a merge's questions from a fixed set of command line options, with "-" standing for
 * standard input as a file and for standard output as the output.
 */
#include "CommandLineMergeSource.h"

#include "text/EncodingList.h"

#include <cstdio>
#include <unistd.h>

namespace txtmerge {

// Without a slash lastIndexOf gives -1, so the folder is empty and FileName() returns the whole
// path. "a/b.txt" splits into "a/" and "b.txt"; the slash stays here, so the two parts joined give
// the path again.
QString CommandLineMergeSource::FileFolder(qsizetype index)
{
    const QString& path = m_options.files.at(index);
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString CommandLineMergeSource::FileName(qsizetype index)
{
    const QString& path = m_options.files.at(index);
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

const TextEncoding& CommandLineMergeSource::GetSelectedEncoding()
{
    return EncodingForListText(m_options.encoding);
}

void CommandLineMergeSource::FileSkipped(const QString& path)
{
    // The files were checked before the run; this one changed since.
    if (m_options.quiet)
        return;
    std::fprintf(stderr, "txtmerge-cli: warning: skipping '%s': not a regular file\n",
                 qUtf8Printable(path));
}

QString CommandLineMergeSource::PathToRead(const QString& listedPath)
{
    return listedPath == QLatin1String("-") ? m_options.standardInputPath : listedPath;
}

// The descriptor is added only to a plan that exists; an empty one is passed on as it is.
std::optional<MergeSource::OutputPlan> CommandLineMergeSource::PlannedOutput()
{
    std::optional<OutputPlan> plan = PlanFromCurrentChoices();
    if (plan && m_options.output == QLatin1String("-"))
        plan->descriptor = STDOUT_FILENO;
    return plan;
}

} // namespace txtmerge
