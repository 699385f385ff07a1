#include "MemoryBudget.h"

#include <QFile>

#include <algorithm>
#include <limits>
#include <unistd.h>

namespace txtmerge {

namespace {

// The first number in a small system file, or nothing when it holds none ("max").
std::optional<std::size_t> numberIn(const char* path, const QByteArray& after = {})
{
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray text = file.read(1 << 16);
    if (!after.isEmpty()) {
        const qsizetype at = text.indexOf(after);
        if (at < 0)
            return std::nullopt;
        text = text.mid(at + after.size());
    }
    bool ok = false;
    const qulonglong value = text.trimmed().split(' ').first().toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    return std::size_t(value);
}

} // namespace

std::size_t AvailableMemory()
{
    std::size_t available = std::numeric_limits<std::size_t>::max();
    if (const auto kib = numberIn("/proc/meminfo", "MemAvailable:"))
        available = *kib * 1024;
    else if (const long pages = ::sysconf(_SC_AVPHYS_PAGES); pages > 0)
        available = std::size_t(pages) * std::size_t(::sysconf(_SC_PAGESIZE));
    // A control group's limit (version 2, then version 1) less what the group uses already.
    const auto limit = numberIn("/sys/fs/cgroup/memory.max")
                           ? numberIn("/sys/fs/cgroup/memory.max")
                           : numberIn("/sys/fs/cgroup/memory/memory.limit_in_bytes");
    if (limit && *limit < (std::size_t(1) << 60)) {
        const auto used = numberIn("/sys/fs/cgroup/memory.current")
                              ? numberIn("/sys/fs/cgroup/memory.current")
                              : numberIn("/sys/fs/cgroup/memory/memory.usage_in_bytes");
        available = std::min(available, *limit - std::min(*limit, used.value_or(0)));
    }
    return available;
}

std::optional<std::size_t> ParseMemorySize(const QString& text)
{
    QString number = text.trimmed();
    int shift = 0;
    if (!number.isEmpty()) {
        switch (number.back().toUpper().unicode()) {
        case u'K':
            shift = 10;
            break;
        case u'M':
            shift = 20;
            break;
        case u'G':
            shift = 30;
            break;
        default:
            break;
        }
        if (shift)
            number.chop(1);
    }
    bool ok = false;
    const qulonglong value = number.toULongLong(&ok);
    if (!ok || value == 0 || value > (std::numeric_limits<std::size_t>::max() >> shift) ||
        number.startsWith(u'+'))
        return std::nullopt;
    return std::size_t(value) << shift;
}

} // namespace txtmerge
