/*
 * Grows a trie of phrases and turns it into the automaton that scan and step walk. While phrases
 * are added, m_nodes, m_building and m_ends grow together, so one index names a node in all three.
 * build then packs the edges, sets the failure links and output chains, and fills the transition
 * table if it fits. Its steps depend on their order: next reads the packed edges, the root's pages
 * and the fails of shallower nodes.
 */
#include "CleanupPhrases.h"

#include <algorithm>
#include <deque>

namespace txtmerge {

void CleanupPhrases::add(QStringView phrase, std::uint32_t id)
{
    if (phrase.isEmpty())
        return;
    // Phrases share the nodes of a common prefix: after "ab", adding "ac" walks the node of "a"
    // and makes one new node.
    std::uint32_t node = 0;
    for (const QChar c : phrase) {
        std::vector<Edge>& edges = m_building[node];
        const auto edge = std::find_if(edges.begin(), edges.end(),
                                       [&](const Edge& e) { return e.unit == c.unicode(); });
        if (edge != edges.end()) {
            node = edge->target;
            continue;
        }
        const auto created = std::uint32_t(m_nodes.size());
        // The edge goes in before m_building grows, as growing may move its lists and leave the
        // reference edges dangling.
        edges.push_back({c.unicode(), created});
        m_nodes.emplace_back();
        m_building.emplace_back();
        m_ends.emplace_back();
        node = created;
    }
    m_ends[node].push_back(id);
}

// Follows a trie edge only, with no failure link: none tells next to fall back. It reads m_edges,
// so it works only once build has packed them.
std::uint32_t CleanupPhrases::child(std::uint32_t node, char16_t unit) const
{
    const Node& from = m_nodes[node];
    const Edge* first = m_edges.data() + from.firstEdge;
    const Edge* last = first + from.edgeCount;
    if (from.edgeCount <= 8) {
        for (const Edge* edge = first; edge != last; ++edge)
            if (edge->unit == unit)
                return edge->target;
        return none;
    }
    // The binary search relies on build having sorted each node's edges by unit.
    const Edge* edge =
        std::lower_bound(first, last, unit, [](const Edge& e, char16_t u) { return e.unit < u; });
    return edge != last && edge->unit == unit ? edge->target : none;
}

void CleanupPhrases::build(std::size_t mostTableEntries)
{
    // The edges laid out together, each node's sorted.
    for (std::size_t node = 0; node < m_nodes.size(); ++node) {
        std::vector<Edge>& edges = m_building[node];
        std::sort(edges.begin(), edges.end(),
                  [](const Edge& a, const Edge& b) { return a.unit < b.unit; });
        m_nodes[node].firstEdge = std::uint32_t(m_edges.size());
        m_nodes[node].edgeCount = std::uint32_t(edges.size());
        m_edges.insert(m_edges.end(), edges.begin(), edges.end());
    }
    for (const Edge& edge : m_building[0]) {
        std::uint16_t& page = m_rootPage[edge.unit >> 8];
        // Pages are numbered from 1 so that 0 can mean no page. A slot left at 0 sends its unit
        // back to the root.
        if (!page) {
            m_rootPages.emplace_back();
            m_rootPages.back().fill(0);
            page = std::uint16_t(m_rootPages.size());
        }
        m_rootPages[page - 1][edge.unit & 0xff] = edge.target;
    }
    // Breadth first, each node's fail is the longest proper suffix of its phrase that is a node;
    // its outputs are its own ids, then its fail's.
    std::deque<std::uint32_t> queue;
    // The root's children keep their initial fail of 0; next(0, unit) would give the child itself,
    // and following its fail would never end.
    for (const Edge& edge : m_building[0])
        queue.push_back(edge.target);
    std::vector<std::uint32_t> order;
    while (!queue.empty()) {
        const std::uint32_t node = queue.front();
        queue.pop_front();
        order.push_back(node);
        for (const Edge& edge : m_building[node]) {
            // The parent's fail is already final, being shallower. With "abc" and "bc", node "ab"
            // fails to "b", so "abc" gets next("b", c), which is "bc".
            m_nodes[edge.target].fail = next(m_nodes[node].fail, edge.unit);
            queue.push_back(edge.target);
        }
    }
    for (const std::uint32_t node : order) { // a fail comes before the nodes that fail to it
        // Each chain is built from its tail, which is shared with the fail's chain: ids 4 and 7 on
        // one node are reported as 7, 4, then the fail's.
        std::uint32_t outputs = m_nodes[m_nodes[node].fail].output;
        for (const std::uint32_t id : m_ends[node]) {
            m_outputs.push_back({id, outputs});
            outputs = std::uint32_t(m_outputs.size() - 1);
        }
        m_nodes[node].output = outputs;
    }
    m_outputOf.resize(m_nodes.size());
    for (std::size_t node = 0; node < m_nodes.size(); ++node)
        m_outputOf[node] = m_nodes[node].output;
    // The units of the phrases, numbered, and the table when it is small enough.
    std::vector<char16_t> units;
    for (const Edge& edge : m_edges)
        units.push_back(edge.unit);
    std::sort(units.begin(), units.end());
    units.erase(std::unique(units.begin(), units.end()), units.end());
    const std::size_t symbols = units.size() + 1;
    // Numbers must fit in 16 bits. "abc" and "bc" make 6 nodes and 3 units, so 6 * 4 = 24 entries.
    if (!units.empty() && symbols < 0x10000 && m_nodes.size() * symbols <= mostTableEntries) {
        m_symbols = std::uint32_t(symbols);
        for (std::size_t i = 0; i < units.size(); ++i) {
            std::uint16_t& page = m_symbolPage[units[i] >> 8];
            if (!page) {
                m_symbolPages.emplace_back();
                m_symbolPages.back().fill(0);
                page = std::uint16_t(m_symbolPages.size());
            }
            m_symbolPages[page - 1][units[i] & 0xff] = std::uint16_t(i + 1);
        }
        m_table.resize(m_nodes.size() * symbols);
        // next has already followed the failure links here, so a scan reads the final state in one
        // step.
        for (std::uint32_t state = 0; state < m_nodes.size(); ++state)
            for (std::size_t i = 0; i < units.size(); ++i)
                m_table[state * symbols + i + 1] = next(state, units[i]);
    }
    m_building.clear();
    m_building.shrink_to_fit();
    m_ends.clear();
    m_ends.shrink_to_fit();
}

std::size_t CleanupPhrases::memoryUsed() const
{
    return m_nodes.capacity() * sizeof(Node) + m_edges.capacity() * sizeof(Edge) +
           m_outputs.capacity() * sizeof(Output) + sizeof(m_rootPage) +
           m_rootPages.capacity() * sizeof(m_rootPages[0]) +
           m_outputOf.capacity() * sizeof(std::uint32_t) + sizeof(m_symbolPage) +
           m_symbolPages.capacity() * sizeof(m_symbolPages[0]) +
           m_table.capacity() * sizeof(std::uint32_t);
}

} // namespace txtmerge
