#include "main_form.h"

#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <initializer_list>

#include "command_buttons.h"
#include "display.h"
#include "door.h"
#include "drop_number.h"
#include "effects.h"
#include "forms.h"
#include "grid_file.h"
#include "grid_text.h"
#include "hal.h"
#include "number_buttons.h"
#include "rect.h"
#include "texts.h"

// Ids of the main window; the numbers are what other windows post.
enum MainId : std::uint8_t {
    idBeep = 1,
    idOpen = 6,          // PLAY with the door closed: open the door
    idDoorOpened = 7,    // from the door: activate the controls
    idClose = 9,         // PLAY with the door open: deactivate the controls
    idControlsOff = 10,  // from the palette: close the door
    idPowerOff = 13,
    idFadeOut = 14,      // from the eye: Data is the step interval
    idReveal = 20,
    idUnsolvable = 21,
    idGridPicture = 31,
    idPlaced = 36,
    idRefused = 37,
    idClear = 38,
    idShowPlaced = 39,
    idButtonLook = 41,
    idRoundButtons = 42,
};

namespace {

QString WithNumber(std::string_view key, std::int64_t number)
{
    return Text(key, QString::number(static_cast<qlonglong>(number)));
}

QString FileName(const std::string& path)
{
    return QFileInfo(QString::fromStdString(path)).fileName();
}

} // namespace

TfMain::TfMain(std::uint32_t random_seed)
    : TfLayeredForm(QStringLiteral("fMain"), layout::MainSize, platform::WindowRole::Main), random_(random_seed)
{
    Window().SetCaption(QStringLiteral("Vantrel"));
    // As the window's layout sets them: the buttons report while they are made.
    bOff = AddButton(QStringLiteral("bOff"), layout::OffButton);
    bOff->SetGroupIndex(1);
    bOff->Caption = QStringLiteral("OFF");
    bOff->SetEnabled(false);
    bOff->OnClick = [this](TSpeedButton&) { bOffClick(); };
    bOff->OnMouseEnter = [this](TSpeedButton&) { bOffMouseEnter(); };

    bPlay = AddButton(QStringLiteral("bPlay"), layout::PlayButton);
    bPlay->SetGroupIndex(2);
    bPlay->SetAllowAllUp(true);
    bPlay->Caption = QStringLiteral("Play");
    bPlay->SetEnabled(false);
    bPlay->OnClick = [this](TSpeedButton&) { bPlayClick(); };
}

void TfMain::FormCreate()
{
    TfLayeredForm::FormCreate();
    PlayEffect(0, "STARTUP", 1.0);
    sudoku_ = std::make_unique<TSudoku>();
    background_ = LoadPngToBmp("BACKGROUND");
    round_button_ = LoadPngToBmp("ROUND_BUTTON");
    round_purple_ = LoadPngToBmp("ROUND_PURPLE");
    round_purple_shade_ = LoadPngToBmp("ROUND_PURPLE_SHADE");
    Image->SetBackground(*background_);
}

void TfMain::FormDestroy()
{
    sudoku_.reset();
    background_.reset();
    round_button_.reset();
    round_purple_.reset();
    round_purple_shade_.reset();
    TfLayeredForm::FormDestroy();
}

void TfMain::FormShow()
{
    const QRect screen = platform::TheDesktop().WorkArea();
    Window().Move(screen.x() + (screen.width() - Width()) / 2, screen.y() + (screen.height() - Height()) / 2);
    Window().Show();
    // The arrangement comes as a message of its own, after what is queued.
    platform::TheScheduler().PostTask([] {
        if (fMain) fMain->Arrange();
    });
}

