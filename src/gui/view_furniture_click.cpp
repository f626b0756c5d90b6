// Button presses on the editing view's furniture (see view_furniture_click.h). Main thread only.
#include "gui/view_furniture_click.h"

#include <algorithm>

#include "audio_io/input_layers/input_layer_commands.h"
#include "audio_io/playback/transport.h"
#include "document/notes/note_set.h"
#include "document/selection/selection.h"
#include "document/tracks/track_table.h"
#include "editor/editor_mouse_down.h"
#include "editor/view/editor_scroll_bars.h"
#include "document/analysis/midi_learn_state.h"
#include "editor/notes/note_group_hover.h"
#include "editor/notes/note_waveform_editor.h"
#include "editor/pointer_hover.h"
#include "editor/drag/press_state.h"
#include "editor/view/rulers.h"
#include "editor/view/scale_markers.h"
#include "editor/view/time_grid_snap.h"
#include "editor/view/view_furniture_hover.h"
#include "editor/view/view_pointer_state.h"
#include "gui/key_scale_menu.h"
#include "gui/menu_bar_tracking.h"
#include "gui/popup_menu.h"
#include "gui/toolkit/popup_menu_tables.h"
#include "gui/side_panel_pointer.h"
#include "platform/clocks.h"
#include "document/document_changes.h"
#include "storage/fep_list.h"

namespace {

// The editor key code of the File menu's Open, which the empty view's Open button asks for.
constexpr int32_t kOpenFileKeyCode = 15;

}  // namespace

// Offers a press to one part of the view after another and stops at the first that takes it. The
// order is the priority: menu bar, open popup and side panels come before labels, rulers, scroll
// bars, the empty view's buttons, the waveform editor and the play button. Past the first three,
// the target comes mostly from hover state that must already be up to date, not from x and y. True
// means the press is used up; false leaves it to the caller. Any phase but 3 is refused untouched.
bool ViewFurnitureClick(int32_t x, int32_t y, bool doubleClick, bool secondary, int32_t phase) {
    if (phase != 3) return false;
    if (MenuBarButtonEvent(x, y, GetTime100ths(), false, kMainViewKind)) return true;
    // A press that closes a popup does nothing else, so it cannot also act on what lay beneath the
    // menu.
    if (ClosePopupMenu()) {
        HoverScaleLabel = -1;
        return true;
    }
    if (PanelsOnMouseButton(x, y, doubleClick, secondary, false)) return true;
    if (HoverScaleLabel >= 0 && static_cast<uint32_t>(HoverScaleLabel) < ScaleRowLabels.count) {
        const Rect32 label = ScaleRowLabels.entries[HoverScaleLabel].rect;
        // Selected before the menu is prepared and opened, so both steps already find the pressed
        // marker in place.
        SelectedScaleMarker = HoverScaleLabel;
        PrepareKeyScaleMenu();
        OpenPopupMenu(PopupKeyScale, label.left + 32, label.top - 18, 0, 0);
        return true;
    }
    const double pps = static_cast<double>(ViewZoomX) * 32.0;
    if (secondary && (ViewHover.topSection != 0 || HoverMarkerLabel >= 0)) {
        // Turns the pixel into a time, not below 0. With ViewZoomX at 2 a unit of time is 64
        // pixels, so x 127 pixels right of the area's left edge gives 128 / 64 = 2.
        PointerTime = std::max(0.0f, static_cast<float>((x - MainAreaLeft(true) + 1) / pps));
    }
    if (HoverMarkerLabel >= 0) {
        if (secondary && static_cast<uint32_t>(HoverMarkerLabel) < MarkerLabels.count) {
            const RulerLabel& label = MarkerLabels.entries[HoverMarkerLabel];
            OpenPopupMenu(PopupMarker, label.rect.left, label.rect.top - 18, static_cast<uint64_t>(label.id), 0);
        }
        // A primary press on a marker label is used up as well, though it opens no menu.
        return true;
    }
    if (secondary && ViewHover.topSection != 0) {
        // Snapping works on a copy, so PointerTime keeps the exact position.
        float t = PointerTime;
        SnapTimeToGrid(&t, 0, true, -1, nullptr, false);
        NoteSelectionClear(kClearCollapseRange, kClearRefresh, kClearKeepEffectEdit);
        // Start and end get the same time, which leaves a range of zero length at the snapped
        // point.
        if (NoteSelectionSet != nullptr) NoteSelectionSet->start = NoteSelectionSet->end = std::max(0.0f, t);
        OpenPopupMenu(PopupMarkers, -1, -1, 0, 0);
        return true;
    }
    // The window manager draws the title bar and moves the window: the view has no title bar to press.
    if (TimeScrollBarPart != 0) {
        ScrollBarClick(kTimeScrollBar, TimeScrollBarPart);
        return true;
    }
    if (PitchScrollBarPart != 0) {
        ScrollBarClick(kPitchScrollBar, PitchScrollBarPart);
        return true;
    }
    const bool empty = DLTrackRecord(-1) == nullptr && !IsMidiLearnActive();
    if (empty && ViewHover.openButton != 0) {
        AnnounceDocumentChange({DocumentChange::ApplicationKeyCommand, -1, -1, kOpenFileKeyCode});
        return true;
    }
    if (empty && ViewHover.recordButton != 0) {
        DLRecordInputLayers();
        return true;
    }
    if (WaveformHoverHarmonic >= 0 && WaveformEditorShowing()) {
        WaveformEditorClick(x, y);
        return true;
    }
    const FepListEntry* entry = FepListEntryAt(-1);
    // The current entry exists but has no track yet, so the press is swallowed before it can reach
    // the editor.
    if (entry != nullptr && entry->track < 0) return true;
    // Leaves before the playback stop below, so pressing the keyboard or its grip does not
    // interrupt playback here.
    if (ViewHover.keyboard != 0 || ViewHover.keyboardGrip != 0) return false;
    if (ViewHover.playButton != 0) {
        if (DLIsPlayingMain()) {
            DLStopPlayback(true, false);
        } else {
            DLTogglePlayback(false, nullptr, -1.0f, -1.0f);
        }
        return true;
    }
    const bool sections = ViewHover.loopSection != 0 || ViewHover.topSection != 0;
    // Presses on the loop or top section, or on a hovered group's label, skip this call; the press
    // goes on to the caller either way.
    if (!sections && !(HoverGroup != 0 && HoverGroupLabel != 0)) DLStopPlaybackAfterEdit(false);
    return false;
}
