/*
 * Wraps the version macro in a QString built at compile time.
 */
#include "Version.h"

namespace txtmerge {

QString VersionMark()
{
    return QStringLiteral(TXTMERGE_VERSION_MARK);
}

} // namespace txtmerge