void TfMain::Arrange()
{
    const QPoint home = BoundsRect().topLeft();
    const QPoint door = home + layout::DoorOffset;
    fDoor->Window().Move(door.x(), door.y());
    fDoor->Window().Show();
    const QPoint eye = home + layout::EyeOffset;
    fHAL->Window().Move(eye.x(), eye.y());
    fHAL->Window().Show();
    const QPoint console = home + layout::ConsoleOffset;
    fDisplay->Move(console.x(), console.y());
    fDisplay->Show();
    const int door_bottom = fDoor->Top() + fDoor->Height();
    fNumberButtons->Window().Move(fDoor->Left() + layout::PaletteFromDoor.x(), door_bottom + layout::PaletteFromDoor.y());
    fNumberButtons->Window().Show();
    fCommandButtons->Window().Move(fDisplay->Position().x(), door_bottom - fCommandButtons->Height());
    fCommandButtons->Window().Show();
    PostRender(HandleOf(fHAL), 92, 0);
    StartRendering(idGridPicture, 1, 0, 40);
    StartRendering(idRoundButtons, 1, 0, 40);
}

void TfMain::UnpinWindows()
{
    fHAL->Window().SetStayOnTop(false);
    fDoor->Window().SetStayOnTop(false);
    fDisplay->SetStayOnTop(false);
    fNumberButtons->Window().SetStayOnTop(false);
    fCommandButtons->Window().SetStayOnTop(false);
}

void TfMain::PinWindows()
{
    fHAL->Window().SetStayOnTop(true);
    fDoor->Window().SetStayOnTop(true);
    fDisplay->SetStayOnTop(true);
    fNumberButtons->Window().SetStayOnTop(true);
    fCommandButtons->Window().SetStayOnTop(true);
}

void TfMain::CloseRequested()
{
    // Closing the main window ends the program at once, as the eye's
    // double click does.
    platform::TheDesktop().Quit();
}

void TfMain::Moved(QPoint from, QPoint to)
{
    // The console moves as one: every other window, and the drops still
    // falling, keep their places around the main window.
    const QPoint offset = to - from;
    for (TfLayeredForm* satellite :
         std::initializer_list<TfLayeredForm*>{fNumberButtons, fCommandButtons, fDoor, fHAL}) {
        if (satellite) {
            const QPoint at = satellite->BoundsRect().topLeft() + offset;
            satellite->Window().Move(at.x(), at.y());
        }
    }
    if (fDisplay) {
        const QPoint at = fDisplay->Position() + offset;
        fDisplay->Move(at.x(), at.y());
    }
    TfDropNumber::MoveAll(offset);
}

bool TfMain::IsPlainBackground(int x, int y) const
{
    if (Grid.BoundsRect().contains(x, y)) return false;
    return std::none_of(Buttons().begin(), Buttons().end(),
                        [&](const auto& button) { return button->BoundsRect().contains(x, y); });
}

void TfMain::AbsorbWindow(TfLayeredForm& form)
{
    const QRect source(0, 0, form.Width(), form.Height());
    Image->Draw(&form.GetSurface(), source, source.translated(form.Left() - Left(), form.Top() - Top()), dmOver, 255);
}

// ---------------------------------------------------------------- buttons

void TfMain::bPlayClick()
{
    PostRender(HandleOf(fHAL), 78, 0);
    PostRender(Handle(), fDoor && fDoor->Opened ? idClose : idOpen, 0);
}

void TfMain::bOffClick()
{
    bPlay->SetEnabled(false);
    bOff->SetEnabled(false);
    PostRender(Handle(), idPowerOff, 0);
}

void TfMain::bOffMouseEnter()
{
    if (bOff->Enabled()) {
        PostRender(HandleOf(fHAL), 73, 0);
    }
}

// ----------------------------------------------------------------- render

