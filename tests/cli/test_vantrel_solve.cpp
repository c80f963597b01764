// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <regex>
#include <spawn.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "solver/fast_solver.h"
#include "solver/logic_generator.h"
#include "solver/logic_solver.h"
#include "solver/puzzle_text.h"

// Runs the built vantrel-solve program as a child process and checks its exit status and its
// output, mostly byte for byte. A test writes its inputs into a temporary directory through
// Puzzles, runs the program with Solve, and compares the text after Masked has taken out the
// durations, which differ from run to run. Started takes the place of Solve where a signal must
// arrive while the program works, and PeakKiB where its memory is measured. The later tests also
// call the solver library in the test process and expect the program to print the same ratings,
// steps and puzzles. The environment declared here is handed on to the spawned children.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// Puzzles as one line of 81 cells.
const std::string EmptyLine(81, '.');
// Two 1s side by side and 79 empty cells: the second repeats a digit of its row and of its box, so
// the puzzle is refused before a search. Here 0 marks an empty cell, as the dot does in EmptyLine.
const std::string ClashLine = "11" + std::string(79, '0');
// No solution, found out at once.
const std::string StuckLine = "012345670800000000000000000900000000" + std::string(45, '0');
// No solution, and far more than a minute to find that out.
const std::string SlowLine = "000005080000601043000000000010500000000106000300000005530000061000000004000000000";
// A million and a half placements.
const std::string MidLine = "070000000160097000000026000807002000000781000000003080002800000000260000390070500";
// One solution.
const std::string UniqueLine = "53..7....6..195....98....6.8...6...34..8.3..17...2...6.6....28....419..5....8..79";
// The completion of UniqueLine. As there is just one, both engines can be held to it.
const std::string UniqueSolution = "534678912672195348198342567859761423426853791713924856961537284287419635345286179";
// The completion that the default engine gives for the empty grid, one of very many. The fast
// engine's tests ask for some 81 digits instead of these.
const std::string EmptySolution = "123456789456789123789123456214365897365897214897214365531642978642978531978531642";

// The nine rows of an 81-digit solution, as the default output shows them.
std::string GridRows(const std::string& digits)
{
    std::string text;
    // Row r starts at character 9r, so row 2 covers 18 to 26. The text must have the full 81
    // characters, or substr would cut a row short or throw.
    for (int r = 0; r < 9; ++r) text += digits.substr(static_cast<std::size_t>(r) * 9, 9) + "\n";
    return text;
}

// The exit status, and standard output and standard error mixed in one text.
struct SolveRun {
    int status;
    std::string out;
};

// The arguments reach the shell as one unquoted string. That lets a test write a redirection such
// as "- < file" among them, but a path with a space in it would fall apart into two arguments.
SolveRun Solve(const std::string& args)
{
    const std::string command = std::string(VANTREL_SOLVE_PATH) + " " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    SolveRun run{-1, {}};
    char buffer[4096];
    // The loop ends when fread gives 0, at the end of the output. Reading to the end before
    // waiting matters: a child whose pipe is full would block, and the wait would not return.
    while (std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) {
        run.out.append(buffer, got);
    }
    // pclose waits for the child and returns a wait status, from which the exit code has to be
    // taken out.
    run.status = WEXITSTATUS(pclose(pipe));
    return run;
}

// The directory carries the process id, so test processes running side by side do not touch each
// other's files. Within one process two objects would share it, and the first destroyed would
// delete the files of the other.
struct Puzzles {
    fs::path dir = fs::temp_directory_path() / ("vantrel-solve-" + std::to_string(getpid()));
    Puzzles()
    {
        fs::create_directories(dir);
        Write("empty", std::string(9 * 11, '0'), true);
        // Row 1 lacks 8 and 9, and its first cell sees the 8 of row 2 and the 9 of row 4 in its
        // own column, so no digit is left for it. That shows without placing a digit, hence the
        // count of 0 that the tests expect.
        Write("stuck", "012345670\r\n800000000\r\n000000000\r\n900000000\r\n" + Rows(5, "000000000"));
        Write("clash", "110000000\r\n" + Rows(8, "000000000"));
        // A million and a half placements: long enough for later files to
        // finish first when several are solved at once.
        Write("mid", Grid(MidLine));
        // No solution, and far more than a minute to find that out.
        Write("slow", Grid(SlowLine));
    }
    ~Puzzles() { fs::remove_all(dir); }
    static std::string Rows(int n, const std::string& row)
    {
        std::string text;
        for (int i = 0; i < n; ++i) text += row + "\r\n";
        return text;
    }
    // Rows end in a plain LF here and in CR LF in Rows, so both kinds of line break are read. The
    // characters are copied as they are: for a grid file the empty cells must already be 0.
    static std::string Grid(const std::string& digits)
    {
        std::string text;
        for (int r = 0; r < 9; ++r) text += digits.substr(r * 9, 9) + "\n";
        return text;
    }
    // An existing file is replaced, which lets a loop use one name again and again. The stream is
    // closed at the end of its statement, so a run started next sees the whole text.
    void Write(const std::string& name, std::string text, bool empty_grid = false)
    {
        // With the flag set the text passed in is dropped for nine rows of zeros.
        if (empty_grid) text = Rows(9, "000000000");
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    // Builds the path without looking at the disk, so it also serves to name a file that does not
    // exist, such as "nope".
    std::string operator()(const std::string& name) const { return (dir / name).string(); }
};

// The output with every measured duration replaced by X: the rest must repeat.
std::string Masked(const std::string& out)
{
    // The dot does not match a line break, so the mask stops at the end of the line and takes in
    // the number and its unit.
    static const std::regex console("(Processing time : ).*");
    // Skips four fields and masks the number in the fifth: "f, valid, solved, 391, 0.002" ends in
    // X, while a dash there stays as it is. Leaving the line break out of the fields keeps a match
    // from running into the next line.
    static const std::regex tsv("^((?:[^\t\n]*\t){4})[0-9.]+", std::regex::multiline);
    return std::regex_replace(std::regex_replace(out, console, "$1X"), tsv, "$1X");
}

// A run in the background, with SIGINT and SIGTERM at their default actions
// whatever the test runner has, and its standard output and error in one pipe.
struct Started {
    // Stays -1 when nothing was started and goes back to -1 once the child is waited for. The
    // destructor and the tests go by that.
    pid_t pid = -1;
    // The read end of the pipe, owned by this object.
    int out = -1;
    // What has been read so far. It grows over several calls of ReadUntil, and Finish adds the
    // rest.
    std::string text;

