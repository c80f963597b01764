// SPDX-License-Identifier: GPL-3.0-or-later
// Chains: X-Chain (one digit), XY-Chain (cells of two digits) and the
// alternating inference chains that mix both, and ALS-XZ.
//
// A chain starts from a candidate A supposed false and alternates strong
// links (of two candidates at least one is true: a cell's two last digits,
// a digit's two last places in a house) and weak links (of two candidates at
// most one is true: two digits of a cell, a digit in two cells that see each
// other). Each strong link makes the next candidate true, each weak link the
// next one false, so every candidate Z it reaches as true gives "A or Z":
// what both would take out is out. The chains are searched breadth first
// from every start, so the shortest chain with a result is the one given.
#include <algorithm>
#include <array>
#include <vector>

#include "solver/logic_techniques.h"

namespace {

std::string Digit(int d)
{
    return std::string(1, static_cast<char>('0' + d));
}

int NodeOf(int cell, int digit)
{
    return cell * 9 + digit - 1;
}
int CellOfNode(int node)
{
    return node / 9;
}
int DigitOfNode(int node)
{
    return node % 9 + 1;
}

enum class ChainKind { X, XY, Any };

// What each kind of chain may use.
struct ChainGraph {
    const CandidateGrid& grid;
    ChainKind kind;
    int only_digit = 0; // X-Chain: the digit
    std::array<std::uint8_t, 729> strong_count{};
    std::array<std::array<std::int16_t, 4>, 729> strong{}; // the candidates each is strongly linked to
    std::array<CellSet, 10> linked;                        // [digit] the cells of candidates with a strong link

