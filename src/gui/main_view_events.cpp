// The main view's event entry (see main_opengl_view.h): presses, releases, moves, wheel and pinch, keys,
// modifier changes and dropped files, each inside a command bracket. Relies on platform/mouse_tracking.h
// for drag detection, the editor's press state (editor/drag/press_state.h), the press handler
// (gui/main_view_press.h), pointer hover, rubber band, pitch axis and temporal effects, the menu bar, the
// popup menu and the side panels, the scripts' shortcut, button and key delivery, the open-file queue and
// the transport for the audition. Main thread only.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "audio_io/playback/transport.h"
#include "document/notes/note_set.h"
#include "document/selection/selection.h"
#include "document/selection/selection_span.h"
#include "editor/drag/drag_action.h"
#include "scripting/events/editor_key_offer.h"
#include "editor/editor_mouse_down.h"
#include "editor/drag/rubber_band.h"
#include "editor/effects/temporal_effect_edit.h"
#include "editor/view/pitch_axis_moves.h"
#include "editor/mouse_cursor.h"
#include "editor/pointer_hover.h"
#include "editor/drag/press_state.h"
#include "editor/view/smooth_view_motion.h"
#include "editor/effects/temporal_effect_hover.h"
#include "editor/view/view_time_axis.h"
#include "editor/view/view_pointer_state.h"
#include "document/view_ranges.h"
#include "editor/view/view_scroll_state.h"
#include "platform/gui_activity.h"
#include "gui/main_opengl_view.h"
#include "gui/main_view_hover.h"
#include "gui/main_view_press.h"
#include "gui/menu_bar_tracking.h"
#include "gui/popup_menu_commands.h"
#include "gui/side_panel_pointer.h"
#include "audio_io/playback/preview_playback.h"
#include "platform/clocks.h"
#include "platform/key_codes.h"
#include "platform/key_state.h"
#include "platform/mouse_tracking.h"
#include "platform/pointer_cursors.h"
#include "platform/system_string.h"
#include "platform/window_changes.h"
#include "scripting/events/event_delivery.h"
#include "scripting/events/key_delivery.h"
#include "scripting/host/command_contexts.h"
#include "scripting/host/fep_script_runner.h"
#include "editor/effects/palette_notices.h"
#include "storage/open_file_queue.h"

uint64_t PreviousModifierFlags = 0;
int32_t LastPanelWheelTick = 0;
int32_t LastTimeScrollTick = 0;
int32_t LastPitchScrollTick = 0;