    // A failure leaves pid at -1 instead of throwing, so a test has to check pid before it reads
    // or sends a signal.
    explicit Started(const std::vector<std::string>& args, const std::string& input = "/dev/null")
    {
        int pipe_fds[2];
        if (pipe(pipe_fds) != 0) return;
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&files, pipe_fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&files, pipe_fds[1], STDERR_FILENO);
        // Without this the child would itself hold a reader of its own output, and would not
        // notice that the test had closed its end.
        posix_spawn_file_actions_addclose(&files, pipe_fds[0]);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults, none;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGINT);
        sigaddset(&defaults, SIGTERM);
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        // A blocked signal stays blocked across an exec. With the runner's mask the signal a test
        // sends might not be delivered.
        posix_spawnattr_setsigmask(&attributes, &none);
        // The two sets above have no effect unless their flags are given.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        // The array has to start with the program's name and end in a null pointer. The casts only
        // meet the old signature, as posix_spawn does not write to the strings, and args keeps
        // them alive during the call.
        std::vector<char*> argv{const_cast<char*>(VANTREL_SOLVE_PATH)};
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        // The value of pid is not to be relied on after a failed spawn, so it is put back to the
        // one that means no child.
        if (posix_spawn(&pid, VANTREL_SOLVE_PATH, &files, &attributes, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&files);
        posix_spawnattr_destroy(&attributes);
        // The parent must give up its write end, or reading would wait for more after the child
        // has gone and the end would not be seen.
        close(pipe_fds[1]);
        out = pipe_fds[0];
    }
    ~Started()
    {
        // Reached with a live child when an ASSERT leaves the test before Finish. The child is
        // killed, as it may have far more than a minute of work left, and then waited for so that
        // no zombie remains.
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (out >= 0) close(out);
    }
    // Reads until the output holds `wanted` or ends; false when it ended first.
    bool ReadUntil(const std::string& wanted)
    {
        char buffer[4096];
        // The whole text is searched after each read, because the wanted words may be split
        // between two of them.
        while (text.find(wanted) == std::string::npos) {
            const ssize_t got = read(out, buffer, sizeof buffer);
            // An error and the end of the output are treated alike; what came before stays in text
            // for the failure message.
            if (got <= 0) return false;
            text.append(buffer, static_cast<std::size_t>(got));
        }
        return true;
    }
    // Reads to the end and returns the exit status (-1 when it did not exit).
    int Finish()
    {
        // A NUL byte does not occur in the text printed, so looking for one reads until the pipe
        // is closed.
        ReadUntil(std::string(1, '\0'));
        int status = 0;
        waitpid(pid, &status, 0);
        // Once waited for, the number may be given to another process, and the destructor must not
        // kill that one.
        pid = -1;
        // A death by the signal itself gives -1, so a test that expects 130 also shows that the
        // program exited by its own doing.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// A collection solved with one job, then with several (and a timeout that
// never fires): the same status and the same bytes but for the seconds.
// `engine` and `format` are options that end in a space; `last` is in the
// output of the last puzzle.
void ExpectTheSameWhateverTheJobs(const std::string& engine, const std::string& format, const std::string& inputs,
                                  const std::string& last)
{
    // The status is 1 because the collections passed in contain lines that are not valid puzzles.
    const SolveRun one = Solve(engine + "--lines -j 1 " + format + inputs);
    EXPECT_EQ(one.status, 1);
    EXPECT_NE(one.out.find(last), std::string::npos) << "every puzzle is printed";
    for (const std::string options : {"-j 4 ", "-j 3 --timeout 60 "}) {
        const SolveRun run = Solve(engine + "--lines " + options + format + inputs);
        EXPECT_EQ(run.status, one.status) << options << format;
        // Compared inside EXPECT_TRUE, so a mismatch reports the options and not a difference
        // thousands of lines long.
        EXPECT_TRUE(Masked(run.out) == Masked(one.out)) << options << format;
    }
}

} // namespace

TEST(VantrelSolve, PrintsOneTabSeparatedLinePerFile)
{
    Puzzles p;
    // A grid that cannot be solved and one that is invalid make the status 1, even though the
    // first file is solved.
    const SolveRun run = Solve("--tsv " + p("empty") + " " + p("stuck") + " " + p("clash"));
    EXPECT_EQ(run.status, 1);
    const std::string solution = "123456789456789123789123456214365897365897214897214365531642978642978531978531642";
    std::istringstream lines(run.out);
    std::string line;
    std::vector<std::vector<std::string>> rows;
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::istringstream split(line);
        // getline gives no field after a final tab, so a count of six below also means that the
        // last field is not empty.
        for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
        rows.push_back(fields);
    }
    // These are ASSERTs because the lines below index into the rows and their fields.
    ASSERT_EQ(rows.size(), 3u) << run.out;
    for (auto& row : rows) ASSERT_EQ(row.size(), 6u) << run.out;
    EXPECT_EQ(rows[0][0], p("empty"));
    // Fields 2 to 4 joined: the validity, the outcome and the 391 placements made.
    EXPECT_EQ(rows[0][1] + rows[0][2] + rows[0][3], "validsolved391");
    EXPECT_NO_THROW(std::stod(rows[0][4]));
    EXPECT_EQ(rows[0][5], solution);
    // The seconds are left out, as they differ from run to run. An unsolvable grid has a time and
    // a count; an invalid one has dashes there, as the next check shows.
    EXPECT_EQ(rows[1][1] + rows[1][2] + rows[1][3] + rows[1][5], "validunsolvable0-");
    EXPECT_EQ(rows[2][1] + rows[2][2] + rows[2][3] + rows[2][4] + rows[2][5], "invalid----");
}

TEST(VantrelSolve, PrintsTheGridAndTheConsoleFigures)
{
    Puzzles p;
    const SolveRun run = Solve(p("empty"));
    EXPECT_EQ(run.status, 0);
    // Cut off before the duration, so the name, the rows, the count and their order can be
    // compared exactly.
    EXPECT_EQ(run.out.substr(0, run.out.find("Processing time : ")),
              p("empty") + "\n123456789\n456789123\n789123456\n214365897\n365897214\n897214365\n531642978\n"
                           "642978531\n978531642\nSetValues count : 391\n");
    EXPECT_NE(run.out.find("Processing time : "), std::string::npos);

    const SolveRun stdin_run = Solve("- < " + p("clash"));
    EXPECT_EQ(stdin_run.status, 1);
    // The comparison covers the whole output: an invalid grid is followed by no count and no time.
    // Standard input goes under the name of a dash.
    EXPECT_EQ(stdin_run.out,
              "-\nnot a valid grid file: the 1 at line 1, column 2 repeats a digit of its row, column or box\n");
}

TEST(VantrelSolve, ReportsUnreadableFilesAndUsageErrors)
{
    Puzzles p;
    // An unreadable file gives status 1, the same as an unsolved puzzle; status 2 is kept for a
    // wrong command line, as the cases below show.
    const SolveRun missing = Solve(p("nope") + " " + p("empty"));
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.out.find("vantrel-solve: " + p("nope") + ": No such file or directory"), std::string::npos);
    EXPECT_NE(missing.out.find("SetValues count : 391"), std::string::npos) << "the other files are still solved";

    // One line: what is wrong, and a pointer to --help; not the whole help.
    struct Case {
        std::string args, said;
    };
    for (const auto& [args, said] : std::vector<Case>{
             {"", "vantrel-solve: no FILE to solve ('-' reads standard input)"},
             {"--tsv", "vantrel-solve: no FILE to solve ('-' reads standard input)"},
             {"--bogus " + p("empty"), "vantrel-solve: unknown option --bogus"},
         }) {
        const SolveRun run = Solve(args);
        EXPECT_EQ(run.status, 2) << args;
        EXPECT_EQ(run.out, said + " (see vantrel-solve --help)\n") << args;
    }
}

