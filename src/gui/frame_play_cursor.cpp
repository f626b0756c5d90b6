// The play cursor's advance (see frame_play_cursor.h). Pure.
#include "gui/frame_play_cursor.h"

#include <algorithm>
#include <cmath>

PlayCursorOutcome AdvancePlayCursor(const PlayCursorInputs& in, int32_t currentCursor, PlayClockPair* sample) {
    PlayCursorOutcome out{currentCursor, in.playbackTime, false, false, false};
    // On a stall the stored pair is kept, so the extrapolation grows from the first frame that saw
    // this playback time: stored wall 10.00 and playback 5.00, read again at wall 10.02, give
    // 5.02. A zero in either half means no usable sample.
    if (in.playbackTime == sample->playbackSeconds && sample->playbackSeconds != 0.0f && sample->wallSeconds != 0.0f) {
        out.time = in.playbackTime + (in.wallSeconds - sample->wallSeconds);
    } else {
        *sample = PlayClockPair{in.wallSeconds, in.playbackTime};
    }
    if (!in.frozen) out.cursor = static_cast<int32_t>(out.time * 100.0f);
    const float length = in.cutEnd - in.cutStart;
    // The length test also keeps the fmod divisor below above zero. Playback that starts at or
    // past the range's end is not looped.
    const bool loopRange = in.looping && !in.preview && in.cutEnd >= 0.0f && length > 0.001f &&
                           in.playStart < in.cutEnd - 0.001f;
    if (loopRange) {
        const int32_t passed = static_cast<int32_t>(out.time * 100.0f);
        if (passed > static_cast<int32_t>(std::lround(in.cutEnd * 100.0f))) {
            // The overshoot is carried into the loop: for a range of 2 to 6 s, time 6.5 becomes
            // 2.5 and the cursor 250.
            const float wrappedTime = in.cutStart + std::fmod(out.time - in.cutEnd, length);
            if (!in.frozen) out.cursor = static_cast<int32_t>(std::lround(wrappedTime * 100.0f));
            out.wrapped = true;
        }
        const float cursorSeconds = static_cast<float>(out.cursor) / 100.0f;
        out.insideLoop = in.cutStart - 0.01f <= cursorSeconds && cursorSeconds < in.cutEnd + 0.1f;
    } else if (out.cursor >= in.playEnd) {
        out.reachedEnd = true;
    }
    // A frozen cursor is not clamped either, so it leaves with the value it came in with.
    if (!in.frozen) out.cursor = std::min(out.cursor, in.playEnd);
    return out;
}
