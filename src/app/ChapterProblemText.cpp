#include "ChapterProblemText.h"

#include "chapters/ChapterProblem.h"

#include <QCoreApplication>

#include <algorithm>
#include <climits>

namespace txtmerge {

namespace {

// A text marked with QT_TRANSLATE_NOOP (or QT_TRANSLATE_N_NOOP, with its count n) in the
// window's language.
QString say(const char* text, int n = -1)
{
    return QCoreApplication::translate("ChapterProblemText", text, nullptr, n);
}

// "第12章", or "第2卷第12章" in a book with volumes.
QString chapterText(const ChapterNumber& number)
{
    if (number.hasVolume)
        return say(QT_TRANSLATE_NOOP("ChapterProblemText", "第%1卷第%2章"))
            .arg(number.volume)
            .arg(number.chapter);
    return say(QT_TRANSLATE_NOOP("ChapterProblemText", "第%1章")).arg(number.chapter);
}

// The numbers of a run of missing chapters, all in one volume.
QString runText(const ChapterNumber& first, const ChapterNumber& last)
{
    if (first.chapter == last.chapter)
        return chapterText(first);
    if (first.hasVolume)
        return say(QT_TRANSLATE_NOOP("ChapterProblemText", "第%1卷第%2–%3章"))
            .arg(first.volume)
            .arg(first.chapter)
            .arg(last.chapter);
    return say(QT_TRANSLATE_NOOP("ChapterProblemText", "第%1–%2章"))
        .arg(first.chapter)
        .arg(last.chapter);
}

// A count for choosing the plural: past what an int holds, every count reads as many.
int pluralOf(std::uint64_t count)
{
    return int(std::min<std::uint64_t>(count, INT_MAX));
}

} // namespace

QString ChapterProblemNote(const ChapterProblem& problem, const QStringList& names)
{
    const QString other = names.value(problem.other);
    switch (problem.kind) {
    case ChapterProblem::Kind::Order:
        //: %1 is this file's chapter, %2 that of the file before it in the list.
        return say(QT_TRANSLATE_NOOP("ChapterProblemText", "顺序错：%1排在%2之后"))
            .arg(chapterText(problem.number), chapterText(problem.last));
    case ChapterProblem::Kind::Repeated:
        //: %1 is the chapter, %2 the name of the earlier file with the same chapter.
        return say(QT_TRANSLATE_NOOP("ChapterProblemText", "重复：%1，与「%2」相同"))
            .arg(chapterText(problem.number), other);
    case ChapterProblem::Kind::Same:
        return say(QT_TRANSLATE_NOOP("ChapterProblemText", "内容与「%1」相同")).arg(other);
    case ChapterProblem::Kind::Unreadable:
        return say(QT_TRANSLATE_NOOP("ChapterProblemText", "无法读取：%1")).arg(problem.reason);
    case ChapterProblem::Kind::Missing:
        //: %1 names the chapters that no file has, which would come after this one.
        return say(QT_TRANSLATE_NOOP("ChapterProblemText", "此后缺少%1"))
            .arg(runText(problem.number, problem.last));
    }
    return {};
}

QString ChapterProblemSummary(const QList<ChapterProblem>& problems)
{
    std::uint64_t missing = 0;
    int repeated = 0, order = 0, same = 0, unreadable = 0;
    for (const ChapterProblem& problem : problems) {
        switch (problem.kind) {
        case ChapterProblem::Kind::Missing:
            missing += problem.last.chapter - problem.number.chapter + 1;
            break;
        case ChapterProblem::Kind::Repeated:
            ++repeated;
            break;
        case ChapterProblem::Kind::Order:
            ++order;
            break;
        case ChapterProblem::Kind::Same:
            ++same;
            break;
        case ChapterProblem::Kind::Unreadable:
            ++unreadable;
            break;
        }
    }
    QStringList parts;
    if (missing)
        //: %1 is the number of chapters that no file has.
        parts << say(QT_TRANSLATE_N_NOOP("ChapterProblemText", "缺少 %1 章"), pluralOf(missing))
                     .arg(missing);
    if (repeated)
        parts << say(QT_TRANSLATE_N_NOOP("ChapterProblemText", "重复 %n 章"), repeated);
    if (order)
        parts << say(QT_TRANSLATE_N_NOOP("ChapterProblemText", "顺序错 %n 处"), order);
    if (same)
        parts << say(QT_TRANSLATE_N_NOOP("ChapterProblemText", "内容相同 %n 对"), same);
    if (unreadable)
        parts << say(QT_TRANSLATE_N_NOOP("ChapterProblemText", "无法读取 %n 个文件"), unreadable);
    if (parts.isEmpty())
        return {};
    //: Between the parts of the chapter check's summary.
    const QString separator = say(QT_TRANSLATE_NOOP("ChapterProblemText", "、"));
    //: The status line's summary of the chapter check; %1 lists what it found.
    return say(QT_TRANSLATE_NOOP("ChapterProblemText", "提示: %1")).arg(parts.join(separator));
}

} // namespace txtmerge
