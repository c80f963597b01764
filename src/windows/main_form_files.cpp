// Grid files: a new grid, loading one and saving it.
#include "windows/main_form.h"

#include <QFileInfo>

#include "console/display.h"
#include "console/texts.h"
#include "solver/grid_file.h"
#include "solver/grid_text.h"
#include "windows/forms.h"
#include "windows/number_buttons.h"

namespace {

QString FileName(const std::string& path)
{
    return QFileInfo(QString::fromStdString(path)).fileName();
}

} // namespace

void TfMain::NewGrid()
{
    console::PrintLine(Text("NewGrid"));
    sudoku_->Reset();
    for (std::string& text : Grid.texts) text.clear();
    Image->ClearRect(Grid.BoundsRect(), true);
    fNumberButtons->EnableNumbers(true);
}

void TfMain::LoadGrid()
{
    UnpinWindows(); // so that the dialog cannot hide under them
    const std::optional<std::string> path = platform::TheDesktop().OpenFileDialog(QStringLiteral("Open a grid"));
    if (!path) {
        PinWindows();
        return;
    }
    NewGrid();
    // Bounded: a huge file, a device or a pipe is decided without reading it whole.
    const GridFileText file = ReadGridFileText(*path);
    GridFault fault;
    const bool valid = file.ok && ReadGrid(
                                      file.text, *sudoku_,
                                      [this](int c, int r, int d) {
                                          if (d == 0) {
                                              Grid.Cells(c, r).clear();
                                              return;
                                          }
                                          SelectedNumber = static_cast<std::uint8_t>(d);
                                          Grid.Cells(c, r) = std::to_string(d);
                                          DrawCellNumber(c, r, d, false, 255);
                                      },
                                      &fault);
    if (fault.kind == GridFault::Conflict) {
        SelectedNumber = static_cast<std::uint8_t>(fault.digit); // the refused digit was offered too
    }
    const QString name = FileName(*path);
    if (valid) {
        console::PrintLine(Text("GridLoaded", name));
        Image->Update();
    } else {
        console::PrintLine(Text("NotAValidFile", name));
        NewGrid();
    }
    PinWindows();
    if (!file.ok) {
        platform::TheDesktop().ShowMessage(QStringLiteral("Cannot open the file \"%1\": %2.")
                                               .arg(QString::fromStdString(*path), QString::fromStdString(file.error)));
    }
}

void TfMain::SaveGrid()
{
    const std::optional<std::string> path = platform::TheDesktop().SaveFileDialog(QStringLiteral("Save the grid"));
    if (!path) return;
    GridDigits digits{};
    for (int i = 0; i < 81; ++i) {
        const int number = CellNumber(i % 9, i / 9);
        digits[i] = static_cast<std::uint8_t>(number >= 1 && number <= 9 ? number : 0);
    }
    // Whole or not at all: a failed save never leaves a truncated file behind.
    const bool saved = WriteGridFile(*path, WriteGrid(digits)).ok;
    console::PrintLine(Text(saved ? "GridSaved" : "ErrorWhileSaving", FileName(*path)));
}
