#pragma once

#include <QString>

namespace txtmerge {

// The release as the window's title and the command line's --version show it: "V" and the
// release date's eight digits. It comes from the project version in the build.
QString VersionMark();

} // namespace txtmerge
