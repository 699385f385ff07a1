/*
 * Loads the heading and cleanup rules from their JSON files and the repeated-title choice from the
 * settings file, keeps them in memory and writes them back. load() comes first, since it sets the
 * folder and settings file that the store calls write to; it starts from the defaults and takes a
 * file's rules only when they parse and, for cleanup, compile. A file that fails this sets its
 * damaged flag, which the next store reads to move that file aside before new rules take its
 * place.
 */
#include "StoredRules.h"

#include "base/Errors.h"
#include "base/NativePath.h"
#include "io/SafeFileWriter.h"
#include "io/WholeFile.h"
#include "rules/CleanupRules.h"
#include "rules/HeadingRuleSet.h"
#include "rules/HeadingRulesFile.h"
#include "rules/ReplaceRuleFile.h"
#include "settings/IniHelper.h"

#include <QDir>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

namespace txtmerge {

namespace {

constexpr char16_t iniSection[] = u"Book";
constexpr char16_t dropRepeatedTitleKey[] = u"DropRepeatedTitle";

bool sameRules(const std::vector<HeadingRule>& a, const std::vector<HeadingRule>& b)
{
    return HeadingRulesJson(a) == HeadingRulesJson(b);
}

// Whether anything is at path, link or not; a failure other than "nothing there" counts as
// something, which the read then names.
bool anythingAt(const QByteArray& path)
{
    struct stat status;
    return ::lstat(path.constData(), &status) == 0 || errno != ENOENT;
}

// A stored file's bytes; nothing with reason when it is there and cannot be read, or absent
// (reason empty then).
std::optional<QByteArray> readStored(const QString& folder, const char* name, QString& reason)
{
    const QByteArray path = NativePath(folder + u'/' + QLatin1String(name));
    // The caller must pass an empty reason: for an absent file it is left untouched, and that
    // emptiness is what tells absent from unreadable.
    if (!anythingAt(path))
        return std::nullopt;
    std::optional<QByteArray> text = ReadWholeFile(path, mostRuleFileBytes, reason);
    if (!text)
        reason = QLatin1String(name) + QStringLiteral(": ") + reason;
    return text;
}

// One stored file replaced by json, or removed for none: a damaged one is the user's work and
// goes aside as damagedName, never overwritten. made: the folder may be made.
bool replaceStored(const QString& folder, bool made, const char* name, const char* damagedName,
                   bool& damaged, const std::optional<QByteArray>& json, QString& error)
{
    if (folder.isEmpty()) {
        error = QStringLiteral("The settings have no folder.");
        return false;
    }
    const QByteArray place = NativePath(folder) + '/';
    const QByteArray path = place + name;
    const auto failed = [&](int code) {
        error = QLatin1String(name) + QStringLiteral(": ") + SystemReason(code);
        return false;
    };
    if (damaged && anythingAt(path)) {
        if (std::rename(path.constData(), (place + damagedName).constData()) != 0)
            return failed(errno);
        // Cleared as soon as the file has been moved, so that if the write below fails, a later
        // store does not take a new file for the damaged one.
        damaged = false;
    }
    if (!json) {
        // Nothing there counts as success, as when the damaged file was just moved aside and there
        // are no rules to write.
        if (::unlink(path.constData()) != 0 && errno != ENOENT)
            return failed(errno);
        return true;
    }
    try {
        if (made && !QDir().mkpath(folder))
            throw CannotCreateFile(folder, SystemReason(errno));
        SafeFileWriter file(path, QLatin1String(name));
        file.write(json->constData(), std::size_t(json->size()));
        file.commit();
    } catch (const Exception& failure) {
        error = failure.Message();
        return false;
    }
    return true;
}

// The enabled rules compiled as the command line compiles a file of them; null when none is
// enabled, nothing when one does not compile.
std::optional<std::shared_ptr<const CleanupRules>> compiled(const std::vector<ReplaceRule>& rules,
                                                            QString& error)
{
    // A list of disabled rules alone returns here, before the compiler sees it, so a mistake in a
    // disabled rule does not make the list fail.
    if (std::none_of(rules.begin(), rules.end(), [](const ReplaceRule& r) { return r.isEnabled; }))
        return std::shared_ptr<const CleanupRules>();
    QStringList warnings;
    std::shared_ptr<const CleanupRules> made = CleanupRules::compile({rules}, error, warnings);
    if (!made)
        return std::nullopt;
    return made->empty() ? std::shared_ptr<const CleanupRules>() : made;
}

} // namespace

std::vector<HeadingRule> StoredRules::shippedHeadingRules()
{
    QString error;
    std::optional<std::vector<HeadingRule>> rules =
        ParseHeadingRules(HeadingRuleSet::shippedJson(), error);
    return rules ? std::move(*rules) : std::vector<HeadingRule>();
}

void StoredRules::load(const QString& folder)
{
    const SettingsPlace place = SettingsFolder();
    // A folder given by the caller brings its own Config.ini and is not created when missing,
    // since m_made is then false.
    m_folder = folder.isEmpty() ? place.folder : folder;
    m_made = folder.isEmpty() && place.made;
    m_iniFile = folder.isEmpty() ? settingsFileName() : folder + QStringLiteral("/Config.ini");
    // Everything goes back to the defaults first, so a second load() keeps nothing of the first,
    // and whatever is not read below stays at the shipped rules and no cleanup.
    m_heading = shippedHeadingRules();
    m_headingShipped = true;
    m_headingDamaged = false;
    m_cleanup.clear();
    m_compiled.reset();
    m_cleanupDamaged = false;
    m_headingProblem.clear();
    m_cleanupProblem.clear();
    m_problem.clear();
    m_dropRepeatedTitle = ReadIniBool(QString::fromUtf16(iniSection),
                                      QString::fromUtf16(dropRepeatedTitleKey), false, m_iniFile);
    if (m_folder.isEmpty())
        return;

    QString reason;
    std::optional<std::vector<HeadingRule>> heading;
    if (const std::optional<QByteArray> text = readStored(m_folder, headingFileName, reason)) {
        heading = ParseHeadingRules(*text, reason);
        if (!heading)
            reason = QLatin1String(headingFileName) + QStringLiteral(": ") + reason;
    }
    // Three outcomes meet here: parsed rules replace the shipped ones; a reason without rules
    // means a damaged or unreadable file; neither means there is no file, and the defaults stand
    // without a problem.
    if (heading) {
        m_heading = std::move(*heading);
        m_headingShipped = false;
    } else if (!reason.isEmpty()) {
        m_headingDamaged = true;
        m_headingProblem = reason;
    }

    // A file with a rule that does not compile would fail the command line: it is damaged too.
    reason.clear();
    std::optional<std::vector<ReplaceRule>> cleanup;
    std::optional<std::shared_ptr<const CleanupRules>> made;
    if (const std::optional<QByteArray> text = readStored(m_folder, cleanupFileName, reason)) {
        cleanup = ParseReplaceRules(*text, QLatin1String(cleanupFileName), reason);
        if (cleanup)
            made = compiled(*cleanup, reason);
    }
    // Set only when the file both parsed and compiled. A file of two disabled rules gets here with
    // a null pointer inside: m_cleanup then holds both and m_compiled is null.
    if (made) {
        m_cleanup = std::move(*cleanup);
        m_compiled = std::move(*made);
    } else if (!reason.isEmpty()) {
        m_cleanupDamaged = true;
        m_cleanupProblem = reason;
    }
    updateProblem();
}

void StoredRules::updateProblem()
{
    QStringList problems;
    for (const QString& problem : {m_headingProblem, m_cleanupProblem})
        if (!problem.isEmpty())
            problems << problem;
    m_problem = problems.join(u'\n');
}

QByteArray StoredRules::headingRulesText() const
{
    return m_headingShipped ? QByteArray() : HeadingRulesJson(m_heading);
}

bool StoredRules::storeHeadingRules(const std::vector<HeadingRule>& rules, QString& error)
{
    const bool shipped = sameRules(rules, shippedHeadingRules());
    m_heading = rules;
    m_headingShipped = shipped;
    // Memory is already changed, so a failure here leaves the new rules in use but unsaved. The
    // damaged flag goes by reference: replaceStored() clears it once the old file is aside, which
    // lets the problem text go even if the write then fails.
    const bool stored =
        replaceStored(m_folder, m_made, headingFileName, damagedHeadingFileName, m_headingDamaged,
                      shipped ? std::nullopt : std::optional(HeadingRulesJson(rules)), error);
    if (!m_headingDamaged)
        m_headingProblem.clear();
    updateProblem();
    return stored;
}

bool StoredRules::storeCleanupRules(const std::vector<ReplaceRule>& given, bool dropRepeatedTitle,
                                    QString& error)
{
    // Named by their place in the stored file, as they will be when it is read again.
    std::vector<ReplaceRule> rules = given;
    for (std::size_t i = 0; i < rules.size(); ++i) {
        rules[i].file = QLatin1String(cleanupFileName);
        rules[i].number = int(i + 1);
        rules[i].line = 0;
    }
    // Compiled before any member is touched, so a rule that does not compile leaves memory,
    // settings and files as they were.
    std::optional<std::shared_ptr<const CleanupRules>> made = compiled(rules, error);
    if (!made)
        return false;
    m_cleanup = rules;
    m_compiled = std::move(*made);
    bool stored = true;
    if (dropRepeatedTitle != m_dropRepeatedTitle) {
        m_dropRepeatedTitle = dropRepeatedTitle;
        stored =
            WriteIniBool(QString::fromUtf16(iniSection), QString::fromUtf16(dropRepeatedTitleKey),
                         dropRepeatedTitle, m_iniFile);
        if (!stored)
            error = QStringLiteral("Config.ini: cannot be written");
    }
    // Kept apart from error because a failed settings write does not stop the rules file from
    // being stored; when both fail, the caller gets the rules file's reason.
    QString fileError;
    // An empty list removes the file, but a list of disabled rules is still written, so switching
    // rules off does not lose them.
    if (!replaceStored(m_folder, m_made, cleanupFileName, damagedCleanupFileName, m_cleanupDamaged,
                       rules.empty() ? std::nullopt : std::optional(ReplaceRulesJson(rules)),
                       fileError)) {
        error = fileError;
        stored = false;
    }
    if (!m_cleanupDamaged)
        m_cleanupProblem.clear();
    updateProblem();
    return stored;
}

} // namespace txtmerge
