#include "StoredRules.h"

#include "base/Errors.h"
#include "base/NativePath.h"
#include "io/SafeFileWriter.h"
#include "io/WholeFile.h"
#include "rules/HeadingRuleSet.h"
#include "rules/HeadingRulesFile.h"
#include "settings/IniHelper.h"

#include <QDir>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

namespace txtmerge {

namespace {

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
    m_folder = folder.isEmpty() ? place.folder : folder;
    m_made = folder.isEmpty() && place.made;
    m_heading = shippedHeadingRules();
    m_headingShipped = true;
    m_headingDamaged = false;
    m_problem.clear();
    if (m_folder.isEmpty())
        return;
    const QByteArray path = NativePath(m_folder + u'/' + QLatin1String(headingFileName));
    if (!anythingAt(path))
        return;
    QString reason;
    std::optional<std::vector<HeadingRule>> rules;
    if (const std::optional<QByteArray> text = ReadWholeFile(path, mostHeadingRulesBytes, reason))
        rules = ParseHeadingRules(*text, reason);
    if (!rules) {
        m_headingDamaged = true;
        m_problem = QLatin1String(headingFileName) + QStringLiteral(": ") + reason;
        return;
    }
    m_heading = std::move(*rules);
    m_headingShipped = false;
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
    if (m_folder.isEmpty()) {
        error = QStringLiteral("The settings have no folder.");
        return false;
    }
    const QByteArray folder = NativePath(m_folder) + '/';
    const QByteArray path = folder + headingFileName;
    // A damaged file is the user's work: it goes aside, never overwritten.
    if (m_headingDamaged && anythingAt(path)) {
        if (std::rename(path.constData(), (folder + damagedHeadingFileName).constData()) != 0) {
            error = QLatin1String(headingFileName) + QStringLiteral(": ") + SystemReason(errno);
            return false;
        }
        m_headingDamaged = false;
        m_problem.clear();
    }
    if (shipped) {
        if (::unlink(path.constData()) != 0 && errno != ENOENT) {
            error = QLatin1String(headingFileName) + QStringLiteral(": ") + SystemReason(errno);
            return false;
        }
        return true;
    }
    try {
        if (m_made && !QDir().mkpath(m_folder))
            throw CannotCreateFile(m_folder, SystemReason(errno));
        const QByteArray json = HeadingRulesJson(rules);
        SafeFileWriter file(path, QLatin1String(headingFileName));
        file.write(json.constData(), std::size_t(json.size()));
        file.commit();
    } catch (const Exception& failure) {
        error = failure.Message();
        return false;
    }
    return true;
}

} // namespace txtmerge
