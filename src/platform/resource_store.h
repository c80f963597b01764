// SPDX-License-Identifier: GPL-3.0-or-later
// The images, sounds and font compiled into the executable, found by name
// without regard to case ("Nb5_big" finds NB5_BIG). Every file under the
// resource prefix ":/res/" is listed by its base name without extension.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace resources {

using Bytes = std::span<const std::uint8_t>;

// A read-only view of the bytes inside the executable (no copy), or nothing.
std::optional<Bytes> Find(std::string_view name);

// Lets the pages that hold the resources' bytes leave the process's
// resident memory: they are read again from the executable's file, as the
// first time, when next touched. Only pages of the executable's read-only
// segments are let go (resources registered from memory stay). Any thread;
// the views Find gave stay valid.
void ReleaseResidentPages();

// Forgets the index so that resources registered later are seen too
// (tests register fixture sets of their own).
void Rescan();

} // namespace resources
