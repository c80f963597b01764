// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "console/texts.h"
#include "platform/assertion.h"

// Compares Text with literal strings in three situations: a plain lookup by key, a lookup with an
// argument that replaces the placeholder, and a key the table does not have.
TEST(Texts, ReadsTheTableWithLineBreaksAndNonAsciiCharacters)
{
    struct Case {
        const char* key;
        QString want;
    };
    for (const auto& [key, want] :
         std::vector<Case>{{"HelloDave", QStringLiteral("Hello Dave\r\rPress PLAY to start")},
                           {"OpeningPad", QStringLiteral("Opening pad... ")}, // the trailing space is part of it
                           {"CursorMark", QStringLiteral("\u00a4")},
                           {"UnitMicroseconds", QStringLiteral("\u00b5s")},
                           {"ProcessingTime", QStringLiteral("Processing time :")}}) {
        EXPECT_EQ(Text(key), want) << key;
    }
}

TEST(Texts, FillsThePlaceholder)
{
    EXPECT_EQ(Text("GridLoaded", QStringLiteral("easy.txt")), QStringLiteral("easy.txt loaded"));
    EXPECT_EQ(Text("DroppingNumber", QString::number(5)), QStringLiteral("Dropping N\u00b05... "));
    // The argument goes in as plain text: a "%s" inside it is not taken for another placeholder.
    EXPECT_EQ(Text("SetValuesCount", QStringLiteral("%s")), QStringLiteral("SetValues count : %s"));
}

TEST(Texts, AnUnknownKeyIsAProgrammingError)
{
    // An unknown key throws rather than yielding an empty string.
    EXPECT_THROW(Text("NoSuchText"), EAssertion);
}
