#pragma once

#include <QString>
#include <QStringList>

#include <span>

namespace txtmerge {

struct CommandLineOptions;
struct MergeJob;

// One option of the command line, whole: its spellings, its value, its help, and what it sets.
// The parser builds getopt_long's table from the list, --help is made from it, and the tests take
// every entry through the parser, the manual page and the completion: a new option is one more
// entry (and its row in the tests).
struct CommandLineOption
{
    const char* name;   // the long name, without "--"
    char letter = 0;    // the short name, or 0 for none
    // How --help names the value ("PATH"); nullptr for an option that takes none.
    const char* valueName = nullptr;
    // What the completion offers for the value: nothing, file names, or the words below.
    enum class Completion { None, Files, Words };
    Completion completion = Completion::None;
    QStringList (*words)() = nullptr;  // the words the completion offers, in that order
    bool bookOnly = false;             // a usage error unless the output is a book
    // One paragraph, UTF-8, which --help wraps; "%1" in it stands for listed(), joined by blanks.
    // Words joined by a no-break space (U+00A0) are never parted.
    const char* help = nullptr;
    QStringList (*listed)() = nullptr;
    // Takes the option with its value (nullptr when it takes none); returns the usage error, or
    // an empty text.
    QString (*take)(CommandLineOptions& options, const char* value) = nullptr;
    // Carries what take set into the merge job; nullptr when only the command line itself uses
    // it (the output and the FILEs are carried by the run).
    void (*land)(const CommandLineOptions& options, MergeJob& job) = nullptr;

    QString helpText() const;
};

// Every option, in the order --help lists them.
std::span<const CommandLineOption> CommandLineOptionTable();

// A value from argv as a message shows it: its bytes read as a file name is read.
QString ShownValue(const char* value);

} // namespace txtmerge
