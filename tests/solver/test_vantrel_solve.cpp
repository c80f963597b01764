/*
 * Runs the solver program as a child process and checks its exit status and the text it prints.
 * Solve goes through a shell and waits for the end, while Started spawns the program directly and
 * keeps its pid, so that a test can signal it in mid-search. Puzzles writes the grid files for
 * both into a temporary directory and has to outlive the runs that read them. Masked blanks the
 * durations, so that two outputs can be compared as whole strings.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program; Started passes it on so that the child gets the
// environment of the test.
extern char** environ;

namespace fs = std::filesystem;

namespace {

struct SolveRun {
    int status;
    std::string out;
};

SolveRun Solve(const std::string& args)
{
    // The shell splits this line, so a test can add `< file` to its arguments, and paths must hold
    // no spaces or shell characters. Diagnostics land in the same pipe as the normal output.
    const std::string command = std::string(VANTREL_SOLVE_PATH) + " " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    SolveRun run{-1, {}};
    char buffer[4096];
    // Reads to the end before pclose waits: a child facing a full pipe nobody empties would never
    // finish.
    while (std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) {
        run.out.append(buffer, got);
    }
    run.status = WEXITSTATUS(pclose(pipe));
    return run;
}

struct Puzzles {
    // The process id keeps test processes that run side by side out of each other's directory.
    fs::path dir = fs::temp_directory_path() / ("vantrel-solve-" + std::to_string(getpid()));
    Puzzles()
    {
        fs::create_directories(dir);
        Write("empty", std::string(9 * 11, '0'), true);
        // Follows the rules but is hopeless from the start: the first cell sees 1 to 7 in its row
        // and 8 and 9 in its column, so the search is expected to end with 0 placements.
        Write("stuck", "012345670\r\n800000000\r\n000000000\r\n900000000\r\n" + Rows(5, "000000000"));
        // Two 1s side by side in the first row; the second one, at column 2, is the one the
        // program names.
        Write("clash", "110000000\r\n" + Rows(8, "000000000"));
        // A million and a half placements: long enough for later files to
        // finish first when several are solved at once.
        Write("mid", Grid("070000000160097000000026000807002000000781000000003080002800000000260000390070500"));
        // No solution, and far more than a minute to find that out.
        Write("slow", Grid("000005080000601043000000000010500000000106000300000005530000061000000004000000000"));
    }
    ~Puzzles() { fs::remove_all(dir); }
    static std::string Rows(int n, const std::string& row)
    {
        std::string text;
        for (int i = 0; i < n; ++i) text += row + "\r\n";
        return text;
    }
    // Cuts 81 digits into nine lines ended by LF alone, where Rows ends its lines with CR LF, so
    // the runs read both kinds.
    static std::string Grid(const std::string& digits)
    {
        std::string text;
        for (int r = 0; r < 9; ++r) text += digits.substr(r * 9, 9) + "\n";
        return text;
    }
    void Write(const std::string& name, std::string text, bool empty_grid = false)
    {
        // With empty_grid set the text passed in is dropped for nine rows of zeros.
        if (empty_grid) text = Rows(9, "000000000");
        // Binary mode keeps the line ends as given, and the unnamed stream closes at the end of
        // the statement, so the file is complete before a run opens it.
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    std::string operator()(const std::string& name) const { return (dir / name).string(); }
};

// The output with every measured duration replaced by X: the rest must repeat.
std::string Masked(const std::string& out)
{
    static const std::regex console("(Processing time : ).*");
    // Keeps four fields with their tabs and replaces the fifth, the seconds; the "-" of an invalid
    // grid becomes X too. Leaving \n out of the classes keeps a match within one line.
    static const std::regex tsv("^((?:[^\t\n]*\t){4})[^\t\n]*", std::regex::multiline);
    return std::regex_replace(std::regex_replace(out, console, "$1X"), tsv, "$1X");
}

// A run in the background, with SIGINT and SIGTERM at their default actions
// whatever the test runner has, and its standard output and error in one pipe.
struct Started {
    // -1 means there is no child to signal or reap, either because none was started or because
    // Finish has already waited for it.
    pid_t pid = -1;
    int out = -1;
    std::string text;

    explicit Started(const std::vector<std::string>& args)
    {
        int pipe_fds[2];
        if (pipe(pipe_fds) != 0) return;
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        // The child carries these out in the order they are added: both outputs go to the pipe's
        // write end, then it drops the read end.
        posix_spawn_file_actions_adddup2(&files, pipe_fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&files, pipe_fds[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&files, pipe_fds[0]);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults, none;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGINT);
        sigaddset(&defaults, SIGTERM);
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setsigmask(&attributes, &none);
        // Ignored and blocked signals stay so across an exec, and the child would then sit through
        // the test's kill. The two sets take effect only with these flags.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        std::vector<char*> argv{const_cast<char*>(VANTREL_SOLVE_PATH)};
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        if (posix_spawn(&pid, VANTREL_SOLVE_PATH, &files, &attributes, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&files);
        posix_spawnattr_destroy(&attributes);
        // The parent has to give up its write end, or read would never report the end of the
        // output and Finish would hang.
        close(pipe_fds[1]);
        out = pipe_fds[0];
    }
    ~Started()
    {
        // A failed ASSERT leaves the test with the slow search still running; this ends it and
        // reaps it.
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
        // Searches all the text so far, so a match split over two reads is still found.
        while (text.find(wanted) == std::string::npos) {
            const ssize_t got = read(out, buffer, sizeof buffer);
            if (got <= 0) return false;
            text.append(buffer, static_cast<std::size_t>(got));
        }
        return true;
    }
    // Reads to the end and returns the exit status (-1 when it did not exit).
    int Finish()
    {
        // A NUL is not expected in the output, so this reads to its end. A plain "\0" literal
        // would become an empty string, which find matches at once.
        ReadUntil(std::string(1, '\0'));
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        // A child killed by the signal itself gives -1, so a test that expects 130 or 143 also
        // proves that the program caught the signal and exited by its own means.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

} // namespace

TEST(VantrelSolve, PrintsOneTabSeparatedLinePerFile)
{
    Puzzles p;
    const SolveRun run = Solve("--tsv " + p("empty") + " " + p("stuck") + " " + p("clash"));
    EXPECT_EQ(run.status, 1);
    const std::string solution = "123456789456789123789123456214365897365897214897214365531642978642978531978531642";
    std::istringstream lines(run.out);
    std::string line;
    std::vector<std::vector<std::string>> rows;
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
        rows.push_back(fields);
    }
    ASSERT_EQ(rows.size(), 3u) << run.out;
    // Every row must have six fields before the checks below index into them.
    for (auto& row : rows) ASSERT_EQ(row.size(), 6u) << run.out;
    EXPECT_EQ(rows[0][0], p("empty"));
    // Fields are joined to check several at once: "valid", "solved" and 391 placements.
    EXPECT_EQ(rows[0][1] + rows[0][2] + rows[0][3], "validsolved391");
    EXPECT_NO_THROW(std::stod(rows[0][4]));
    EXPECT_EQ(rows[0][5], solution);
    EXPECT_EQ(rows[1][1] + rows[1][2] + rows[1][3] + rows[1][5], "validunsolvable0-");
    EXPECT_EQ(rows[2][1] + rows[2][2] + rows[2][3] + rows[2][4] + rows[2][5], "invalid----");
}

TEST(VantrelSolve, PrintsTheGridAndTheConsoleFigures)
{
    Puzzles p;
    const SolveRun run = Solve(p("empty"));
    EXPECT_EQ(run.status, 0);
    // Compares all that comes before the duration, the one part that changes from run to run.
    EXPECT_EQ(run.out.substr(0, run.out.find("Processing time : ")),
              p("empty") + "\n123456789\n456789123\n789123456\n214365897\n365897214\n897214365\n531642978\n"
                           "642978531\n978531642\nSetValues count : 391\n");
    EXPECT_NE(run.out.find("Processing time : "), std::string::npos);

    const SolveRun stdin_run = Solve("- < " + p("clash"));
    EXPECT_EQ(stdin_run.status, 1);
    EXPECT_EQ(stdin_run.out,
              "-\nnot a valid grid file: the 1 at line 1, column 2 repeats a digit of its row, column or box\n");
}

TEST(VantrelSolve, ReportsUnreadableFilesAndUsageErrors)
{
    Puzzles p;
    const SolveRun missing = Solve(p("nope") + " " + p("empty"));
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.out.find("vantrel-solve: " + p("nope") + ": No such file or directory"), std::string::npos);
    EXPECT_NE(missing.out.find("SetValues count : 391"), std::string::npos) << "the other files are still solved";

    // No file at all, an option without a file, and an unknown option: each is a usage error with
    // status 2, apart from the 1 for a file that could not be solved.
    for (const std::string& args : std::vector<std::string>{"", "--tsv", "--bogus " + p("empty")}) {
        const SolveRun run = Solve(args);
        EXPECT_EQ(run.status, 2) << args;
        EXPECT_NE(run.out.find("usage: vantrel-solve"), std::string::npos) << args;
    }
}

TEST(VantrelSolve, StopsASearchThatRunsPastTheTimeout)
{
    Puzzles p;
    const SolveRun tsv = Solve("--tsv --timeout 0.05 " + p("slow") + " " + p("empty"));
    EXPECT_EQ(tsv.status, 1);
    std::smatch m;
    // The match must cover the whole output, and m points into tsv.out, so that string has to stay
    // alive while m is read.
    ASSERT_TRUE(std::regex_match(tsv.out, m,
                                 std::regex("([^\t]*)\tvalid\ttimeout\t([0-9]+)\t([0-9.]+)\t-\n"
                                            "([^\t]*)\tvalid\tsolved\t391\t[0-9.]+\t[1-9]{81}\n")))
        << tsv.out;
    EXPECT_EQ(m[1], p("slow"));
    EXPECT_GT(std::stoll(m[2]), 0);
    EXPECT_GE(std::stod(m[3]), 0.05) << "the seconds spent, never less than the limit";
    EXPECT_EQ(m[4], p("empty")) << "each grid has the whole limit";

    const SolveRun plain = Solve("--timeout 1e-2 " + p("slow"));
    EXPECT_EQ(plain.status, 1);
    // The \1 makes the figure in the "search stopped" line and the SetValues count the same
    // number.
    EXPECT_TRUE(std::regex_match(plain.out, std::regex(p("slow") + "\nsearch stopped after ([0-9]+) placements "
                                                                   "\\(timeout\\)\nSetValues count : \\1\n"
                                                                   "Processing time : [0-9.]+ m?s\n")))
        << plain.out;
}

TEST(VantrelSolve, GivesTheSameBytesWhateverTheTimeoutAndTheJobs)
{
    Puzzles p;
    // The long grid comes first, so with several workers later files are done before it and the
    // output must still follow the arguments. The "-" reads the empty grid from standard input.
    const std::string files = p("mid") + " " + p("empty") + " " + p("nope") + " " + p("clash") + " " + p("stuck") +
                              " - " + p("mid") + " " + p("empty") + " < " + p("empty");
    for (const std::string format : {"", "--tsv "}) {
        const SolveRun plain = Solve(format + files);
        EXPECT_EQ(plain.status, 1);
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
    struct Case {
        int signal;
        int status;
        std::string format;
        std::string last_line; // of the files before the slow one
    };
    // The statuses are 128 plus the signal number: 2 for SIGINT gives 130, 15 for SIGTERM gives
    // 143.
    const std::vector<Case> cases = {
        {SIGINT, 130, "--tsv", p("clash") + "\tinvalid\t-\t-\t-\t-\n"},
        {SIGTERM, 143, "", "repeats a digit of its row, column or box\n"},
    };
    for (const Case& c : cases) {
        // Two workers: the last file is solved while the slow one runs, and
        // must not show.
        std::vector<std::string> args = {"-j", "2", p("empty"), p("clash"), p("slow"), p("empty")};
        // No shell drops an empty word here, so the format is added only when there is one.
        if (!c.format.empty()) args.insert(args.begin(), c.format);
        Started run(args);
        ASSERT_GT(run.pid, 0);
        // Once this line is out, the files before the slow one are printed, so the signal arrives
        // with the slow one still unsolved.
        ASSERT_TRUE(run.ReadUntil(c.last_line)) << run.text;
        kill(run.pid, c.signal);
        EXPECT_EQ(run.Finish(), c.status) << c.signal;
        // A run of just the first two files gives the expected text: nothing of the slow file or
        // the one after it may appear.
        const SolveRun before = Solve(c.format + " " + p("empty") + " " + p("clash"));
        EXPECT_EQ(Masked(run.text), Masked(before.out)) << c.signal;
    }
}

TEST(VantrelSolve, RejectsBadTimeoutsAndJobCounts)
{
    Puzzles p;
    // The bare "-j" leaves the file path standing where the count should be.
    for (const std::string& args :
         std::vector<std::string>{"--timeout abc", "--timeout -1", "--timeout 0", "--timeout nan", "--timeout inf",
                                  "--timeout=", "-j 0", "-j x", "-j 1.5", "-j -2", "-j"}) {
        const SolveRun run = Solve(args + " " + p("empty"));
        EXPECT_EQ(run.status, 2) << args;
        // Cuts the option's name out of the case: "--timeout=" and "--timeout abc" both give
        // "--timeout", and "-j" stays whole.
        EXPECT_NE(run.out.find("vantrel-solve: " + args.substr(0, args.find_first_of(" =")) + " wants"),
                  std::string::npos)
            << args << "\n"
            << run.out;
        EXPECT_NE(run.out.find("usage: vantrel-solve"), std::string::npos) << args;
    }
}
