// Frame pacing (see frame_pacing.h). Reads the transport (audio_io/playback/transport.h), the input
// layers' armed state, the drag state (editor/drag/drag_action.h, platform/mouse_tracking.h), the selection
// (document/notes/note_set.h), the progress overlay and the processor count. Main thread.
#include "gui/frame_pacing.h"

#include "audio_io/input_device_layers.h"
#include "audio_io/playback/transport.h"
#include "document/notes/note_set.h"
#include "editor/drag/drag_action.h"
#include "gui/frame_drawing.h"
#include "document/progress_overlay.h"
#include "platform/clocks.h"
#include "platform/gui_activity.h"
#include "platform/mouse_tracking.h"
#include "platform/system_info.h"

namespace {

constexpr uint32_t kRecentInputMs = 2000;
constexpr uint32_t kIdleAfterMs = 10000;

}  // namespace

// The order of the tests is the priority: the first match returns. Armed input and playback come
// before dragging and recent input, and whatever the rows for either core count leave over falls
// through to the selection, idle and 500 ms rows at the end.
FramePacing ChooseFrameInterval(const FramePacingInputs& in) {
    const uint32_t sinceActivity = ClockSpan(in.nowMs, in.lastActivityMs);
    // Until the first frame is drawn the view counts as recently used, whatever the time since the
    // last input.
    const bool recent = !in.firstFrameDrawn || sinceActivity < kRecentInputMs;
    // An overlay keeps the view from going idle, so a minute after the last input it still redraws
    // every 500 ms.
    const bool idle = sinceActivity > kIdleAfterMs && !in.progressUp;
    const bool few = in.physicalCores <= 3;
    const bool single = in.physicalCores <= 1;
    const bool playingCurrent = in.playing && in.playingCurrentTrack;

    if (few && in.armed) return {single ? 250u : 30u, true};
    // On three cores or fewer only playback of the current track gets a row of its own; other
    // playback is paced like a view at rest and does not count as activity.
    if (few && playingCurrent) {
        if (single) return {250, true};
        return {in.preview ? 50u : 30u, true};
    }
    if (few && (recent || in.dragging)) return {in.dragging ? 10u : 30u, false};
    if (!few) {
        if (in.armed) return {20, true};
        if (in.playing && !in.preview) return {0, true};
        if (in.playing) return {in.previewOfSelection ? 20u : 40u, true};
        if (recent || in.dragging) return {in.dragging ? 10u : 20u, false};
    }
    // This row matters between two and ten seconds after the last input: at five seconds a
    // selection gives 30 ms, no selection 500 ms.
    if (in.notesSelected && !idle) return {30, false};
    if (idle) return {kIdleFrameIntervalMs, false};
    return {500, false};
}

int32_t NextFrameInterval() {
    FramePacingInputs in{};
    in.nowMs = GetTickCount();
    in.lastActivityMs = LastGuiActivityMs;
    in.firstFrameDrawn = FirstFrameDrawn != 0;
    in.physicalCores = PhysicalCPUCount;
    in.progressUp = ProgressPercent >= 0;
    bool isCurrent = false;
    bool isPreview = false;
    const NoteSet* source = nullptr;
    in.playing = DLIsPlayingOrRecording(0, &isCurrent, &isPreview, &source);
    in.playingCurrentTrack = isCurrent;
    in.preview = isPreview;
    // A null source counts as the selection. The value is also set when nothing plays, but it is
    // read only for a running preview.
    in.previewOfSelection = source == nullptr || source == NoteSelectionSet;
    in.armed = DLIsInputLayerArmed();
    in.dragging = DragAction != 0 || MouseTracking.isDragging;
    in.notesSelected = NoteSelectionSet != nullptr && NoteSelectionSet->count > 0;
    const FramePacing pacing = ChooseFrameInterval(in);
    // Moving the activity time on each such tick means the two and ten second spans start from the
    // last tick of playback or armed input, not from the last input before it.
    if (pacing.activityNow) LastGuiActivityMs = in.nowMs;
    return static_cast<int32_t>(pacing.intervalMs);
}
