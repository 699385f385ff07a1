#include "InputFiles.h"

#include "base/Errors.h"
#include "base/NativePath.h"
#include "io/FolderEntries.h"
#include "io/InputFile.h"
#include "text/FileNameText.h"
#include "text/ListedType.h"
#include "text/NaturalOrder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace txtmerge {

namespace {

enum class Kind { File, Folder, Problem };

// Tells a file from a folder without opening anything but a regular file: opening a FIFO would
// wait for a writer.
Kind inspect(const QByteArray& name, QString& reason)
{
    struct stat status {};
    if (::stat(name.constData(), &status) != 0) {
        reason = SystemReason(errno);
        return Kind::Problem;
    }
    if (S_ISDIR(status.st_mode)) {
        reason = SystemReason(EISDIR);
        return Kind::Folder;
    }
    // Opened as the merge opens it, without waiting: a name swapped for a FIFO since the stat
    // cannot hold the run.
    const int descriptor =
        S_ISREG(status.st_mode) ? InputFile::openRegular(name, status, reason) : -1;
    if (descriptor < 0 && !S_ISREG(status.st_mode))
        reason = QStringLiteral("not a regular file");
    if (descriptor < 0)
        return Kind::Problem;
    ::close(descriptor);
    return Kind::File;
}

void addFile(const QByteArray& path, InputFiles& inputs)
{
    QString reason;
    if (inspect(path, reason) == Kind::File)
        inputs.files << path;
    else
        inputs.problems << InputFiles::Problem{path, reason};
}

void addFolder(const QByteArray& folder, InputFiles& inputs)
{
    QString reason;
    const std::optional<QList<QByteArray>> entries = FolderEntries(folder, reason);
    if (!entries) {
        inputs.problems << InputFiles::Problem{folder, reason};
        return;
    }
    // The folder as written for its files: a text folder cleaned as QDir cleans it, so that the
    // names shown stay the ones the walk always gave.
    QByteArray base =
        IsUtf8Name(folder) ? NativePath(QDir(QFile::decodeName(folder)).path()) : folder;
    if (!base.endsWith('/'))
        base += '/';
    // Names starting with a dot are hidden. Files: regular ones or links to them, not FIFOs,
    // sockets, devices or broken links. Folders: not links to folders.
    QList<QByteArray> files, folders;
    for (const QByteArray& name : *entries) {
        if (name.startsWith('.'))
            continue;
        const QByteArray path = base + name;
        struct stat status
        {
        };
        if (IsListedType(name) && ::stat(path.constData(), &status) == 0 &&
            S_ISREG(status.st_mode))
            files << name;
        else if (::lstat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode))
            folders << name;
    }
    for (const QByteArray& name : SortedNaturally(files))
        addFile(base + name, inputs);
    for (const QByteArray& name : SortedNaturally(folders))
        addFolder(base + name, inputs);
}

} // namespace

InputFiles CollectInputFiles(const QList<QByteArray>& arguments, bool recursive)
{
    InputFiles inputs;
    for (const QByteArray& argument : arguments) {
        if (argument == "-") {
            inputs.files << argument;
            continue;
        }
        QString reason;
        switch (inspect(argument, reason)) {
        case Kind::File:
            inputs.files << argument;
            break;
        case Kind::Folder:
            if (recursive)
                addFolder(argument, inputs);
            else
                inputs.problems << InputFiles::Problem{argument, reason};
            break;
        case Kind::Problem:
            inputs.problems << InputFiles::Problem{argument, reason};
            break;
        }
    }
    return inputs;
}

} // namespace txtmerge
