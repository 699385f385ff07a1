#pragma once

#include "rules/HeadingRule.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace txtmerge {

// The window's rules, kept beside its settings file (in SettingsFolder()) in the formats readers
// share them in, so that the same files serve txtmerge-cli and legado: HeadingRules.json,
// legado's TOC rules with our kinds. Read through io, as any rules file the user names (a
// regular file of at most 4 MiB, without waiting). No file is the shipped rules, and so is a
// file that cannot be read or is damaged: problem() then says why, and the file is left as it
// is until rules are stored, when it is kept beside as HeadingRules.damaged.json. Each file is
// replaced whole (SafeFileWriter: a temporary file synced to the disk, then renamed), never
// written in place. The window's thread's.
class StoredRules
{
public:
    static constexpr char headingFileName[] = "HeadingRules.json";
    static constexpr char damagedHeadingFileName[] = "HeadingRules.damaged.json";

    // Reads the files from the settings' folder; folder overrides it (a test's).
    void load(const QString& folder = {});

    const std::vector<HeadingRule>& headingRules() const { return m_heading; }
    // The rules are the shipped ones: no file holds the user's.
    bool headingRulesShipped() const { return m_headingShipped; }
    // The rules as a merge job takes them: a rules file's text; empty for the shipped rules.
    QByteArray headingRulesText() const;
    // Why a file was not taken: its name and the reason, in the program's words (untranslated,
    // as the command line says them); empty when every file was taken.
    QString problem() const { return m_problem; }
    // Where the files go; empty when the settings have no folder (nothing can be stored).
    QString folder() const { return m_folder; }

    // Stores the rules: the shipped ones remove the file, so that the program's next rules
    // apply; others replace it. False with the reason when they cannot be stored (no folder for
    // the settings, a write that failed); the rules in memory are the new ones either way.
    bool storeHeadingRules(const std::vector<HeadingRule>& rules, QString& error);

    // The shipped heading rules, as a list.
    static std::vector<HeadingRule> shippedHeadingRules();

private:
    QString m_folder;
    bool m_made = false; // the folder is made when missing (the user's configuration folder)
    std::vector<HeadingRule> m_heading = shippedHeadingRules();
    bool m_headingShipped = true;
    bool m_headingDamaged = false;
    QString m_problem;
};

} // namespace txtmerge
