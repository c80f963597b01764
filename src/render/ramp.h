// SPDX-License-Identifier: GPL-3.0-or-later
// Values that change over the steps of a sequence, and rectangle centring.
#pragma once

#include <QRect>

#include "render/render_message.h"

// The value reached at Step of Count on the way from 0 to Max, computed in
// extended precision and rounded half to even (255 over 50 at step 25 gives
// 128, where double precision would give 127). Count must be at least 1.
int RampUp(const TRenderMessage& msg, int max);
int RampDown(const TRenderMessage& msg, int max);

// Inner moved, same size, so that its centre lies on Outer's centre; the
// centre of a rectangle is its top-left plus half its size, truncated.
QRect CenterRect(const QRect& outer, const QRect& inner);