namespace {

constexpr float kMaxHorizontalZoom = 48.0f;
constexpr float kZoomInFactor = 1.1f;
constexpr float kZoomOutFactor = 0.90909094f;
constexpr int32_t kPointerAnchor = -99999;
// Trackpad scrolls reach the side panels at most this often.
constexpr int32_t kPanelWheelIntervalMs = 50;
// A dropped path is handed on in at most this many 16-bit units.
constexpr size_t kDroppedPathUnits = 1023;

// Closes the command bracket a handler opened, on every way out.
struct CommandBracket {
    explicit CommandBracket(bool deferMessages) { BeginAppCommand(true, deferMessages); }
    ~CommandBracket() { EndAppCommand(); }
    CommandBracket(const CommandBracket&) = delete;
    CommandBracket& operator=(const CommandBracket&) = delete;
};

// The pointer in view points, each minus 1, truncated.
int32_t PointH(const ViewEvent& event) { return static_cast<int32_t>(event.x - 1.0f); }
int32_t PointV(const ViewEvent& event) { return static_cast<int32_t>(event.y - 1.0f); }

void RecordPointer(int32_t h, int32_t v) {
    SetMousePosition(Point{static_cast<int16_t>(v), static_cast<int16_t>(h)});
}

// The modifier mask of event flags: 1 Option, 2 Command or Control, 4 Shift.
uint32_t MaskOfFlags(uint64_t flags) {
    uint32_t mask = 0;
    if ((flags & kEventFlagOption) != 0) mask |= kModifierOption;
    if ((flags & (kEventFlagCommand | kEventFlagControl)) != 0) mask |= kModifierCommand;
    if ((flags & kEventFlagShift) != 0) mask |= kModifierShift;
    return mask;
}

// True when nothing plays, or only a preview.
bool NothingButPreviewPlays() {
    return !DLIsPlayingOrRecording(1, nullptr, nullptr, nullptr) || DLIsPreviewing();
}

// Plays the selection (source, or none) of the current track, its range taken from the selection; the
// menus close first.
// No Fep carries a loop flag of its own, so the transport's loop state applies.
void StartAudition(const NoteSet* source) {
    DLStartPlayback(false, source, false, true, false, false, false, true, -1, -1.0f, -1.0f, 0.0f);
}

// True when now is at least interval past since on the 31-bit tick clock, also across its wrap.
bool TicksReached(uint32_t now, uint32_t since, int32_t interval) {
    return ClockTicksSince(since, now) >= interval;
}

// Rounds to the nearest integer, halves away from zero.
int32_t RoundAway(float value) { return static_cast<int32_t>(std::lround(value)); }

// The wheel's quantised step: a quarter of the travel, at least one notch either way.
float QuantiseWheel(float delta) {
    if (delta > 0.0f) return std::max(1.0f, static_cast<float>(static_cast<int32_t>(delta * 0.25f + 0.5f)));
    if (delta < 0.0f) return std::min(-1.0f, static_cast<float>(static_cast<int32_t>(delta * 0.25f - 0.5f)));
    return 0.0f;
}

// A new horizontal zoom of the user's, kept within [MinHorizontalZoom, 48]; starts the smooth zoom when it
// differs. Answers whether it did.
bool ZoomTimeTo(float zoom) {
    zoom = std::min(zoom, kMaxHorizontalZoom);
    zoom = std::max(zoom, MinHorizontalZoom());
    if (zoom == ViewZoomX) return false;
    ViewZoomToFit = 0;
    SmoothZoomStep(true);
    SmoothZoomTo(true, kPointerAnchor, zoom);
    return true;
}

void ScrollPitch(float delta, bool wheel, bool option, uint32_t now) {
    int32_t pixels = static_cast<int32_t>(delta * -8.0f);
    if (wheel) pixels *= 3;
    if (option) pixels *= 10;
    PitchScrollBy(-pixels);
    LastPitchScrollTick = static_cast<int32_t>(now);
}

void ScrollTime(float delta, bool wheel, bool option, uint32_t now) {
    int64_t pixels = static_cast<int64_t>(delta * -16.0f);
    if (wheel) pixels *= 3;
    if (option) pixels *= 10;
    SmoothScrollCancel();
    const int64_t start = static_cast<int64_t>(ViewScrollX + 0.5f);
    const int64_t largest = static_cast<int64_t>(ViewScrollMaxX);
    pixels = std::clamp(pixels, -start, std::max(-start, largest - start));
    if (pixels != 0) {
        SmoothScrollStep(true);
        SmoothScrollTo(true, false, false, static_cast<float>(start + pixels));
    }
    LastTimeScrollTick = static_cast<int32_t>(now);
}

// A typed character (a letter in either case) with the modifier mask starts or stops the FepScript whose
// shortcut it is; true when one was. The application's own shortcuts are never a script's.
bool StartFepScriptForShortcut(uint32_t character, uint32_t modifiers) {
    if (character == 0) return false;
    // Upper-cased here: a small p..u would otherwise be read as the key codes of F1..F6.
    if (character >= 'a' && character <= 'z') character -= 'a' - 'A';
    return FepScriptForShortcut(static_cast<int32_t>(character), static_cast<int32_t>(modifiers), true, nullptr) !=
           nullptr;
}

// A dropped file joins the open-file queue when its kind is one Korvo opens; false once the queue is full.
bool QueueDroppedFile(const char16_t* path) {
    bool queued = false;
    bool full = false;
    return OpenFileByExtension(path, &queued, &full) && !full;
}

// The pitch axis already shows the whole pitch range of the track.
bool PitchRangeShowsWholeTrack() {
    return ViewPitchRange[0] <= FullPitchRange[0] + 0.1f && ViewPitchRange[1] >= FullPitchRange[1] - 0.1f;
}

}  // namespace

