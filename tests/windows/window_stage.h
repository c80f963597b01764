// A test fixture: the simulated clock, the virtual desktop and the silent
// audio output, with a transcript the test can read.
#pragma once

#include <gtest/gtest.h>

#include <sstream>

#include "named_points.h"
#include "stage_session.h"

class WindowStage : public ::testing::Test {
protected:
    WindowStage()
    {
        session.SetTranscript(&transcript);
        session.named_point = NamedPoint; // `click fMain bPlay`, `click fMain cell 3 4`
    }

    // Runs script lines (as vantrel-stage reads them); fails the test on an error.
    void Run(const std::string& script)
    {
        std::istringstream in(script);
        std::ostringstream errors;
        ASSERT_EQ(session.RunScript(in, errors), 0) << errors.str();
    }
    void RunFor(double ms) { session.Clock().RunFor(ms); }
    bool Contains(const std::string& text) const { return transcript.str().find(text) != std::string::npos; }

    StageSession session;
    std::ostringstream transcript;
};
