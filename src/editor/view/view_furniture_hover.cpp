// The editing view's furniture hover (see view_furniture_hover.h). Main thread only.
#include "editor/view/view_furniture_hover.h"

#include <algorithm>

#include "document/harmonics/frequency_pitch.h"
#include "document/timing/time_text.h"
#include "document/tracks/track_table.h"
#include "document/tracks/track_tempo.h"
#include "editor/view/beat_subdivisions.h"
#include "editor/drag/drag_action.h"
#include "editor/view/editor_scroll_bars.h"
#include "editor/editor_state_routines.h"
#include "editor/hover_status_texts.h"
#include "document/analysis/midi_learn_state.h"
#include "editor/notes/note_waveform_editor.h"
#include "editor/view/pitch_axis_layout.h"
#include "editor/pointer_hover.h"
#include "editor/drag/press_state.h"
#include "editor/view/rulers.h"
#include "editor/view/view_options.h"
#include "editor/view/view_pointer_state.h"
#include "gui/toolkit/lower_band.h"
#include "gui/toolkit/main_view_presence.h"
#include "gui/toolkit/menu_bar_records.h"
#include "gui/toolkit/panel_area.h"
#include "gui/toolkit/popup_menu_state.h"
#include "platform/main_window_slots.h"
#include "platform/message_text.h"
#include "platform/window_changes.h"
#include "gui/toolkit/script_dock_strip.h"
#include "storage/fep_list.h"
#include "audio_io/playback/fep_time_range.h"

// Works out which fixed part of the editing view the pointer is on and records it in ViewHover and
// the shared hover variables. ResetViewHoverState has to run before ViewFurnitureHover, because
// the latter mostly sets flags and reads HoverBarLine and HoverScaleLabel as already cleared.
// ViewFurnitureHover tests the areas in a fixed order and returns at the first that takes the
// pointer, so that order decides what wins where areas overlap. A false result hands the pointer
// on to the editor.
FurnitureHover ViewHover = {};

namespace {

constexpr int32_t kBottomMargin = 40;
constexpr int32_t kBarRulerHeight = 24;
// Covers both bands above ViewTopMargin: the lowest 24 points are the bar ruler, which leaves 18
// for the loop section above it.
constexpr int32_t kRulerBandsHeight = 42;
constexpr int32_t kLowerRulerRow = 18;
constexpr int32_t kLevelRowFrom = 12;
constexpr int32_t kNoKeyboardStrip = 32;

double PixelsPerSecond() { return static_cast<double>(ViewZoomX) * 32.0; }

float TimeAtX(int32_t x) {
    // Positions left of time zero give 0. At zoom 4 with the main area starting at 100, x = 227
    // gives 128 / 128 = 1 s.
    return std::max(0.0f, static_cast<float>((x - MainAreaLeft(true) + 1) / PixelsPerSecond()));
}

// The entry of the list whose rectangle holds the pointer, -1 none.
int32_t LabelAt(const RulerLabelList& list, int32_t x, int32_t y) {
    // Where labels overlap, the one earlier in the list wins.
    for (uint32_t i = 0; i < list.count; ++i) {
        if (PtInRectXY(x, y, list.entries[i].rect)) return static_cast<int32_t>(i);
    }
    return -1;
}

// The loop section's handles, placed inside the visible span.
void LoopSectionHover(int32_t x, const Rect32& area) {
    ViewHover.loopSection = 1;
    float a = -1.0f;
    float b = -1.0f;
    CurrentFepTimeRange(&a, &b);
    const double pps = PixelsPerSecond();
    const double x0 = MainAreaLeft(true);
    const double right = (EditorAreaRight() - x0) / pps;
    const double left = (area.left - x0 + 4) / pps;
    // Pulls both handles into the visible span, so a range running off screen can still be grabbed
    // at the edge. For a range of 2 to 50 s with 10 to 30 s visible, to becomes 30 and from
    // becomes 10. The outer max and min keep from at or before to when the range lies wholly
    // outside.
    const double to = std::max<double>(a, std::min<double>(b, right));
    const double from = std::min(to, std::max<double>(a, left));
    const double t = (x - x0 + 1) / pps;
    // Unlike TimeAtX this is not held at 0, so PointerTime can be negative left of the time
    // origin.
    PointerTime = static_cast<float>(t);
    const double tolerance = 7.0 / pps;
    // The end is tested first, so on a range narrower than the two grab zones the end handle wins.
    // The 7 pixels are about 0.055 s at zoom 4.
    if (t >= to - tolerance && t < to + tolerance) {
        ViewHover.loopTo = 1;
    } else if (t >= from - tolerance && t < from + tolerance) {
        ViewHover.loopFrom = 1;
    } else if (from <= t && t < to) {
        ViewHover.loopRange = 1;
    }
}

}  // namespace

