#pragma once

#include "rules/HeadingRule.h"
#include "rules/ReplaceRule.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

namespace txtmerge {

class CleanupRules;

// The window's rules, kept beside its settings file (in SettingsFolder()) in the formats readers
// share them in, so that the same files serve txtmerge-cli and legado: HeadingRules.json,
// legado's TOC rules with our kinds (--heading-rules), and CleanupRules.json, legado's replace
// rules (--cleanup-rules). Read through io, as any rules file the user names (a regular file of
// at most 4 MiB, without waiting). No file is the shipped heading rules and no cleanup, and so
// is a file that cannot be read, is damaged or holds a rule that does not compile: problem()
// then says why, and the file is left as it is until rules are stored, when it is kept beside
// as HeadingRules.damaged.json or CleanupRules.damaged.json. Each file is replaced whole
// (SafeFileWriter: a temporary file synced to the disk, then renamed), never written in place.
// Whether a chapter's first line that repeats its title is dropped (--drop-repeated-title) is
// a key of the settings file, DropRepeatedTitle under [Book]. The window's thread's.
class StoredRules
{
public:
    static constexpr char headingFileName[] = "HeadingRules.json";
    static constexpr char damagedHeadingFileName[] = "HeadingRules.damaged.json";
    static constexpr char cleanupFileName[] = "CleanupRules.json";
    static constexpr char damagedCleanupFileName[] = "CleanupRules.damaged.json";

    // Reads the files from the settings' folder; folder overrides it (a test's).
    void load(const QString& folder = {});

    const std::vector<HeadingRule>& headingRules() const { return m_heading; }
    // The rules are the shipped ones: no file holds the user's.
    bool headingRulesShipped() const { return m_headingShipped; }
    // The rules as a merge job takes them: a rules file's text; empty for the shipped rules.
    QByteArray headingRulesText() const;
    // The cleanup rules in their order, disabled ones too; none when no file holds them.
    const std::vector<ReplaceRule>& cleanupRules() const { return m_cleanup; }
    // The enabled ones compiled, as a merge job takes them; null when none is enabled.
    std::shared_ptr<const CleanupRules> compiledCleanupRules() const { return m_compiled; }
    bool dropRepeatedTitle() const { return m_dropRepeatedTitle; }
    // Why a file was not taken: its name and the reason, in the program's words (untranslated,
    // as the command line says them), a line each; empty when every file was taken.
    QString problem() const { return m_problem; }
    QString headingProblem() const { return m_headingProblem; }
    QString cleanupProblem() const { return m_cleanupProblem; }
    // Where the files go; empty when the settings have no folder (nothing can be stored).
    QString folder() const { return m_folder; }

    // Stores the rules: the shipped ones remove the file, so that the program's next rules
    // apply; others replace it. False with the reason when they cannot be stored (no folder for
    // the settings, a write that failed); the rules in memory are the new ones either way.
    bool storeHeadingRules(const std::vector<HeadingRule>& rules, QString& error);

    // Stores the cleanup rules (none removes the file) and the choice about repeated titles,
    // as storeHeadingRules does; false with the reason when the rules do not compile (nothing is
    // changed then) or cannot be stored (the ones in memory are the new ones).
    bool storeCleanupRules(const std::vector<ReplaceRule>& rules, bool dropRepeatedTitle,
                           QString& error);

    // The shipped heading rules, as a list.
    static std::vector<HeadingRule> shippedHeadingRules();

private:
    void updateProblem();

    QString m_folder;
    bool m_made = false; // the folder is made when missing (the user's configuration folder)
    std::vector<HeadingRule> m_heading = shippedHeadingRules();
    bool m_headingShipped = true;
    bool m_headingDamaged = false;
    std::vector<ReplaceRule> m_cleanup;
    std::shared_ptr<const CleanupRules> m_compiled;
    bool m_cleanupDamaged = false;
    bool m_dropRepeatedTitle = false;
    QString m_headingProblem;
    QString m_cleanupProblem;
    QString m_problem;
    QString m_iniFile;
};

} // namespace txtmerge