void TfMain::Render(TRenderMessage& msg)
{
    TfLayeredForm::Render(msg);
    if (msg.Phase == rpCue) {
        StartIfRequested(msg); // a bare request never presents
        return;
    }
    switch (msg.Id) {
    case idOpen: case idDoorOpened: case idClose: case idControlsOff: case idPowerOff:
    case idFadeOut: case idGridPicture: case idButtonLook: case idRoundButtons:
        RenderPower(msg);
        break;
    case idPlaced: case idRefused: case idClear: case idShowPlaced:
        RenderGrid(msg);
        break;
    case idReveal: case idUnsolvable:
        RenderSolve(msg);
        break;
    default:
        break;
    }
    Image->Update();
}

void TfMain::StartIfRequested(const TRenderMessage& msg)
{
    switch (msg.Id) {
    case idOpen: case idDoorOpened: case idClose: case idControlsOff: case idPowerOff:
        StartRendering(msg.Id, 1, 0, 40);
        break;
    case idFadeOut:
        StartRendering(idFadeOut, 255, 0, msg.Data);
        break;
    case idButtonLook:
        StartRendering(idButtonLook, 1, msg.Data, 40);
        break;
    case idPlaced:
    case idRefused: {
        // The sound posts its start report as it starts: the drop goes on
        // in line with it.
        const TDropOutcome drop = TakeDrop(cued_drops_);
        PlayEffect(msg.Id, msg.Id == idPlaced ? "EXPLOSION" : "PLOUF", 1.0);
        sounding_drops_.push_back(drop);
        break;
    }
    case idReveal: {
        const auto count = static_cast<std::uint8_t>(Resolved.size());
        std::uint32_t interval = 1;
        if (count > 0) {
            PostRender(HandleOf(fHAL), 78, 0);
            PlayEffect(idReveal, "PROCESSING", 1.0);
            interval = static_cast<std::uint32_t>(SoundLength("PROCESSING")) / count;
        }
        StartRendering(idReveal, count, 0, interval);
        break;
    }
    case idUnsolvable:
        StartRendering(idUnsolvable, 1, 0, 40);
        break;
    default:
        break; // 31, 42 and the rest are never requested
    }
}

void TfMain::RenderPower(TRenderMessage& msg)
{
    switch (msg.Id) {
    case idOpen:
        if (msg.Phase == rpStep) PostRender(HandleOf(fDoor), 53, 0);
        break;
    case idDoorOpened:                 // wait, then activate the controls
        if (msg.Phase == rpBegin) {
            platform::TheScheduler().Pause(1000);
        } else if (msg.Phase == rpStep) {
            PostRender(HandleOf(fNumberButtons), 6, 0);
            PostRender(HandleOf(fCommandButtons), 6, 0);
        }
        break;
    case idClose:
        if (msg.Phase == rpStep) {
            PostRender(HandleOf(fNumberButtons), 9, 0);
            PostRender(HandleOf(fCommandButtons), 9, 0);
        }
        break;
    case idControlsOff:                // wait, then close the door
        if (msg.Phase == rpBegin) {
            platform::TheScheduler().Pause(1000);
        } else if (msg.Phase == rpStep) {
            PostRender(HandleOf(fDoor), 62, 0);
        }
        break;
    case idPowerOff:
        if (msg.Phase == rpBegin) {
            PlayEffect(0, "SHUTDOWN", 1.0);
            platform::TheScheduler().Pause(1000);
        } else if (msg.Phase == rpStep) {
            PostRender(HandleOf(fHAL), 74, 0);
            if (fDoor && fDoor->Opened) PostRender(Handle(), idClose, 0);
        }
        break;
    case idFadeOut:
        if (msg.Phase == rpBegin) {
            FadeOutBegin();
        } else if (msg.Phase == rpStep) {
            Image->Opacity = static_cast<std::uint8_t>(RampDown(msg, 255)); // written first, then shown by the clear
            Image->Clear(false);
        }
        break;
    case idGridPicture:
        if (msg.Phase == rpStep) {
            auto grid = LoadPngToBmp("GRID");
            Image->Draw(grid.get(), Rect(0, 0, 270, 270), Grid.BoundsRect(), dmOver, 255);
        }
        break;
    case idButtonLook:
        if (msg.Phase == rpStep) {
            if (TSpeedButton* button = ButtonFromData(msg.Data)) DrawButtonLook(*button);
        }
        break;
    case idRoundButtons:
        if (msg.Phase == rpStep) {
            for (const auto& button : Buttons()) {
                Image->Draw(round_button_.get(), Rect(0, 0, 30, 30), button->BoundsRect(), dmOver, 255);
            }
        } else if (msg.Phase == rpEnd) {
            Image->Push(); // the composed picture becomes the background
            bOff->SetEnabled(true);
            bPlay->SetEnabled(true);
        }
        break;
    default:
        break;
    }
}

