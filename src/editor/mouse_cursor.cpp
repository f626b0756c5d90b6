// The editing view's mouse cursor (see mouse_cursor.h). Main thread only.
#include "editor/mouse_cursor.h"

#include "document/tracks/track_table.h"
#include "editor/drag/drag_action.h"
#include "editor/edit_modes.h"
#include "editor/view/editor_scroll_bars.h"
#include "editor/notes/note_group_hover.h"
#include "editor/pointer_hover.h"
#include "editor/drag/press_state.h"
#include "editor/effects/temporal_effect_edit.h"
#include "editor/view/view_furniture_hover.h"
#include "editor/view/view_settings.h"
#include "gui/toolkit/gui_cursors.h"
#include "gui/toolkit/menu_bar_records.h"
#include "gui/toolkit/panel_cursor.h"
#include "gui/toolkit/popup_menu_state.h"
#include "gui/toolkit/panel_drag_record.h"
#include "platform/backing_scale.h"
#include "platform/pointer_cursors.h"
#include "storage/fep_list.h"
#include "audio_io/playback/fep_time_range.h"

namespace {

// Turns the shared hover, drag and edit-mode state into one cursor choice and shows it.
// ChooseMouseCursor tests that state in a fixed order and returns at the first match, so moving a
// test changes which cursor wins; ByEditMode decides when nothing earlier did. UpdateMouseCursor
// lets the panels go first, then turns the choice into a table cursor, the arrow or no change. The
// state is only read here, so it has to be current before the call.
constexpr uint32_t kEditModeNoTool = 1024;

int32_t ByEditMode() {
    switch (EditMode) {
        case kEditModeMoveResize:
            // A hovered group hides the note test: its own two edges decide, even if HoverNote is
            // also set.
            if (HoverGroup != 0) {
                return HoverGroupStartEdge != 0 || HoverGroupEndEdge != 0 ? kCursorRowWestEast : kCursorArrowChoice;
            }
            return HoverNote >= 0 && (HoverStartEdge != 0 || HoverEndEdge != 0) ? kCursorRowWestEast
                                                                                  : kCursorArrowChoice;
        case kEditModeDrawPitch: return kCursorRowDrawPitch;
        case kEditModeUnpitched: return kCursorRowEditUnpitched;
        case kEditModeJoin: return kCursorRowJoiner;
        case kEditModeSplit: return kCursorRowCutter;
        case kEditModeNoTool: return kCursorArrowChoice;
        // A mode not listed leaves the cursor as it is, because UpdateMouseCursor returns on this
        // value.
        default: return kCursorKeepChoice;
    }
}

bool AnyTitleBarFlag() {
    for (uint8_t area : ViewHover.titleAreas) {
        if (area != 0) return true;
    }
    return ViewHover.titleBar != 0;
}

// Whether a drop-down of the menu bar (a fixed control or a script toolbar menu) is open, or a button of
// the bar is highlighted under the pointer.
bool MenuBarMenuOpenOrHighlighted() {
    if (AnyMenuBarMenuOpen(false)) return true;
    // The second bound keeps the index inside the record limit if MenuBarCount is larger.
    for (uint32_t i = 0; i < MenuBarCount && i < kMenuBarRecordLimit; ++i) {
        if (MenuBarMenus[i].hoverPart != 0) return true;
    }
    return false;
}

}  // namespace

int32_t ChooseMouseCursor() {
    if (MenuBarMenuOpenOrHighlighted()) return kCursorArrowChoice;
    if (IsPopupMenuOpen()) return kCursorArrowChoice;
    if (ViewHover.keyboardGrip != 0) return kCursorRowNorthSouth;
    if (ViewHover.loopSection != 0) {
        if (ViewHover.loopRange != 0) return kCursorRowWestEast;
        if (ViewHover.loopFrom != 0) return kCursorRowLineWestEast;
        if (ViewHover.loopTo != 0) {
            // Equal start values make b > a false, so a range left unset gives kCursorRowLineEast;
            // a range of 2 to 5 gives kCursorRowLineWestEast.
            float a = -1.0f;
            float b = -1.0f;
            CurrentFepTimeRange(&a, &b);
            return b > a ? kCursorRowLineWestEast : kCursorRowLineEast;
        }
        return kCursorRowLineEast;
    }
    // The keyboard zooms pitch and the top section time.
    if (ViewHover.keyboard != 0 && DLTrackRecord(-1) != nullptr) return kCursorRowZoomPitch;
    if (ViewHover.topSection != 0) return kCursorRowZoomTime;
    if (ViewHover.scriptStrip != 0) return kCursorArrowChoice;
    // While an effect is anchored every path here returns, so scroll bars, drags and edit mode no
    // longer count.
    if (TemporalEffectAnchor.fepId != kNoEffectFep) {
        const uint32_t part = TemporalEffectAnchor.hitPart;
        if (part == 3 || part == 4) return kCursorRowWestEast;
        if (part == 1 || part == 2) return kCursorRowNorthSouth;
        return kCursorArrowChoice;
    }
    if (TimeScrollBarPart != 0 || PitchScrollBarPart != 0) return kCursorArrowChoice;
    const uint32_t drag = DragAction;
    if (drag == kDragTimeThumb || drag == kDragLoopList || drag == kDragPitchThumb || drag == kDragPanel ||
        drag == kDragTemporalEffect) {
        return kCursorArrowChoice;
    }
    // The keyboard gets this far only without a current track record; with one, the zoom cursor
    // was returned above.
    if (PointerOverMenuBar != 0 || ViewHover.keyboard != 0 || ViewHover.playButton != 0 || ViewHover.keyboardGrip != 0 ||
        AnyTitleBarFlag()) {
        return kCursorArrowChoice;
    }
    // Over a bar line (index 0 or more) the level section falls through to the west-east cursor
    // below.
    if (ViewHover.levelSection != 0 && HoverBarLine < 0) return kCursorArrowChoice;
    if (FepListEntryAt(-1) == nullptr && DLTrackRecord(-1) == nullptr) return kCursorArrowChoice;
    // ScriptPointer is passed on unchecked; UpdateMouseCursor's range test deals with values
    // outside the table.
    if (ScriptControlId != -1 && ViewHover.loopSection == 0 && ViewHover.levelSection == 0) return ScriptPointer;
    if (HoverBarLine >= 0 || HoverStartLine != 0) return kCursorRowWestEast;
    if (HoverGroup != 0 && HoverGroupLabel != 0) return kCursorArrowChoice;
    if (PanelDrag != nullptr) return kCursorArrowChoice;
    return ByEditMode();
}

void UpdateMouseCursor() {
    if (PanelsSetCursor()) return;
    const int32_t choice = ChooseMouseCursor();
    if (choice == kCursorKeepChoice) return;
    // Must precede the table lookup: a negative choice or one at kGuiCursorCount or above would
    // index outside the arrays.
    if (choice == kCursorArrowChoice || choice < 0 || choice >= kGuiCursorCount) {
        SetArrowCursor();
        return;
    }
    SDL_Cursor* cursor = BackingScaleX >= 1.5f ? GuiCursors.highResolution[choice] : GuiCursors.normal[choice];
    // An empty high-resolution slot falls back to the normal cursor of the same row.
    if (cursor == nullptr) cursor = GuiCursors.normal[choice];
    SetCursor(cursor);
}
