#pragma once

#include <QString>
#include <QStringList>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace opencc {
class SimpleConverter;
}

namespace txtmerge {

class LineList;

// The conversions between Simplified and Traditional Chinese that OpenCC ships, by the names of
// their configurations (s2t, t2s, s2tw, ...), in the order a user meets them.
const QStringList& ConversionNames();

// Converts text between Simplified and Traditional Chinese with OpenCC, phrase by phrase, as
// OpenCC's own command line converts it. A piece of lines is cut in as many parts as there are
// cores and converted on threads at once, each with its own converter; lines of ASCII alone,
// which no conversion changes, are copied as they are.
class ScriptConversion
{
public:
    // name: one of ConversionNames(). Throws EFOpenError naming the configuration when OpenCC
    // cannot load it (its data not installed).
    explicit ScriptConversion(const QString& name);
    ~ScriptConversion();
    ScriptConversion(const ScriptConversion&) = delete;
    ScriptConversion& operator=(const ScriptConversion&) = delete;

    QString name() const { return m_name; }
    // Replaces the lines with their conversion, line for line.
    void convert(LineList& lines);
    // One text: a file name, a title.
    QString convert(const QString& text) const;

private:
    struct Part;
    void run(std::size_t worker);
    void convertGuarded(const opencc::SimpleConverter& converter, Part& part);
    static void convertPart(const opencc::SimpleConverter& converter, Part& part);

    QString m_name;
    std::vector<std::unique_ptr<opencc::SimpleConverter>> m_converters;  // one a thread
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Part>* m_parts = nullptr;  // of the piece under way
    std::uint64_t m_round = 0;             // pieces handed to the threads so far
    std::size_t m_busy = 0;                // threads still on the piece
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

} // namespace txtmerge
