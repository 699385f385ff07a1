#pragma once

#include <QString>

namespace txtmerge {

// Standard input read to its end into a file of no name in $TMPDIR (else /var/tmp), so that the
// merge can read it by path like any other file: nobody else can read or replace it, and
// nothing is left behind however the run ends. The merge reads the copy through this process's
// open descriptor.
class StandardInputCopy
{
public:
    StandardInputCopy() = default;
    ~StandardInputCopy();
    StandardInputCopy(const StandardInputCopy&) = delete;
    StandardInputCopy& operator=(const StandardInputCopy&) = delete;

    // Reads all of standard input; false with the system's reason when that failed.
    bool read(QString& reason);
    // The path the copy is read from while this object lives.
    QString path() const;

private:
    int m_fd = -1;
};

} // namespace txtmerge
