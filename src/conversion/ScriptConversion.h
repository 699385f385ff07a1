#pragma once

#include "base/WorkerThreads.h"
#include "ConversionList.h"
#include "OpenCcConfiguration.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace txtmerge {

class LineList;
class PhraseConverter;

// Converts text between Simplified and Traditional Chinese by OpenCC's dictionaries, phrase by
// phrase, line by line as OpenCC's own command line converts a line (see PhraseConverter).
// Pieces of lines are converted on the merge's worker threads, several at once, while the caller
// goes on; long lines of ASCII, which no conversion changes, are copied.
class ScriptConversion
{
public:
    class Pending;
    using Ticket = std::shared_ptr<Pending>;

    // name: one of ConversionNames(), read from OpenCC's data folder (see
    // ReadOpenCcConfiguration). Throws EFOpenError naming the file that could not be read (its
    // data not installed, say).
    explicit ScriptConversion(const QString& name,
                              const QByteArray& dataFolder = OpenCcDataFolder());
    ~ScriptConversion();
    ScriptConversion(const ScriptConversion&) = delete;
    ScriptConversion& operator=(const ScriptConversion&) = delete;

    QString name() const { return m_name; }
    // Bytes of memory the conversion's tables hold.
    std::size_t memoryUsed() const;
    // Starts replacing the lines with their conversion, line for line, on one of workers; the
    // lines are not to be touched until wait() returns for the ticket.
    Ticket convertLater(LineList& lines, WorkerThreads& workers);
    // Waits for the conversion; throws what it met (EOutOfMemory).
    static void wait(const Ticket& ticket);
    // The lines at once, on the caller's thread.
    void convert(LineList& lines);
    // One text: a file name, a title. On the caller's thread.
    QString convert(const QString& text);

private:
    QString m_name;
    // Shared with the jobs: one still queued when this goes keeps it.
    std::shared_ptr<const PhraseConverter> m_converter;
};

} // namespace txtmerge