void TfMain::DrawButtonLook(TSpeedButton& button)
{
    const QRect halo = CenterRect(button.BoundsRect(), QRect(0, 0, 50, 50));
    if (button.Enabled()) {
        const Bitmap32* image = button.Down() ? round_purple_shade_.get() : round_purple_.get();
        Image->Draw(image, Rect(0, 0, image->width(), image->height()), halo, dmClearRect, 150);
    } else {
        Image->ClearRect(halo, false);
    }
}

void TfMain::FadeOutBegin()
{
    AbsorbWindow(*fDoor);
    AbsorbWindow(*fNumberButtons);
    AbsorbWindow(*fCommandButtons);
    fDisplay->Hide();
    Image->Push();
    Image->Update();
    fDoor->Window().Hide();
    fNumberButtons->Window().Hide();
    fCommandButtons->Window().Hide();
    fDisplay->Hide();
}

// ----------------------------------------------------------- grid editing

namespace {

QRect Spanning(QPoint a, QPoint b)
{
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())), QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

} // namespace

void TfMain::FormMouseDown(const platform::MouseEvent& event)
{
    if (event.button == platform::MouseButton::Left && IsPlainBackground(event.x, event.y)) {
        Window().StartSystemMove(); // the person drags the console by its panel
        return;
    }
    if (!Grid.Enabled || !Grid.BoundsRect().contains(event.x, event.y) || event.button != platform::MouseButton::Left) {
        return;
    }
    const int col = (event.x - Grid.Left) / Grid.DefaultColWidth;
    const int row = (event.y - Grid.Top) / Grid.DefaultRowHeight;
    if (event.shift) {
        // Shift only extends the range selection; the current cell stays.
        Grid.Anchor = QPoint(col, row);
    } else {
        Grid.Col = col;
        Grid.Row = row;
        Grid.Anchor = QPoint(col, row);
    }
    Grid.Selection = Spanning(Grid.Anchor, QPoint(Grid.Col, Grid.Row));
    Grid.pressed = true;
}

void TfMain::FormMouseUp(const platform::MouseEvent&)
{
    if (Grid.pressed) {
        Grid.pressed = false;
        GridClick();
    }
}

void TfMain::FormDoubleClick(const platform::MouseEvent&)
{
    // The first press and release of a double click have clicked already;
    // the second press does not click again.
}

// Watched on every move, over the buttons too: the pointer may go from the
// grid straight onto one.
void TfMain::MouseMove(int x, int y)
{
    TrackGridEntry(x, y);
    TfLayeredForm::MouseMove(x, y);
}

void TfMain::TrackGridEntry(int x, int y)
{
    const bool inside = Grid.BoundsRect().contains(x, y);
    if (inside != Grid.pointer_inside) {
        Grid.pointer_inside = inside;
        if (inside) {
            GridMouseEnter();
        } else {
            SetFormCursor(platform::CursorShape::Arrow);
        }
    }
}

void TfMain::FormMouseLeave()
{
    // Left straight from the grid: entering it again is a new entry.
    Grid.pointer_inside = false;
    SetFormCursor(platform::CursorShape::Arrow);
}

