// SPDX-License-Identifier: GPL-3.0-or-later
// The grid text reader against any bytes. Beyond not crashing:
// - after every digit the model accepts, the model is consistent (its free
//   masks and candidates agree with its cells, no digit twice in a unit);
// - a digit is refused only when its row, column or box already holds it;
// - a valid text is written back and read again to the same digits;
// - the verdict depends only on the first GridTextDecisiveBytes bytes, which
//   is all a grid file read gives the reader.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "model_check.h"
#include "solver/grid_text.h"
#include "solver/sudoku.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    TSudoku model;
    GridDigits seen{};
    int cells = 0;
    GridFault fault;
    const bool valid = ReadGrid(
        text, model,
        [&](int c, int r, int d) {
            FUZZ_CHECK(c >= 0 && c < 9 && r >= 0 && r < 9 && d >= 0 && d <= 9);
            FUZZ_CHECK(c + 9 * r == cells); // reading order, every cell once
            ++cells;
            seen[r * 9 + c] = static_cast<std::uint8_t>(d);
            if (d != 0) {
                FUZZ_CHECK(model.GetCell(c, r) == d);
            }
            CheckModel(model);
        },
        &fault);
    CheckModel(model);

    if (valid) {
        FUZZ_CHECK(fault.kind == GridFault::None);
        FUZZ_CHECK(cells == 81);
        const GridDigits digits = DigitsOf(model);
        FUZZ_CHECK(digits == seen);
        // What a valid file can hold fits in what the file reader gives.
        const std::size_t nul = text.find('\0');
        FUZZ_CHECK((nul == std::string_view::npos ? text.size() : nul) <= GridTextMaxBytes);

        const std::string written = WriteGrid(digits);
        FUZZ_CHECK(written.size() == GridTextMaxBytes);
        TSudoku again;
        GridFault second;
        FUZZ_CHECK(ReadGrid(written, again, {}, &second));
        FUZZ_CHECK(DigitsOf(again) == digits);
    } else {
        FUZZ_CHECK(fault.kind != GridFault::None);
        if (fault.kind == GridFault::Conflict) {
            // The refused digit really repeats one the model holds.
            FUZZ_CHECK(fault.digit >= 1 && fault.digit <= 9);
            FUZZ_CHECK(cells == fault.column + 9 * fault.row);
            FUZZ_CHECK(model.GetCell(fault.column, fault.row) == 0);
            FUZZ_CHECK(Conflicts(model, fault.column, fault.row, fault.digit));
        }
        FUZZ_CHECK(!DescribeGridFault(fault).empty());
    }

    if (size > GridTextDecisiveBytes) {
        TSudoku head;
        FUZZ_CHECK(ReadGrid(text.substr(0, GridTextDecisiveBytes), head) == valid);
    }
    return 0;
}
