// The Feps panel's pointer reactions (see fep_list_panel_events.h). Main task, side-panel mutex released.
#include "gui/fep_list_panel_events.h"

#include <algorithm>

#include "document/feps/fep_view_hooks.h"
#include "document/selection/edit_lock.h"
#include "document/feps/fepple_kind.h"
#include "document/feps/fep_list_move.h"
#include "document/feps/fep_loading.h"
#include "document/feps/fep_name_kinds.h"
#include "document/tracks/layer_panel_marks.h"
#include "document/panel_refresh.h"
#include "document/tracks/track_table.h"
#include "editor/side_panels.h"
#include "editor/view/view_after_restore.h"
#include "gui/fep_list_panel.h"
#include "gui/popup_menu.h"
#include "gui/toolkit/popup_menu_tables.h"
#include "gui/side_panel_pointer.h"
#include "platform/key_codes.h"
#include "platform/key_state.h"
#include "platform/mutex.h"
#include "storage/fep_list.h"
#include "storage/fep_list_locks.h"
#include "storage/fep_list_lookup.h"

namespace {

// Turns pointer events on the panel's rows into marks, menus, drags and activations.
// FepListPanelRowEvent resolves the id to a list index and cut, then picks a reaction by the
// entry's code: FepClick for Feps, LayerNameEvent for layers, StartRowDrag for plain presses on
// either. Fep marks are a flag bit in FepListEntries, changed under FepListMutex with
// FepListAnchor as the fixed end of ranges; layer marks have their own anchor and change under the
// edit lock. Clicking a Fep drops the layer marks and pressing a layer drops the Fep marks.
// FepListPanelDropReorder ends a drag by moving the entry.
bool ControlHeld() { return IsKeyDown(kVirtualKeyControl, false) != 0; }
bool ShiftHeld() { return IsKeyDown(kVirtualKeyShift, false) != 0; }

bool Marked(int32_t index) { return (FepListEntries[index].flags & kFepMarked) != 0; }
// Touches the kFepMarked bit alone, since the same word holds other flags. The cast is needed
// because the bit operations promote to int.
void SetMark(int32_t index, bool on) {
    uint16_t& flags = FepListEntries[index].flags;
    flags = static_cast<uint16_t>(on ? (flags | kFepMarked) : (flags & ~kFepMarked));
}

// Needs both the lookup's answer and its output flag; MarkFeps leaves the marks of such rows alone
// in its loops.
bool Classic(int32_t index) {
    bool classic = false;
    return FepListIsBuiltInPalette(index, &classic, false) && classic;
}

uint32_t MarkedCount() {
    uint32_t count = 0;
    for (uint32_t i = 0; i < FepListCount; ++i) count += Marked(static_cast<int32_t>(i)) ? 1 : 0;
    return count;
}

void ClearFepMarks() {
    for (uint32_t i = 0; i < FepListCount; ++i) SetMark(static_cast<int32_t>(i), false);
}

bool Finished(int32_t index) {
    const uint8_t state = FepListEntries[index].fepperState;
    return state == kFepperStateFinished || state == kFepperStateFinishedToo;
}

// A row drag of the pressed row, under the side-panel mutex.
int32_t StartRowDrag(int32_t x, int32_t y, uint64_t panelSerial, uint64_t rowId, uint64_t childId, uint32_t rowType,
                     const PanelEntry* entry) {
    // Answers 0 without a drag when the lock order check refuses the mutex; FepListPanelRowEvent
    // passes that 0 on, while LayerNameEvent ignores it.
    if (!MutexOrderAllows(&SidePanelsMutex)) return 0;
    SidePanelsLock();
    BeginPanelDrag(kPanelDragRow, x, y, 0.0f, panelSerial, rowId, childId, entry, rowType);
    ReleaseMutex(&SidePanelsMutex);
    return 1;
}

// Step 3 of a Fep click: the marks (the FepList lock is held and released here).
void MarkFeps(int32_t index, bool secondary, bool control, bool shift) {
    // A click without modifiers moves the anchor to the clicked row. With a modifier the anchor
    // stays while marks exist, and otherwise starts at the current Fep: with CurrentFep 2 and
    // nothing marked, a Shift click on 5 marks 2 to 5.
    if (!control && !shift) {
        FepListAnchor = index;
    } else if (MarkedCount() == 0) {
        FepListAnchor = CurrentFep >= 0 ? CurrentFep : index;
    }
    if (!shift) {
        // A secondary click on a marked Fep keeps the marks for its menu.
        if (Finished(index) && !(secondary && Marked(index))) {
            if (control) {
                // The first Control click takes the current Fep into the selection: with
                // CurrentFep 2 and no marks, Control on 5 leaves both 2 and 5 marked.
                if (FepListAnchor == CurrentFep && CurrentFep != index && CurrentFep >= 0) SetMark(CurrentFep, true);
            } else {
                // A plain click leaves the clicked row as the one mark among rows that are not
                // Classic, or clears it if it was already alone. With 1, 3 and 5 marked, a click
                // on 3 counts 3, clears 1 and 5, then clears 3 so that the final toggle sets it
                // again. With just 3 marked the count is 1 and the toggle turns it off.
                uint32_t marked = 0;
                for (uint32_t i = 0; i < FepListCount; ++i) {
                    const int32_t other = static_cast<int32_t>(i);
                    if (Classic(other) || !Marked(other)) continue;
                    ++marked;
                    if (other != index) SetMark(other, false);
                }
                if (marked >= 2) SetMark(index, false);
            }
            SetMark(index, !Marked(index));
        }
    } else if (FepListAnchor >= 0 && FepListAnchor < static_cast<int32_t>(FepListCount)) {
        const int32_t first = std::min(FepListAnchor, index);
        const int32_t last = std::max(FepListAnchor, index);
        for (int32_t i = first; i <= last; ++i) {
            if (!Classic(i)) SetMark(i, true);
        }
    }
    // The menu is chosen from the marks as they stand after this click, and the count is read
    // before the lock goes. Both ways out release FepListMutex, so the caller must not release it
    // again.
    if (secondary) {
        const uint32_t menu = MarkedCount() >= 2 ? PopupFepListSelection : PopupFep;
        ReleaseMutex(&FepListMutex);
        OpenPopupMenu(menu, -1, -1, static_cast<uint64_t>(index), 0);
        return;
    }
    ReleaseMutex(&FepListMutex);
    RequestPanelRefresh();
}

// Takes FepListMutex and gives it up on one of two paths: MarkFeps releases it when the click
// changes marks, and this method releases it before activating or unloading. Whatever the click
// did, the answer is 1.
int32_t FepClick(int32_t index, bool secondClick, bool secondary) {
    LockFepList();
    AllLayersClearPicked();
    const bool control = ControlHeld();
    const bool shift = ShiftHeld();
    const FepListEntry& entry = FepListEntries[index];
    // These facts are copied into locals because the entry reference is meant for use under the
    // lock, while the decisions below come after its release.
    const bool loaded = entry.track >= 0;
    const bool current = index == CurrentFep;
    // The value 0 stands for the Fep itself: this method activates with 0, and a cut row activates
    // with cut + 1. A current Fep that shows one of its cuts therefore counts as not showing
    // itself, and a click returns to it.
    const bool showsItself = current && entry.currentCut == 0;
    // A first plain click marks when the Fep is neither current nor loaded, or is already on show.
    // A loaded Fep in the background is activated by that first click, and an unloaded one waits
    // for the second.
    if (secondary || control || shift || (!secondClick && ((!current && !loaded) || showsItself))) {
        MarkFeps(index, secondary, control, shift);
        return 1;
    }
    ClearFepMarks();
    const bool finished = Finished(index);
    ReleaseMutex(&FepListMutex);
    if (finished) {
        // A second click closes a loaded Fep, unless the first click has just brought it forward.
        // For a loaded background Fep, the first click sets ActivatedFepWasLoaded and activates
        // it; the second finds the flag, resets it and keeps the Fep open. The next double click
        // finds it on show, so its first click marks and its second unloads.
        if (secondClick && loaded) {
            const bool keep = ActivatedFepWasLoaded;
            ActivatedFepWasLoaded = false;
            if (!keep) FepUnload(index, 0, 1);
        } else if (!showsItself) {
            ActivatedFepWasLoaded = loaded;
            FepViewActivate(index, 0, 0);
        }
    }
    RequestPanelRefresh();
    return 1;
}

// Code 21 on a layer row of the Fep at index.
int32_t LayerNameEvent(int32_t x, int32_t y, bool secondClick, bool secondary, bool release, uint64_t panelSerial,
                       int32_t index, uint32_t fepId, int32_t layer, const PanelEntry* entry) {
    const int32_t track = FepListEntries[index].track;
    const DLTrack* record = DLTrackRecord(track);
    // The row may describe a document that has changed since it was drawn, so the layer is checked
    // against the record. A failed check still counts as handled, and the casts below rely on a
    // layer that is not negative.
    if (record == nullptr || layer < 0 || layer >= record->layerCount) return 1;
    const uint32_t k = static_cast<uint32_t>(layer);
    const bool plain = !secondClick && !secondary && !release;
    if (release) {
        if (secondClick || secondary) return 1;
        EditLock();
        // A plain press on a marked layer leaves a larger selection whole so that a drag can carry
        // it; the narrowing waits until here. With layers 1, 2 and 3 marked, pressing 2 changes
        // nothing and releasing it leaves 2 alone.
        if (LayerDeselectOnRelease) {
            LayersClearPicked(track);
            LayerTogglePicked(track, k, false);
        }
        EditUnlock();
    } else {
        const bool control = ControlHeld();
        const bool shift = ShiftHeld();
        // The list lock is released before the edit lock is taken, so the two are not nested here.
        LockFepList();
        ClearFepMarks();
        ReleaseMutex(&FepListMutex);
        EditLock();
        // Extending needs an anchor in the same Fep and at least one mark still there. Otherwise
        // the pressed layer becomes the anchor, so a Shift press then covers that layer alone, and
        // marks in a different Fep are dropped first.
        const bool extend = (control || shift) && LayerAnchorFepId == fepId && LayersAnyPicked(track);
        if (!extend) {
            if (LayerAnchorFepId != fepId) AllLayersClearPicked();
            LayerAnchorFepId = fepId;
            LayerAnchorLayer = layer;
        }
        if (shift) {
            // Shift wins over Control when both are held. The range works in either direction:
            // anchor 4 and a press on 1 give 1 to 4.
            const int32_t first = std::min(LayerAnchorLayer, layer);
            const int32_t last = std::max(LayerAnchorLayer, layer);
            for (int32_t i = std::max(0, first); i <= last; ++i) LayerTogglePicked(track, static_cast<uint32_t>(i), false);
        } else if (secondary && LayerIsPicked(track, k)) {
            // The selection stays for the layer's menu.
        } else if (control) {
            LayerTogglePicked(track, k, true);
        } else {
            const bool wasMarked = LayerIsPicked(track, k);
            LayerDeselectOnRelease = wasMarked;
            if (!wasMarked) {
                LayersClearPicked(track);
                LayerTogglePicked(track, k, false);
            } else {
                uint32_t marked = 0;
                for (uint32_t i = 0; i < record->layerCount; ++i) marked += LayerIsPicked(track, i) ? 1 : 0;
                if (marked < 2) LayerTogglePicked(track, k, true);
            }
        }
        EditUnlock();
    }
    if (LayerIsPicked(track, k)) RefreshPointerStatus();
    RequestPanelRefresh();
    // The drag starts after the edit lock is released, as StartRowDrag takes the side-panel mutex.
    if (plain) StartRowDrag(x, y, panelSerial, fepId, k, kFepLayerRowType, entry);
    return 1;
}

}  // namespace

