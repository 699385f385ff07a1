#include "InputFiles.h"

#include "text/NaturalOrder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace txtmerge {

namespace {

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

enum class Kind { File, Folder, Problem };

// Tells a file from a folder without opening anything but a regular file: opening a FIFO would
// wait for a writer.
Kind inspect(const QString& path, QString& reason)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    if (::stat(name.constData(), &status) != 0) {
        reason = systemReason(errno);
        return Kind::Problem;
    }
    if (S_ISDIR(status.st_mode)) {
        reason = systemReason(EISDIR);
        return Kind::Folder;
    }
    if (!S_ISREG(status.st_mode)) {
        reason = QStringLiteral("not a regular file");
        return Kind::Problem;
    }
    const int descriptor = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        reason = systemReason(errno);
        return Kind::Problem;
    }
    ::close(descriptor);
    return Kind::File;
}

void addFile(const QString& path, InputFiles& inputs)
{
    QString reason;
    if (inspect(path, reason) == Kind::File)
        inputs.files << path;
    else
        inputs.problems << InputFiles::Problem{path, reason};
}

void addFolder(const QString& folder, InputFiles& inputs)
{
    const QDir dir(folder);
    if (!dir.isReadable()) {
        inputs.problems << InputFiles::Problem{folder, systemReason(EACCES)};
        return;
    }
    // Without QDir::System, FIFOs, sockets, devices and broken links are left out; without
    // QDir::Hidden, names starting with a dot.
    QStringList files = dir.entryList({QStringLiteral("*.txt"), QStringLiteral("*.rtf")},
                                      QDir::Files | QDir::NoDotAndDotDot);
    SortNaturally(files);
    for (const QString& name : std::as_const(files))
        addFile(dir.filePath(name), inputs);
    QStringList folders = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    SortNaturally(folders);
    for (const QString& name : std::as_const(folders))
        addFolder(dir.filePath(name), inputs);
}

} // namespace

InputFiles CollectInputFiles(const QStringList& arguments, bool recursive)
{
    InputFiles inputs;
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("-")) {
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
