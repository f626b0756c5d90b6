// The editing view's drag action: which kind of drag the pointer is carrying out (0 none). Mouse
// tracking clears it when the button goes up (platform/mouse_tracking.h); the editor's drag code sets
// and reads it. Main thread.
#pragma once

#include <cstdint>

extern uint32_t DragAction;

// Values of DragAction.
constexpr uint32_t kDragNone = 0;
constexpr uint32_t kDragMoveNotes = 1;
constexpr uint32_t kDragNoteStart = 2;
constexpr uint32_t kDragNoteEnd = 3;
constexpr uint32_t kDragBarLine = 4;
constexpr uint32_t kDragDrawPitch = 6;
constexpr uint32_t kDragTimeThumb = 12;
constexpr uint32_t kDragWindow = 14;
constexpr uint32_t kDragLoopList = 15;
constexpr uint32_t kDragNoteWaveform = 20;
constexpr uint32_t kDragRangeStart = 25;
constexpr uint32_t kDragRangeEnd = 26;
constexpr uint32_t kDragRangeMove = 27;
constexpr uint32_t kDragTimeZoom = 28;
constexpr uint32_t kDragPitchZoom = 29;
constexpr uint32_t kDragJoin = 30;
constexpr uint32_t kDragPitchThumb = 31;
constexpr uint32_t kDragPanel = 32;
constexpr uint32_t kDragTemporalEffect = 33;

// What the zoom and pitch-thumb drags record at their start.
struct DragZoomStart {
    int32_t x;          // the press point, points
    int32_t y;
    float scrollX;      // ViewScrollX at the press
    float zoomX;        // ViewZoomX at the press
    float pointerPitch; // PointerPitch at the press
    uint8_t axisLock;   // 0 none yet, 1 horizontal, 2 vertical
};
extern DragZoomStart DragZoomRecord;
// The bar line's time (seconds) when a bar-line drag began.
extern float DragBarLineTime;

// Where the pointer stood when the drag began, in the coordinates its kind uses (BeginEditorDragByKind);
// DragScrollOrigin is the negated vertical origin the scrolling drags start from.
extern int32_t DragOriginX;
extern int32_t DragOriginY;
extern int32_t DragScrollOrigin;
// Set when the drag being ended was cancelled, so that its end commits nothing; a new drag clears it.
extern bool DragCancelled;