void QDOpenGLView::mouseDown(const ViewEvent& event) {
    CommandBracket bracket(false);
    IgnoreMouseUp = 0;
    eitherMouseDown(event, 0);
}

void QDOpenGLView::rightMouseDown(const ViewEvent& event) {
    CommandBracket bracket(false);
    IgnoreMouseUp = 0;
    SDL_RaiseWindow(window_);
    eitherMouseDown(event, 1);
}

void QDOpenGLView::eitherMouseDown(const ViewEvent& event, int32_t button) {
    const int32_t h = PointH(event);
    const int32_t v = PointV(event);
    RecordPointer(h, v);
    uint32_t kind = PressButtonDown;
    if (button == 1) {
        kind = PressSecondaryButton;
        ResetMouseTracking();
    } else if ((event.modifierFlags & kEventFlagControl) != 0) {
        kind = PressControlClick;
        ResetMouseTracking();
    } else if (event.clickCount == 2) {
        kind = (event.modifierFlags & kEventFlagOption) != 0 ? PressOptionDoubleClick : PressDoubleClick;
    } else {
        SuppressAudition = 0;
        ScriptTookPress = 0;
        AuditionOnRelease = (HoverGroup != 0 || WaveEditorNote >= 0 || HoverNote >= 0) ? 1 : 0;
        BeginMouseTracking(WindowHandleFromSDL(window_), h, v, kPressKindSingleClick);
        kind = PressButtonDown;
    }
    const PressRecord record{h, -v, kind, -1};
    DeferredSelect = 0;
    DeferredToggle = 0;
    EditorOnMouseDown(&record, menuWindowType_);
}

void QDOpenGLView::mouseUp(const ViewEvent& event) {
    CommandBracket bracket(false);
    if (IgnoreMouseUp != 0) {
        IgnoreMouseUp = 0;
        EndMouseTracking();
        return;
    }
    // A busy display server merges the pointer moves it has not handed out yet, so a quick drag may
    // arrive as its press, the one move that starts it and the release: the release point is the
    // drag's last move, and the drag ends where the button went up.
    if (MouseTracking.isDragging && MouseTracking.isPressed) {
        const int32_t h = PointH(event);
        const int32_t v = PointV(event);
        RecordPointer(h, v);
        TrackMouseDrag(WindowHandleFromSDL(window_), h, v, MaskOfFlags(event.modifierFlags));
    }
    uint32_t dragRan = DragAction;
    if (dragRan == 1) dragRan = (NoteMoveMovedX != 0 || NoteMoveMovedY != 0) ? 1 : 0;
    if (PaletteDragOverView != 0) {
        DLCancelPaletteDrag(0);
        PaletteDragOverView = 0;
    }
    if (PendingPointRemoval >= 0) {
        TemporalEffectListRemoveAt(static_cast<uint32_t>(PendingPointRemoval));
        PendingPointRemoval = -1;
    }
    const bool menuWindow = menuWindowType_ != kMainViewKind;
    if (menuWindow) EndMouseTracking();
    bool used = false;
    // Each of the menu bar (it chooses the hovered item of an open drop-down), the popup menu and the side
    // panels hears the release, whichever takes it.
    used = MenuBarButtonEvent(0, 0, GetTime100ths(), true, menuWindowType_) || used;
    used = DispatchPopupCommand(0, 0, 1, menuWindowType_) || used;
    used = PanelsOnMouseButton(0, 0, false, false, true) || used;
    if (used || menuWindow) {
        if (!menuWindow) EndMouseTracking();
        return;
    }
    if (!AnyScrollBarPressed() && DragAction < 7 &&
        DeliverMouseButtonEvent(false, 1, static_cast<uint32_t>(event.clickCount - 1),
                                MaskOfFlags(event.modifierFlags))) {
        EndMouseTracking();
        return;
    }
    if (HoverNote >= 0 && DeferredToggle != 0) {
        if (HoverTested != 0 && DragAction == 0 && RubberBandActive == 0) NoteToggleSelect(HoverNote);
        DeferredToggle = 0;
        EndMouseTracking();
        SuppressAudition = 0;
        return;
    }
    if (ScriptTookPress == 0 && DeferredSelect != 0 && HoverTested != 0 && DragAction == 0 &&
        RubberBandActive == 0) {
        ApplyDeferredSelect();
    }
    if (StopPreviewOnRelease != 0) {
        DLStopPreviewPlayback(true, false);
        StopPreviewOnRelease = 0;
    }
    const uint32_t drag = DragAction;
    if (drag == 12 || drag == 15 || drag == 31 || drag == 32 ||
        (drag == 0 && RubberBandActive == 0 && HoverNote < 0 && !NoteSelectionHasNotes(false))) {
        AuditionOnRelease = 0;
    }
    EndMouseTracking();
    if (NothingButPreviewPlays() && AuditionOnRelease != 0 && SuppressAudition == 0 &&
        NoteSelectionHasNotes(true)) {
        StartAudition(WaveEditorNote < 0 && dragRan != 0 ? nullptr : NoteSelectionSet);
    }
    AuditionOnRelease = 0;
    SuppressAudition = 0;
}