TEST(VantrelSolve, StopsASearchThatRunsPastTheTimeout)
{
    Puzzles p;
    // The slow grid comes first, so a limit shared by the whole run would be used up before the
    // empty grid had its turn.
    const SolveRun tsv = Solve("--tsv --timeout 0.05 " + p("slow") + " " + p("empty"));
    EXPECT_EQ(tsv.status, 1);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(tsv.out, m,
                                 std::regex("([^\t]*)\tvalid\ttimeout\t([0-9]+)\t([0-9.]+)\t-\n"
                                            "([^\t]*)\tvalid\tsolved\t391\t[0-9.]+\t[1-9]{81}\n")))
        << tsv.out;
    // The groups are the first name, its placements, its seconds and the second name.
    EXPECT_EQ(m[1], p("slow"));
    EXPECT_GT(std::stoll(m[2]), 0);
    EXPECT_GE(std::stod(m[3]), 0.05) << "the seconds spent, never less than the limit";
    EXPECT_EQ(m[4], p("empty")) << "each grid has the whole limit";

    const SolveRun plain = Solve("--timeout 1e-2 " + p("slow"));
    EXPECT_EQ(plain.status, 1);
    // The back reference demands the same number of placements in the sentence and in the figures.
    // The path is part of the pattern, so the temporary directory must have no characters in it
    // with a special meaning in a regular expression.
    EXPECT_TRUE(std::regex_match(plain.out, std::regex(p("slow") + "\nsearch stopped after ([0-9]+) placements "
                                                                   "\\(timeout\\)\nSetValues count : \\1\n"
                                                                   "Processing time : [0-9.]+ m?s\n")))
        << plain.out;
}

TEST(VantrelSolve, GivesTheSameBytesWhateverTheTimeoutAndTheJobs)
{
    Puzzles p;
    // The mid grid takes longest and stands first, so with several jobs later files are ready
    // before it and have to be held back. A missing file, an invalid grid and standard input check
    // that messages keep their places too.
    const std::string files = p("mid") + " " + p("empty") + " " + p("nope") + " " + p("clash") + " " + p("stuck") +
                              " - " + p("mid") + " " + p("empty") + " < " + p("empty");
    for (const std::string format : {"", "--tsv "}) {
        const SolveRun plain = Solve(format + files);
        EXPECT_EQ(plain.status, 1);
        // The limits are far longer than the work, so none of them may show in the output.
        for (const std::string options : {"--timeout 1000 ", "--timeout=1e3 ", "-j 1 ", "-j4 ", "-j 3 --timeout 60 "}) {
            const SolveRun run = Solve(format + options + files);
            EXPECT_EQ(run.status, plain.status) << format << options;
            EXPECT_EQ(Masked(run.out), Masked(plain.out)) << format << options;
        }
    }
}

TEST(VantrelSolve, EndsOnASignalWithWhatWasPrinted)
{
    Puzzles p;
    // The slow puzzle is third: two reports come before it, and the fourth puzzle can be ready but
    // has to wait behind it.
    p.Write("collection", EmptyLine + "\n" + ClashLine + "\n" + SlowLine + "\n" + EmptyLine + "\n");
    // The first two lines of the collection, for a run that ends by itself and gives the expected
    // output.
    p.Write("head", EmptyLine + "\n" + ClashLine + "\n");
    struct Case {
        int signal;
        int status;
        std::string options;
        std::string last_line; // of the puzzles before the slow one
    };
    // The statuses are 128 plus the signal's number: 2 for SIGINT gives 130, and 15 for SIGTERM
    // gives 143.
    const std::vector<Case> cases = {
        {SIGINT, 130, "--tsv", p("clash") + "\tinvalid\t-\t-\t-\t-\n"},
        {SIGTERM, 143, "", "repeats a digit of its row, column or box\n"},
        {SIGINT, 130, "--lines --tsv", "-:2\tinvalid\t-\t-\t-\t-\n"},
        {SIGTERM, 143, "--lines", "conflicts with the 1 at row 1, column 1\n"},
    };
    for (const Case& c : cases) {
        // Two workers: the last puzzle is solved while the slow one runs,
        // and must not show.
        const bool lines = c.options.starts_with("--lines");
        std::vector<std::string> args;
        std::istringstream options(c.options);
        for (std::string option; options >> option;) args.push_back(option);
        args.insert(args.end(), {"-j", "2"});
        if (lines) {
            args.push_back("-");
        } else {
            args.insert(args.end(), {p("empty"), p("clash"), p("slow"), p("empty")});
        }
        // The collection goes in through standard input, so its lines are named "-:1", "-:2" and
        // not by the file. A run on "head" then prints the same names.
        Started run(args, lines ? p("collection") : "/dev/null");
        ASSERT_GT(run.pid, 0);
        // Waits until the report before the slow puzzle has come, so the signal finds the program
        // with that puzzle still unsolved.
        ASSERT_TRUE(run.ReadUntil(c.last_line)) << run.text;
        kill(run.pid, c.signal);
        EXPECT_EQ(run.Finish(), c.status) << c.signal << " " << c.options;
        // The expected text is that of a complete run on the puzzles before the slow one. It must
        // match to the last byte, so no part of a later report may show.
        const SolveRun before = Solve(c.options + " " + (lines ? "- < " + p("head") : p("empty") + " " + p("clash")));
        EXPECT_EQ(Masked(run.text), Masked(before.out)) << c.signal << " " << c.options;
    }
}

TEST(VantrelSolve, RejectsBadTimeoutsAndJobCounts)
{
    Puzzles p;
    // The last entry has no value of its own and takes the path of the grid as one; "--timeout="
    // has an empty value, and the path stays a file.
    for (const std::string& args :
         std::vector<std::string>{"--timeout abc", "--timeout -1", "--timeout 0", "--timeout nan", "--timeout inf",
                                  "--timeout=", "-j 0", "-j x", "-j 1.5", "-j -2", "-j"}) {
        const SolveRun run = Solve(args + " " + p("empty"));
        EXPECT_EQ(run.status, 2) << args;
        // The option's name is cut off at the first space or equals sign: "-j 1.5" gives "-j".
        // Where there is neither, the whole text is the name.
        EXPECT_NE(run.out.find("vantrel-solve: " + args.substr(0, args.find_first_of(" =")) + " wants"),
                  std::string::npos)
            << args << "\n"
            << run.out;
        EXPECT_NE(run.out.find(" (see vantrel-solve --help)\n"), std::string::npos) << args;
        EXPECT_EQ(run.out.find("usage: vantrel-solve"), std::string::npos) << args;
    }
}

TEST(VantrelSolve, ReadsOtherProgramsFilesByTheirEnding)
{
    Puzzles p;
    std::string framed; // as a .ss file frames it
    for (int r = 0; r < 9; ++r) {
        if (r == 3 || r == 6) framed += "---+---+---\n";
        // A bar goes before columns 3 and 6, counted from 0: the first row becomes "53.|.7.|...".
        for (int c = 0; c < 9; ++c) framed += std::string(c == 3 || c == 6 ? "|" : "") + UniqueLine[r * 9 + c];
        framed += "\n";
    }
    // The State section holds 81 ones, which would clash at once if it were read. A solved result
    // shows that the Puzzle section alone counts.
    const std::string sdk =
        "[Properties]\nAuthor=A 1999\n[Puzzle]\n" + GridRows(UniqueLine) + "[State]\n" + GridRows(std::string(81, '1'));
    const struct {
        std::string file;
        std::string text;
        std::string report; // the default output after the file's name
    } cases[] = {
        {"framed.ss", framed, GridRows(UniqueSolution)},
        {"saved.sdk", sdk, GridRows(UniqueSolution)},
        {"LOUD.SDK", "#A Somebody\n" + UniqueLine + "\n", GridRows(UniqueSolution)},
        {"short.ss", UniqueLine.substr(1), "not a valid puzzle: 80 cells read, 81 needed\n"},
        {"clash.sdk", ClashLine,
         "not a valid puzzle: the 1 at row 1, column 2 conflicts with the 1 at row 1, column 1\n"},
        // Our own format stays strict for every other name.
        {"framed.txt", framed, "not a valid grid file: "},
        {"saved.sdk.txt", sdk, "not a valid grid file: "},
        {"line.txt", UniqueLine, "not a valid grid file: "},
    };
    for (const auto& c : cases) {
        p.Write(c.file, c.text);
        const SolveRun run = Solve(p(c.file));
        // Only the start is compared, since the figures follow a solved grid and a reason of its
        // own follows "not a valid grid file: ".
        EXPECT_EQ(run.out.substr(0, p(c.file).size() + 1 + c.report.size()), p(c.file) + "\n" + c.report) << c.file;
        // Told from the expected report itself: the refusals begin with "not a", and a solved grid
        // begins with a digit.
        const bool valid = !c.report.starts_with("not a");
        EXPECT_EQ(run.status, valid ? 0 : 1) << c.file;
        const SolveRun tsv = Solve("--tsv " + p(c.file));
        EXPECT_EQ(Masked(tsv.out), p(c.file) + (valid ? "\tvalid\tsolved\t4208\tX\t" + UniqueSolution + "\n"
                                                      : "\tinvalid\t-\t-\t-\t-\n"))
            << c.file;
    }
}

