// The render path's message limits: each kind of render message goes to "ARAlog" at most 10 times a
// process. The counts are process-wide atomics, never reset; any render thread.
#pragma once

enum class RenderMessageKind {
    OpenOrOutside,     // "Error opening audio:" and "Samples requested outside file ...", one count
    SameRateSeek,      // "Error seeking to sample load position" without resampling
    SameRateRead,      // "Error reading samples"
    ResamplingSeek,    // "Error seeking to sample load position" while resampling
};

// True (and the kind's count rises by 1) while the kind has been logged fewer than 10 times.
bool TakeRenderMessage(RenderMessageKind kind);
