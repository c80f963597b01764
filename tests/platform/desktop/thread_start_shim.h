// SPDX-License-Identifier: GPL-3.0-or-later
// The next thread this process starts fails with EAGAIN (std::thread then
// throws std::system_error); the ones after start as ever.
#pragma once

void FailNextThreadStart();
