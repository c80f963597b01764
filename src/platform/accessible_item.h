// SPDX-License-Identifier: GPL-3.0-or-later
// What a drawn window tells a screen reader about itself: the things on its
// pixels (a button, a table and its cells, a text), each with the words to
// say, its state and where it lies. The desktop side hands them to the
// accessibility of the window system; the stage only keeps them for tests.
#pragma once

#include <QRect>
#include <QString>

namespace platform {

enum class AccessibleRole {
    Button,
    Table, // the cells that follow it are its own
    Cell,
    Text,
};

struct AccessibleItem {
    AccessibleRole role = AccessibleRole::Button;
    QString name;        // what is read first: "Number 5", "row 3, column 5, 7, given"
    QString description; // what is read after it, if anything (a button's use)
    QRect rect;          // in the window's client pixels
    bool enabled = true; // a dark button takes no clicks
    bool pressed = false;
    bool checkable = false; // stays down when clicked (a palette's number)
    int row = -1;           // of a cell, from 0 at the top
    int column = -1;        // of a cell, from 0 at the left

    friend bool operator==(const AccessibleItem&, const AccessibleItem&) = default;
};

} // namespace platform
