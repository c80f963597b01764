// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "render/render_message.h"

// Checks how a render message is packed into one 32-bit number and read back, and how ids and
// phases are turned into names. The id takes the lowest byte, then come phase, step and count, so
// 40, rpStep (2), 3 and 20 give 0x14030228. A step of 256 does not fit its byte and travels as 0.
TEST(RenderMessage, PacksTheFourBytesOfWParam)
{
    struct Case {
        std::uint8_t id, phase;
        std::uint16_t step, count;
        std::uint32_t want;
    };
    for (auto [id, phase, step, count, want] :
         std::vector<Case>{{40, rpStep, 3, 20, 0x14030228u},
                           {41, rpCue, 0, 0, 41u},
                           {7, rpEnd, 256, 255, 0xFF000307u}, // the end of a 255-step sequence
                           {1, rpBegin, 1, 0, 0x00010101u},
                           {9, 0x85, 0, 0, 0x00000509u}}) { // only the phase's low 7 bits travel
        EXPECT_EQ(platform::PackRenderParam(id, phase, step, count), want) << int(id);
    }
    // Reading back cannot restore the 256 that was packed above, so Step is 0 here; Phase is what
    // marks the end.
    const TRenderMessage end = TRenderMessage::FromParams(0xFF000307u, 5);
    EXPECT_EQ(end.Id, 7);
    EXPECT_EQ(end.Phase, rpEnd);
    EXPECT_EQ(end.Step, 0);
    EXPECT_EQ(end.Count, 255);
    EXPECT_EQ(end.Data, 5u);
    EXPECT_EQ(end.WParam(), 0xFF000307u);
}

TEST(RenderMessage, NamesIdsFromAWindowsTable)
{
    static constexpr platform::IdName names[] = {{0, "idZoom"}, {41, "idRedraw"}};
    static constexpr platform::IdName twice[] = {{6, "idOpen"}, {9, "idClose"}, {6, "idUncover"}};
    static_assert(platform::UniqueIds(names));
    static_assert(!platform::UniqueIds(twice), "a number given twice is caught");
    EXPECT_STREQ(platform::NameOfId(names, 41), "idRedraw");
    // Zero is an ordinary id. A number outside the table gives a null pointer, while an unnamed
    // phase gives the text "rp?".
    EXPECT_STREQ(platform::NameOfId(names, 0), "idZoom");
    EXPECT_EQ(platform::NameOfId(names, 1), nullptr);
    EXPECT_STREQ(platform::PhaseName(rpSoundLevel), "rpSoundLevel");
    EXPECT_STREQ(platform::PhaseName(7), "rp?");
}