    ChainGraph(const CandidateGrid& g, ChainKind k, int digit) : grid(g), kind(k), only_digit(digit)
    {
        for (int d = 1; d <= 9; ++d) {
            if (only_digit != 0 && d != only_digit) continue;
            for (const int cell : grid.CellsOf(d)) {
                const int node = NodeOf(cell, d);
                const auto add = [&](int other) {
                    auto& list = strong[static_cast<std::size_t>(node)];
                    auto& count = strong_count[static_cast<std::size_t>(node)];
                    for (int i = 0; i < count; ++i) {
                        if (list[static_cast<std::size_t>(i)] == other) return;
                    }
                    list[count++] = static_cast<std::int16_t>(other);
                };
                const std::uint16_t digits = grid.Candidates(cell);
                if (kind != ChainKind::X && DigitCount(digits) == 2) {
                    add(NodeOf(cell, LowestDigit(static_cast<std::uint16_t>(digits & ~(1u << d)))));
                }
                if (kind != ChainKind::XY) {
                    for (const auto h : Logic.cell_house[static_cast<std::size_t>(cell)]) {
                        CellSet pair = grid.CellsOf(d) & HouseSet(h);
                        if (pair.Count() != 2) continue;
                        pair.Remove(cell);
                        add(NodeOf(pair.First(), d));
                    }
                }
                if (strong_count[static_cast<std::size_t>(node)] != 0) linked[static_cast<std::size_t>(d)].Add(cell);
            }
        }
    }
};

struct ChainFound {
    int length = 0;
    std::vector<int> nodes; // A, then each candidate after a link, Z last
    std::vector<Candidate> eliminations;
};

// What "A or Z" takes out.
std::vector<Candidate> Conclusions(const CandidateGrid& grid, ChainKind kind, int a, int z)
{
    std::vector<Candidate> out;
    const int ca = CellOfNode(a), da = DigitOfNode(a), cz = CellOfNode(z), dz = DigitOfNode(z);
    const auto add = [&](int cell, int digit) {
        out.push_back({static_cast<std::uint8_t>(cell), static_cast<std::uint8_t>(digit)});
    };
    if (da == dz) {
        if (ca == cz) return out;
        for (const int cell : grid.CellsOf(da) & PeersOf(ca) & PeersOf(cz)) add(cell, da);
        return out;
    }
    if (kind != ChainKind::Any) return out;
    if (ca == cz) {
        for (int d = 1; d <= 9; ++d) {
            if (d != da && d != dz && grid.Has(ca, d)) add(ca, d);
        }
        return out;
    }
    if (Sees(ca, cz)) {
        if (grid.Has(cz, da)) add(cz, da);
        if (grid.Has(ca, dz)) add(ca, dz);
    }
    return out;
}

// The shortest chain from any start that takes something out; ties go to
// the first start in candidate order.
std::optional<ChainFound> ShortestChain(const ChainGraph& graph, int max_length)
{
    const CandidateGrid& grid = graph.grid;
    std::optional<ChainFound> best;
    // States: candidate * 2 + (1 when true). parent: the state before, -1 at
    // the start; depth: links from the start.
    std::array<std::int16_t, 1458> parent;
    std::array<std::uint8_t, 1458> depth;
    std::vector<int> frontier, next;
    frontier.reserve(1458);
    next.reserve(1458);
    for (int d = 1; d <= 9; ++d) {
        for (const int start_cell : graph.linked[static_cast<std::size_t>(d)]) {
            const int start = NodeOf(start_cell, d);
            const int limit = best ? best->length - 1 : max_length;
            if (limit < 1) return best;
            parent.fill(-2);
            parent[static_cast<std::size_t>(start * 2)] = -1;
            depth[static_cast<std::size_t>(start * 2)] = 0;
            frontier.assign(1, start * 2);
            for (int level = 1; level <= limit && !frontier.empty(); ++level) {
                next.clear();
                const bool to_true = level % 2 == 1;
                for (const int state : frontier) {
                    const int node = state / 2;
                    const auto reach = [&](int other) {
                        const int s = other * 2 + (to_true ? 1 : 0);
                        if (parent[static_cast<std::size_t>(s)] != -2) return;
                        parent[static_cast<std::size_t>(s)] = static_cast<std::int16_t>(state);
                        depth[static_cast<std::size_t>(s)] = static_cast<std::uint8_t>(level);
                        next.push_back(s);
                    };
                    if (to_true) {
                        const auto& list = graph.strong[static_cast<std::size_t>(node)];
                        for (int i = 0; i < graph.strong_count[static_cast<std::size_t>(node)]; ++i) {
                            reach(list[static_cast<std::size_t>(i)]);
                        }
                        continue;
                    }
                    // Weak links, only to candidates that have a strong one
                    // to go on with.
                    const int cell = CellOfNode(node), digit = DigitOfNode(node);
                    for (const int peer :
                         grid.CellsOf(digit) & PeersOf(cell) & graph.linked[static_cast<std::size_t>(digit)]) {
                        reach(NodeOf(peer, digit));
                    }
                    if (graph.kind == ChainKind::Any) {
                        for (std::uint16_t rest = static_cast<std::uint16_t>(grid.Candidates(cell) & ~(1u << digit));
                             rest != 0; rest &= static_cast<std::uint16_t>(rest - 1)) {
                            const int other = LowestDigit(rest);
                            if (graph.linked[static_cast<std::size_t>(other)].Has(cell)) reach(NodeOf(cell, other));
                        }
                    }
                }
                if (to_true) {
                    for (const int s : next) {
                        const int z = s / 2;
                        if (z == start) continue;
                        std::vector<Candidate> out = Conclusions(grid, graph.kind, start, z);
                        if (out.empty()) continue;
                        ChainFound found;
                        found.length = level;
                        found.eliminations = std::move(out);
                        for (int at = s; at >= 0; at = parent[static_cast<std::size_t>(at)]) {
                            found.nodes.push_back(at / 2);
                        }
                        std::reverse(found.nodes.begin(), found.nodes.end());
                        best = std::move(found);
                        break;
                    }
                    if (best && best->length == level) break;
                }
                frontier.swap(next);
            }
        }
    }
    return best;
}

std::string ChainText(Technique technique, const ChainFound& chain)
{
    const auto is = [](int node, bool value) {
        return CellName(CellOfNode(node)) + (value ? " is " : " is not ") + Digit(DigitOfNode(node));
    };
    const int a = chain.nodes.front(), z = chain.nodes.back();
    std::string text = technique == Technique::XChain ? "X-Chain on " + Digit(DigitOfNode(a)) + ": " : "";
    if (technique == Technique::XYChain) text = "XY-Chain: ";
    if (technique == Technique::Aic) text = "Alternating inference chain: ";
    text += "if " + is(a, false) + ", then ";
    for (std::size_t i = 1; i < chain.nodes.size(); ++i) {
        if (i > 1) text += ", ";
        text += is(chain.nodes[i], i % 2 == 1);
    }
    text += "; so " + is(a, true) + " or " + is(z, true) + ": ";
    return text;
}

std::optional<LogicStep> Chain(Technique technique, const CandidateGrid& grid, const LogicContext& context)
{
    // Long enough for any chain people follow on paper; the trial does the
    // rest.
    constexpr int MaxLength = 15;
    std::optional<ChainFound> best;
    if (technique == Technique::XChain) {
        for (int d = 1; d <= 9; ++d) {
            const ChainGraph graph(grid, ChainKind::X, d);
            std::optional<ChainFound> found = ShortestChain(graph, best ? best->length - 1 : MaxLength);
            if (found && (!best || found->length < best->length)) best = std::move(found);
        }
    } else {
        const ChainGraph graph(grid, technique == Technique::XYChain ? ChainKind::XY : ChainKind::Any, 0);
        best = ShortestChain(graph, MaxLength);
    }
    if (!best) return std::nullopt;
    CellSet cells;
    std::uint16_t digits = 0;
    for (const int node : best->nodes) {
        cells.Add(CellOfNode(node));
        digits = static_cast<std::uint16_t>(digits | 1u << DigitOfNode(node));
    }
    LogicStep step = MakeStep(technique, cells, digits);
    step.eliminations = std::move(best->eliminations);
    if (context.texts) step.text = ChainText(technique, *best) + EliminationText(step);
    return step;
}

// An almost locked set: n cells of one house with n + 1 digits among them
// (n up to MaxAlsCells).
struct Als {
    CellSet cells;
    std::uint16_t digits = 0;
    std::uint16_t aims = 0;             // the digits that some cell outside could lose
    std::array<CellSet, 10> cells_of{}; // [digit] its cells with the digit
    std::array<CellSet, 10> seen_by{};  // [digit] the cells that see all of those
    std::array<CellSet, 10> aimed{};    // [digit] the cells outside with the digit that see all of those
};

// The most cells of a set: larger ones are seldom what a person spots, and
// there are many of them.
constexpr int MaxAlsCells = 5;

// Every subset of a house's open cells from `from` on, added to `cells`, up
// to MaxAlsCells.
void CollectInHouse(const CandidateGrid& grid, const int* open, int n, int from, CellSet cells, std::uint16_t digits,
                    std::vector<CellSet>& found)
{
    for (int i = from; i < n; ++i) {
        CellSet more = cells;
        more.Add(open[i]);
        const auto union_digits = static_cast<std::uint16_t>(digits | grid.Candidates(open[i]));
        const int count = more.Count();
        if (DigitCount(union_digits) == count + 1) found.push_back(more);
        if (count + 1 < n && count < MaxAlsCells) CollectInHouse(grid, open, n, i + 1, more, union_digits, found);
    }
}

std::vector<Als> CollectAls(const CandidateGrid& grid)
{
    // The sets of cells first, each once (a set in a row and a box is found
    // in both), smallest first.
    std::vector<CellSet> found;
    found.reserve(1024);
    for (int h = 0; h < 27; ++h) {
        int open[9];
        int n = 0;
        for (int k = 0; k < 9; ++k) {
            if (grid.Value(HouseCell(h, k)) == 0) open[n++] = HouseCell(h, k);
        }
        CollectInHouse(grid, open, n, 0, CellSet{}, 0, found);
    }
    const auto order = [](const CellSet& a, const CellSet& b) {
        const int na = a.Count(), nb = b.Count();
        if (na != nb) return na < nb;
        return a.lo != b.lo ? a.lo < b.lo : a.hi < b.hi;
    };
    std::sort(found.begin(), found.end(), order);
    found.erase(std::unique(found.begin(), found.end()), found.end());
    std::vector<Als> sets;
    sets.reserve(found.size());
    for (const CellSet& cells : found) {
        Als als;
        als.cells = cells;
        for (const int cell : cells) als.digits = static_cast<std::uint16_t>(als.digits | grid.Candidates(cell));
        for (int d = 1; d <= 9; ++d) {
            if ((als.digits >> d & 1) == 0) continue;
            const auto at = static_cast<std::size_t>(d);
            als.cells_of[at] = grid.CellsOf(d) & cells;
            als.seen_by[at] = SeenByAll(als.cells_of[at]);
            als.aimed[at] = grid.CellsOf(d) & als.seen_by[at];
            if (als.aimed[at].Any()) als.aims = static_cast<std::uint16_t>(als.aims | 1u << d);
        }
        // A set no cell outside could lose a digit by is of no use here.
        if (als.aims != 0) sets.push_back(als);
    }
    return sets;
}

std::optional<LogicStep> AlsXz(const CandidateGrid& grid, const LogicContext& context)
{
    const std::vector<Als> sets = CollectAls(grid);
    // What rules most pairs out, kept close together.
    struct Head {
        CellSet cells;
        CellSet zone; // the cells outside that could lose a digit
        std::uint16_t digits, aims;
    };
    std::vector<Head> heads;
    heads.reserve(sets.size());
    for (const Als& als : sets) {
        CellSet zone;
        for (int d = 1; d <= 9; ++d) zone |= als.aimed[static_cast<std::size_t>(d)];
        heads.push_back({als.cells, zone & ~als.cells, als.digits, als.aims});
    }
    for (std::size_t i = 0; i < heads.size(); ++i) {
        const Head& ha = heads[i];
        for (std::size_t j = i + 1; j < heads.size(); ++j) {
            const Head& hb = heads[j];
            const std::uint16_t common = ha.digits & hb.digits;
            const std::uint16_t aims = common & ha.aims & hb.aims;
            if (aims == 0 || DigitCount(common) < 2 || (ha.cells & hb.cells).Any() ||
                (ha.zone & hb.zone & ~(ha.cells | hb.cells)).Empty()) {
                continue;
            }
            const Als& a = sets[i];
            const Als& b = sets[j];
            // The digits some cell outside both could lose, first.
            std::uint16_t targets = 0;
            CellSet lost[10];
            for (int z = 1; z <= 9; ++z) {
                if ((aims >> z & 1) == 0) continue;
                lost[z] =
                    a.aimed[static_cast<std::size_t>(z)] & b.aimed[static_cast<std::size_t>(z)] & ~(a.cells | b.cells);
                if (lost[z].Any()) targets = static_cast<std::uint16_t>(targets | 1u << z);
            }
            if (targets == 0) continue;
            for (int x = 1; x <= 9; ++x) {
                const auto taken = static_cast<std::uint16_t>(targets & ~(1u << x));
                if ((common >> x & 1) == 0 || taken == 0) continue;
                // x is restricted: every x of one sees every x of the other,
                // so at most one of them holds it and the other is locked.
                if ((b.cells_of[static_cast<std::size_t>(x)] & ~a.seen_by[static_cast<std::size_t>(x)]).Any()) continue;
                LogicStep step = MakeStep(Technique::AlsXz, a.cells | b.cells, a.digits | b.digits);
                for (int z = 1; z <= 9; ++z) {
                    if ((taken >> z & 1) != 0) AddEliminations(step, lost[z], z);
                }
                if (context.texts) {
                    step.text = "ALS-XZ: " + CellList(a.cells) + " hold " + DigitSet(a.digits) + ", " +
                                CellList(b.cells) + " hold " + DigitSet(b.digits) + "; every " + Digit(x) +
                                " of one sees every " + Digit(x) +
                                " of the other, so one of them holds all its digits but " + Digit(x) + " and " +
                                DigitList(taken) + (DigitCount(taken) == 1 ? " is" : " are") +
                                " in one of the two: " + EliminationText(step);
                }
                return step;
            }
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<LogicStep> FindChain(Technique technique, const CandidateGrid& grid, const LogicContext& context)
{
    return Chain(technique, grid, context);
}

std::optional<LogicStep> FindAlsXz(const CandidateGrid& grid, const LogicContext& context)
{
    return AlsXz(grid, context);
}
