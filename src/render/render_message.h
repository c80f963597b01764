// SPDX-License-Identifier: GPL-3.0-or-later
// The message behind every animation and hand-off between windows: an Id,
// a phase, the step of a timed sequence and a 32-bit Data, packed as the
// four bytes of wParam and lParam.
#pragma once

#include <cstdint>

#include "platform/scheduler.h"

// The phases and the packing live with the scheduler, at the bottom.
using platform::TRenderPhase;
using enum platform::TRenderPhase;

inline constexpr std::uint32_t WM_USER = 0x0400;

struct TRenderMessage {
    std::uint32_t Msg = WM_USER;
    std::uint8_t Id = 0;
    TRenderPhase Phase = rpCue;
    std::uint8_t Step = 0;
    std::uint8_t Count = 0;
    std::uint32_t Data = 0;
    std::uint32_t Result = 0;

    static TRenderMessage FromParams(std::uint32_t wparam, std::uint32_t lparam)
    {
        const platform::RenderParam param = platform::UnpackRenderParam(wparam);
        TRenderMessage msg;
        msg.Id = param.id;
        msg.Phase = static_cast<TRenderPhase>(param.phase);
        msg.Step = param.step;
        msg.Count = param.count;
        msg.Data = lparam;
        return msg;
    }
    std::uint32_t WParam() const { return platform::PackRenderParam(Id, Phase, Step, Count); }
};

// A bare request: Id alone in wParam, so the phase is rpCue and Step and
// Count are 0.
void PostRender(platform::WindowHandle window, std::uint8_t id, std::uint32_t data);

// A timed sequence: begin, Count steps `interval` ms apart, end.
void StartRenderingThread(platform::WindowHandle window, std::uint8_t id, std::uint8_t count, std::uint32_t data,
                          std::uint32_t interval);