void ResetViewHoverState(int32_t* menuIndex, bool titleBarToo) {
    // The highlight of every closed drop-down's button goes; the last one that was highlighted is told.
    int32_t highlighted = PointerOverMenuBar != 0 ? -1 : -2;
    for (uint32_t i = 0; i < MenuBarCount && i < kMenuBarRecordLimit; ++i) {
        MenuBarMenu& menu = MenuBarMenus[i];
        // An open menu keeps its highlight and hovered item, and it is not reported through
        // menuIndex.
        if (menu.openTime >= 0) continue;
        if (menu.hoverPart != 0) highlighted = static_cast<int32_t>(i);
        menu.hoverPart = 0;
        menu.hoveredItem = -1;
    }
    if (menuIndex != nullptr) *menuIndex = highlighted;
    // The whole struct is replaced below, so the title bar's flags are set aside first and put
    // back unless the caller wants them cleared too.
    const uint8_t titleBar = ViewHover.titleBar;
    uint8_t titleAreas[4];
    std::copy(std::begin(ViewHover.titleAreas), std::end(ViewHover.titleAreas), titleAreas);
    ViewHover = FurnitureHover{};
    if (!titleBarToo) {
        ViewHover.titleBar = titleBar;
        std::copy(std::begin(titleAreas), std::end(titleAreas), ViewHover.titleAreas);
    }
    TimeScrollBarPart = 0;
    PitchScrollBarPart = 0;
    HoverBarLine = -1;
    HoverStartLine = 0;
    // The scale label whose menu is open stays hovered.
    if (!IsPopupMenuOpen()) HoverScaleLabel = -1;
    HoverMarkerLabel = -1;
    WaveformHoverHarmonic = -1;
    ClearStatusReadout();
}

void BarLineHoverStatus(int32_t x) {
    const DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr) return;
    const double denominator = track->timeSigDenominator > 0 ? track->timeSigDenominator : 4;
    // Gives up when bars are drawn too close together to aim at. With a tempo of 120 and a
    // denominator of 4 the left side is zoom x 0.015625, so bar lines stop reacting below a zoom
    // of 1.6.
    if ((30.0 / DLTrackTempo(-1)) * ViewZoomX * 0.25 / denominator < 0.025) return;
    BeatGridEntry entries[kAutoBeatGridEntries];
    if (BuildBeatSubdivisions(entries, kAutoBeatGridEntries, -1, 0.0f) == 0 || ShowBarLines == 0) return;
    // The early returns above leave PointerTime alone; ViewFurnitureHover sets it itself when no
    // bar line was found.
    PointerTime = TimeAtX(x);
    if (track->barCount == 0 || track->tables == nullptr) return;
    const double pps = PixelsPerSecond();
    for (uint32_t i = 0; i < track->barCount; ++i) {
        const double t = track->tables->barLineTimes[i];
        // The zone is half open and the first matching line wins. At zoom 4 a line at 2 s reacts
        // from about 1.945 up to 2.047 s.
        if (!(t - 7.0 / pps <= PointerTime && PointerTime < t + 6.0 / pps)) continue;
        HoverBarLine = static_cast<int32_t>(i);
        // The bar line takes over the status readout, so a note hovered before must not stay
        // marked as the pointer's target.
        HoverNote = -1;
        HoverPart = 0;
        // Starts from an empty readout so that no text from an earlier hover remains beside the
        // bar line's label and time.
        HoverReadout = StatusReadout{{}, {}, {}, {}, {}, 0.0f, 0, -1};
        LoadAppString("MGS_DLbarlineat", HoverReadout.label, kHoverStatusCapacity);
        FormatTimeText(HoverReadout.firstValue, 2, false, static_cast<float>(t));
        PublishStatusReadout();
        return;
    }
}

