#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstddef>

namespace txtmerge {

// Shared by the libFuzzer targets: a private scratch folder, whole-file reads and writes, and a
// check that stops the run so that libFuzzer keeps the input that broke it.

// A folder of this process alone, made once under the temporary path and removed at exit.
const QString& fuzzScratchDir();
QString fuzzScratchPath(const QString& name);

// Replace or read a whole file; a refusal by the system stops the run.
void fuzzWriteFile(const QString& path, const char* data, std::size_t size);
QByteArray fuzzReadFile(const QString& path);

// True when text holds a surrogate that is not part of a pair.
bool hasLoneSurrogate(QStringView text);

// The first units of text as hex, for a failure report.
QString unitsHex(QStringView text);

// Prints what broke and aborts.
[[noreturn]] void fuzzFail(const char* file, int line, const char* condition,
                           const QString& detail);

#define FUZZ_CHECK(condition, detail)                                                              \
    do {                                                                                           \
        if (!(condition))                                                                          \
            fuzzFail(__FILE__, __LINE__, #condition, (detail));                                    \
    } while (0)

} // namespace txtmerge