void TfMain::KeyDown(const platform::KeyEvent& key)
{
    // Alt chords belong to the window manager.
    if (!Grid.Enabled || key.alt) return;
    constexpr int Last = TGridControl::Count - 1;
    int col = Grid.Col, row = Grid.Row;
    switch (key.key) {
    case platform::Key::Left: col = std::max(0, col - 1); break;
    case platform::Key::Right: col = std::min(Last, col + 1); break;
    case platform::Key::Up: row = std::max(0, row - 1); break;
    case platform::Key::Down: row = std::min(Last, row + 1); break;
    // The whole grid is in view, so a page is the whole height.
    case platform::Key::PageUp: row = 0; break;
    case platform::Key::PageDown: row = Last; break;
    case platform::Key::Home:
        col = 0;
        if (key.ctrl) row = 0;
        break;
    case platform::Key::End:
        col = Last;
        if (key.ctrl) row = Last;
        break;
    default: return;
    }
    if (col == Grid.Col && row == Grid.Row) return;
    Grid.Col = col;
    Grid.Row = row;
    // Shift keeps the anchor: the range selection grows or shrinks.
    if (!key.shift) Grid.Anchor = QPoint(col, row);
    Grid.Selection = Spanning(Grid.Anchor, QPoint(col, row));
    GridClick(); // a keyboard move raises the grid's click as a mouse click does
}

void TfMain::GridMouseEnter()
{
    using platform::CursorShape;
    SetFormCursor(SelectedNumber == 0 ? CursorShape::NoDrop
                  : SelectedNumber == 99 ? CursorShape::Drag
                                         : CursorShape::Cross);
}

int TfMain::CellNumber(int col, int row)
{
    const std::string& text = Grid.Cells(col, row);
    try {
        return text.empty() ? 0 : std::stoi(text);
    } catch (...) {
        return 0;
    }
}

void TfMain::GridClick()
{
    if (!Grid.Enabled) return;
    DropResult = 0;
    if (SelectedNumber == 0) return;
    PostRender(Handle(), idBeep, 0);
    const int col = Grid.Col, row = Grid.Row;
    if ((CellNumber(col, row) & 0xFF) != SelectedNumber) {
        if (SelectedNumber >= 1 && SelectedNumber <= 9) {
            if (sudoku_->SetCell(col, row, SelectedNumber)) {
                Grid.Cells(col, row) = std::to_string(SelectedNumber);
                DropResult = 2;
            }
        } else if (SelectedNumber == 99) {
            if (Grid.Cells(col, row).empty()) return;
            StartRendering(idClear, 15, CellData(col, row), 40);
            DropResult = 1;
        }
    }
    const QRect cell = Grid.CellRect(col, row);
    const QPoint screen = BoundsRect().topLeft() + QPoint(Grid.Left, Grid.Top) + cell.topLeft();
    const TDropOutcome drop{static_cast<std::uint8_t>(col), static_cast<std::uint8_t>(row), SelectedNumber, DropResult};
    TfDropNumber::Open(QRect(screen, QSize(Grid.DefaultColWidth, Grid.DefaultRowHeight)), drop);
}

void TfMain::DropFinished(const TDropOutcome& drop)
{
    const std::uint8_t cue = drop.Result == 0 ? idRefused : drop.Result == 1 ? idClear : drop.Result == 2 ? idPlaced : 0;
    if (cue == 0) return;
    // The cue itself carries nothing, so the drop waits for it in line.
    if (cue != idClear) cued_drops_.push_back(drop);
    PostRender(Handle(), cue, 0);
}

TDropOutcome TfMain::TakeDrop(std::deque<TDropOutcome>& queue)
{
    if (queue.empty()) {
        return {static_cast<std::uint8_t>(Grid.Col), static_cast<std::uint8_t>(Grid.Row), SelectedNumber, DropResult};
    }
    const TDropOutcome drop = queue.front();
    queue.pop_front();
    return drop;
}

