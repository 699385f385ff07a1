#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace txtmerge {

// What a heading is, which gives its level in a book's contents: volumes hold the chapters
// after them, and a section sits below its chapter.
enum class HeadingKind
{
    Volume,
    Chapter,
    Section,
};

// The word a rules file and the rules report use for a kind: "volume", "chapter", "section".
QString HeadingKindName(HeadingKind kind);
std::optional<HeadingKind> HeadingKindOfName(QStringView name);

// One heading rule as readers share them (legado's TOC rules): a name, a Java regular expression
// that finds a heading in a line, an example line, and whether it takes part. Its kind is what
// its headings are when their text does not tell (see HeadingKindOfText).
struct HeadingRule
{
    QString name;
    HeadingKind kind = HeadingKind::Chapter;
    QString pattern;
    QString example;
    bool enabled = true;
    // The characters a line may begin with, blanks aside, for the rule to find it; empty for
    // any. Ours, beside legado's fields ("openings"): a line that begins otherwise is not given to
    // the pattern at all, which spares most lines of a book their match.
    QString openings;
};

// What a heading's text says it is, whatever rule found it: 第N卷, 第N部, 第N集, 卷N, "Volume N",
// "Vol. N" and "Book N" a volume (but "第一卷 第三章" a chapter), 第N节 and "Section N" a
// section, and any other form nothing. Blanks, an opening bracket or star and 正文 before it do
// not count.
std::optional<HeadingKind> HeadingKindOfText(QStringView title);

} // namespace txtmerge