TEST(VantrelSolve, ReadsEachLineOfACollectionAsAPuzzle)
{
    Puzzles p;
    p.Write("a.txt", "# a collection\n"
                     "% its source\n" +
                         UniqueLine +
                         " 1.2 a rating\n"
                         "\n"
                         "  \t\n"
                         "  # an indented comment\n" +
                         UniqueLine.substr(1) + "\n" + EmptyLine + "|" + UniqueLine + "\n");
    // The three lines end in CR LF, in a lone CR and in nothing, and the three names ":1" to ":3"
    // expected below show that each is taken as one line.
    p.Write("b.sdk", ClashLine + "\r\n" + StuckLine + "\r" + UniqueLine); // every file is a collection here
    p.Write("in", "#\n" + EmptyLine + "\n");
    const std::string a = p("a.txt"), b = p("b.sdk");
    struct Row {
        std::string name;
        std::string tsv;     // the fields after the name, the seconds masked
        std::string console; // the default output after the name
    };
    const std::vector<Row> rows = {
        {a + ":3", "valid\tsolved\t4208\tX\t" + UniqueSolution, GridRows(UniqueSolution) + "SetValues count : 4208\n"},
        {a + ":7", "invalid\t-\t-\t-\t-", "not a valid puzzle: 80 cells read, 81 needed\n"},
        {a + ":8", "valid\tsolved\t391\tX\t" + EmptySolution, GridRows(EmptySolution) + "SetValues count : 391\n"},
        {b + ":1", "invalid\t-\t-\t-\t-",
         "not a valid puzzle: the 1 at row 1, column 2 conflicts with the 1 at row 1, column 1\n"},
        {b + ":2", "valid\tunsolvable\t0\tX\t-",
         "the grid cannot be resolved: no completion exists\nSetValues count : 0\n"},
        {b + ":3", "valid\tsolved\t4208\tX\t" + UniqueSolution, GridRows(UniqueSolution) + "SetValues count : 4208\n"},
        {"-:2", "valid\tsolved\t391\tX\t" + EmptySolution, GridRows(EmptySolution) + "SetValues count : 391\n"},
    };
    std::string tsv, console;
    // Builds the expected output of both formats from one table. On the console a blank line
    // stands between two reports, not before the first, and the time line follows where there is a
    // count.
    for (const Row& row : rows) {
        tsv += row.name + "\t" + row.tsv + "\n";
        const bool timed = row.console.find("SetValues") != std::string::npos;
        console +=
            (console.empty() ? "" : "\n") + row.name + "\n" + row.console + (timed ? "Processing time : X\n" : "");
    }
    const std::string files = a + " " + b + " - < " + p("in");
    const SolveRun tsv_run = Solve("--lines --tsv " + files);
    EXPECT_EQ(tsv_run.status, 1);
    EXPECT_EQ(Masked(tsv_run.out), tsv);
    const SolveRun console_run = Solve("--lines " + files);
    EXPECT_EQ(console_run.status, 1);
    EXPECT_EQ(Masked(console_run.out), console);

    // A file that cannot be read is named with the reason; the others are
    // still solved, in their place.
    const SolveRun missing = Solve("--lines --tsv " + p("nope") + " " + files);
    // The message for the missing file comes first because that file is named first, and the rest
    // equals the run without it.
    EXPECT_EQ(Masked(missing.out),
              "vantrel-solve: " + p("nope") + ": No such file or directory\n" + Masked(tsv_run.out));
    // A directory can be opened but not read, so it is reported with the system's reason like a
    // missing file.
    const SolveRun folder = Solve("--lines --tsv " + p.dir.string());
    EXPECT_EQ(folder.out, "vantrel-solve: " + p.dir.string() + ": Is a directory\n");
    EXPECT_EQ(folder.status, 1);
}

TEST(VantrelSolve, KeepsOnlyTheStartOfALongLine)
{
    Puzzles p;
    // The CR of the first line ends the second buffer of 64 KiB, its LF
    // begins the third; the 81 cells after 128 KiB of layout are not kept,
    // and a line whose kept start is blank is skipped.
    const std::string long_line = std::string(2 * 65536 - 1 - 81, 'x') + EmptyLine;
    p.Write("long", long_line + "\r\n" + EmptyLine + "\n" + std::string(200000, ' ') + "#\n" + EmptyLine);
    const SolveRun run = Solve("--lines --tsv - < " + p("long"));
    // The number 2 shows that the CR and LF on either side of a buffer's end were taken as one
    // line break. The jump from 2 to 4 is the blank line, which is counted but not reported.
    EXPECT_EQ(Masked(run.out), "-:1\tinvalid\t-\t-\t-\t-\n"
                               "-:2\tvalid\tsolved\t391\tX\t" +
                                   EmptySolution + "\n-:4\tvalid\tsolved\t391\tX\t" + EmptySolution + "\n");
}

namespace {

// The peak resident memory of a run, in KiB, with its output thrown away.
long PeakKiB(const std::vector<std::string>& args)
{
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<char*> argv{const_cast<char*>(VANTREL_SOLVE_PATH)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, VANTREL_SOLVE_PATH, &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) return -1;
    int status = 0;
    rusage usage{};
    // wait4 reports on this one child. The figures that getrusage has for children would give the
    // largest of those run so far, and an earlier test could hide the result.
    if (wait4(pid, &status, 0, &usage) != pid) return -1;
    // Linux gives this in KiB; other systems may use another unit.
    return usage.ru_maxrss;
}

} // namespace

