#include "ScriptConversion.h"

#include "base/AsciiRuns.h"
#include "base/Errors.h"
#include "text/LineList.h"

#include <opencc.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <new>
#include <string>

namespace txtmerge {

namespace {

// A line of ASCII this long is copied, not handed to OpenCC; shorter ones (blank lines between
// paragraphs) go with the lines around them, so that a run is converted in one call.
constexpr std::size_t copiedAscii = 256;

bool isAscii(const LineList::Bytes& line)
{
    return asciiruns::asciiPrefix(reinterpret_cast<const unsigned char*>(line.data), line.size) ==
           line.size;
}

// Where a lone surrogate stands in a stored line (ED A0..BF xx), or size: OpenCC takes UTF-8
// only.
std::size_t loneSurrogateAt(const char* data, std::size_t size, std::size_t from)
{
    for (std::size_t i = from; i + 2 < size; ++i) {
        if (static_cast<unsigned char>(data[i]) == 0xED &&
            static_cast<unsigned char>(data[i + 1]) >= 0xA0)
            return i;
    }
    return size;
}

} // namespace

const QStringList& ConversionNames()
{
    static const QStringList names{"s2t", "t2s",  "s2tw", "tw2s", "s2twp", "tw2sp", "s2hk",
                                   "hk2s", "t2tw", "tw2t", "t2hk", "hk2t",  "t2jp",  "jp2t"};
    return names;
}

namespace {

// Converts lines into out, which it clears first.
void convertLines(const opencc::SimpleConverter& converter, const LineList& in, LineList& out)
{
    out.Clear();
    const bool mayHoldSurrogates = in.mayHoldLoneSurrogates();
    const auto apart = [&](const LineList::Bytes& line) {
        return (line.size >= copiedAscii && isAscii(line)) ||
               (mayHoldSurrogates && loneSurrogateAt(line.data, line.size, 0) < line.size);
    };
    std::string converted;
    for (qsizetype i = 0; i < in.Count();) {
        const LineList::Bytes line = in.storedBytes(i);
        if (apart(line)) {
            if (isAscii(line)) {
                out.AddStored(line.data, line.size);
            } else {
                // Converted around its lone surrogates, which stay as they are.
                std::string text;
                for (std::size_t at = 0; at < line.size;) {
                    const std::size_t lone = loneSurrogateAt(line.data, line.size, at);
                    text += converter.Convert(line.data + at, lone - at);
                    if (lone < line.size)
                        text.append(line.data + lone, 3);
                    at = std::min(line.size, lone + 3);
                }
                out.AddStored(text.data(), text.size());
            }
            ++i;
            continue;
        }
        // A run of lines in one call, line breaks and all: no phrase spans a line break, so the
        // run converts as its lines would one by one.
        qsizetype end = i + 1;
        while (end < in.Count() && !apart(in.storedBytes(end)))
            ++end;
        const char* from = in.storedText(i);
        const std::size_t size = std::size_t(in.storedText(end) - from);
        converted = converter.Convert(from, size);
        const qsizetype before = out.Count();
        std::size_t at = 0;
        for (std::size_t next; (next = converted.find('\n', at)) != std::string::npos;
             at = next + 1)
            out.AddStored(converted.data() + at, next - at - 1);  // without its CR LF
        if (out.Count() - before != end - i || at != converted.size()) {
            // Never seen: the run is converted again line by line.
            out.Truncate(before);
            for (qsizetype k = i; k < end; ++k) {
                const LineList::Bytes each = in.storedBytes(k);
                const std::string one = converter.Convert(each.data, each.size);
                out.AddStored(one.data(), one.size());
            }
        }
        i = end;
    }
}

} // namespace

// One piece handed over, and its state.
class ScriptConversion::Pending
{
public:
    explicit Pending(LineList& lines) : m_lines(lines) {}

    // On a worker.
    void perform(const opencc::SimpleConverter& converter, const QString& name)
    {
        std::exception_ptr failure;
        try {
            try {
                LineList out;
                convertLines(converter, m_lines, out);
                m_lines.swap(out);
            } catch (const std::bad_alloc&) {
                throw OutOfMemory();
            } catch (const Exception&) {
                throw;
            } catch (const std::exception& error) {
                // What OpenCC throws (never seen with UTF-8), named after the conversion.
                throw CannotReadFile(name, QString::fromLocal8Bit(error.what()));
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

std::unique_ptr<opencc::SimpleConverter> converterFor(const QString& name)
{
    const std::string config = name.toStdString() + ".json";
    try {
        return std::make_unique<opencc::SimpleConverter>(config);
    } catch (const std::bad_alloc&) {
        throw OutOfMemory();
    } catch (const std::exception& error) {
        throw CannotOpenFile(QString::fromStdString(config), QString::fromLocal8Bit(error.what()));
    }
}

} // namespace

ScriptConversion::ScriptConversion(const QString& name) : m_name(name)
{
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    for (unsigned i = 0; i < threads; ++i)
        m_converters.push_back(converterFor(name));
    for (std::size_t worker = 0; worker < threads; ++worker)
        m_threads.emplace_back([this, worker] { run(worker); });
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

void ScriptConversion::run(std::size_t worker)
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_queued.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        if (m_stop)
            return;
        const Ticket pending = std::move(m_queue.front());
        m_queue.pop_front();
        lock.unlock();
        pending->perform(*m_converters[worker], m_name);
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
    if (!m_callers)
        m_callers = converterFor(m_name);
    try {
        return QString::fromStdString(
            m_callers->Convert(bytes.constData(), std::size_t(bytes.size())));
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& error) {
        throw CannotReadFile(m_name, QString::fromLocal8Bit(error.what()));
    }
}

} // namespace txtmerge
