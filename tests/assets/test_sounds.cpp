// SPDX-License-Identifier: GPL-3.0-or-later
// Every sound of the program: its name, its format and its length.
#include <gtest/gtest.h>

#include <cmath>

#include "console/texts.h"
#include "platform/resource_store.h"
#include "sound/effects.h"
#include "sound/wave.h"

// Checks the sounds and the console's texts against fixed tables. Each sound is found by name and
// its header parsed for codec, rate and channels, while its length comes separately from
// SoundLength. The texts are looked up by key and must match to the character.
TEST(Sounds, EverySoundHasItsFormatAndLength)
{
    struct Case {
        const char* name;
        sound::WaveCodec codec;
        int rate, channels, bits;
        double seconds;
    };
    using sound::WaveCodec;
    // The compressed sounds share one rate and one channel. Their 0 for bits is only a filler,
    // since the loop compares bits for PCM alone.
    const auto mp3 = [](const char* name, double seconds) {
        return Case{name, WaveCodec::MpegLayer3, 11025, 1, 0, seconds};
    };
    const std::vector<Case> table = {{"BEEP", WaveCodec::Pcm, 11025, 1, 8, 0.6},
                                     {"LOCKDOOR", WaveCodec::Pcm, 22050, 1, 8, 2.3},
                                     {"SLIDEDOOR", WaveCodec::Pcm, 22050, 2, 16, 0.6},
                                     mp3("STARTUP", 1.9),
                                     mp3("SHUTDOWN", 1.9),
                                     mp3("SLAP", 0.5),
                                     mp3("EXPLOSION", 3.7),
                                     mp3("PLOUF", 0.5),
                                     mp3("PROCESSING", 11.1),
                                     mp3("JUST_WHAT", 2.6),
                                     mp3("STOP_DAVE", 10.4),
                                     mp3("MY_MIND_IS_GOING", 19.7),
                                     mp3("HELLO_DAVE", 3.0),
                                     mp3("I_CANNOT_DO_THAT", 3.9),
                                     mp3("JUST_ONE_MOMENT", 1.1),
                                     mp3("INFO_COMPLETED", 1.8),
                                     mp3("GOOD_AFTERNOON", 50.6),
                                     mp3("DAISY", 53.8)};
    ASSERT_EQ(table.size(), 18u);
    for (const auto& [name, codec, rate, channels, bits, seconds] : table) {
        const auto bytes = resources::Find(name);
        ASSERT_TRUE(bytes) << name;
        const auto info = sound::ParseWave(*bytes);
        ASSERT_TRUE(info) << name;
        EXPECT_EQ(info->codec, codec) << name;
        EXPECT_EQ(info->rate, rate) << name;
        EXPECT_EQ(info->channels, channels) << name;
        if (codec == WaveCodec::Pcm) {
            EXPECT_EQ(info->bits, bits) << name;
        }
        // SoundLength answers in milliseconds, so the table's seconds are scaled. The 3 % margin
        // follows the length: 18 ms for BEEP's 0.6 s, about 1.6 s for DAISY's 53.8 s.
        EXPECT_NEAR(SoundLength(name), seconds * 1000.0, seconds * 1000.0 * 0.03) << name;
    }
}

// The texts are compared as stored, before any number is filled in, so `%d` stays in the expected
// strings. Changing a placeholder or a carriage return fails here just as a changed word does.
TEST(Texts, TheConsoleLinesAreAsTheProgramPrintsThem)
{
    struct Case {
        const char* key;
        QString text;
    };
    // The degree sign is spelled as its two UTF-8 bytes and decoded at run time, so it does not
    // depend on the encoding the source is read in.
    for (const auto& [key, text] : std::vector<Case>{
             {"HelloDave", QStringLiteral("Hello Dave\r\rPress PLAY to start")},
             {"DroppingNumber", QString::fromUtf8("Dropping N\u00b0%d... ")},
             {"DropOrOpen", QStringLiteral("Drop a few numbers or OPEN a file\rPress IGNATION when ready")},
             {"CannotBeResolved", QStringLiteral("I'm afraid Dave that this grid cannot be resolved")},
             {"SetValuesCount", QStringLiteral("SetValues count : %d")}}) {
        EXPECT_EQ(Text(key), text) << key;
    }
}
