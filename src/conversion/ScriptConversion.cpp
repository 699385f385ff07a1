#include "ScriptConversion.h"

#include "PhraseConverter.h"

#include "base/AsciiRuns.h"
#include "base/Errors.h"
#include "text/LineList.h"

#include <exception>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <new>
#include <string>

namespace txtmerge {

namespace {

// A line of ASCII this long is copied as it is; no key of any conversion is ASCII alone.
constexpr std::size_t copiedAscii = 256;

bool isAscii(const LineList::Bytes& line)
{
    return asciiruns::asciiPrefix(reinterpret_cast<const unsigned char*>(line.data), line.size) ==
           line.size;
}

} // namespace

namespace {

// Converts lines into out, which it clears first. A stored line may hold lone surrogates (as
// three bytes from ED A0); no key holds one, so they pass through as they are.
void convertLines(const PhraseConverter& converter, const LineList& in, LineList& out)
{
    out.Clear();
    std::string converted;
    for (qsizetype i = 0; i < in.Count(); ++i) {
        const LineList::Bytes line = in.storedBytes(i);
        if (line.size >= copiedAscii && isAscii(line)) {
            out.AddStored(line.data, line.size);
            continue;
        }
        converted.clear();
        converter.convert(std::string_view(line.data, line.size), converted);
        out.AddStored(converted.data(), converted.size());
    }
}

} // namespace

// One piece handed over.
class ScriptConversion::Pending : public WorkerThreads::Job
{
public:
    Pending(LineList& lines, std::shared_ptr<const PhraseConverter> converter)
        : m_lines(lines), m_converter(std::move(converter))
    {
    }

protected:
    void perform(unsigned) override
    {
        try {
            LineList out;
            convertLines(*m_converter, m_lines, out);
            m_lines.swap(out);
        } catch (const std::bad_alloc&) {
            throw OutOfMemory();
        }
    }

private:
    LineList& m_lines;
    const std::shared_ptr<const PhraseConverter> m_converter;
};

namespace {

std::shared_ptr<const PhraseConverter> converterFor(const QString& name,
                                                    const QByteArray& dataFolder)
{
    try {
        auto converter = std::make_shared<const PhraseConverter>(name, dataFolder);
#ifdef __GLIBC__
        // OpenCC's dictionaries, read to make the tables, leave megabytes of freed memory that
        // the allocator would keep: under a memory limit the merge wants them.
        ::malloc_trim(0);
#endif
        return converter;
    } catch (const std::bad_alloc&) {
        throw OutOfMemory();
    }
}

} // namespace

ScriptConversion::ScriptConversion(const QString& name, const QByteArray& dataFolder)
    : m_name(name), m_converter(converterFor(name, dataFolder))
{
}

std::size_t ScriptConversion::memoryUsed() const
{
    return m_converter->memoryUsed();
}

ScriptConversion::~ScriptConversion() = default;

ScriptConversion::Ticket ScriptConversion::convertLater(LineList& lines, WorkerThreads& workers)
{
    auto pending = std::make_shared<Pending>(lines, m_converter);
    workers.post(pending);
    return pending;
}

void ScriptConversion::convert(LineList& lines)
{
    try {
        LineList out;
        convertLines(*m_converter, lines, out);
        lines.swap(out);
    } catch (const std::bad_alloc&) {
        throw OutOfMemory();
    }
}

void ScriptConversion::wait(const Ticket& ticket) { ticket->wait(); }

QString ScriptConversion::convert(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    // ASCII needs nothing; a lone surrogate, which UTF-8 cannot hold, keeps the text as it is.
    if (bytes.size() == text.size() || QString::fromUtf8(bytes) != text)
        return text;
    std::string converted;
    m_converter->convert(std::string_view(bytes.constData(), std::size_t(bytes.size())), converted);
    return QString::fromStdString(converted);
}

} // namespace txtmerge
