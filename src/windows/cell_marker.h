// SPDX-License-Identifier: GPL-3.0-or-later
// The mark of the current cell while the keyboard is in use: a rounded frame
// of the digits' pale green with a faint glow inside, blended over the cell.
#pragma once

#include <QSize>
#include <memory>

#include "imaging/bitmap32.h"

std::unique_ptr<Bitmap32> MakeCellMarker(QSize cell);