void QDOpenGLView::mouseMoved(const ViewEvent& event) {
    CommandBracket bracket(false);
    mouseMovedOrDragged(event);
    UpdateMouseCursor();
}

void QDOpenGLView::mouseDragged(const ViewEvent& event) {
    CommandBracket bracket(false);
    mouseMovedOrDragged(event);
}

void QDOpenGLView::mouseMovedOrDragged(const ViewEvent& event) {
    const int32_t h = PointH(event);
    const int32_t v = PointV(event);
    RecordPointer(h, v);
    EditorPointer = EditorPointerPosition{static_cast<int16_t>(h), static_cast<int16_t>(v)};
    TrackMouseDrag(WindowHandleFromSDL(window_), h, v, MaskOfFlags(event.modifierFlags));
    const int32_t x = menuWindowType_ == kMainViewKind ? static_cast<int32_t>(ViewScrollX + static_cast<float>(h)) : h;
    EditorOnMouseMove(0, x, v, 0, menuWindowType_, 0);
    DeliverMotionEvent();
}

void QDOpenGLView::mouseEntered() { PointerInView = 1; }

void QDOpenGLView::mouseExited() {
    CommandBracket bracket(false);
    PointerInView = 0;
    if (menuWindowType_ == kMainViewKind) {
        EditorOnMouseExited();
    }
    SetArrowCursor();
}