TEST(VantrelSolve, ReadsACollectionInBoundedMemory)
{
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer keeps freed blocks in quarantine and adds its
    // shadow, so the peak says nothing about the program's own memory.
    GTEST_SKIP() << "the peak is measured in the plain build";
#endif
    Puzzles p;
    // A line of 16 MiB and 80,000 puzzles: neither the line nor the reports
    // may stay in memory. Written a piece at a time: a child's peak counts
    // its parent's before the exec.
    {
        std::ofstream out(p("big"), std::ios::binary);
        const std::string piece(1 << 16, '7');
        // 256 pieces of 65,536 bytes make the 16 MiB, with no line break until the end.
        for (int i = 0; i < 256; ++i) out << piece;
        out << "\n";
        for (int i = 0; i < 80000; ++i) out << EmptyLine << "\n";
    }
    // The file is closed by the block above, so the child finds the whole of it.
    const long peak = PeakKiB({"--lines", "-j", "2", p("big")});
    // Catches the -1 of a failed start, which would otherwise pass as a small peak.
    EXPECT_GT(peak, 0);
    // The limit is 16 MiB, the length of the first line alone, so a program that kept that line
    // whole would go past it.
    EXPECT_LT(peak, 16 * 1024);
    // The same with the fast engine's batches of reports.
    const long fast_peak = PeakKiB({"--lines", "--fast", "-j", "2", p("big")});
    EXPECT_GT(fast_peak, 0);
    EXPECT_LT(fast_peak, 16 * 1024);
}

TEST(VantrelSolve, GivesTheSameBytesOfACollectionWhateverTheJobs)
{
    Puzzles p;
    // More puzzles than are ever between their reading and their printing,
    // and a few slow ones for the quick ones to pass.
    {
        std::ofstream out(p("many"), std::ios::binary);
        // Five of the 5000 lines are slow ones, at i = 17, 1017 and so on. The lines cut with
        // substr lose up to 79 cells and are refused, except where i % 80 is 0 and the puzzle
        // stays whole. A comment after each hundredth puzzle makes the line numbers run ahead of
        // the puzzles.
        for (int i = 0; i < 5000; ++i) {
            out << (i % 1000 == 17 ? MidLine
                    : i % 7 == 3   ? UniqueLine.substr(i % 80)
                    : i % 2        ? UniqueLine
                                   : EmptyLine)
                << (i % 100 == 0 ? "\n# a comment\n" : "\n");
        }
    }
    for (const std::string format : {"--tsv ", ""}) {
        ExpectTheSameWhateverTheJobs("", format, p("many"), p("many") + ":5050");
    }
}

TEST(VantrelSolve, CountsTheSolutionsUpToTwo)
{
    Puzzles p;
    struct Case {
        std::string line;
        std::string tsv;     // the fields after the name, the seconds masked
        std::string console; // the lines between the outcome and the figures
    };
    // The fields are patterns, with the placements left open because counting goes on after the
    // first solution. The count is the seventh field, and a dash where the puzzle is invalid or
    // the search was stopped.
    const std::vector<Case> cases = {
        {UniqueLine, "valid\tsolved\t\\d+\tX\t" + UniqueSolution + "\t1", "Solutions : 1\n"},
        {EmptyLine, "valid\tsolved\t\\d+\tX\t" + EmptySolution + "\t2", "Solutions : 2 or more\n"},
        {StuckLine, "valid\tunsolvable\t0\tX\t-\t0", "Solutions : 0\n"},
        {ClashLine, "invalid\t-\t-\t-\t-\t-", ""},
        {SlowLine, "valid\ttimeout\t\\d+\tX\t-\t-", ""},
    };
    for (const Case& c : cases) {
        p.Write("one", c.line + "\n");
        // The limit has to stop the slow puzzle and leave enough time for the others, the search
        // for a second solution included.
        const SolveRun tsv = Solve("--lines --count --timeout 0.02 --tsv " + p("one"));
        EXPECT_TRUE(std::regex_match(Masked(tsv.out), std::regex(p("one") + ":1\t" + c.tsv + "\n"))) << tsv.out;
        // The answer comes before the figures of the work that found it.
        const SolveRun console = Solve("--lines --count --timeout 0.02 " + p("one"));
        const std::size_t at = console.out.find("Solutions : ");
        // Cuts out the one line with the count. The test for npos comes first because substr would
        // throw on it, and a report without that line has to compare equal to an empty text.
        EXPECT_EQ(at == std::string::npos ? "" : console.out.substr(at, console.out.find('\n', at) + 1 - at),
                  c.console);
        if (!c.console.empty()) {
            EXPECT_NE(console.out.find(c.console + "SetValues count : "), std::string::npos) << console.out;
        }
    }

    // Files too; the placements cover the whole count.
    const SolveRun counted = Solve("--tsv --count " + p("empty"));
    std::smatch m;
    ASSERT_TRUE(
        std::regex_match(counted.out, m, std::regex(".*\tvalid\tsolved\t(\\d+)\t[0-9.]+\t" + EmptySolution + "\t2\n")))
        << counted.out;
    // The first solution alone takes 391 placements, as the runs without --count show, so the
    // search for a second must raise the number.
    EXPECT_GT(std::stoll(m[1]), 391);
}

TEST(VantrelSolve, HelpListsEveryOption)
{
    const SolveRun run = Solve("--help 2>/dev/null");
    EXPECT_EQ(run.status, 0);
    for (const std::string option :
         {"--tsv", "--lines", "--count", "--fast", "--rate", "--explain", "--hint", "--generate N", "--level LEVEL",
          "--seed S", "--symmetric", "--timeout SECONDS", "-j N", "-h, --help", "--version"}) {
        // The line break, the indent and the space behind tie the match to the start of an entry,
        // so a mention of the option in running text does not count.
        EXPECT_NE(run.out.find("\n  " + option + " "), std::string::npos) << option << "\n" << run.out;
    }
    EXPECT_EQ(Solve("-h 2>/dev/null").out, run.out);
}

TEST(VantrelSolve, VersionNamesTheProgramItsVersionAndLicence)
{
    // On standard output alone, and ahead of any file: nothing is solved.
    const SolveRun run = Solve("--version /nonexistent 2>/dev/null");
    // The file named does not exist and would give status 1 if it were read, so 0 shows that it
    // was left alone.
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.starts_with(std::string("vantrel-solve ") + VANTREL_VERSION + "\n")) << run.out;
    EXPECT_NE(run.out.find("GNU GPL version 3 or later"), std::string::npos) << run.out;
}

namespace {

// The figures of the work (placements or guesses) and the seconds replaced
// by X: what stays is what both engines must agree on.
std::string WorkMasked(const std::string& out)
{
    // Both labels become "Work : X", as one engine counts placements and the other guesses.
    static const std::regex figure("(SetValues count|Guesses) : [0-9]+");
    static const std::regex stopped("search stopped after [0-9]+ (placements|guesses)");
    // Skips three fields and replaces the number in the fourth: "f, valid, solved, 4208, X"
    // becomes "f, valid, solved, X, X". A dash there is not a number and stays, so an invalid
    // puzzle must look the same from both engines.
    static const std::regex tsv("^((?:[^\t\n]*\t){3})[0-9]+\t", std::regex::multiline);
    return std::regex_replace(
        std::regex_replace(std::regex_replace(Masked(out), figure, "Work : X"), stopped, "search stopped"), tsv,
        "$1X\t");
}

// One solution, that the fast engine guesses its way to.
const std::string GuessedLine = "006030020200007003900600070040700010001020000380000000000801000098000000000005904";

// A puzzle the fast engine takes a hundred thousand guesses over.
const std::string ManyGuessesLine = "000009800000000004000700000000000000040000000000000000000000000800000006000000000";

} // namespace

