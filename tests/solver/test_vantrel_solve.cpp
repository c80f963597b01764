#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct SolveRun {
    int status;
    std::string out;
};

SolveRun Solve(const std::string& args)
{
    const std::string command = std::string(VANTREL_SOLVE_PATH) + " " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    SolveRun run{-1, {}};
    char buffer[4096];
    while (std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) {
        run.out.append(buffer, got);
    }
    run.status = WEXITSTATUS(pclose(pipe));
    return run;
}

struct Puzzles {
    fs::path dir = fs::temp_directory_path() / ("vantrel-solve-" + std::to_string(getpid()));
    Puzzles()
    {
        fs::create_directories(dir);
        Write("empty", std::string(9 * 11, '0'), true);
        Write("stuck", "012345670\r\n800000000\r\n000000000\r\n900000000\r\n" + Rows(5, "000000000"));
        Write("clash", "110000000\r\n" + Rows(8, "000000000"));
    }
    ~Puzzles() { fs::remove_all(dir); }
    static std::string Rows(int n, const std::string& row)
    {
        std::string text;
        for (int i = 0; i < n; ++i) text += row + "\r\n";
        return text;
    }
    void Write(const std::string& name, std::string text, bool empty_grid = false)
    {
        if (empty_grid) text = Rows(9, "000000000");
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    std::string operator()(const std::string& name) const { return (dir / name).string(); }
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
    for (auto& row : rows) ASSERT_EQ(row.size(), 6u) << run.out;
    EXPECT_EQ(rows[0][0], p("empty"));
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

    for (const std::string& args : std::vector<std::string>{"", "--tsv", "--bogus " + p("empty")}) {
        const SolveRun run = Solve(args);
        EXPECT_EQ(run.status, 2) << args;
        EXPECT_NE(run.out.find("usage: vantrel-solve"), std::string::npos) << args;
    }
}