void QDOpenGLView::scrollWheel(const ViewEvent& event) {
    CommandBracket bracket(false);
    if (DragAction != 0) return;
    const float dx = event.scrollingDeltaX;
    const float dy = event.scrollingDeltaY;
    float delta = std::fabs(dx) > std::fabs(dy) ? dx : dy;
    const bool trackpad = event.momentumPhase != 0 || event.phase != 0;
    const bool momentum = event.momentumPhase != 0;
    // The pitch axis is the vertical one, for a wheel as for a trackpad.
    const bool vertical = std::fabs(dx) <= std::fabs(dy);
    delta = QuantiseWheel(delta);
    RecordGuiActivity(0);
    const uint64_t flags = event.modifierFlags;
    const bool command = (flags & kEventFlagCommand) != 0;
    const bool shift = (flags & kEventFlagShift) != 0;
    const bool option = (flags & kEventFlagOption) != 0;
    if (command || (trackpad && shift)) {
        if (delta == 0.0f || momentum) return;
        if ((trackpad && vertical) || (!trackpad && shift)) {
            PitchZoomStep(delta < 0.0f ? 1 : -1, -1);
            return;
        }
        const float factor = delta >= 1.0f ? kZoomInFactor : (delta <= -1.0f ? kZoomOutFactor : 1.0f);
        ZoomTimeTo(factor * ViewZoomX);
        return;
    }
    const uint32_t now = GetTickCount();
    if (!trackpad) {
        if (PanelsScrollWheel(RoundAway(3.0f * -delta), 2)) return;
    } else {
        if (!TicksReached(now, static_cast<uint32_t>(LastPanelWheelTick), kPanelWheelIntervalMs)) return;
        LastPanelWheelTick = static_cast<int32_t>(now);
        if (PanelsScrollWheel(RoundAway(-delta), vertical ? 1 : 0)) return;
    }
    if (!vertical) {
        ScrollTime(delta, !trackpad, option, now);
    } else if (!trackpad && PitchRangeShowsWholeTrack()) {
        ScrollTime(-delta, true, option, now);
    } else {
        ScrollPitch(delta, !trackpad, option, now);
    }
}

void QDOpenGLView::magnifyWithEvent(const ViewEvent& event) {
    CommandBracket bracket(false);
    const uint64_t flags = event.modifierFlags;
    if ((flags & (kEventFlagShift | kEventFlagCommand)) != 0) {
        if (event.magnification != 0.0f) {
            PitchZoomStep(event.magnification < 0.0f ? 1 : -1, -1);
            RecordGuiActivity(0);
        }
        return;
    }
    if (ZoomTimeTo(ViewZoomX * (event.magnification + 1.0f))) RecordGuiActivity(0);
}

void QDOpenGLView::keyDown(const ViewEvent& event) {
    CommandBracket bracket(false);
    const int32_t message = ViewEventKeyMessage(event);
    const uint32_t character = static_cast<uint32_t>(event.character & 0xFF);
    const uint32_t mask = MaskOfFlags(event.modifierFlags);
    if (StartFepScriptForShortcut(character, mask)) return;
    const uint16_t keyMessage = static_cast<uint16_t>(message);
    if (DeliverKeyEvent(true, static_cast<uint32_t>(KeyMessageToBindingCode(keyMessage)), mask, character)) return;
    EditorOnKey(static_cast<uint32_t>(KeyMessageToCommandCode(keyMessage)), 1);
}

void QDOpenGLView::keyUp(const ViewEvent& event) {
    CommandBracket bracket(false);
    const uint16_t keyMessage = static_cast<uint16_t>(ViewEventKeyMessage(event));
    const uint32_t character = static_cast<uint32_t>(event.character & 0xFF);
    if (!DeliverKeyEvent(false, static_cast<uint32_t>(KeyMessageToBindingCode(keyMessage)),
                         MaskOfFlags(event.modifierFlags), character)) {
        if (NothingButPreviewPlays() && PlayOnKeyRelease != 0 && NoteSelectionHasNotes(true)) StartAudition(nullptr);
    }
    PlayOnKeyRelease = 0;
}