TEST(VantrelSolveFast, ReportsAsTheOwnSearchDoesWithItsGuesses)
{
    Puzzles p;
    p.Write("puzzle.sdk", "#A Somebody\n" + UniqueLine + "\n");
    p.Write("guessed", Puzzles::Grid(GuessedLine));
    // A puzzle, a clash, a stuck one, a blank line, another puzzle and a line of 78 cells. None
    // has several solutions, as the engines could then rightly print different ones.
    p.Write("lines", "# one solution each, or none, or no puzzle\n" + UniqueLine + "\n" + ClashLine + "\n" + StuckLine +
                         "\n\n" + GuessedLine + "\n" + UniqueLine.substr(3) + "\n");
    const std::string files = p("guessed") + " " + p("nope") + " " + p("clash") + " " + p("stuck") + " " +
                              p("puzzle.sdk") + " - < " + p("guessed");
    for (const std::string options : {"", "--tsv ", "--count ", "--tsv --count ", "-j 3 --count "}) {
        // The same checks run on grid files and on a collection, both with a file that does not
        // exist and with standard input at the end.
        for (const std::string& inputs : {files, "--lines " + p("lines") + " " + p("nope") + " - < " + p("lines")}) {
            const SolveRun own = Solve(options + inputs);
            const SolveRun fast = Solve("--fast " + options + inputs);
            EXPECT_EQ(fast.status, own.status) << options << inputs;
            EXPECT_EQ(WorkMasked(fast.out), WorkMasked(own.out)) << options << inputs;
            if (options.find("--tsv") == std::string::npos) {
                // After the masking the two labels look alike, so the real one is checked here on
                // the unmasked text.
                EXPECT_EQ(fast.out.find("SetValues"), std::string::npos) << fast.out;
                EXPECT_NE(fast.out.find("\nGuesses : "), std::string::npos) << fast.out;
            }
        }
    }
}

TEST(VantrelSolveFast, CountsUpToTwoAndStopsAtTheTimeout)
{
    Puzzles p;
    struct Case {
        std::string line;
        std::string options;
        std::string tsv;     // the fields after the name, the seconds masked
        std::string console; // the lines after the name, the time masked
    };
    const std::string grid_line = "[1-9]{9}\n";
    // Both columns are patterns. The empty grid is matched by its form, since the fast engine may
    // find another completion than EmptySolution. The slow puzzle runs without a limit: this
    // engine is expected to finish it and say that there is no solution.
    const std::vector<Case> cases = {
        {EmptyLine, "--count", "valid\tsolved\t\\d+\tX\t[1-9]{81}\t2",
         grid_line + grid_line + grid_line + grid_line + grid_line + grid_line + grid_line + grid_line + grid_line +
             "Solutions : 2 or more\nGuesses : \\d+\nProcessing time : X\n"},
        {StuckLine, "--count", "valid\tunsolvable\t0\tX\t-\t0",
         "the grid cannot be resolved: no completion exists\nSolutions : 0\nGuesses : 0\nProcessing time : X\n"},
        {SlowLine, "", "valid\tunsolvable\t\\d+\tX\t-",
         "the grid cannot be resolved: no completion exists\nGuesses : \\d+\nProcessing time : X\n"},
        // Looked at after 256 guesses: far past a microsecond.
        {ManyGuessesLine, "--count --timeout 1e-6", "valid\ttimeout\t(\\d+)\tX\t-\t-",
         "search stopped after (\\d+) guesses \\(timeout\\)\nGuesses : \\1\nProcessing time : X\n"},
        {ClashLine, "--count", "invalid\t-\t-\t-\t-\t-",
         "not a valid puzzle: the 1 at row 1, column 2 conflicts with the 1 at row 1, column 1\n"},
    };
    for (const Case& c : cases) {
        p.Write("one", c.line + "\n");
        const SolveRun tsv = Solve("--fast --lines --tsv " + c.options + " " + p("one"));
        EXPECT_TRUE(std::regex_match(Masked(tsv.out), std::regex(p("one") + ":1\t" + c.tsv + "\n"))) << tsv.out;
        const SolveRun console = Solve("--fast --lines " + c.options + " " + p("one"));
        EXPECT_TRUE(std::regex_match(Masked(console.out), std::regex(p("one") + ":1\n" + c.console))) << console.out;
        // Only a solved puzzle gives status 0; unsolvable, stopped and invalid ones give 1.
        EXPECT_EQ(console.status, c.tsv.starts_with("valid\tsolved") ? 0 : 1) << c.line;
    }
}

TEST(VantrelSolveFast, GivesTheSameBytesOfACollectionWhateverTheJobs)
{
    Puzzles p;
    // Batches of many puzzles, with lines that are no puzzle, comments, and
    // a file that cannot be read between two collections.
    {
        std::ofstream out(p("many"), std::ios::binary);
        // The 13 puzzles with many guesses, at i = 5, 1002 and so on to 11969, hold up their batch
        // while later ones are finished.
        for (int i = 0; i < 12000; ++i) {
            out << (i % 997 == 5   ? ManyGuessesLine
                    : i % 7 == 3   ? UniqueLine.substr(i % 80)
                    : i % 501 == 0 ? ClashLine
                    : i % 2        ? UniqueLine
                                   : EmptyLine)
                << (i % 100 == 0 ? "\n# a comment\n" : "\n");
        }
    }
    for (const std::string format : {"--tsv --count ", ""}) {
        const std::string inputs = p("many") + " " + p("nope") + " - < " + p("many");
        ExpectTheSameWhateverTheJobs("--fast ", format, inputs, "-:12120");
    }
}

