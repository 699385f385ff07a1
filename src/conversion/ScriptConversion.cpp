#include "ScriptConversion.h"

#include "PhraseConverter.h"

#include "base/AsciiRuns.h"
#include "base/Errors.h"
#include "text/LineList.h"


#include <algorithm>
#include <exception>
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

const QStringList& ConversionNames()
{
    static const QStringList names{"s2t", "t2s",  "s2tw", "tw2s", "s2twp", "tw2sp", "s2hk",
                                   "hk2s", "t2tw", "tw2t", "t2hk", "hk2t",  "t2jp",  "jp2t"};
    return names;
}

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

// One piece handed over, and its state.
class ScriptConversion::Pending
{
public:
    explicit Pending(LineList& lines) : m_lines(lines) {}

    // On a worker.
    void perform(const PhraseConverter& converter)
    {
        std::exception_ptr failure;
        try {
            try {
                LineList out;
                convertLines(converter, m_lines, out);
                m_lines.swap(out);
            } catch (const std::bad_alloc&) {
                throw OutOfMemory();
            }
        } catch (...) {
            failure = std::current_exception();
        }
        std::lock_guard lock(m_mutex);
        m_failure = failure;
        m_done = true;
        m_changed.notify_all();
    }

    void wait()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_done; });
        if (m_failure)
            std::rethrow_exception(m_failure);
    }

private:
    LineList& m_lines;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_done = false;
    std::exception_ptr m_failure;
};

namespace {

std::unique_ptr<const PhraseConverter> converterFor(const QString& name)
{
    const std::string config = name.toStdString() + ".json";
    try {
        return std::make_unique<const PhraseConverter>(config);
    } catch (const std::bad_alloc&) {
        throw OutOfMemory();
    } catch (const std::exception& error) {
        throw CannotOpenFile(QString::fromStdString(config), QString::fromLocal8Bit(error.what()));
    }
}

} // namespace

ScriptConversion::ScriptConversion(const QString& name)
    : m_name(name), m_converter(converterFor(name))
{
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    for (unsigned i = 0; i < threads; ++i)
        m_threads.emplace_back([this] { run(); });
}

ScriptConversion::~ScriptConversion()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        m_queue.clear();
    }
    m_queued.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

void ScriptConversion::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_queued.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        if (m_stop)
            return;
        const Ticket pending = std::move(m_queue.front());
        m_queue.pop_front();
        lock.unlock();
        pending->perform(*m_converter);
        lock.lock();
    }
}

ScriptConversion::Ticket ScriptConversion::convertLater(LineList& lines)
{
    auto pending = std::make_shared<Pending>(lines);
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(pending);
    }
    m_queued.notify_one();
    return pending;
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
