// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/named_points.h"

#include <initializer_list>

#include "windows/command_buttons.h"
#include "windows/door.h"
#include "windows/forms.h"
#include "windows/hal.h"
#include "windows/layout.h"
#include "windows/main_form.h"
#include "windows/number_buttons.h"

namespace {

// Goes through the windows' global pointers on each call, so a window that is not made yet or is
// already destroyed is passed over, and a name matching none gives null.
TfLayeredForm* FormNamed(const QString& window)
{
    for (TfLayeredForm* form :
         std::initializer_list<TfLayeredForm*>{fMain, fNumberButtons, fCommandButtons, fDoor, fHAL}) {
        if (form && form->Window().Name() == window) return form;
    }
    return nullptr;
}

// A cell index, 0 to 8.
std::optional<int> CellIndex(const std::string& text)
{
    // The size is tested first, so text[0] is read only from one-character text: "8" gives 8,
    // while "9", "08" and an empty text give none.
    if (text.size() != 1 || text[0] < '0' || text[0] >= '0' + layout::GridCells) return std::nullopt;
    return text[0] - '0';
}

} // namespace

std::optional<QPoint> NamedPoint(const QString& window, const std::vector<std::string>& name)
{
    const TfLayeredForm* form = FormNamed(window);
    if (!form) return std::nullopt;
    if (name.size() == 1) {
        const QString wanted = QString::fromStdString(name[0]);
        // Only the name is compared, so a disabled button still has its point.
        for (const auto& button : form->Buttons()) {
            if (button->Name() == wanted) return layout::Middle(button->BoundsRect());
        }
    } else if (name.size() == 3 && name[0] == "cell" && form == fMain) {
        const auto col = CellIndex(name[1]), row = CellIndex(name[2]);
        if (col && row) return layout::Middle(layout::Cell(*col, *row));
    }
    // Also reached by a cell asked of a window other than the main one, or with an index out of
    // range.
    return std::nullopt;
}
