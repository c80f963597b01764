// SPDX-License-Identifier: GPL-3.0-or-later
// The program's console texts, from the string table compiled into the
// executable (resources/strings.tsv): KEY, a tab, the text; "\r" in the
// table is a carriage return, the console's line break.
#pragma once

#include <QString>
#include <string_view>

// The text stored under `key`. An unknown key is a programming error: it
// throws the assertion exception.
QString Text(std::string_view key);

// The same with its one placeholder (%s or %d) filled with `value`.
QString Text(std::string_view key, const QString& value);
