#pragma once

#include <QString>
#include <QStringList>

namespace txtmerge {

struct MergeJob;

// The encodings -e takes, by the names a user types.

// The name an encoding given to -e goes by in the run and its messages: a text of the encoding
// list, its "自动检测" for auto as well; empty for a name that is none of them.
QString CommandLineEncodingName(const QString& given);

// The names the completion offers after -e, in order.
QStringList CommandLineEncodingWords();

// The merge job's encoding for a name that CommandLineEncodingName gave.
void SetJobEncoding(const QString& name, MergeJob& job);

} // namespace txtmerge
