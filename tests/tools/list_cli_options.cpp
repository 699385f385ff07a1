// Lists the command line's options as its table holds them, for check-cli-docs.sh to hold the
// manual page and the completion to: one line an option, tab-separated,
//   option  --NAME  -L (or empty)  VALUE (or empty)  none|files|words
// then, for an option whose value is completed from words, one line a word:
//   word  --NAME  WORD

#include "CommandLineOption.h"

#include <QCoreApplication>
#include <QTextStream>

using namespace txtmerge;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    out.setEncoding(QStringConverter::Utf8);
    using Completion = CommandLineOption::Completion;
    for (const CommandLineOption& option : CommandLineOptionTable()) {
        const QString name = QStringLiteral("--") + QLatin1String(option.name);
        const char* completion = option.completion == Completion::Files   ? "files"
                                 : option.completion == Completion::Words ? "words"
                                                                          : "none";
        out << "option\t" << name << '\t'
            << (option.letter ? QStringLiteral("-%1").arg(QLatin1Char(option.letter)) : QString())
            << '\t' << (option.valueName ? option.valueName : "") << '\t' << completion << '\n';
        if (option.completion == Completion::Words)
            for (const QString& word : option.words())
                out << "word\t" << name << '\t' << word << '\n';
    }
    return 0;
}