int32_t FepListPanelRowEvent(int32_t x, int32_t y, bool secondClick, bool secondary, bool release, uint64_t panelSerial,
                             uint32_t fepId, int64_t childId, const PanelEntry* entry) {
    if (entry == nullptr) return 0;
    int32_t index = -1;
    int32_t cut = -1;
    FepListFindById(fepId, &index, &cut);
    // An id that is no longer in the list answers 0, as does a null entry; recognised rows mostly
    // answer 1 even when nothing happens.
    if (index < 0) return 0;
    const bool plain = !secondClick && !secondary && !release;
    switch (entry->controlId) {
        case kFepCodeCutName:
            if (childId == -1 || release || cut < 0) return 1;
            if (secondary) {
                OpenPopupMenu(PopupFepCut, -1, -1, static_cast<uint64_t>(index), static_cast<uint32_t>(cut));
            } else if (!secondClick) {
                // Cuts are passed on counting from 1, because 0 selects the Fep itself: cut 0 is
                // activated as 1.
                FepViewActivate(index, cut + 1, 0);
            }
            return 1;
        case kFepCodeMenu:
        case kFepCodeCutMenu:
            // The menu buttons act on the first press, with the menu placed at the entry's left
            // edge, 8 below its top.
            if (secondClick || release) return 1;
            if (entry->controlId == kFepCodeMenu) {
                OpenPopupMenu(PopupFep, entry->rect.left, entry->rect.top + 8, static_cast<uint64_t>(index), 0);
            } else if (cut >= 0) {
                OpenPopupMenu(PopupFepCut, entry->rect.left, entry->rect.top + 8, static_cast<uint64_t>(index),
                              static_cast<uint32_t>(cut));
            }
            return 1;
        case kFepCodeFeppleIcon:
            if (cut < 0) return 1;
            LockFepList();
            DLKeepFepple(index, cut);
            ReleaseMutex(&FepListMutex);
            RequestPanelRefresh();
            return 1;
        case kFepCodeName:
        case kFepCodeTempo:
        case kFepCodeDuration:
        case kFepCodeTimeLeft:
            if (cut >= 0) return 1;
            // UINT64_MAX is the unsigned form of the child id -1 that a Fep row carries, whereas a
            // layer row's drag passes its layer index.
            if (plain) return StartRowDrag(x, y, panelSerial, fepId, UINT64_MAX, kFepRowType, entry);
            return FepClick(index, secondClick, secondary);
        case kFepCodeLayerName:
            if (cut >= 0) return 1;
            // A child id of -1 becomes layer -1, which LayerNameEvent's range check turns away.
            return LayerNameEvent(x, y, secondClick, secondary, release, panelSerial, index, fepId,
                                  static_cast<int32_t>(childId), entry);
        default:
            return 1;
    }
}