void TfMain::DrawCellNumber(int col, int row, int digit, bool white, std::uint8_t alpha)
{
    const QString name = QString::fromLatin1(white ? "NB%1_WHITE" : "NB%1_GREEN").arg(digit);
    auto image = LoadPngToBmp(name.toStdString());
    const QRect destination = Grid.CellRect(col, row).translated(Grid.Left, Grid.Top);
    Image->Draw(image.get(), Rect(0, 0, image->width(), image->height()), destination, dmClearRect, alpha);
}

void TfMain::RenderGrid(TRenderMessage& msg)
{
    const int col = static_cast<int>(msg.Data & 0xFFFF);
    const int row = static_cast<int>(msg.Data >> 16);
    switch (msg.Id) {
    case idPlaced:
        if (msg.Phase == rpSoundStart) {
            const TDropOutcome drop = TakeDrop(sounding_drops_);
            showing_drops_.push_back(drop);
            StartRendering(idShowPlaced, 1, CellData(drop.Col, drop.Row), 40);
            fDisplay->PrintLine(WithNumber("DroppingNumber", drop.Number) + Text("Success"));
        } else if (msg.Phase == rpSoundLevel) {
            // The window shakes with the explosion: up to 3 pixels.
            const int L = Left(), T = Top();
            const int shift = static_cast<int>(msg.Data / 10000);
            Window().Move(L + shift, T + shift);
            platform::TheScheduler().Pause(20);
            Window().Move(L, T);
        }
        break;
    case idRefused:
        if (msg.Phase == rpSoundStart) {
            const TDropOutcome drop = TakeDrop(sounding_drops_);
            PostRender(HandleOf(fHAL), 77, 0);
            fDisplay->PrintLine(WithNumber("DroppingNumber", drop.Number) + Text("Failed"));
        }
        break;
    case idClear:
        if (msg.Phase == rpBegin) {
            fDisplay->PrintLine(Text("CellCleared"));
        } else if (msg.Phase == rpStep) {
            // Fades whatever digit the cell holds now; an overlapping
            // clearing may already have emptied it: then nothing to draw.
            const int digit = CellNumber(col, row);
            if (digit >= 1 && digit <= 9) {
                DrawCellNumber(col, row, digit, false, static_cast<std::uint8_t>(RampDown(msg, 255)));
            }
        } else if (msg.Phase == rpEnd) {
            Grid.Cells(col, row).clear();
            sudoku_->ClearCell(col, row);
            PlayEffect(0, "SLAP", 1.0);
        }
        break;
    case idShowPlaced:
        if (msg.Phase == rpStep) {
            // The drop of this cell whose sound started first. Its digit is
            // shown only while the cell still holds it: a later drop, a
            // clearing or New may have changed the cell since, and their own
            // steps show what it holds.
            const auto same_cell = [&](const TDropOutcome& d) { return d.Col == col && d.Row == row; };
            const auto found = std::find_if(showing_drops_.begin(), showing_drops_.end(), same_cell);
            if (found == showing_drops_.end()) break;
            const int digit = found->Number;
            showing_drops_.erase(found);
            if (digit >= 1 && digit <= 9 && CellNumber(col, row) == digit) {
                DrawCellNumber(col, row, digit, false, 255);
            }
        }
        break;
    default:
        break;
    }
}

// -------------------------------------------------------- files and solve

