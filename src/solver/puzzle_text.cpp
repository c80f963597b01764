// SPDX-License-Identifier: GPL-3.0-or-later
#include "solver/puzzle_text.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "solver/sudoku.h"

namespace {

constexpr int CellCount = 81;

bool IsBlank(char ch)
{
    return ch == ' ' || ch == '\t';
}

// A line of blanks alone comes back empty, so callers test for that before they look at its first
// character.
std::string_view Trimmed(std::string_view line)
{
    while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
    while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
    return line;
}

// The lines are views into the text, which must outlive them. Empty lines are kept, and a last
// line without a break counts too.
std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || text[i] == '\r') {
            lines.push_back(text.substr(start, i - start));
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

bool IsComment(std::string_view line)
{
    const std::string_view t = Trimmed(line);
    return !t.empty() && (t.front() == '#' || t.front() == '%');
}

bool IsSection(std::string_view line)
{
    const std::string_view t = Trimmed(line);
    // The size test comes first because front and back may not be called on an empty view.
    return t.size() >= 2 && t.front() == '[' && t.back() == ']';
}

bool IsPuzzleSection(std::string_view line)
{
    constexpr std::string_view name = "[puzzle]";
    const std::string_view t = Trimmed(line);
    return t.size() == name.size() && std::equal(t.begin(), t.end(), name.begin(), [](char a, char b) {
               // Only the text's side is lowered, so the name above must stay in lower case. The
               // cast is needed because tolower is undefined for a negative char.
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

// The mark a pasted one-line string uses for its empty cells, if the line is
// one: 81 characters of digits and that one mark.
char OneLineEmptyMark(std::string_view line)
{
    const std::string_view t = Trimmed(line);
    if (t.size() != CellCount) return 0;
    char mark = 0;
    for (const char ch : t) {
        if (ch >= '0' && ch <= '9') continue;
        if (std::string_view("-*_xX").find(ch) == std::string_view::npos) return 0;
        // A second kind of mark makes the line ordinary layout again, in which none of these marks
        // is a cell.
        if (mark != 0 && ch != mark) return 0;
        mark = ch;
    }
    // Still 0 when the line is digits alone, which needs no mark.
    return mark;
}

// Collects cells into `read`; counts up to one past 81 so that too many
// shows as such.
struct CellReader {
    PuzzleText read;

    // True from the 82nd cell on, not at 81: a text with exactly 81 cells has to be read on to
    // show that no more follow.
    bool Full() const { return read.cells > CellCount; }

    void Add(char ch, char empty_mark)
    {
        // Stays -1 for layout characters, which are dropped without being counted.
        int digit = -1;
        if (ch >= '1' && ch <= '9') {
            digit = ch - '0';
        } else if (ch == '.' || ch == '0' || (empty_mark != 0 && ch == empty_mark)) {
            digit = 0;
        }
        if (digit < 0 || Full()) return;
        // The 82nd cell is counted but not stored, as the array ends at index 80.
        if (read.cells < CellCount)
            read.digits[static_cast<std::size_t>(read.cells)] = static_cast<std::uint8_t>(digit);
        ++read.cells;
    }

    void AddLine(std::string_view line, char empty_mark = 0)
    {
        for (const char ch : line) Add(ch, empty_mark);
    }
};

// The cells of one line of a pasted or foreign text.
struct LineCells {
    std::vector<std::uint8_t> digits; // 0 for an empty cell; at most 82 kept
    int count = 0;                    // the cells of the line
    bool whole_puzzle = false;        // it starts with exactly 81 cells
};

bool IsLetter(char ch)
{
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
}

// A word (two letters in a row) makes a line text, not cells: a title
// ("Puzzle 12"), a rating ("Rating: 3.2"). One letter may be an empty mark.
bool HasWord(std::string_view line)
{
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        if (IsLetter(line[i]) && IsLetter(line[i + 1])) return true;
    }
    return false;
}

LineCells CellsOf(std::string_view line)
{
    LineCells cells;
    const auto add = [&](std::uint8_t digit) {
        if (cells.digits.size() <= CellCount) cells.digits.push_back(digit);
        ++cells.count;
    };
    const std::string_view t = Trimmed(line);
    // Exactly 81 cells first, then the end or a blank: digits and one mark
    // for the empty cells, '.' or one of the one-line forms'.
    std::size_t run = 0;
    char mark = 0;
    for (; run < t.size(); ++run) {
        const char ch = t[run];
        if (ch >= '0' && ch <= '9') continue;
        if (std::string_view(".-*_xX").find(ch) == std::string_view::npos || (mark != 0 && ch != mark)) break;
        mark = ch;
    }
    if (run == CellCount && (run == t.size() || IsBlank(t[run]))) {
        for (std::size_t i = 0; i < run; ++i)
            add(t[i] >= '1' && t[i] <= '9' ? static_cast<std::uint8_t>(t[i] - '0') : 0);
        cells.whole_puzzle = true;
        return cells;
    }
    // A row of a table copied from a web page: nine fields between tabs, an
    // empty field an empty cell.
    if (std::count(line.begin(), line.end(), '\t') == 8) {
        std::vector<std::string_view> fields;
        std::size_t start = 0;
        for (std::size_t tab; (tab = line.find('\t', start)) != std::string_view::npos; start = tab + 1) {
            fields.push_back(Trimmed(line.substr(start, tab - start)));
        }
        fields.push_back(Trimmed(line.substr(start)));
        const bool table = std::all_of(fields.begin(), fields.end(), [](std::string_view f) {
            return f.empty() || (f.size() == 1 && ((f[0] >= '0' && f[0] <= '9') || f[0] == '.'));
        });
        if (table) {
            for (const std::string_view f : fields)
                add(!f.empty() && f[0] >= '1' ? static_cast<std::uint8_t>(f[0] - '0') : 0);
            return cells;
        }
    }
    if (HasWord(line)) return cells;
    const char empty_mark = OneLineEmptyMark(line);
    for (const char ch : line) {
        if (ch >= '1' && ch <= '9') {
            add(static_cast<std::uint8_t>(ch - '0'));
        } else if (ch == '.' || ch == '0' || (empty_mark != 0 && ch == empty_mark)) {
            add(0);
        }
    }
    return cells;
}

// The cells of these lines in order, as one reading (up to one past 81).
PuzzleText Collected(const std::vector<const LineCells*>& lines)
{
    PuzzleText read;
    for (const LineCells* line : lines) {
        for (const std::uint8_t digit : line->digits) {
            if (read.cells > CellCount) break;
            if (read.cells < CellCount) read.digits[static_cast<std::size_t>(read.cells)] = digit;
            ++read.cells;
        }
        if (line->count > static_cast<int>(line->digits.size())) read.cells = std::max(read.cells, CellCount + 1);
    }
    read.cells = std::min(read.cells, CellCount + 1);
    return read;
}

// Turns a 0-based row-major index into 1-based names: 40 gives row 5, column 5.
std::string CellName(int index)
{
    return "row " + std::to_string(index / 9 + 1) + ", column " + std::to_string(index % 9 + 1);
}

// Dividing row and column by 3 gives the box: indexes 0 and 20 (row 2, column 2) share box 0, 0
// though neither row nor column. The two indexes must differ, since a cell shares every unit with
// itself.
bool SameUnit(int a, int b)
{
    const int ra = a / 9, ca = a % 9, rb = b / 9, cb = b % 9;
    return ra == rb || ca == cb || (ra / 3 == rb / 3 && ca / 3 == cb / 3);
}

// Checks the count and the rules; fills the reason when either fails.
PuzzleText Judge(PuzzleText read)
{
    if (read.cells != CellCount) {
        read.reason = (read.cells > CellCount ? std::string("more than 81") : std::to_string(read.cells)) +
                      " cells read, 81 needed";
        return read;
    }
    for (int at = 0; at < CellCount; ++at) {
        const int digit = read.digits[static_cast<std::size_t>(at)];
        if (digit == 0) continue;
        // Only earlier cells are compared, so each pair is met once and the message names the
        // later cell first.
        for (int before = 0; before < at; ++before) {
            if (read.digits[static_cast<std::size_t>(before)] == digit && SameUnit(at, before)) {
                read.reason = "the " + std::to_string(digit) + " at " + CellName(at) + " conflicts with the " +
                              std::to_string(digit) + " at " + CellName(before);
                return read;
            }
        }
    }
    read.ok = true;
    return read;
}

} // namespace

PuzzleText ReadPuzzleText(std::string_view text)
{
    if (text.size() > PuzzleTextMaxBytes) {
        PuzzleText refused;
        refused.reason = "longer than 64 KiB";
        return refused;
    }
    const std::vector<std::string_view> lines = SplitLines(text);
    const bool has_section = std::any_of(lines.begin(), lines.end(), IsPuzzleSection);

    // The lines that may hold the puzzle, each with its cells.
    std::vector<LineCells> read;
    bool in_section = !has_section;
    bool section_seen = false;
    for (const std::string_view line : lines) {
        if (has_section && IsSection(line)) {
            in_section = IsPuzzleSection(line) && !section_seen; // only the first puzzle section
            section_seen = section_seen || in_section;
            continue;
        }
        if (!in_section || IsComment(line)) continue;
        read.push_back(CellsOf(line));
    }

    // A line that starts with exactly 81 cells: a puzzle with a rating or a
    // source after it.
    for (const LineCells& line : read) {
        if (line.whole_puzzle) return Judge(Collected({&line}));
    }
    // Nine lines of nine cells, with only lines without cells (frames, blank
    // lines, titles) between them.
    std::vector<const LineCells*> run;
    for (const LineCells& line : read) {
        if (line.count == 0) continue;
        if (line.count != 9) {
            run.clear();
            continue;
        }
        run.push_back(&line);
        if (run.size() == 9) return Judge(Collected(run));
    }
    // Otherwise every cell of every line, in order.
    std::vector<const LineCells*> all;
    for (const LineCells& line : read) all.push_back(&line);
    return Judge(Collected(all));
}

PuzzleText ReadPuzzleLine(std::string_view line)
{
    CellReader reader;
    for (const char ch : line) {
        // Stopping at 81 rather than one past it is what ignores the rest of the line, so Judge
        // can only find too few cells here, never too many.
        if (reader.read.cells == CellCount) break;
        reader.Add(ch, 0);
    }
    return Judge(reader.read);
}

std::string WritePuzzleLine(const GridDigits& digits)
{
    std::string line(CellCount, '.');
    for (int i = 0; i < CellCount; ++i) {
        const int digit = digits[static_cast<std::size_t>(i)];
        // Any value outside 1 to 9 leaves the dot already there.
        if (digit >= 1 && digit <= 9) line[static_cast<std::size_t>(i)] = static_cast<char>('0' + digit);
    }
    return line;
}

bool PlacePuzzle(const GridDigits& digits, TSudoku& model)
{
    for (int i = 0; i < CellCount; ++i) {
        const int digit = digits[static_cast<std::size_t>(i)];
        // The index splits into column and row, so 11 is column 2, row 1. On a refusal the digits
        // placed before it stay in the model.
        if (digit != 0 && !model.SetCell(i % 9, i / 9, digit)) return false;
    }
    return true;
}
