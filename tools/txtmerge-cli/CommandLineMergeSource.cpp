#include "CommandLineMergeSource.h"

#include "text/EncodingList.h"

#include <cstdio>

namespace txtmerge {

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
    std::fprintf(stderr, "txtmerge-cli: warning: skipping '%s': not a regular file\n",
                 qUtf8Printable(path));
}

} // namespace txtmerge
