#include "ChapterCheck.h"

#include "base/Errors.h"
#include "base/NativePath.h"
#include "base/WorkerThreads.h"
#include "ChapterFileScan.h"
#include "NumberProblems.h"
#include "NumberReading.h"
#include "rules/HeadingFinder.h"
#include "SameText.h"
#include "text/FileNameText.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

namespace txtmerge {

namespace {

struct TextKey
{
    std::uint64_t hash;
    std::uint64_t bytes;
    bool operator==(const TextKey&) const = default;
};

struct TextKeyHash
{
    std::size_t operator()(const TextKey& key) const { return std::size_t(key.hash ^ key.bytes); }
};

// The name of the folder path lies in, as shown: 第二卷 for 第二卷/001.txt.
QString folderNameOf(const QByteArray& path)
{
    QByteArray folder = NativeFolder(path);
    folder.chop(1);
    return FileNameText(NativeFileName(folder));
}

// Each file's number, the volume carried from file to file (see ChapterCheck).
QList<std::optional<ChapterNumber>>
numbersOf(const QList<ChapterFile>& files,
          const std::vector<std::optional<ChapterFileFacts>>& facts)
{
    QList<std::optional<ChapterNumber>> numbers(files.size());
    std::optional<std::uint64_t> volume; // the last one stated
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (!facts[i])
            continue;
        const ChapterFileFacts& fact = *facts[i];
        const ChapterMarks name = MarksOfName(files[i].name);
        std::optional<std::uint64_t> own = fact.volume ? fact.volume : name.volume;
        if (!own)
            own = VolumeOfFolderName(folderNameOf(files[i].path));
        if (own)
            volume = own;
        const std::optional<std::uint64_t> chapter =
            fact.chapterFromHeading ? fact.chapter : name.chapter;
        if (chapter)
            numbers[i] = ChapterNumber{
                .hasVolume = bool(volume), .volume = volume.value_or(0), .chapter = *chapter};
        if (fact.lastVolume)
            volume = fact.lastVolume;
    }
    return numbers;
}

// A Same problem for each file whose text equals an earlier one's.
QList<ChapterProblem> sameTexts(const QList<ChapterFile>& files,
                                const std::vector<std::optional<ChapterFileFacts>>& facts)
{
    // The files found so far with each hash and size, one per distinct text.
    std::unordered_map<TextKey, std::vector<int>, TextKeyHash> texts;
    QList<ChapterProblem> problems;
    for (int i = 0; i < int(files.size()); ++i) {
        if (!facts[std::size_t(i)] || facts[std::size_t(i)]->incomplete)
            continue;
        std::vector<int>& alike =
            texts[{facts[std::size_t(i)]->textHash, facts[std::size_t(i)]->textBytes}];
        const auto same = std::find_if(alike.begin(), alike.end(), [&](int earlier) {
            try {
                return SameDecodedText(files[earlier].path, *facts[std::size_t(earlier)]->encoding,
                                       files[i].path, *facts[std::size_t(i)]->encoding);
            } catch (const Exception&) {
                return false; // gone since it was read: not known to be the same
            }
        });
        if (same != alike.end())
            problems.append({.kind = ChapterProblem::Kind::Same, .file = i, .other = *same});
        else
            alike.push_back(i);
    }
    return problems;
}

// Threads that read files at once: past a few, the disk and the memory are the limit.
constexpr unsigned mostThreads = 4;

// One helper's share of the reading: the files it takes in turn.
class ReadFiles final : public WorkerThreads::Job
{
public:
    explicit ReadFiles(std::function<void()> work) : m_work(std::move(work)) {}

protected:
    void perform(unsigned) override { m_work(); }

private:
    std::function<void()> m_work;
};

// Whether path names a file met already, by its device and inode: listed twice, or by two names.
bool seenBefore(const QByteArray& path, std::set<std::pair<dev_t, ino_t>>& seen)
{
    struct stat status;
    return ::stat(path.constData(), &status) == 0 &&
           !seen.emplace(status.st_dev, status.st_ino).second;
}

} // namespace

QList<ChapterProblem> ChapterCheck::run(const QList<ChapterFile>& files,
                                        const ChapterCheckOptions& options)
{
    if (files.size() < 2)
        return {}; // no file to compare with: nothing to read
    std::vector<std::optional<ChapterFileFacts>> facts(std::size_t(files.size()));
    std::vector<QString> unreadable(std::size_t(files.size()));
    std::vector<bool> toRead(std::size_t(files.size()));
    std::set<std::pair<dev_t, ino_t>> seen;
    for (std::size_t i = 0; i < toRead.size(); ++i)
        toRead[i] = !seenBefore(files[qsizetype(i)].path, seen);

    // Files are read on a few threads, each taking the next one not taken: most of the time
    // goes into decoding, which the files share out evenly.
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stopped{false};
    // A file's headings as a book finds them with its shipped rule for 第N章 and the like; the
    // rules are shared, each thread matches through a finder of its own.
    const HeadingRuleSet rules = HeadingRuleSet::shippedRules({QStringLiteral("第N章 卷N 序章")});
    auto work = [&] {
        HeadingFinder headings(rules);
        const TextEncoding* likely = nullptr; // the encoding of this thread's last file
        for (std::size_t i = next++; i < toRead.size() && !stopped; i = next++) {
            if (options.cancelled && options.cancelled()) {
                stopped = true;
                break;
            }
            if (!toRead[i])
                continue; // the list repeats itself, on purpose: not the book
            try {
                facts[i] = ScanChapterFile(files[qsizetype(i)].path, options.encoding, likely,
                                           options.ansiCodePage, headings);
                likely = facts[i]->encoding;
            } catch (const Exception& error) {
                unreadable[i] = error.Message();
            } catch (const std::exception& error) {
                unreadable[i] = QString::fromLocal8Bit(error.what());
            }
        }
    };
    const unsigned threads =
        std::min<unsigned>({WorkerThreads::perCore(), mostThreads, unsigned(toRead.size())});
    {
        // This thread reads too; the others are joined before the facts are looked at.
        WorkerThreads helpers(std::max(threads, 2u) - 1, "check");
        std::vector<std::shared_ptr<ReadFiles>> readers;
        try {
            for (unsigned t = 1; t < threads; ++t) {
                readers.push_back(std::make_shared<ReadFiles>(work));
                helpers.post(readers.back());
            }
        } catch (const std::system_error&) {
            // No thread to be had: those started and this one read the files.
        }
        work();
        for (const std::shared_ptr<ReadFiles>& reader : readers) {
            try {
                reader->wait();
            } catch (...) {
                // Given up unstarted: this thread has read its files meanwhile.
            }
        }
    }
    if (stopped)
        return {};

    QList<ChapterProblem> problems;
    for (std::size_t i = 0; i < toRead.size(); ++i)
        if (toRead[i] && !facts[i])
            problems.append({.kind = ChapterProblem::Kind::Unreadable,
                             .file = int(i),
                             .reason = unreadable[i]});
    problems += NumberProblems(numbersOf(files, facts));
    problems += sameTexts(files, facts);
    std::stable_sort(problems.begin(), problems.end(),
                     [](const ChapterProblem& a, const ChapterProblem& b) {
                         return a.file != b.file ? a.file < b.file : a.kind < b.kind;
                     });
    return problems;
}

QList<ChapterProblem> ChapterCheck::run(const QStringList& paths)
{
    QList<ChapterFile> files;
    for (const QString& path : paths) {
        const QByteArray native = NativePath(path);
        files.append({native, path.mid(path.lastIndexOf(u'/') + 1)});
    }
    return run(files);
}

} // namespace txtmerge
