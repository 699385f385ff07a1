/*
 * Finds chapter numbers that are out of order, repeated or missing, in two passes. The walk over
 * the files compares each number with the last one before it and enters it in an ordered map under
 * the first file that has it. The walk over that map then looks for gaps between neighbours, so
 * gaps do not depend on the files' order.
 */
#include "NumberProblems.h"

#include <algorithm>
#include <map>

namespace txtmerge {

QList<ChapterProblem> NumberProblems(const QList<std::optional<ChapterNumber>>& numbers)
{
    QList<ChapterProblem> problems;
    std::map<ChapterNumber, int> firstWith; // in the book's order, so a volume's are together
    int previous = -1;
    for (int file = 0; file < numbers.size(); ++file) {
        if (!numbers[file])
            continue;
        const ChapterNumber& number = *numbers[file];
        // Against the nearest earlier number, not the highest so far: 1, 5, 2, 3 gives one
        // problem, at 2.
        if (previous >= 0 && number < *numbers[previous])
            problems.append({.kind = ChapterProblem::Kind::Order,
                             .file = file,
                             .other = previous,
                             .number = number,
                             .last = *numbers[previous]});
        // emplace leaves an existing entry alone, so a third copy still names the first file.
        const auto [at, isNew] = firstWith.emplace(number, file);
        if (!isNew)
            problems.append({.kind = ChapterProblem::Kind::Repeated,
                             .file = file,
                             .other = at->second,
                             .number = number});
        previous = file;
    }
    // Neighbours in the map of one volume with a gap between them.
    for (auto it = firstWith.begin(); it != firstWith.end(); ++it) {
        const auto next = std::next(it);
        if (next == firstWith.end() || !next->first.sameVolume(it->first) ||
            next->first.chapter - it->first.chapter < 2)
            continue;
        // Chapters 4 and 7 give 5 to 6, reported on the file of 4.
        ChapterNumber first = it->first, last = next->first;
        ++first.chapter; // at most largestNumber before: no overflow
        --last.chapter;
        problems.append({.kind = ChapterProblem::Kind::Missing,
                         .file = it->second,
                         .number = first,
                         .last = last});
    }
    return problems;
}

} // namespace txtmerge
