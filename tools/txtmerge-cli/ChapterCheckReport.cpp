/*
 * Runs the chapter check over a merge's inputs and words the result in two ways, as tab-separated
 * records on standard output or as warning sentences on standard error. Both paths take their
 * problems from one helper and turn the file indexes in a problem into names by position, so the
 * list of names must run parallel to the job's files. Unreadable files are dealt with before the
 * wording functions are called.
 */
#include "ChapterCheckReport.h"

#include "CommandLineStream.h"

#include "chapters/ChapterCheck.h"
#include "merge/MergeJob.h"

namespace txtmerge {

namespace {

constexpr int exitFailure = 1;
constexpr int exitProblems = 3;

QList<ChapterProblem> problemsOf(const MergeJob& job, const ChapterCheckOptions& options)
{
    // The job's order is kept, because a problem points to its files by index and the callers look
    // their names up with it.
    QList<ChapterFile> files;
    for (const MergeJob::Input& input : job.files)
        files.append({input.pathToRead(), input.name});
    return ChapterCheck::run(files, options);
}

QByteArray number(const ChapterNumber& n)
{
    return n.text().toUtf8();
}

// The line of a problem, without its line feed; empty for an unreadable file.
QByteArray problemLine(const ChapterProblem& p, const QList<QByteArray>& names)
{
    switch (p.kind) {
    case ChapterProblem::Kind::Missing:
        return "missing\t" + number(p.number) + '\t' + number(p.last) + '\t' + names[p.file];
    case ChapterProblem::Kind::Repeated:
        return "repeated\t" + number(p.number) + '\t' + names[p.other] + '\t' + names[p.file];
    case ChapterProblem::Kind::Order:
        // Here last holds the number that came before, not the end of a range as it does for
        // missing chapters.
        return "order\t" + number(p.number) + '\t' + names[p.file] + '\t' + number(p.last);
    case ChapterProblem::Kind::Same:
        return "same\t" + names[p.other] + '\t' + names[p.file];
    case ChapterProblem::Kind::Unreadable:
        break;
    }
    return {};
}

QByteArray quoted(const QByteArray& name)
{
    return '\'' + name + '\'';
}

QByteArray warningText(const ChapterProblem& p, const QList<QByteArray>& names)
{
    switch (p.kind) {
    case ChapterProblem::Kind::Missing:
        // With 4 and 4 this gives "chapter 4 missing after 'a.txt'", with 4 and 6 "chapters 4 to 6
        // missing after 'a.txt'".
        return (p.number == p.last ? "chapter " + number(p.number)
                                   : "chapters " + number(p.number) + " to " + number(p.last)) +
               " missing after " + quoted(names[p.file]);
    case ChapterProblem::Kind::Repeated:
        return "chapter " + number(p.number) + " in both " + quoted(names[p.other]) + " and " +
               quoted(names[p.file]);
    case ChapterProblem::Kind::Order:
        return "chapter " + number(p.number) + " of " + quoted(names[p.file]) +
               " comes after chapter " + number(p.last);
    case ChapterProblem::Kind::Same:
        return quoted(names[p.other]) + " and " + quoted(names[p.file]) + " hold the same text";
    case ChapterProblem::Kind::Unreadable:
        break;
    }
    return {};
}

} // namespace

int PrintChapterProblems(const MergeJob& job, const QList<QByteArray>& names)
{
    int status = 0;
    for (const ChapterProblem& problem : problemsOf(job, {})) {
        if (problem.kind == ChapterProblem::Kind::Unreadable) {
            CommandLineStream::errors().message("cannot read " + quoted(names[problem.file]) +
                                                ": " + problem.reason.toUtf8());
            // Failure wins over a found problem in either order: it overwrites a 3 set earlier,
            // and the test for 0 below keeps a later problem from replacing it.
            status = exitFailure;
            continue;
        }
        CommandLineStream::output().print(problemLine(problem, names) + '\n');
        if (status == 0)
            status = exitProblems;
    }
    return status;
}

void WarnOfChapterProblems(const MergeJob& job, const QList<QByteArray>& names)
{
    // An unreadable file is the merge's to report, in its own words.
    const ChapterCheckOptions options{.encoding = job.detectEncodings ? nullptr : job.encoding};
    for (const ChapterProblem& problem : problemsOf(job, options))
        if (problem.kind != ChapterProblem::Kind::Unreadable)
            CommandLineStream::errors().message("warning: " + warningText(problem, names));
}

} // namespace txtmerge
