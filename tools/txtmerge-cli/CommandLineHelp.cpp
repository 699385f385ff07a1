#include "CommandLineHelp.h"

#include "CommandLineOption.h"

#include <QStringList>

#include <unicode/uchar.h>

namespace txtmerge {

namespace {

// Where the help of every option starts.
constexpr int helpColumn = 25;

// An entry of the list: its head ("  -o, --output <PATH>"), then its help, word by word, in lines
// of fewer than helpColumns columns, each after the first indented to helpColumn. A head that
// reaches into the help's column is followed by two blanks instead. Words joined by a no-break
// space (a name with blanks, the "-" of "-o -") stay on one line, the space printed as a blank.
QString entry(const QString& head, const QString& help)
{
    QString text = head;
    int column = TerminalColumns(head);
    const auto moveTo = [&](int to) {
        text += QString(to - column, u' ');
        column = to;
    };
    moveTo(std::max(helpColumn, column + 2));
    bool lineStart = true;
    for (QString word : help.split(u' ', Qt::SkipEmptyParts)) {
        word.replace(QChar::Nbsp, u' ');
        const int width = TerminalColumns(word);
        if (!lineStart && column + 1 + width >= helpColumns) {
            text += u'\n';
            column = 0;
            moveTo(helpColumn);
            lineStart = true;
        }
        if (!lineStart) {
            text += u' ';
            ++column;
        }
        text += word;
        column += width;
        lineStart = false;
    }
    return text + u'\n';
}

QString headOf(const CommandLineOption& option)
{
    QString head = QStringLiteral("  ");
    if (option.letter)
        head += QStringLiteral("-%1, ").arg(QLatin1Char(option.letter));
    head += QStringLiteral("--") + QLatin1String(option.name);
    if (option.valueName)
        head += QStringLiteral(" <%1>").arg(QLatin1String(option.valueName));
    return head;
}

} // namespace

QString CommandLineHelp(const QString& programName)
{
    QString help = QStringLiteral("Usage: %1 [options] FILE...\n"
                                  "       %1 --check-chapters FILE...\n"
                                  "Merges the FILEs, in the order given, into one output file.\n"
                                  "\n"
                                  "Options:\n")
                       .arg(programName);
    for (const CommandLineOption& option : CommandLineOptionTable())
        help += entry(headOf(option), option.helpText());
    help += QStringLiteral("\nArguments:\n");
    help += entry(QStringLiteral("  FILE"),
                  QStringLiteral("Files to merge;\u00A0- is standard input."));
    return help;
}

int TerminalColumns(QStringView text)
{
    int columns = 0;
    for (const char32_t c : text.toUcs4()) {
        const auto width =
            UEastAsianWidth(u_getIntPropertyValue(UChar32(c), UCHAR_EAST_ASIAN_WIDTH));
        columns += width == U_EA_WIDE || width == U_EA_FULLWIDTH ? 2 : 1;
    }
    return columns;
}

} // namespace txtmerge
