#include "IniHelper.h"

#include "IniFile.h"
#include "IniValue.h"
#include "base/Errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <optional>
#include <unistd.h>

namespace txtmerge {

QString IniFilePath;

namespace {

// How long a write waits for another copy of the program to finish its own.
constexpr int settingsLockWaitMs = 5000;

QString& programFolderForTests()
{
    static QString folder;
    return folder;
}

bool isWritableFolder(const QString& path)
{
    return QFileInfo(path).isDir() && ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

// A program installed for the whole system: one that lies under /usr (/usr/local included) or
// /opt, or whose folder the user cannot write to. Such a program never has a Data folder the
// user could keep settings in, so its settings go to the user's configuration folder.
bool isSystemInstall(const QString& programFolder)
{
    const QString canonical = QFileInfo(programFolder).canonicalFilePath();
    const QString folder = (canonical.isEmpty() ? programFolder : canonical) + u'/';
    if (folder.startsWith(QLatin1String("/usr/")) || folder.startsWith(QLatin1String("/opt/")))
        return true;
    return ::access(QFile::encodeName(programFolder).constData(), W_OK) != 0;
}

// The path a file name stands for (see IniHelper.h); throws when the program's folder, or the
// user's configuration folder it needs, is unknown.
QString resolvedPath(const QString& fileName)
{
    QString path = fileName;
    if (fileName == QStringView(SettingsFileName)) {
        const QString folder = ProgramFolder();
        if (folder.isEmpty())
            throw CannotOpenFile(fileName, QStringLiteral("The program folder is unknown."));
        path = folder + u'/' + fileName;
        if (!isWritableFolder(QFileInfo(path).absolutePath()) && isSystemInstall(folder)) {
            const QString configFolder =
                QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
            if (configFolder.isEmpty())
                throw CannotOpenFile(fileName, QStringLiteral("The configuration folder is unknown."));
            path = configFolder + u'/' + QFileInfo(fileName).fileName();
        }
    }
    return path;
}

QString resolvePath(const QString& fileName)
{
    const QString path = resolvedPath(fileName);
    IniFilePath = path;
    return path;
}

bool isUserConfigPath(const QString& path)
{
    const QString configFolder =
        QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    return !configFolder.isEmpty() && QFileInfo(path).absolutePath() == configFolder;
}

// The whole file, or nullopt when there is none. Something at the path that is not a readable
// regular file is an error: a directory or a pipe is never taken for an empty file, and a file
// that cannot be read whole is never rewritten from the part that was read.
std::optional<QByteArray> readFileBytes(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    if (!info.isFile())
        throw CannotOpenFile(path, QStringLiteral("It is not a regular file."));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (!QFileInfo::exists(path))
            return std::nullopt;
        throw CannotOpenFile(path, file.errorString());
    }
    const qint64 expected = file.size();
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError || bytes.size() < expected)
        throw CannotOpenFile(path, file.errorString());
    return bytes;
}

// The stored text of the key, as it follows the equals sign; nullopt when absent.
std::optional<QString> readStored(const QString& section, const QString& key,
                                  const QString& fileName)
{
    const QString path = resolvePath(fileName);
    const QStringView sectionName = trimIniBlanks(section);
    const QStringView keyName = trimIniBlanks(key);
    if (!IniFile::isUsableSectionName(sectionName) || !IniFile::isUsableKeyName(keyName))
        return std::nullopt;
    const std::optional<QByteArray> bytes = readFileBytes(path);
    if (!bytes)
        return std::nullopt;
    return IniFile(*bytes).value(sectionName, keyName);
}

qint32 readInteger(const QString& section, const QString& key, qint32 defaultValue,
                   const QString& fileName)
{
    const std::optional<QString> stored = readStored(section, key, fileName);
    if (!stored)
        return defaultValue;
    return parseIniInteger(readableIniValue(*stored)).value_or(defaultValue);
}

void writeStored(const QString& section, const QString& key, const QString& storedValue,
                 const QString& fileName)
{
    const QString path = resolvePath(fileName);
    const QStringView sectionName = trimIniBlanks(section);
    const QStringView keyName = trimIniBlanks(key);
    if (!IniFile::isUsableSectionName(sectionName) || !IniFile::isUsableKeyName(keyName))
        throw CannotCreateFile(path, QStringLiteral("The section or key name cannot be stored."));

    // A Data folder is never created, and nothing is left behind in a missing one; the user's
    // configuration folder is made when the first setting is stored.
    const QFileInfo info(path);
    if (fileName == QStringView(SettingsFileName) && isUserConfigPath(path) &&
        !QDir().mkpath(info.absolutePath()))
        throw CannotCreateFile(path, SystemReason(errno));
    if (!info.absoluteDir().exists())
        throw CannotCreateFile(path, SystemReason(ENOENT));
    // Held from the read to the replacement, so that a second copy of the program writing at
    // the same moment neither works from the file as it was before this write nor overwrites it.
    // A lock left by a copy that died is taken over at once; a live one is waited for a while.
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.tryLock(settingsLockWaitMs))
        throw CannotCreateFile(path, lock.error() == QLockFile::LockFailedError
                                         ? QStringLiteral("Another copy of the program holds the file.")
                                         : QStringLiteral("The lock beside the file cannot be made."));
    const std::optional<QByteArray> before = readFileBytes(path);
    // Replacing the file by a rename would pass over its read-only mark.
    if (before && ::access(QFile::encodeName(path).constData(), W_OK) != 0)
        throw CannotCreateFile(path, SystemReason(errno));

