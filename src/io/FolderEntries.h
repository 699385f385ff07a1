#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace txtmerge {

// The names in a folder, as the system's bytes (a name that is not UTF-8 keeps its bytes), in
// the order the system gives them, "." and ".." left out. Nothing, with the system's reason,
// when the folder cannot be read.
std::optional<QList<QByteArray>> FolderEntries(const QByteArray& folder, QString& reason);

} // namespace txtmerge