int32_t FepListNewFepButton(int32_t /*x*/, int32_t /*y*/, bool /*doubleClick*/, bool secondary, bool release,
                            const PanelEntry* entry) {
    // Acting on the press alone keeps the release of the same click from creating a second Fep.
    if (release || entry == nullptr) return 1;
    if (secondary) {
        OpenPopupMenu(PopupFepListPanel, -1, -1, 0, 0);
    } else if (entry->controlId == kFepCodeNewFep) {
        FepCreate(nullptr, 1, 0, 0);
    }
    return 1;
}

void FepListPanelDropReorder(uint32_t sourceId, uint32_t targetId, uint32_t side) {
    if (side == 1 || sourceId == targetId) return;
    int32_t source = -1;
    int32_t sourceCut = -1;
    int32_t target = -1;
    int32_t targetCut = -1;
    // Both lookups and the move share one hold of the lock, so the indices cannot go stale in
    // between.
    LockFepList();
    FepListFindById(sourceId, &source, &sourceCut);
    FepListFindById(targetId, &target, &targetCut);
    if (source < 0 || target < 0 || sourceCut != -1 || targetCut != -1 || source == target) {
        ReleaseMutex(&FepListMutex);
        return;
    }
    // The target becomes the index the source ends up at, allowing for the gap it leaves. In A B C
    // D, dropping A above C turns target 2 into 1 and gives B A C D; dropping D below B turns
    // target 1 into 2 and gives A B D C. The result can equal the source, as when A is dropped
    // above B.
    if (target > source && side == 2) --target;
    if (target < source && side == 3) ++target;
    FepListMoveFep(0, target, source, 0);
    ReleaseMutex(&FepListMutex);
    RequestPanelRefresh();
}
