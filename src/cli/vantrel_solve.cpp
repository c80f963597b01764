// vantrel-solve: solves grid files with the program's own model and search.
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "solver/elapsed_text.h"
#include "solver/grid_file.h"
#include "solver/grid_text.h"
#include "solver/sudoku.h"

namespace {

constexpr const char* Usage = "usage: vantrel-solve [--tsv] FILE...   ('-' reads standard input)";

enum class Outcome { Solved, Unsolvable, Invalid, Unreadable };

std::string DigitString(const GridDigits& digits)
{
    std::string text;
    for (const auto d : digits) {
        text += static_cast<char>('0' + d);
    }
    return text;
}

Outcome SolveOne(const std::string& name, bool tsv)
{
    const GridFileText file = name == "-" ? ReadGridText(STDIN_FILENO) : ReadGridFileText(name);
    if (!file.ok) {
        std::fprintf(stderr, "vantrel-solve: %s: %s\n", name.c_str(), file.error.c_str());
        return Outcome::Unreadable;
    }

    TSudoku model;
    GridFault fault;
    if (!ReadGrid(file.text, model, {}, &fault)) {
        if (tsv) {
            std::printf("%s\tinvalid\t-\t-\t-\t-\n", name.c_str());
        } else {
            std::printf("%s\nnot a valid grid file: %s\n", name.c_str(), DescribeGridFault(fault).c_str());
        }
        return Outcome::Invalid;
    }

    const bool solved = model.Solve();
    const std::string digits = DigitString(DigitsOf(model));
    if (tsv) {
        std::printf("%s\tvalid\t%s\t%lld\t%.9Lf\t%s\n", name.c_str(), solved ? "solved" : "unsolvable",
                    static_cast<long long>(model.SetCount), model.ElapsedTime, solved ? digits.c_str() : "-");
        return solved ? Outcome::Solved : Outcome::Unsolvable;
    }

    std::printf("%s\n", name.c_str());
    if (solved) {
        for (int r = 0; r < 9; ++r) {
            std::printf("%.9s\n", digits.c_str() + r * 9);
        }
    } else {
        std::printf("the grid cannot be resolved: no completion exists\n");
    }
    std::printf("SetValues count : %lld\n", static_cast<long long>(model.SetCount));
    if (const auto elapsed = FormatElapsed(model.ElapsedTime)) {
        std::printf("Processing time : %s\n", elapsed->c_str());
    }
    return solved ? Outcome::Solved : Outcome::Unsolvable;
}

} // namespace

int main(int argc, char** argv)
{
    bool tsv = false;
    std::vector<std::string> files;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (options && arg == "--") {
            options = false;
        } else if (options && arg == "--tsv") {
            tsv = true;
        } else if (options && (arg == "--help" || arg == "-h")) {
            std::printf("%s\n", Usage);
            return 0;
        } else if (options && arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "vantrel-solve: unknown option %s\n%s\n", arg.c_str(), Usage);
            return 2;
        } else {
            files.push_back(arg);
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "%s\n", Usage);
        return 2;
    }

    bool all_solved = true;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!tsv && i > 0) {
            std::printf("\n");
        }
        all_solved = SolveOne(files[i], tsv) == Outcome::Solved && all_solved;
        std::fflush(stdout);
    }
    return all_solved ? 0 : 1;
}