void QDOpenGLView::flagsChanged(const ViewEvent& event) {
    CommandBracket bracket(false);
    const uint64_t flags = event.modifierFlags;
    const bool anyHeld = (flags & kEventFlagModifierKeys) != 0;
    const uint32_t mask = MaskOfFlags(anyHeld ? flags : PreviousModifierFlags);
    PreviousModifierFlags = flags;
    if (DeliverKeyEvent(anyHeld, 0, mask, 0)) return;
    if (event.keyCode == kVirtualKeyOption || event.keyCode == kVirtualKeyRightOption) {
        // GetMouse keeps the pointer as the view reported it, y counted down from the view's top: the
        // hover runs at the same point a pointer move there would give (a negated y put it far above the
        // view and the readout named a pitch several octaves too high).
        XYPoint pointer{0, 0};
        GetMouse(&pointer);
        EditorOnMouseMove(static_cast<int32_t>(WindowHandleFromSDL(window_)),
                          static_cast<int32_t>(ViewScrollX + static_cast<float>(pointer.x)), pointer.y, 0,
                          menuWindowType_, 0);
        if (RubberBandActive != 0) RubberBandModifierChanged();
    }
    const bool commandOrShift = (flags & (kEventFlagCommand | kEventFlagShift)) != 0;
    if (NothingButPreviewPlays() && PlayOnModifierRelease != 0 && !commandOrShift && SuppressAudition == 0 &&
        NoteSelectionHasNotes(true)) {
        StartAudition(nullptr);
    }
    PlayOnModifierRelease = 0;
}

bool QDOpenGLView::performDragOperation(const std::vector<std::string>& paths) {
    CommandBracket bracket(false);
    for (const std::string& path : paths) {
        std::u16string wide = Utf8ToWide(path);
        if (wide.size() > kDroppedPathUnits) wide.resize(kDroppedPathUnits);
        if (!QueueDroppedFile(wide.c_str())) break;
    }
    if (OpenFileQueue.count >= 1) {
        SDL_RaiseWindow(window_);
        ScheduleOpenQueuedFiles(0);
    }
    return true;
}

void QDOpenGLView::dispatchEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN: {
            // The pointer stays with the view while a button is held.
            SDL_CaptureMouse(SDL_TRUE);
            const ViewEvent record = ViewEventFromSDL(event);
            if (record.button == 1) {
                rightMouseDown(record);
            } else if (event.button.button == SDL_BUTTON_LEFT) {
                mouseDown(record);
            }
            break;
        }
        case SDL_MOUSEBUTTONUP:
            SDL_CaptureMouse(SDL_FALSE);
            if (event.button.button == SDL_BUTTON_LEFT) mouseUp(ViewEventFromSDL(event));
            break;
        case SDL_MOUSEMOTION:
            if ((event.motion.state & SDL_BUTTON_LMASK) != 0) {
                mouseDragged(ViewEventFromSDL(event));
            } else {
                mouseMoved(ViewEventFromSDL(event));
            }
            break;
        case SDL_MOUSEWHEEL:
            if (event.wheel.which != SDL_TOUCH_MOUSEID) scrollWheel(ViewEventFromSDL(event));
            break;
        case SDL_MULTIGESTURE: {
            ViewEvent record = ViewEventFromSDL(event);
            record.magnification = event.mgesture.dDist;
            if (record.magnification != 0.0f) magnifyWithEvent(record);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const ViewEvent record = ViewEventFromSDL(event);
            const int32_t key = record.keyCode;
            const bool modifierKey = key == kVirtualKeyRightCommand || key == kVirtualKeyCommand ||
                                     key == kVirtualKeyShift || key == kVirtualKeyOption ||
                                     key == kVirtualKeyControl || key == kVirtualKeyRightShift ||
                                     key == kVirtualKeyRightOption || key == kVirtualKeyRightControl;
            if (modifierKey) {
                flagsChanged(record);
            } else if (event.type == SDL_KEYDOWN) {
                keyDown(record);
            } else {
                keyUp(record);
            }
            break;
        }
        case SDL_DROPBEGIN:
            droppedPaths_.clear();
            break;
        case SDL_DROPFILE:
            if (event.drop.file != nullptr) {
                droppedPaths_.emplace_back(event.drop.file);
                SDL_free(event.drop.file);
            }
            break;
        case SDL_DROPCOMPLETE: {
            std::vector<std::string> paths;
            paths.swap(droppedPaths_);
            if (!paths.empty()) performDragOperation(paths);
            break;
        }
        default:
            break;
    }
}
