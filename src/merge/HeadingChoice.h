#pragma once

#include "MergeOutput.h"
#include "text/LineList.h"

#include <functional>
#include <memory>
#include <vector>

namespace txtmerge {

class HeadingFinder;

// Holds the start of a book while its heading rule is chosen: the files begun and their lines go
// to the finder's sample as they come, and wait here until it is full (or the book ends); then
// the rule is chosen, and what waited goes on to the output, then the rest as it comes. What
// waits is the lines of the sample's 512,000 characters, each line a character at the least:
// a few megabytes whatever the book (the memory plan's book share counts them).
// Rules that run past their limits while the sample is read are told to exceeded with the file
// and the line.
class HeadingChoice final : public MergeOutput
{
public:
    using Exceeded = std::function<void(const QString& rule, const QString& file, qint64 line)>;
    HeadingChoice(std::unique_ptr<MergeOutput> output, HeadingFinder& finder, Exceeded exceeded);
    ~HeadingChoice() override;

    void fileBegins(const MergeJob::Input& input) override;
    void take(const LineList& lines, bool lastLineOpen) override;
    bool takesLinesInParts() const override { return m_output->takesLinesInParts(); }
    void fileEnds() override;
    void finish() override;
    std::uint64_t unencodableCharacters() const override
    {
        return m_output->unencodableCharacters();
    }
    bool writesLater() const override { return m_output->writesLater(); }
    std::uint64_t unencodableCharactersLater(std::size_t file) const override
    {
        return m_output->unencodableCharactersLater(file);
    }

private:
    void chooseAndGoOn();

    struct Held
    {
        enum class Kind
        {
            Begins,
            Lines,
            Ends
        } kind;
        MergeJob::Input input;
        LineList lines;
        bool lastLineOpen = false;
    };
    std::unique_ptr<MergeOutput> m_output;
    HeadingFinder& m_finder;
    std::vector<Held> m_held;
    std::function<void(const QString&)> m_later; // the output's, once the rule is chosen
    // Where the sample is, for a rule that runs past its limits there.
    QString m_file;
    qint64 m_line = 0;
    bool m_lineOpen = false; // the last line taken goes on in the next piece
};

} // namespace txtmerge
