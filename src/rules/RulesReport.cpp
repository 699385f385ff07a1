/*
 * Turns what the merge reports into lines of text: each reporting method puts a fixed tag before
 * its values, writeLine escapes and joins them, and the writer given at construction receives the
 * finished bytes.
 */
#include "RulesReport.h"

#include "HeadingFinder.h"

namespace txtmerge {

RulesReport::RulesReport(std::function<void(const QByteArray&)> write) : m_write(std::move(write))
{
}

QString RulesReport::escaped(const QString& field)
{
    QString out;
    out.reserve(field.size());
    for (const QChar c : field) {
        // One pass over the input, so added backslashes are not escaped again. Escaping the
        // backslash keeps texts apart: a tab becomes \t, while a backslash followed by t becomes
        // \\t.
        switch (c.unicode()) {
        case u'\\':
            out += QStringLiteral("\\\\");
            break;
        case u'\t':
            out += QStringLiteral("\\t");
            break;
        case u'\r':
            out += QStringLiteral("\\r");
            break;
        case u'\n':
            out += QStringLiteral("\\n");
            break;
        default:
            out += c;
        }
    }
    return out;
}

void RulesReport::writeLine(std::initializer_list<QString> fields)
{
    QString line;
    bool first = true;
    for (const QString& field : fields) {
        // An empty field still gets its tab, so later columns keep their places.
        if (!first)
            line += u'\t';
        first = false;
        line += escaped(field);
    }
    // A subclass built with the default constructor has no writer, and reaching this call would
    // throw std::bad_function_call.
    m_write(line.toUtf8() + '\n');
}

void RulesReport::ruleChosen(const QString& book, const QString& rule, int count)
{
    writeLine({QStringLiteral("rule"), book, rule, QString::number(count)});
}

void RulesReport::heading(const QString& file, qint64 line, const Heading& heading)
{
    writeLine({QStringLiteral("heading"), file, QString::number(line),
               QString::number(heading.level), heading.title});
}

void RulesReport::cleanup(const QString& file, qint64 line, const QString& rule,
                          const QString& before, const QString& after)
{
    writeLine({QStringLiteral("cleanup"), file, QString::number(line), rule, before, after});
}

} // namespace txtmerge