void TfMain::NewGrid()
{
    fDisplay->PrintLine(Text("NewGrid"));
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
    const bool valid = file.ok && ReadGrid(file.text, *sudoku_, [this](int c, int r, int d) {
        if (d == 0) {
            Grid.Cells(c, r).clear();
            return;
        }
        SelectedNumber = static_cast<std::uint8_t>(d);
        Grid.Cells(c, r) = std::to_string(d);
        DrawCellNumber(c, r, d, false, 255);
    }, &fault);
    if (fault.kind == GridFault::Conflict) {
        SelectedNumber = static_cast<std::uint8_t>(fault.digit); // the refused digit was offered too
    }
    const QString name = FileName(*path);
    if (valid) {
        fDisplay->PrintLine(Text("GridLoaded", name));
        Image->Update();
    } else {
        fDisplay->PrintLine(Text("NotAValidFile", name));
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
    const std::string text = WriteGrid(digits);
    // Written beside the target and renamed over it only when complete, so
    // a failed save never leaves a truncated file behind. The explicit flush
    // matters: commit() ignores a write that fails as it flushes (a full
    // disk) and would rename the empty file over the old one.
    // In a folder the user may not write (a shared folder, say), the
    // temporary file cannot be made: a file there that the user may write
    // is then written in place, as any editor would.
    QSaveFile file(QString::fromStdString(*path));
    file.setDirectWriteFallback(true);
    const bool saved = file.open(QIODevice::WriteOnly) &&
                       file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size()) &&
                       file.flush() && file.commit();
    fDisplay->PrintLine(Text(saved ? "GridSaved" : "ErrorWhileSaving", FileName(*path)));
}

void TfMain::StartResolution()
{
    fDisplay->PrintLine(Text("StartingResolution"), true);
    Grid.Enabled = false;
    fNumberButtons->EnableNumbers(false);
    SelectedNumber = 0;
    if (!sudoku_->Solve()) {
        PostRender(Handle(), idUnsolvable, 0);
        return;
    }
    Resolved.clear();
    for (int row = 0; row < 9; ++row) {
        for (int col = 0; col < 9; ++col) {
            if (Grid.Cells(col, row).empty()) {
                Resolved.emplace_back(col, row);
                Grid.Cells(col, row) = std::to_string(sudoku_->GetCell(col, row));
            }
        }
    }
    // Both indices stay below the last entry, so the last empty cell in
    // reading order is always revealed last.
    const auto length = static_cast<std::uint32_t>(Resolved.size());
    for (std::uint32_t k = 0; k < length; ++k) {
        const std::uint32_t i = random_.Next(length - 1);
        const std::uint32_t j = random_.Next(length - 1);
        std::swap(Resolved[i], Resolved[j]);
    }
    PostRender(Handle(), idReveal, 0);
}

bool TfMain::ControlsOn() const
{
    return fNumberButtons && fNumberButtons->HeadingOn();
}

void TfMain::RenderSolve(TRenderMessage& msg)
{
    if (msg.Id == idReveal) {
        if (msg.Phase == rpStep && msg.Step >= 1 && msg.Step <= Resolved.size()) {
            // A clearing begun before the solve may have emptied the cell
            // since: then there is nothing to show.
            const QPoint cell = Resolved[msg.Step - 1];
            const int digit = CellNumber(cell.x(), cell.y());
            if (digit >= 1 && digit <= 9) {
                DrawCellNumber(cell.x(), cell.y(), digit, true, 255);
            }
        } else if (msg.Phase == rpEnd) {
            fDisplay->PrintLine(WithNumber("SetValuesCount", sudoku_->SetCount));
            fDisplay->PrintTime(Text("ProcessingTime"), sudoku_->ElapsedTime);
            fDisplay->PrintLine(Text("InformationCompleted"));
            PostRender(HandleOf(fHAL), 79, 0);
            // PLAY may have switched the controls off meanwhile: lit commands
            // on a closed console would let New or Load into the next reveal.
            if (ControlsOn()) fCommandButtons->EnableCommands(true);
            Grid.Enabled = true;
        }
    } else if (msg.Id == idUnsolvable && msg.Phase == rpStep) {
        PostRender(HandleOf(fHAL), 77, 0);
        fDisplay->PrintLine(Text("CannotBeResolved"), true);
        Grid.Enabled = true;
        if (ControlsOn()) {
            fNumberButtons->EnableNumbers(true);
            fCommandButtons->EnableCommands(true);
        }
    }
}
