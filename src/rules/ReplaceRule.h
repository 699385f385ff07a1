#pragma once

#include <QString>

#include <cstdint>

namespace txtmerge {

// One replace rule ("净化" rule) as the reader legado shares them: what it finds in a line
// (plain text, or a Java regular expression), what it puts in its place (an empty replacement
// deletes), and where it applies. The defaults are legado's.
struct ReplaceRule
{
    QString name;
    QString group;
    QString pattern;
    QString replacement; // plain text for a plain rule; $1 and \$ as Java reads them for a regex
    bool isRegex = true;
    bool scopeTitle = false;  // applies to headings
    bool scopeContent = true; // applies to every other line
    // The books it is for: it applies when scope is empty or holds the book's name, and
    // excludeScope does not.
    QString scope;
    QString excludeScope;
    bool isEnabled = true;
    std::int64_t order = 0; // rules of a file apply in this order, then in the file's
    std::int64_t timeoutMillisecond = 3000; // read, not used: every match has ICU's limits

    // Where it was read, for messages: the file as shown, the rule's number there (from 1) and
    // the line its object starts on.
    QString file;
    int number = 0;
    int line = 0;

    // "rule 3 (去广告) at line 12 of 'mine.json'".
    QString place() const;

    bool operator==(const ReplaceRule&) const = default;
};

} // namespace txtmerge