TEST(VantrelSolveFast, PrintsWhatAPipeHasGivenAndEndsOnASignal)
{
    Puzzles p;
    const std::string fifo = p("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opened for writing first (read and write, so as not to wait for a
    // reader): the run's open for reading then does not wait either.
    const int writer = open(fifo.c_str(), O_RDWR);
    ASSERT_GE(writer, 0);
    // The FIFO becomes the child's standard input, opened by the spawn itself.
    Started run({"--fast", "--lines", "--tsv", "-j", "2", "-"}, fifo);
    ASSERT_GT(run.pid, 0);
    const std::string head = UniqueLine + "\n" + ClashLine + "\n";
    // The two lines fit easily into the pipe, so the write is complete before the child has read
    // them.
    ASSERT_EQ(write(writer, head.data(), head.size()), static_cast<ssize_t>(head.size()));
    // The two lines are solved and printed while the writer keeps the pipe open.
    ASSERT_TRUE(run.ReadUntil("-:2\tinvalid\t-\t-\t-\t-\n")) << run.text;
    // The child has no more input and sees no end of it, so the signal must also end a run that
    // waits for a line.
    kill(run.pid, SIGINT);
    EXPECT_EQ(run.Finish(), 130);
    // Closed only now: earlier, the child could have met the end of its input and finished by
    // itself with another status.
    close(writer);
    p.Write("head", head);
    // Reading the same two lines from a file gives the same names, as both runs take them from
    // standard input.
    EXPECT_EQ(Masked(run.text), Masked(Solve("--fast --lines --tsv - < " + p("head")).out));
}

namespace {

// Takes the digits without looking at whether the line was accepted, so it is for lines known to
// be puzzles.
GridDigits LineDigits(const std::string& line)
{
    return ReadPuzzleLine(line).digits;
}

// The rating as --rate --tsv gives it: level, score, hardest technique.
std::string RatingFields(const std::string& line)
{
    // The rating is worked out in the test process, so the tests compare the program with the
    // library and not with fixed scores.
    const Rating rating = Rate(LineDigits(line));
    return std::string(LevelName(rating.level)) + "\t" + std::to_string(rating.score) + "\t" +
           InfoOf(rating.hardest).name;
}

// The same rating as RatingFields gives, in the form of the console output and with its line
// break.
std::string RatingLine(const std::string& line)
{
    const Rating rating = Rate(LineDigits(line));
    return std::string("Level : ") + LevelName(rating.level) + " (" + std::to_string(rating.score) +
           "), hardest: " + InfoOf(rating.hardest).name + "\n";
}

// A puzzle that needs more than singles: its rating names another technique.
const std::string HardLine = "..6.3..2.2....7..39..6...7..4.7...1...1.2....38..........8.1....98...........59.4";

// A one-line puzzle as the rows of a grid file: '0' for an empty cell.
std::string GridFileDigits(std::string line)
{
    std::replace(line.begin(), line.end(), '.', '0');
    return line;
}

// A line break at the end adds no empty line, so the size is the number of lines printed. Empty
// lines in between are kept.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

} // namespace

TEST(VantrelSolveLogic, RateAddsTheLevelTheScoreAndTheHardestTechnique)
{
    Puzzles p;
    p.Write("unique", Puzzles::Grid(GridFileDigits(UniqueLine)));
    p.Write("lines", UniqueLine + "\n" + HardLine + "\n" + EmptyLine + "\n" + StuckLine + "\n" + ClashLine + "\n");
    // Guards the choice of the puzzle: were it rated Easy, the tests below would say little about
    // the harder techniques.
    ASSERT_NE(RatingFields(HardLine).substr(0, 4), "Easy");

    // Fields 7 to 9, or 8 to 10 after the count.
    const SolveRun tsv = Solve("--tsv --rate " + p("unique"));
    EXPECT_EQ(tsv.status, 0);
    EXPECT_TRUE(std::regex_match(Masked(tsv.out), std::regex(p("unique") + "\tvalid\tsolved\t[0-9]+\tX\t" +
                                                             UniqueSolution + "\t" + RatingFields(UniqueLine) + "\n")))
        << tsv.out;
    const SolveRun counted = Solve("--tsv --count --rate " + p("unique"));
    EXPECT_TRUE(std::regex_match(Masked(counted.out),
                                 std::regex(".*\t" + UniqueSolution + "\t1\t" + RatingFields(UniqueLine) + "\n")))
        << counted.out;

    // The default output: the line after the grid, before the figures.
    const SolveRun plain = Solve("--rate " + p("unique"));
    EXPECT_EQ(Masked(plain.out), p("unique") + "\n" + GridRows(UniqueSolution) + RatingLine(UniqueLine) +
                                     "SetValues count : " + Lines(Solve(p("unique")).out)[10].substr(18) +
                                     "\nProcessing time : X\n");

    // Collections, every engine, any number of jobs; no rating where there is
    // not exactly one solution.
    const std::string expected = p("lines") + ":1\tvalid\tsolved\t" + RatingFields(UniqueLine) + "\n" + p("lines") +
                                 ":2\tvalid\tsolved\t" + RatingFields(HardLine) + "\n" + p("lines") +
                                 ":3\tvalid\tsolved\t-\t-\t-\n" + p("lines") + ":4\tvalid\tunsolvable\t-\t-\t-\n" +
                                 p("lines") + ":5\tinvalid\t-\t-\t-\t-\n";
    // Keeps the validity and the outcome, and drops the work, the seconds and the solution, which
    // differ between the engines. For a solved puzzle the three rating fields then follow "solved"
    // directly. An invalid line loses three of its dashes and keeps four.
    static const std::regex figures("(\t(?:valid|invalid)\t[^\t\n]*)(?:\t[^\t\n]*){2}\t(?:[1-9]{81}|-)");
    for (const std::string options : {"", "--fast ", "-j 3 ", "--fast -j 2 "}) {
        const SolveRun run = Solve("--lines --tsv --rate " + options + p("lines"));
        EXPECT_EQ(run.status, 1) << options;
        EXPECT_EQ(std::regex_replace(run.out, figures, "$1"), expected) << options << run.out;
    }
    const SolveRun none = Solve("--lines --rate " + p("lines"));
    EXPECT_NE(none.out.find(":3\n" + GridRows(EmptySolution) + "Level : none (more than one solution)\n"),
              std::string::npos)
        << none.out;
    EXPECT_NE(none.out.find("no completion exists\nLevel : none (no solution)\n"), std::string::npos) << none.out;
}

TEST(VantrelSolveLogic, ExplainPrintsTheWholeSolveAStepALine)
{
    Puzzles p;
    p.Write("hard", Puzzles::Grid(GridFileDigits(HardLine)));
    const SolveRun run = Solve("--explain " + p("hard"));
    EXPECT_EQ(run.status, 0);
    const std::vector<std::string> lines = Lines(run.out);
    // An ASSERT, as the lines are indexed from here on.
    ASSERT_GT(lines.size(), 2u);
    EXPECT_EQ(lines[0], p("hard"));
    // STEP, TECHNIQUE, PLACED, ELIMINATED, TEXT; the steps are the engine's,
    // and their placements fill the grid with its solution.
    const LogicSolve solve = SolvePath(LineDigits(HardLine));
    // One line for the name and one for each step, with neither a grid nor figures after them.
    ASSERT_EQ(lines.size(), solve.steps.size() + 1);
    static const std::regex step("([0-9]+)\t[A-Za-z0-9+ ()-]+\t(-|r[1-9]c[1-9]=[1-9]( r[1-9]c[1-9]=[1-9])*)\t"
                                 "(-|r[1-9]c[1-9]<>[1-9]( r[1-9]c[1-9]<>[1-9])*)\t[^\t]+");
    // Starts from the givens and is filled in from the printed steps alone, so a placement missing
    // from the output shows in the comparison at the end.
    GridDigits grid = LineDigits(HardLine);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[i], m, step)) << lines[i];
        EXPECT_EQ(std::stoul(m[1]), i);
        EXPECT_EQ(lines[i], StepLine(static_cast<int>(i), solve.steps[i - 1]));
        const std::string placed = m[2];
        // A placement such as r4c1=7 is six characters, and the space after it makes the stride 7.
        // Its digits are at 1, 3 and 5, so this one goes to cell 3 * 9 + 0 = 27 with the value 7.
        // A step without placements has a dash, too short for the loop to run at all.
        for (std::size_t at = 0; at + 5 <= placed.size(); at += 7) {
            grid[static_cast<std::size_t>((placed[at + 1] - '1') * 9 + placed[at + 3] - '1')] =
                static_cast<std::uint8_t>(placed[at + 5] - '0');
        }
    }
    EXPECT_EQ(grid, SolveFast(LineDigits(HardLine), 1).solution);

    // The first step only; with --rate the rating after the steps.
    EXPECT_EQ(Solve("--hint " + p("hard")).out, lines[0] + "\n" + lines[1] + "\n");
    // The rating comes after the last step, and the steps themselves must not change.
    EXPECT_EQ(Solve("--explain --rate " + p("hard")).out, run.out + RatingLine(HardLine));
}

