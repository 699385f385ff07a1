#pragma once

#include <QString>

namespace txtmerge {

// The program's settings file: six functions that each read or write one value of an INI file.
//
// Each call reads the file as it is on disk at that moment; nothing is cached. Each write
// re-reads the file, changes the one key line and replaces the whole file at once, so a crash
// never leaves half a file. A write holds a lock (a QLockFile named after the file plus ".lock",
// beside it) from the read to the replacement, so two running copies writing different keys both
// keep theirs; it waits at most a few seconds for the other copy and then fails, and it takes
// over at once a lock whose process is gone. Readers take no lock: they see the file before or
// after a write, never in between.
// None of them lets an error out: a failure gives the function's fixed result (empty text, -1,
// false) instead of the caller's default. A file, section or key that is absent, or a value that
// is not a number where one is wanted, is no failure: the reader gives the caller's default.
//
// Section and key names match regardless of letter case and of blanks around them. Texts are
// read without the blanks around them and without one enclosing pair of quotes, at most 2047
// characters; the writers store any one-line text so that it reads back unchanged. Numbers are
// 32-bit signed, in decimal or in hexadecimal after "$", "x", "X", "0x" or "0X"; a boolean is a
// number that is true when not 0 and is written as "1" or "0".
//
// A new file is UTF-8 without a byte-order mark; a file that begins with the UTF-16
// little-endian mark stays UTF-16LE, and a UTF-8 mark is kept.
//
// The file name "Data/Config.ini", exactly so, lies in the program's folder; any other name is
// used as it is, a relative one against the current folder. A missing folder is never created:
// the writers fail and the readers give the defaults.
//
// One exception: a program installed for the whole system, that is one whose folder lies under
// /usr or /opt or is not writable by the user, and that has no writable Data folder beside it,
// keeps "Config.ini" in the user's configuration folder (QStandardPaths::AppConfigLocation,
// under $XDG_CONFIG_HOME), which the writers create when it is missing. A writable Data folder
// beside the program always wins; a copy in a folder of the user's own without Data stores
// nothing, as before.

QString ReadIniString(const QString& section, const QString& key, const QString& defaultValue,
                      const QString& fileName);
qint32 ReadIniInteger(const QString& section, const QString& key, qint32 defaultValue,
                      const QString& fileName);
bool ReadIniBool(const QString& section, const QString& key, bool defaultValue,
                 const QString& fileName);

// Each returns true once the value is in the file on disk.
bool WriteIniString(const QString& section, const QString& key, const QString& value,
                    const QString& fileName);
bool WriteIniInteger(const QString& section, const QString& key, qint32 value,
                     const QString& fileName);
bool WriteIniBool(const QString& section, const QString& key, bool value, const QString& fileName);

// The path the latest call resolved its file name to; every call overwrites it first.
extern QString IniFilePath;

// The settings file name the window passes.
inline constexpr char16_t SettingsFileName[] = u"Data/Config.ini";
inline QString settingsFileName()
{
    return QString::fromUtf16(SettingsFileName);
}

// The folder the settings file lies in, as the functions above resolve "Data/Config.ini", for
// what the program keeps beside its settings (its rules): the program's Data folder or the
// user's configuration folder. made: the folder is the user's configuration folder, which a
// writer creates when it is missing; a Data folder is never created. An empty folder when it
// cannot be resolved. IniFilePath is not changed.
struct SettingsPlace
{
    QString folder;
    bool made = false;
};
SettingsPlace SettingsFolder();

// The folder of the running program (QCoreApplication::applicationDirPath()), unless a test has
// put another folder in its place. Empty when there is neither, and then "Data/Config.ini" cannot
// be resolved and every call gives its fixed result.
QString ProgramFolder();
// An empty folder restores the program's own.
void SetProgramFolderForTests(const QString& folder);

} // namespace txtmerge
