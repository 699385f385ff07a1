#pragma once

#include <QString>
#include <QTemporaryFile>

namespace txtmerge {

// Standard input read to its end into a temporary file, so that the merge can read it by path
// like any other file. The file's name is removed at once: nothing is left behind however the
// run ends, and the merge reads the copy through this process's open descriptor.
class StandardInputCopy
{
public:
    // Reads all of standard input; false with the system's reason when that failed.
    bool read(QString& reason);
    // The path the copy is read from while this object lives.
    QString path() const;

private:
    QTemporaryFile m_file;
};

} // namespace txtmerge