bool ViewFurnitureHover(int32_t x, int32_t y, int32_t phase, uint32_t /*modifiers*/) {
    // The popup window's and the menu windows' own moves are theirs (gui/popup_menu_commands.cpp).
    if (phase != 3) return true;
    // While a drag or rubber band is running, the furniture must not catch the pointer, or the
    // gesture would stall on crossing it.
    if (DragAction != 0 || RubberBandActive != 0) return false;
    const bool trackCurrent = DLTrackRecord(-1) != nullptr;
    const bool fepShown = trackCurrent || FepListEntryAt(-1) != nullptr;
    if (fepShown) {
        ScrollBarHover(x, y);
        // The scroll bars come before the bands and the keyboard, so they win wherever they
        // overlap them.
        if (TimeScrollBarPart != 0 || PitchScrollBarPart != 0) return true;
    }
    Rect32 client{};
    GetClientRect(kEditingViewHandle, &client);
    if (trackCurrent && y >= client.bottom - kBottomMargin) {
        ViewHover.levelSection = 1;
        // Labels reach down to 18 points below the band's top while the level row starts at 12, so
        // in the 6 points between both a label and levelRow can be set.
        if (y < LowerBandRect.top + kLowerRulerRow && HoverBarLine < 0) HoverScaleLabel = LabelAt(ScaleRowLabels, x, y);
        if (y >= LowerBandRect.top + kLevelRowFrom && y < TimeScrollBarRect.top) ViewHover.levelRow = 1;
        if (HoverBarLine < 0 && HoverScaleLabel < 0) {
            ViewHover.topSection = 1;
            PointerTime = TimeAtX(x);
        }
        ClearTransientCursor();
        return true;
    }
    const Rect32 area = ViewRectInsidePanels(client);
    if (trackCurrent && x >= area.left && x < area.right) {
        // With ViewTopMargin at 100, y from 76 to 99 is the bar ruler and 58 to 75 the loop
        // section.
        if (y >= ViewTopMargin - kBarRulerHeight && y < ViewTopMargin) {
            BarLineHoverStatus(x);
            // Bar lines come before marker labels: a label is looked up when no line is within
            // reach.
            if (HoverBarLine < 0) {
                HoverMarkerLabel = LabelAt(MarkerLabels, x, y);
                if (HoverMarkerLabel < 0) ViewHover.topSection = 1;
                PointerTime = TimeAtX(x);
            }
            ClearTransientCursor();
            return true;
        }
        if (y >= ViewTopMargin - kRulerBandsHeight && y < ViewTopMargin - kBarRulerHeight) {
            LoopSectionHover(x, area);
            ClearTransientCursor();
            return true;
        }
    }
    // With the keyboard hidden, a strip of 32 points at the left edge still acts as the keyboard.
    const int32_t keyboardRight = ShowKeyboard != 0 ? MainAreaLeft(false) : area.left + kNoKeyboardStrip;
    if (trackCurrent && y >= ViewTopMargin && y < LowerBandRect.top && x >= area.left && x < keyboardRight) {
        ViewHover.keyboard = 1;
        const float f = YToFreq(y, PitchAxisLayout());
        // A frequency of zero or less has no pitch, so PointerPitch then keeps its previous value.
        if (f > 0.0f) PointerPitch = FreqToPitch(f, 440.0f);
        return true;
    }
    // While MIDI learn is active the rest of the view is swallowed here, but the scroll bars,
    // rulers and keyboard above still respond.
    if (IsMidiLearnActive()) return true;
    if (!trackCurrent) {
        Rect32 buttons{};
        EmptyViewButtonsRect(&buttons, false);
        if (PtInRectXY(x, y, buttons)) {
            ViewHover.openButton = 1;
            return true;
        }
        // Rect32 is filled as top, left, bottom, right. The record button is 65 points wide and
        // ends 15 points left of the open button: with that one starting at 487, it spans 407 to
        // 472.
        const Rect32 record{buttons.top, buttons.left - 80, buttons.bottom, buttons.left - 15};
        if (PtInRectXY(x, y, record)) {
            ViewHover.recordButton = 1;
            return true;
        }
    }
    if (WaveformEditorShowing() && PtInRectXY(x, y, WaveformEditorRect)) return WaveformEditorHover(x, y);
    // The strip is as tall as DockAreaHeight, so with a height of 0 the range is empty and never
    // matches.
    if (y >= ViewTopMargin - kRulerBandsHeight - static_cast<int32_t>(DockAreaHeight) &&
        y < ViewTopMargin - kRulerBandsHeight) {
        ViewHover.scriptStrip = 1;
        ClearTransientCursor();
        return true;
    }
    // A current track stands for a current Fep whose document is loaded.
    const FepListEntry* entry = FepListEntryAt(-1);
    // Without a loaded document there are no notes to look at, so the pointer counts as taken.
    if (!trackCurrent || (entry != nullptr && entry->track < 0)) return true;
    // The play button is not drawn in this view, so the pointer is never over it.
    return false;
}

void EmptyViewButtonsRect(Rect32* rect, bool large) {
    if (rect == nullptr) return;
    Rect32 client{};
    GetClientRect(kEditingViewHandle, &client);
    const Rect32 area = ViewRectInsidePanels(client);
    const int32_t cx = (area.left + area.right) / 2;
    const int32_t top = ViewTopMargin - kRulerBandsHeight;
    // An empty LowerBandRect cannot mark the bottom of the editing area, so the window's bottom
    // margin of 40 stands in for it.
    const int32_t bottom = LowerBandRect.bottom > LowerBandRect.top ? LowerBandRect.top : client.bottom - kBottomMargin;
    const int32_t cy = (top + bottom) / 2;
    *rect = Rect32{cy - 37, cx - 13, cy + (large ? 91 : 38), cx + (large ? 243 : 137)};
}

bool IsMouseInsideView() { return PointerInView != 0; }