    IniFile ini(before.value_or(QByteArray()));
    // The names go into the file too: a lone surrogate in one would not survive UTF-8.
    if (!ini.canStore(storedValue) || !ini.canStore(sectionName) || !ini.canStore(keyName))
        throw CannotCreateFile(path, QStringLiteral("The value cannot be stored in this file."));
    ini.setValue(sectionName, keyName, storedValue);
    const QByteArray after = ini.bytes();

    // Unbuffered, so that a short write shows at once: a buffered QSaveFile can drop the part
    // of its buffer that the system refused and still report the commit as done.
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw CannotCreateFile(path, file.errorString());
    for (qsizetype done = 0; done < after.size();) {
        const qint64 written = file.write(after.constData() + done, after.size() - done);
        if (written <= 0)
            throw StreamWriteError(); // the unfinished file is discarded with the object
        done += written;
    }
    if (!file.commit())
        throw StreamWriteError();
}

} // namespace

QString ProgramFolder()
{
    if (!programFolderForTests().isEmpty())
        return programFolderForTests();
    if (!QCoreApplication::instance())
        return QString();
    return QCoreApplication::applicationDirPath();
}

SettingsPlace SettingsFolder()
{
    try {
        const QString path = resolvedPath(settingsFileName());
        return {QFileInfo(path).absolutePath(), isUserConfigPath(path)};
    } catch (const Exception&) {
        return {};
    }
}

void SetProgramFolderForTests(const QString& folder)
{
    programFolderForTests() = folder;
}

QString ReadIniString(const QString& section, const QString& key, const QString& defaultValue,
                      const QString& fileName)
{
    try {
        const std::optional<QString> stored = readStored(section, key, fileName);
        return stored ? readableIniValue(*stored) : defaultValue;
    } catch (...) {
        return QString();
    }
}

qint32 ReadIniInteger(const QString& section, const QString& key, qint32 defaultValue,
                      const QString& fileName)
{
    try {
        return readInteger(section, key, defaultValue, fileName);
    } catch (...) {
        return -1;
    }
}

bool ReadIniBool(const QString& section, const QString& key, bool defaultValue,
                 const QString& fileName)
{
    try {
        return readInteger(section, key, defaultValue ? 1 : 0, fileName) != 0;
    } catch (...) {
        return false;
    }
}

bool WriteIniString(const QString& section, const QString& key, const QString& value,
                    const QString& fileName)
{
    try {
        writeStored(section, key, storableIniValue(value), fileName);
        return true;
    } catch (...) {
        return false;
    }
}

bool WriteIniInteger(const QString& section, const QString& key, qint32 value,
                     const QString& fileName)
{
    try {
        writeStored(section, key, QString::number(value), fileName);
        return true;
    } catch (...) {
        return false;
    }
}

bool WriteIniBool(const QString& section, const QString& key, bool value, const QString& fileName)
{
    try {
        writeStored(section, key, value ? QStringLiteral("1") : QStringLiteral("0"), fileName);
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace txtmerge
