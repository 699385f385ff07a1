#pragma once

#include <QStringView>

#include <array>
#include <cstdint>
#include <vector>

namespace txtmerge {

// Finds which of many phrases occur in a text, in one pass over it whatever their number: the
// Aho–Corasick automaton over UTF-16 units. The cleanup gathers the folded patterns of its plain
// rules and the literals each regular expression's matches must hold, so that a line no rule can
// touch costs one scan and no rule is tried on it. (Debian has no C or C++ library of it for
// every architecture the program is built for: Hyperscan and Vectorscan are for amd64 (SSE4.2)
// and arm64 only.)
//
// Built once, then read by any number of threads at once.
class CleanupPhrases
{
public:
    // A phrase and what it is reported as; several phrases may share an id. An empty phrase is
    // left out.
    void add(QStringView phrase, std::uint32_t id);
    // Makes the automaton of the phrases added; nothing may be added after. While its table of
    // every state's next state for every unit that is in a phrase holds at most mostTableEntries
    // (4 bytes each), it is made too, and a unit costs two lookups; past it (thousands of rules)
    // the automaton follows its failure links.
    static constexpr std::size_t defaultMostTableEntries = std::size_t(1) << 20;
    void build(std::size_t mostTableEntries = defaultMostTableEntries);
    bool empty() const { return m_nodes.size() <= 1; }

    // Calls found(id) for each phrase that occurs in text, at each place it ends (an id may come
    // more than once).
    template <typename Found> void scan(QStringView text, Found&& found) const
    {
        std::uint32_t state = 0;
        for (const QChar c : text)
            state = step(state, c.unicode(), found);
    }
    // The same a unit at a time, from state 0: the state after unit.
    template <typename Found>
    std::uint32_t step(std::uint32_t state, char16_t unit, Found&& found) const
    {
        if (!m_table.empty()) {
            // A unit in no phrase takes any state back to the root, which ends no phrase.
            const std::uint16_t page = m_symbolPage[unit >> 8];
            const std::uint32_t symbol = page ? m_symbolPages[page - 1][unit & 0xff] : 0;
            if (symbol == 0)
                return 0;
            state = m_table[std::size_t(state) * m_symbols + symbol];
        } else {
            state = next(state, unit);
        }
        for (std::uint32_t at = m_outputOf[state]; at != none; at = m_outputs[at].next)
            found(m_outputs[at].id);
        return state;
    }

    // Bytes of memory it holds.
    std::size_t memoryUsed() const;

private:
    static constexpr std::uint32_t none = 0xffffffffu;
    struct Node
    {
        std::uint32_t fail = 0;
        std::uint32_t output = none; // the first of the ids that end here, its own then its fail's
        std::uint32_t firstEdge = 0; // its edges, sorted by unit, once built
        std::uint32_t edgeCount = 0;
    };
    struct Edge
    {
        char16_t unit;
        std::uint32_t target;
    };
    struct Output
    {
        std::uint32_t id;
        std::uint32_t next;
    };

    std::uint32_t child(std::uint32_t node, char16_t unit) const;
    std::uint32_t next(std::uint32_t state, char16_t unit) const
    {
        while (state != 0) {
            if (const std::uint32_t target = child(state, unit); target != none)
                return target;
            state = m_nodes[state].fail;
        }
        const std::uint16_t page = m_rootPage[unit >> 8];
        return page ? m_rootPages[page - 1][unit & 0xff] : 0;
    }

    std::vector<Node> m_nodes{Node()}; // the root first
    std::vector<Edge> m_edges;
    std::vector<Output> m_outputs;
    // For every unit, the root's next state (0: itself), by pages of 256 units: only the pages
    // of the units that begin a phrase are held.
    std::array<std::uint16_t, 256>
        m_rootPage{}; // the page's place in m_rootPages plus one; 0: none
    std::vector<std::array<std::uint32_t, 256>> m_rootPages;
    // While adding: each node's edges, and the ids of the phrases that end there.
    std::vector<std::vector<Edge>> m_building{{}};
    std::vector<std::vector<std::uint32_t>> m_ends{{}};
    // Each node's first output, apart: the one read at every unit.
    std::vector<std::uint32_t> m_outputOf;
    // The table: each unit in a phrase numbered from 1 (0: in none), by pages as the root's, and
    // for each state the next one for each number.
    std::array<std::uint16_t, 256> m_symbolPage{};
    std::vector<std::array<std::uint16_t, 256>> m_symbolPages;
    std::uint32_t m_symbols = 0; // numbers, 0 included
    std::vector<std::uint32_t> m_table;
};

} // namespace txtmerge
