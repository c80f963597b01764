// SPDX-License-Identifier: GPL-3.0-or-later
// The points a stage script or a test may name in a window instead of
// giving coordinates: a button by its name (`bPlay`, `bNb5`, `SpeedButton1`,
// `bIgnation`) and, in the main window, a cell of the grid (`cell COL ROW`,
// from 0). A named point is the middle of what it names.
#pragma once

#include <QPoint>
#include <QString>
#include <optional>
#include <string>
#include <vector>

// The client point that `name` (the words after the window's name) names in
// `window`; none when the window does not exist or has no such thing.
std::optional<QPoint> NamedPoint(const QString& window, const std::vector<std::string>& name);