TEST(VantrelSolveLogic, ExplainSaysWhyAGridHasNoSteps)
{
    Puzzles p;
    const std::string solved = UniqueSolution;
    p.Write("lines", EmptyLine + "\n" + StuckLine + "\n" + ClashLine + "\n" + solved + "\n" + UniqueLine + "\n");
    const SolveRun run = Solve("--explain --lines " + p("lines"));
    EXPECT_EQ(run.status, 1);
    const std::string name = p("lines");
    // One reason for each of the first four lines, with blank lines between the reports. The fifth
    // puzzle has steps, and "1" with its tab is the start of the first.
    const std::string head = name + ":1\nthe grid has more than one solution\n\n" + name +
                             ":2\nthe grid has no solution\n\n" + name + ":3\nnot a valid puzzle: the 1 at row 1, " +
                             "column 2 conflicts with the 1 at row 1, column 1\n\n" + name +
                             ":4\nthe grid is full\n\n" + name + ":5\n1\t";
    // Only the beginning is compared, as the steps of the last puzzle are the subject of the test
    // before.
    EXPECT_EQ(run.out.substr(0, head.size()), head);
    // The same bytes whatever the jobs, for --hint too.
    for (const std::string mode : {"--explain", "--hint"}) {
        // The file is named twice, so there are ten puzzles for the four workers to share and to
        // put back in order.
        const SolveRun one = Solve(mode + " --lines -j 1 " + p("lines") + " " + p("lines"));
        EXPECT_EQ(Solve(mode + " --lines -j 4 " + p("lines") + " " + p("lines")).out, one.out) << mode;
    }
}

TEST(VantrelSolveLogic, GenerateMakesMinimalPuzzlesOfTheLevelAsked)
{
    // The same lines from the same seed whatever the jobs: those of the
    // generator, puzzle i from the seed's i-th.
    const SolveRun any = Solve("--generate 2 --seed 2024");
    EXPECT_EQ(any.status, 0);
    // The text is fixed, so a change in the generator or in the way seeds are derived shows up
    // here, even if the new puzzles are good ones.
    EXPECT_EQ(any.out, ".4..3..1.7.6...........47.8.256.8..3.6.3.........291.........4.67...182.98.......\n"
                       ".4...3......12....83.69........6......7...5..2...7.16...5.16.2.9..5..73......7.9.\n");
    struct Case {
        std::string options;
        std::optional<LogicLevel> level;
        bool symmetric;
    };
    const std::vector<Case> cases = {{"--level easy", LogicLevel::Easy, false},
                                     {"--level=medium --symmetric", LogicLevel::Medium, true},
                                     {"--level Hard", LogicLevel::Hard, false},
                                     {"--level unfair", LogicLevel::Unfair, false},
                                     {"--level extreme --symmetric", LogicLevel::Extreme, true}};
    for (const Case& c : cases) {
        // One job with the values set apart, then three jobs with them joined by an equals sign:
        // the bytes must agree in spite of both differences.
        const SolveRun run = Solve("--generate 4 --seed 11 -j 1 " + c.options);
        EXPECT_EQ(run.status, 0) << c.options;
        EXPECT_EQ(Solve("--generate=4 --seed=11 -j 3 " + c.options).out, run.out) << c.options;
        const std::vector<std::string> lines = Lines(run.out);
        ASSERT_EQ(lines.size(), 4u) << c.options;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            ASSERT_TRUE(std::regex_match(lines[i], std::regex("[1-9.]{81}"))) << lines[i];
            const GridDigits puzzle = LineDigits(lines[i]);
            // Puzzle i depends on the seed and on i, not on the puzzles before it. That is what
            // lets several workers make them and still print the same lines.
            EXPECT_EQ(puzzle, *GeneratePuzzle(SeedOf(11, i), c.level, c.symmetric)) << lines[i];
            // The limit of 2 is what makes the verdict mean something: a search that stopped at
            // the first solution could not tell one from several.
            EXPECT_EQ(SolveFast(puzzle, 2).verdict, Verdict::Unique) << lines[i];
            EXPECT_EQ(Rate(puzzle).level, *c.level) << lines[i];
            EXPECT_TRUE(IsMinimal(puzzle, c.symmetric)) << lines[i];
        }
    }
    EXPECT_NE(Solve("--generate 2 --seed 12").out, any.out);
}

TEST(VantrelSolveLogic, RejectsBadValuesAndOptionsThatCannotGoTogether)
{
    Puzzles p;
    p.Write("empty", "", true);
    const std::string f = p("empty");
    // The first nine have a bad or a missing value, the next three need --generate, and the rest
    // are options that exclude one another. Where a file is named it exists and is valid, so
    // status 2 can come from the arguments alone.
    for (const std::string& args : std::vector<std::string>{"--generate 0",
                                                            "--generate -3",
                                                            "--generate x",
                                                            "--generate 1.5",
                                                            "--generate",
                                                            "--generate=",
                                                            "--generate 99999999999999999999",
                                                            "--generate 2 --level bogus",
                                                            "--generate 2 --level",
                                                            "--generate 2 --seed x",
                                                            "--generate 2 --seed -1",
                                                            "--level hard " + f,
                                                            "--seed 3 " + f,
                                                            "--symmetric " + f,
                                                            "--generate 2 " + f,
                                                            "--generate 2 --rate",
                                                            "--generate 2 --tsv",
                                                            "--explain --hint " + f,
                                                            "--explain --count " + f,
                                                            "--hint --tsv " + f,
                                                            "--explain --fast " + f,
                                                            "--hint --timeout 1 " + f}) {
        const SolveRun run = Solve(args);
        EXPECT_EQ(run.status, 2) << args;
        // One line.
        EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << args << "\n" << run.out;
        // The two dashes show that the message begins with the name of the option at fault.
        EXPECT_TRUE(run.out.starts_with("vantrel-solve: --")) << args << "\n" << run.out;
    }
}

TEST(VantrelSolveLogic, GenerateStopsAtTheTimeoutAndOnASignal)
{
    // Whole lines, those of the run that is not stopped, in order.
    const auto expect_prefix = [](const std::string& text, std::uint64_t seed) {
        const std::vector<std::string> lines = Lines(text);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // Puzzle i is made anew in the test process from its own seed, so a gap, a swap or a
            // torn line in the output shows as a difference.
            EXPECT_EQ(lines[i], WritePuzzleLine(*GeneratePuzzle(SeedOf(seed, i), LogicLevel::Extreme, false)));
        }
        // The number of lines, so the callers can compare it with the count reported or ask for at
        // least one.
        return lines.size();
    };
    // The puzzles made by then, and on standard error, last, how many.
    const SolveRun timed = Solve("--generate 100000 --level extreme --seed 5 -j 2 --timeout 0.3");
    EXPECT_EQ(timed.status, 1);
    // The message is looked for from the end and must be the last thing printed: the comparison
    // below takes in the rest of the text.
    const std::size_t end = timed.out.rfind("vantrel-solve: ");
    ASSERT_NE(end, std::string::npos) << timed.out;
    const std::size_t made = expect_prefix(timed.out.substr(0, end), 5);
    // The number told must be that of the lines printed, so puzzles that were made but not written
    // may not be counted.
    EXPECT_EQ(timed.out.substr(end), "vantrel-solve: --generate stopped at the timeout: " + std::to_string(made) +
                                         " of 100000 puzzles made\n");

    Started run({"--generate", "100000", "--level", "extreme", "--seed", "6", "-j", "2"});
    ASSERT_GT(run.pid, 0);
    // The signal waits for the first complete line, which is why at least one puzzle can be
    // demanded below.
    ASSERT_TRUE(run.ReadUntil("\n")) << run.text;
    kill(run.pid, SIGINT);
    EXPECT_EQ(run.Finish(), 130);
    EXPECT_GE(expect_prefix(run.text, 6), 1u);
    // The signal must not cut a line in two: what has been printed ends with a line break.
    EXPECT_EQ(run.text.back(), '\n');
}
