/*
 * Records the calls for the start of a book while their lines feed the finder's sample, then
 * replays them to the wrapped output in the order they came. The choice falls in take() once the
 * sample is full, or in finish() if the book ends first. From then on each call goes straight
 * through.
 */
#include "HeadingChoice.h"

#include "rules/HeadingFinder.h"

namespace txtmerge {

HeadingChoice::HeadingChoice(std::unique_ptr<MergeOutput> output, HeadingFinder& finder,
                             Exceeded exceeded)
    : m_output(std::move(output)), m_finder(finder)
{
    // While the sample is read; the output tells of its own lines once the rule is chosen.
    std::function<void(const QString&)> later = std::move(m_finder.exceeded);
    // Takes the place of the finder's handler to add the file and line being sampled; the former
    // one is kept for chooseAndGoOn() to put back.
    m_finder.exceeded = [this, exceeded = std::move(exceeded)](const QString& rule) {
        if (exceeded)
            exceeded(rule, m_file, m_line);
    };
    m_later = std::move(later);
}

HeadingChoice::~HeadingChoice() = default;

void HeadingChoice::fileBegins(const MergeJob::Input& input)
{
    if (m_finder.chosen())
        return m_output->fileBegins(input);
    m_file = input.name;
    m_line = 0;
    m_lineOpen = false;
    m_finder.fileBegins();
    m_held.push_back({Held::Kind::Begins, input, {}, false});
}

void HeadingChoice::take(const LineList& lines, bool lastLineOpen)
{
    if (m_finder.chosen())
        return m_output->take(lines, lastLineOpen);
    for (qsizetype i = 0; i < lines.Count() && !m_finder.sampleFull(); ++i) {
        // A line in parts is one line (its parts count as characters of the sample).
        if (i > 0 || !m_lineOpen)
            ++m_line;
        const LineList::Bytes line = lines.storedBytes(i);
        m_finder.sample(line.data, line.size);
    }
    m_lineOpen = lastLineOpen;
    if (m_finder.sampleFull()) {
        chooseAndGoOn();
        // The piece that filled the sample was never queued, so it follows the replayed ones
        // directly, without a copy.
        m_output->take(lines, lastLineOpen);
        return;
    }
    m_held.push_back({Held::Kind::Lines, {}, lines, lastLineOpen});
}

void HeadingChoice::fileEnds()
{
    if (m_finder.chosen())
        return m_output->fileEnds();
    m_held.push_back({Held::Kind::Ends, {}, {}, false});
}

void HeadingChoice::finish()
{
    // A book too short to fill the sample gets its rule here, and its held calls must reach the
    // output before finish() does.
    if (!m_finder.chosen())
        chooseAndGoOn();
    m_output->finish();
}

void HeadingChoice::chooseAndGoOn()
{
    m_finder.choose();
    // Put back before the replay, so that a rule running past its limits there is not reported at
    // the place where sampling stopped.
    m_finder.exceeded = std::move(m_later);
    std::vector<Held> held = std::move(m_held);
    for (Held& waiting : held) {
        switch (waiting.kind) {
        case Held::Kind::Begins:
            m_output->fileBegins(waiting.input);
            break;
        case Held::Kind::Lines:
            m_output->take(waiting.lines, waiting.lastLineOpen);
            waiting.lines = LineList(); // its memory back at once
            break;
        case Held::Kind::Ends:
            m_output->fileEnds();
            break;
        }
    }
}

} // namespace txtmerge
