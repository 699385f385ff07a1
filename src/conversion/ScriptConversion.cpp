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

// A piece smaller than this is converted on one thread: starting the others costs more.
constexpr std::size_t leastShared = std::size_t(64) << 10;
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

// The lines of one thread's share of a piece, and what it made of them.
struct ScriptConversion::Part
{
    const LineList* in = nullptr;
    qsizetype first = 0;
    qsizetype last = 0;  // past the share
    LineList out;
    std::exception_ptr failure;
};

ScriptConversion::ScriptConversion(const QString& name) : m_name(name)
{
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    const std::string config = name.toStdString() + ".json";
    try {
        for (unsigned i = 0; i < threads; ++i)
            m_converters.push_back(std::make_unique<opencc::SimpleConverter>(config));
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& error) {
        throw CannotOpenFile(QString::fromStdString(config), QString::fromLocal8Bit(error.what()));
    }
    for (std::size_t worker = 1; worker < threads; ++worker)
        m_threads.emplace_back([this, worker] { run(worker); });
}

ScriptConversion::~ScriptConversion()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

void ScriptConversion::run(std::size_t worker)
{
    std::uint64_t seen = 0;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [&] { return m_stop || m_round != seen; });
        if (m_stop)
            return;
        seen = m_round;
        Part& part = (*m_parts)[worker];
        lock.unlock();
        convertGuarded(*m_converters[worker], part);
        lock.lock();
        if (--m_busy == 0)
            m_changed.notify_all();
    }
}

// What OpenCC throws (never seen with UTF-8) is kept as a read error naming the conversion,
// for the caller's thread.
void ScriptConversion::convertGuarded(const opencc::SimpleConverter& converter, Part& part)
{
    try {
        try {
            convertPart(converter, part);
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const Exception&) {
            throw;
        } catch (const std::exception& error) {
            throw CannotReadFile(m_name, QString::fromLocal8Bit(error.what()));
        }
    } catch (...) {
        part.failure = std::current_exception();
    }
}

void ScriptConversion::convertPart(const opencc::SimpleConverter& converter, Part& part)
{
    const LineList& in = *part.in;
    LineList& out = part.out;
    out.Clear();
    const bool mayHoldSurrogates = in.mayHoldLoneSurrogates();
    const auto apart = [&](const LineList::Bytes& line) {
        return (line.size >= copiedAscii && isAscii(line)) ||
               (mayHoldSurrogates && loneSurrogateAt(line.data, line.size, 0) < line.size);
    };
    std::string converted;
    for (qsizetype i = part.first; i < part.last;) {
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
        while (end < part.last && !apart(in.storedBytes(end)))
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

void ScriptConversion::convert(LineList& lines)
{
    const qsizetype count = lines.Count();
    if (count == 0)
        return;
    const std::size_t shares =
        lines.storedSize() < leastShared ? 1 : m_converters.size();
    std::vector<Part> parts(shares);
    // Shares of about equal bytes, cut between lines.
    const char* text = lines.storedText(0);
    qsizetype first = 0;
    for (std::size_t k = 0; k < shares; ++k) {
        qsizetype last = count;
        if (k + 1 < shares) {
            const std::size_t goal = lines.storedSize() / shares * (k + 1);
            qsizetype low = first;
            qsizetype high = count;
            while (low < high) {
                const qsizetype middle = low + (high - low) / 2;
                if (std::size_t(lines.storedText(middle) - text) < goal)
                    low = middle + 1;
                else
                    high = middle;
            }
            last = low;
        }
        parts[k].in = &lines;
        parts[k].first = first;
        parts[k].last = last;
        first = last;
    }
    if (shares > 1) {
        {
            std::lock_guard lock(m_mutex);
            m_parts = &parts;
            m_busy = shares - 1;
            ++m_round;
        }
        m_changed.notify_all();
    }
    convertGuarded(*m_converters[0], parts[0]);
    if (shares > 1) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_busy == 0; });
        m_parts = nullptr;
    }
    for (const Part& part : parts) {
        if (part.failure)
            std::rethrow_exception(part.failure);
    }
    LineList result(std::move(parts[0].out));
    for (std::size_t k = 1; k < shares; ++k)
        result.AddStrings(parts[k].out);
    lines.swap(result);
}

QString ScriptConversion::convert(const QString& text) const
{
    const QByteArray bytes = text.toUtf8();
    // ASCII needs nothing; a lone surrogate, which UTF-8 cannot hold, keeps the text as it is.
    if (bytes.size() == text.size() || QString::fromUtf8(bytes) != text)
        return text;
    try {
        return QString::fromStdString(
            m_converters[0]->Convert(bytes.constData(), std::size_t(bytes.size())));
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& error) {
        throw CannotReadFile(m_name, QString::fromLocal8Bit(error.what()));
    }
}

} // namespace txtmerge
