#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace txtmerge {

struct Heading;

// What --rules-report prints, a line each, its fields tab-separated, in the order the merge meets
// them:
//   rule     BOOK  RULE  COUNT            the heading rule chosen for a book, and its count in
//                                         the sample (RULE empty and COUNT 0: none found any)
//   heading  FILE  LINE  LEVEL  TEXT      a heading: its file, line (from 1), level (1 at the
//                                         top of the contents) and text
//   cleanup  FILE  LINE  RULE  BEFORE  AFTER   a line a cleanup rule changed
// A field never holds a tab or a line break: a backslash, a tab, a CR and an LF in it are
// written \\, \t, \r and \n. Lines go to the writer as they come, UTF-8 with an LF.
// A report of another shape (a window's preview) takes the same calls by overriding them.
class RulesReport
{
public:
    explicit RulesReport(std::function<void(const QByteArray& line)> write);
    virtual ~RulesReport() = default;

    virtual void ruleChosen(const QString& book, const QString& rule, int count);
    virtual void heading(const QString& file, qint64 line, const Heading& heading);
    virtual void cleanup(const QString& file, qint64 line, const QString& rule,
                         const QString& before, const QString& after);

    // A field as the report writes it.
    static QString escaped(const QString& field);

protected:
    RulesReport() = default;

private:
    void writeLine(std::initializer_list<QString> fields);
    std::function<void(const QByteArray&)> m_write;
};

} // namespace txtmerge
