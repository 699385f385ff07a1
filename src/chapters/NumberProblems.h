#pragma once

#include "ChapterNumber.h"
#include "ChapterProblem.h"

#include <QList>

#include <optional>

namespace txtmerge {

// The Order, Repeated and Missing problems of the files' numbers, in the list's order (none for
// a file with no number), unsorted. Takes time in the number of files, never in the size of
// the numbers: a run of missing numbers is one problem however long.
QList<ChapterProblem> NumberProblems(const QList<std::optional<ChapterNumber>>& numbers);

} // namespace txtmerge
