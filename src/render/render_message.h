// SPDX-License-Identifier: GPL-3.0-or-later
// The message behind every animation and hand-off between windows: an Id,
// a phase, the step of a timed sequence and a 32-bit Data, packed as the
// four bytes of wParam and lParam.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string_view>

#include "platform/scheduler.h"
#include "render/choreography.h"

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
// Count are 0. By handle and Id byte, for the render layer's own Ids (a
// speed button's to its window); windows post to each other with
// PostRender, which takes only the receiver's Ids.
void PostRenderMessage(platform::WindowHandle window, std::uint8_t id, std::uint32_t data);

// A timed sequence: begin, Count steps `interval` ms apart, end.
void StartRenderingThread(platform::WindowHandle window, std::uint8_t id, std::uint8_t count, std::uint32_t data,
                          std::uint32_t interval);

// One timed sequence of a window, as the window's table of sequences lists
// it: the Id, its name in traces, its steps and the ms between them, and
// what its steps are (how the quick choreography may hurry it). A 0 is
// given when the sequence starts (a count or an interval known only then).
template <class IdT> struct TSequence {
    IdT Id;
    const char* Name;
    std::uint8_t Steps;
    std::uint32_t Interval;
    TPace Pace = TPace::Ramp;
};

// The entry of `id` in a window's table; an Id with none does not compile
// where the entry is asked for at compile time.
template <class IdT, std::size_t N>
constexpr const TSequence<IdT>& FindSequence(const TSequence<IdT> (&table)[N], IdT id)
{
    for (const TSequence<IdT>& sequence : table) {
        if (sequence.Id == id) return sequence;
    }
    throw std::logic_error("no sequence of that Id");
}

// Every sequence of the table has an entry of the same name in the
// window's table of Id names (checked at compile time beside every table).
template <class IdT, std::size_t N>
constexpr bool NamedAsIds(const TSequence<IdT> (&table)[N], std::span<const platform::IdName> names)
{
    for (const TSequence<IdT>& sequence : table) {
        const char* name = platform::NameOfId(names, sequence.Id);
        if (!name || std::string_view(name) != sequence.Name) return false;
    }
    return true;
}
