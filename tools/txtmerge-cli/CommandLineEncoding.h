#pragma once

#include <QString>
#include <QStringList>

namespace txtmerge {

struct MergeJob;

// The encodings -e takes, by the names a user types: the texts of the encoding list, auto for its
// "自动检测", and the names of the code pages (GBK, Big5, windows-1251, ...; CodePageNames), each
// in any letter case. A code page is then that of the inputs and of the output, as a list text
// is.

// The name an encoding given to -e goes by in the run and its messages: the list's text or the
// code page's name as they are spelt, "自动检测" for auto; empty for a name that is none of them.
QString CommandLineEncodingName(const QString& given);

// The names the completion offers after -e, in order.
QStringList CommandLineEncodingWords();

// The merge job's encoding for a name that CommandLineEncodingName gave.
void SetJobEncoding(const QString& name, MergeJob& job);

} // namespace txtmerge
