#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace txtmerge {

struct ChapterProblem;

// The chapter check's findings in the window's words.
// One problem, for the tooltip of the row it is told at; names are the listed files' names by
// their place in the list, for the other file a problem names.
QString ChapterProblemNote(const ChapterProblem& problem, const QStringList& names);
// The status line's summary, "缺少 N 章、重复 M 章 …", each kind present counted once; empty when
// there is no problem.
QString ChapterProblemSummary(const QList<ChapterProblem>& problems);

} // namespace txtmerge
