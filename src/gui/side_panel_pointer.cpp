// The side panels' pointer handling (see side_panel_pointer.h): hover, clicks handed to the panels'
// owners on copies, the title's drag-or-toggle, the wheel, animated scrolling and the slider drag.
// Main task; takes the side-panel mutex (editor/side_panels.h) and releases it around content handlers.
#include "gui/side_panel_pointer.h"

#include <algorithm>
#include <cstdlib>
#include <variant>

#include "audio_io/input_layers/input_panel.h"
#include "audio_io/input_layers/input_panel_rows.h"
#include "audio_io/input_layers/learn_slider_entries.h"
#include "audio_io/input_layers/midi_learn.h"
#include "document/analysis/midi_learn_state.h"
#include "document/feps/fep_cuts.h"
#include "document/feps/fep_view_state.h"
#include "document/tracks/track_table.h"
#include "editor/drag/drag_action.h"
#include "gui/toolkit/main_view_presence.h"
#include "editor/drag/drag_by_kind.h"
#include "editor/drag/drag_callbacks.h"
#include "editor/view/view_geometry.h"
#include "document/layers_panel_add_list.h"
#include "gui/layers_panel_build.h"
#include "gui/layers_panel_clicks.h"
#include "editor/side_panels.h"
#include "gui/fep_list_panel.h"
#include "gui/fep_list_panel_events.h"
#include "gui/fep_row_drop.h"
#include "gui/fep_scripts_panel_rows.h"
#include "gui/input_panel_clicks.h"
#include "gui/panel_docking.h"
#include "gui/panel_hover_fades.h"
#include "gui/panel_hover_preview.h"
#include "gui/panel_layout.h"
#include "gui/toolkit/panel_area.h"
#include "gui/toolkit/panel_lookups.h"
#include "gui/side_panel_drawing.h"
#include "gui/toolkit/panel_refresh_request.h"
#include "gui/toolkit/view_rects.h"
#include "platform/clocks.h"
#include "platform/key_state.h"
#include "platform/mutex.h"
#include "platform/window_changes.h"
#include "document/tracks/layer_operations.h"
#include "render/effects/effect_key.h"
#include "scripting/host/fep_scripts_panel.h"
#include "gui/palette_drops.h"
#include "document/effects/palette_entry.h"
#include "gui/palette_panels.h"
#include "gui/palette_row_events.h"
#include "sounds/panel_row_types.h"
#include "sounds/sound_lookup.h"
#include "storage/fep_list_lookup.h"

namespace {

constexpr uint16_t kEntryDisabled = 4;
constexpr uint16_t kEntryNoKnob = 64;
constexpr uint16_t kEntryActsAsIcon = 128;
// The panel's own icon in its header toggles it open or collapsed.
constexpr uint32_t kPanelIconControl = 36;
// The hovered parts of a scroll bar.
constexpr uint32_t kScrollThumb = 1;
constexpr uint32_t kScrollAbove = 4;
constexpr uint32_t kScrollBelow = 5;
constexpr int32_t kKnobReach = 5;
constexpr int32_t kRowsBelowContent = 10;
constexpr int32_t kChildrenBelowContent = 8;
// Row expanders (icon control ids).
constexpr uint32_t kFirstExpander = 37;
constexpr uint32_t kLastExpander = 42;
// The editor's panel drag (BeginEditorDragByKind's kind 16, drag action 32).
constexpr uint32_t kEditorPanelDragKind = 16;

// The editor's drag callbacks while the panel drag runs: the panel follows the pointer and ends its drag
// at the release before the editor ends the drag action. A drag the panel handed on (a move of the notes
// it made) runs the editor's steps.
void PanelDragMoved() {
    if (DragAction != kDragPanel) {
        EditorDragMove();
        return;
    }
    XYPoint pointer{};
    GetMouse(&pointer);
    PanelDragTrack(pointer.x, pointer.y);
}

void PanelDragReleased() {
    if (DragAction == kDragPanel && !DragCancelled) EndPanelDrag(false);
    EndDragAction();
}

// The hover help id the last move left (the hovered entry's label, or the hovered panel's name), and
// whether that move found the pointer over a panel's header, content or scroll bar.
std::u16string HoverHelpId;
bool PointerOverAPanel = false;

void ClearRowHover(PanelItem& row) {
    row.flags &= static_cast<uint16_t>(~kRowPointerOver);
    for (PanelEntry& entry : row.entries) {
        entry.flags &= static_cast<uint16_t>(~kEntryHovered);
        entry.hoveredPart = 0;
    }
    for (PanelItem& child : row.children) ClearRowHover(child);
}

void ResetPanelHover() {
    for (GuiPanel& panel : GuiPanels) {
        const bool was = (panel.flags & (kPanelPointerOverHeader | kPanelPointerOverContent)) != 0 ||
                         panel.verticalScroll.hoveredPart != 0;
        panel.flags = static_cast<uint16_t>(was ? (panel.flags | kPanelPointerWasOver) : (panel.flags & ~kPanelPointerWasOver));
        panel.flags &= static_cast<uint16_t>(~(kPanelPointerOverHeader | kPanelPointerOverContent));
        panel.verticalScroll.hoveredPart = 0;
        ClearRowHover(panel.header);
        for (PanelItem& row : panel.rows) ClearRowHover(row);
    }
}

void HoverEntries(PanelItem& row, int32_t x, int32_t y) {
    for (PanelEntry& entry : row.entries) {
        if ((entry.flags & kEntryDisabled) != 0 || !PtInRectXY(x, y, entry.rect)) continue;
        entry.flags |= kEntryHovered;
        HoverHelpId = entry.label.substr(0, 64);
        if (entry.kind != kEntrySlider) continue;
        const SliderGeometry geometry = SliderGeometryOf(entry);
        if ((entry.flags & kEntryNoKnob) == 0 && std::abs(x - geometry.knobCentre) <= kKnobReach) {
            entry.hoveredPart = kSliderKnob;
        } else {
            entry.hoveredPart = x < geometry.knobCentre ? kSliderLeft : kSliderRight;
        }
    }
}

// Marks the row (or its hovered child) and the entries under the pointer; true when the row is hovered.
bool HoverRow(const GuiPanel& panel, PanelItem& row, int32_t x, int32_t y) {
    if ((row.flags & kRowDisabled) != 0 || !PtInRectXY(x, y, row.rect)) return false;
    row.flags |= kRowPointerOver;
    if ((row.flags & kRowCollapsed) == 0) {
        for (PanelItem& child : row.children) {
            if ((child.flags & kRowDisabled) != 0) continue;
            if (child.rect.bottom >= panel.contentRect.bottom + kChildrenBelowContent) break;
            if (!PtInRectXY(x, y, child.rect)) continue;
            child.flags |= kRowPointerOver;
            HoverEntries(child, x, y);
            return true;
        }
    }
    HoverEntries(row, x, y);
    return true;
}

bool OverScrollBar(GuiPanel& panel, int32_t x, int32_t y) {
    Rect32 track{};
    Rect32 thumb{};
    if (!PanelScrollBarRects(panel, GetTickCount(), &track, &thumb) || !PtInRectXY(x, y, track)) return false;
    if (y < thumb.top) {
        panel.verticalScroll.hoveredPart = kScrollAbove;
    } else if (y >= thumb.bottom) {
        panel.verticalScroll.hoveredPart = kScrollBelow;
    } else {
        panel.verticalScroll.hoveredPart = kScrollThumb;
    }
    return true;
}

GuiPanel* HoveredPanel() {
    for (GuiPanel& panel : GuiPanels) {
        if (!PanelShown(panel)) continue;
        if ((panel.flags & (kPanelPointerOverHeader | kPanelPointerOverContent)) != 0) return &panel;
        if (panel.verticalScroll.hoveredPart != 0) return &panel;
    }
    return nullptr;
}

// The hovered row of the list (its hovered child when it has one).
PanelItem* HoveredRow(std::vector<PanelItem>& rows) {
    for (PanelItem& row : rows) {
        if ((row.flags & kRowPointerOver) == 0) continue;
        for (PanelItem& child : row.children) {
            if ((child.flags & kRowPointerOver) != 0) return &child;
        }
        return &row;
    }
    return nullptr;
}

PanelEntry* HoveredEntry(PanelItem& row) {
    for (PanelEntry& entry : row.entries) {
        if ((entry.flags & kEntryHovered) != 0) return &entry;
    }
    return nullptr;
}

int32_t ContentHeight(const GuiPanel& panel) {
    int32_t height = 0;
    for (const PanelItem& row : panel.rows) {
        height += PanelEntryHeight(&row);
        if ((row.flags & kRowCollapsed) != 0) continue;
        for (const PanelItem& child : row.children) height += PanelEntryHeight(&child);
    }
    return height;
}

// Hands a content click to the row's owner with the mutex released, then writes back the row flags the
// handler set on the copy to the live row (found again by its reference).
void ContentClick(int32_t x, int32_t y, bool doubleClick, bool contextPress, bool release, PanelItem* row,
                  PanelEntry* entry) {
    const PanelReference reference = PanelEntryRef(row);
    const uint32_t type = row->type;
    PanelEntryCopy copy;
    CopyPanelEntry(&copy, entry);
    ReleaseMutex(&SidePanelsMutex);
    switch (type) {
        case kPaletteItemRow:
            PaletteRowOnClick(x, y, doubleClick, contextPress, release, reference.panelSerial, reference.rowId,
                              reference.childId, &copy.entry);
            break;
        case kPaletteGroupRow:
            PaletteGroupOnClick(x, y, doubleClick, contextPress, release, reference.panelSerial, reference.rowId,
                                reference.childId, &copy.entry);
            break;
        case kFepRowType:
            FepListPanelRowEvent(x, y, doubleClick, contextPress, release, reference.panelSerial,
                                 static_cast<uint32_t>(reference.rowId), -1, &copy.entry);
            break;
        case kFepCutRowType:
            FepListPanelRowEvent(x, y, doubleClick, contextPress, release, reference.panelSerial,
                                 static_cast<uint32_t>(reference.childId), static_cast<int64_t>(reference.childId),
                                 &copy.entry);
            break;
        case kFepLayerRowType:
            FepListPanelRowEvent(x, y, doubleClick, contextPress, release, reference.panelSerial,
                                 static_cast<uint32_t>(reference.rowId), static_cast<int64_t>(reference.childId),
                                 &copy.entry);
            break;
        case 7:
        case 8:
            InstrumentsPanelOnClick(x, y, doubleClick, contextPress, release, reference.panelSerial, reference.rowId,
                                    reference.childId, &copy.entry);
            break;
        case kInputPanelRowType:
            InputPanelOnClick(x, y, doubleClick, contextPress, release, reference.rowId, reference.childId,
                              copy.entry.controlId);
            break;
        case kFepScriptsRowScript:
        case kFepScriptsRowCategory:
            FepScriptsPanelContentClick(doubleClick, contextPress, release, type,
                                        reference.childId != UINT64_MAX ? reference.childId : reference.rowId,
                                        copy.entry.controlId);
            break;
        default:
            break;
    }
    SidePanelsLock();
    if (copy.row != nullptr) {
        if (PanelItem* live = PanelEntryFromRef(reference, nullptr)) live->flags = copy.row->row.flags;
    }
    FreePanelEntryCopy(&copy);
}

// The owner's header handler on a copy of the panel, with the mutex released.
void HeaderOwnerClick(GuiPanel* panel, int32_t x, int32_t y, bool doubleClick, bool contextPress, bool release,
                      PanelEntry* entry) {
    const uint32_t id = panel->id;
    PanelEntryCopy copy;
    CopyPanelEntry(&copy, entry);
    ReleaseMutex(&SidePanelsMutex);
    if (id == kLayersPanelIdentity) LayersPanelAddButton(x, y, doubleClick, contextPress, release, &copy.entry);
    if (id == kInputPanelId) InputPanelAssignButton(copy.entry.controlId, doubleClick, contextPress, release);
    if (DLIsEffectGroupKind(id) && !release && !contextPress && !doubleClick) PaletteSoundsButton(copy.entry.controlId, 0);
    if (id == kFepsPanelIdentity) FepListNewFepButton(x, y, doubleClick, contextPress, release, &copy.entry);
    if (id == kFepScriptsPanelIdentity) {
        FepScriptsPanelHeaderEntryClick(doubleClick, contextPress, release, copy.entry.controlId);
    }
    SidePanelsLock();
    FreePanelEntryCopy(&copy);
}

bool IsExpander(const PanelEntry& entry) {
    return entry.kind == kEntryIcon && entry.controlId >= kFirstExpander && entry.controlId <= kLastExpander;
}

// The row's icon entry, or null.
PanelEntry* RowIcon(PanelItem& row) {
    for (PanelEntry& entry : row.entries) {
        if (entry.kind == kEntryIcon) return &entry;
    }
    return nullptr;
}

// A row expander: the row opens (its children scrolled into view) or folds. Answers whether it folded.
bool FlipExpander(GuiPanel* panel, PanelItem* row) {
    const bool collapse = (row->flags & kRowCollapsed) == 0;
    if (collapse) {
        row->flags |= kRowCollapsed;
    } else {
        ExpandPanelRow(panel, row);
    }
    return collapse;
}

// Rows whose expanded state is kept here rather than by their owner's click: a Fep shows or hides its
// FepCuts, a FepScripts folder opens or closes, and the Layers panel's Add list keeps its state.
bool KeepsExpanderHere(uint32_t type) {
    return type == kFepRowType || type == kFepScriptsRowCategory || type == kLayersAddRowType;
}

// Keeps the new state of such a row with its item, with the mutex released.
void KeepExpanderState(uint32_t type, uint64_t id, bool collapsed) {
    ReleaseMutex(&SidePanelsMutex);
    if (type == kFepScriptsRowCategory) FepScriptsCategoryToggled(id, collapsed);
    if (type == kLayersAddRowType) LayersPanelSetAddListCollapsed(collapsed);
    if (type == kFepRowType) {
        int32_t index = -1;
        FepListFindById(static_cast<uint32_t>(id), &index, nullptr);
        if (index >= 0 && collapsed) FepHideCuts(index);
        if (index >= 0 && !collapsed) FepShowCuts(index, -1);
    }
    AskPanelsRefresh();
    SidePanelsLock();
}

void HeaderClick(GuiPanel* panel, int32_t x, int32_t y, bool doubleClick, bool contextPress, bool release,
                 PanelEntry* entry) {
    if (entry->kind == kEntryIcon && entry->controlId == kPanelIconControl) {
        if (!release && !contextPress) TogglePanelCollapsed(panel);
        return;
    }
    if (entry->kind == kEntryTitle && !doubleClick && !contextPress) {
        if (!release) {
            BeginPanelDrag(kPanelDragPanel, x, y, panel->weight, panel->serial, UINT64_MAX, UINT64_MAX, nullptr, 1);
        }
        return;
    }
    HeaderOwnerClick(panel, x, y, doubleClick, contextPress, release, entry);
}

void SliderPress(int32_t x, int32_t y, bool doubleClick, bool contextPress, PanelItem* row, PanelEntry* entry,
                 uint64_t panelSerial) {
    if (entry->hoveredPart == kSliderKnob && !doubleClick && !contextPress) {
        const auto* slider = std::get_if<PanelSliderPayload>(&entry->payload);
        const PanelReference reference = PanelEntryRef(row);
        BeginPanelDrag(kPanelDragSlider, x, y, slider != nullptr ? slider->value : 0.0f, panelSerial, reference.rowId,
                       reference.childId, entry, row->type);
        if (row->type == 7) {
            // The press sets the layer's slider to the value the drag starts from, then follows the pointer.
            LayerSliderPress(row, entry, x);
            if (slider != nullptr) SetLayerSliderValue(row, entry, slider->value);
        }
        if (row->type == kInputPanelRowType) {
            const SliderGeometry geometry = SliderGeometryOf(*entry);
            InputPanelSliderPress(reference.rowId, reference.childId, entry->rect.left,
                                  entry->rect.right - entry->rect.left, geometry.knob.right - geometry.knob.left);
        }
        if (row->type == kPaletteItemRow) PaletteRowSliderPress(row, entry, panelSerial, x, y);
        return;
    }
    ContentClick(x, y, doubleClick, contextPress, false, row, entry);
}

// While a controller is being learnt: a text button, cell or slider of a Sound family panel takes every
// click (a plain press connects the controller: option 0 for a button or cell, the slider's index for a
// palette slider, 255 for another slider); an Option-press on a slider of a layer or input row of the
// Layers, FepScripts or Input panel with no layer selected connects it likewise.
bool LearnTakesEntry(const GuiPanel* panel, PanelItem* row, const PanelEntry* entry, bool contextPress, bool release) {
    if (MidiLearnMode != 2 || MidiLearnController < 0) return false;
    uint8_t option = 0;
    if (DLIsEffectGroupKind(panel->id)) {
        if (entry->kind != kEntryButton && entry->kind != kEntryCell && entry->kind != kEntrySlider) return false;
        if (release || contextPress) return true;
        if (entry->kind == kEntrySlider) option = PanelLearnOption(panel->id, entry->controlId);
    } else {
        if (entry->kind != kEntrySlider || release || contextPress) return false;
        if (panel->id != kLayersPanelIdentity && panel->id != 13 && panel->id != kInputPanelId) return false;
        if ((GetModifierKeyMask() & kModifierOption) == 0) return false;
        if (row->type != kLayersLayerRowType && row->type != 14) return false;
        if (DLFirstSelectedLayer(-1) != nullptr) return false;
        option = PanelLearnOption(panel->id, entry->controlId);
    }
    const PanelReference reference = PanelEntryRef(row);
    const uint64_t serial = panel->serial;
    ReleaseMutex(&SidePanelsMutex);
    DLLearnControllerTarget(0, serial, reference.rowId, reference.childId, option);
    SidePanelsLock();
    return true;
}

// A press or release inside the hovered panel; true when taken.
bool PanelTakesButton(GuiPanel* panel, int32_t x, int32_t y, bool doubleClick, bool contextPress, bool release) {
    if ((panel->flags & kPanelPointerOverHeader) != 0) {
        if (PanelEntry* entry = HoveredEntry(panel->header)) HeaderClick(panel, x, y, doubleClick, contextPress, release, entry);
        return true;
    }
    if (panel->verticalScroll.hoveredPart != 0) {
        if (release || doubleClick || contextPress) return true;
        const uint32_t part = panel->verticalScroll.hoveredPart;
        if (part == kScrollThumb) {
            BeginPanelDrag(kPanelDragScrollThumb, x, y, static_cast<float>(panel->verticalScroll.target), panel->serial,
                           UINT64_MAX, UINT64_MAX, nullptr, 0);
        } else {
            const int32_t first = panel->rows.empty() ? 0 : PanelEntryHeight(&panel->rows[0]);
            const int32_t visible = first > 0 ? (panel->contentRect.bottom - panel->contentRect.top) / first : 1;
            const int32_t rows = std::max(1, visible - 1);
            SetPanelScroll(panel, part == kScrollAbove ? -rows : rows, true, true, false);
        }
        return true;
    }
    if (panel->state != kPanelOpen || (panel->flags & kPanelInactive) != 0) return true;
    PanelItem* row = HoveredRow(panel->rows);
    if (row == nullptr) return true;
    PanelEntry* entry = HoveredEntry(*row);
    if (entry == nullptr) return true;
    if (LearnTakesEntry(panel, row, entry, contextPress, release)) return true;
    if (entry->kind == kEntrySlider && !release) {
        SliderPress(x, y, doubleClick, contextPress, row, entry, panel->serial);
        return true;
    }
    // An entry that acts as its row's icon passes its release on as a press on the icon.
    if (release && !contextPress && (entry->flags & kEntryActsAsIcon) != 0) {
        if (PanelEntry* icon = RowIcon(*row); icon != nullptr && IsExpander(*icon)) {
            entry = icon;
            release = false;
            doubleClick = false;
        }
    }
    if (IsExpander(*entry)) {
        const bool here = KeepsExpanderHere(row->type);
        if (!release && !contextPress) {
            const bool collapsed = FlipExpander(panel, row);
            if (here) KeepExpanderState(row->type, row->id, collapsed);
        }
        if (here) return true;
        // The owner's click keeps the new state with its item (a palette combo or sound group, a layer,
        // an input device), reading it from the row's copy.
    }
    ContentClick(x, y, doubleClick, contextPress, release, row, entry);
    return true;
}

// The hovered row of the hovered panel becomes the hover preview's candidate (none: the candidate goes).
void NameHoverPreviewCandidate() {
    GuiPanel* panel = HoveredPanel();
    PanelItem* row = panel != nullptr && (panel->flags & kPanelPointerOverContent) != 0 ? HoveredRow(panel->rows) : nullptr;
    const uint32_t now = GetTime100ths();
    if (row == nullptr) {
        PanelHoverPreviewCandidate(PanelReference{}, 0, 0.0f, now);
        return;
    }
    const PanelReference reference = PanelEntryRef(row);
    float length = 0.0f;
    uint32_t type = row->type;
    if (type == kFepRowType || type == kFepCutRowType) length = FepGetDuration(static_cast<uint32_t>(row->id), nullptr);
    if (type == kPaletteItemRow) {
        // Of the palette's rows only a sound is previewed, and not while the selection carries it.
        const EffectKey key = static_cast<EffectKey>(row->id);
        const PaletteEntry* entry = PaletteEntryFind(key);
        const bool sound = EffectKeyType(key) == kEffectTypeSound && entry != nullptr;
        const bool set = sound && entry->sliderCount != 0 && entry->sliders[0].position != entry->sliders[0].neutral;
        if (!sound || set) type = 0;
        else length = static_cast<float>(DLSoundDuration(key, nullptr));
    }
    PanelHoverPreviewCandidate(reference, type, length, now);
}

// A row drag's drop target at (x, y): the first open panel whose content is under the pointer, its row
// there (or its last row) with the position by halves; over no panel, whether the pointer is over the
// editing area.
void FindRowDropTarget(PanelDragRecord& drag, int32_t x, int32_t y) {
    drag.targetSerial = 0;
    drag.targetRowId = UINT64_MAX;
    drag.targetChildId = UINT64_MAX;
    drag.targetType = 0;
    drag.targetPosition = 0;
    drag.overEditor = false;
    for (GuiPanel& panel : GuiPanels) {
        if (!PanelShown(panel)) continue;
        const bool header = PtInRectXY(x, y, panel.headerRect);
        if (!header && (panel.state != kPanelOpen || !PtInRectXY(x, y, panel.contentRect))) continue;
        drag.targetSerial = panel.serial;
        if (panel.rows.empty()) return;
        const PanelItem* target = &panel.rows.back();
        uint32_t position = 3;
        if (header) {
            target = &panel.rows.front();
            position = 2;
        } else {
            for (const PanelItem& row : panel.rows) {
                const int32_t bottom = row.rect.top + PanelEntryHeight(&row);
                if (y >= row.rect.top && y < bottom) {
                    target = &row;
                    position = y < (row.rect.top + bottom) / 2 ? 2 : 3;
                    break;
                }
            }
        }
        drag.targetRowId = target->id;
        drag.targetType = target->type;
        drag.targetPosition = target->type == drag.rowType ? position : 0;
        return;
    }
    const Rect32 free = ViewRectInsidePanels(MainViewRect);
    drag.overEditor = PtInRectXY(x, y, free);
}

}  // namespace

bool PanelsOnMouseMove(int32_t x, int32_t y) {
    if (!MutexOrderAllows(&SidePanelsMutex)) return false;
    SidePanelsLock();
    ResetPanelHover();
    HoverHelpId.clear();
    PointerOverAPanel = false;
    bool over = PanelDrag == nullptr && HoverDocks(x, y);
    for (GuiPanel& panel : GuiPanels) {
        if (over || !PanelShown(panel)) continue;
        if (PtInRectXY(x, y, panel.headerRect)) {
            panel.flags |= kPanelPointerOverHeader;
            HoverRow(panel, panel.header, x, y);
            over = true;
            PointerOverAPanel = true;
            break;
        }
        if (OverScrollBar(panel, x, y)) {
            over = true;
            PointerOverAPanel = true;
            break;
        }
        if (panel.state != kPanelOpen || !PtInRectXY(x, y, panel.contentRect)) continue;
        panel.flags |= kPanelPointerOverContent;
        over = true;
        PointerOverAPanel = true;
        bool rowHovered = false;
        if ((panel.flags & kPanelInactive) == 0) {
            for (PanelItem& row : panel.rows) {
                if (row.rect.bottom <= panel.contentRect.top) continue;
                if (row.rect.top >= panel.contentRect.bottom + kRowsBelowContent) break;
                if (HoverRow(panel, row, x, y)) {
                    rowHovered = true;
                    break;
                }
            }
        }
        if (!rowHovered) HoverHelpId = panel.name.substr(0, 64);
        break;
    }
    NameHoverPreviewCandidate();
    UpdatePanelFadeTimes(GetTime100ths());
    ReleaseMutex(&SidePanelsMutex);
    PaletteRowsPointerMoved(x);
    return over;
}

void PanelsOnMouseExited() {
    if (!MutexOrderAllows(&SidePanelsMutex)) return;
    SidePanelsLock();
    ResetPanelHover();
    HoverHelpId.clear();
    PointerOverAPanel = false;
    const uint32_t now = GetTime100ths();
    PanelHoverPreviewCandidate(PanelReference{}, 0, 0.0f, now);
    UpdatePanelFadeTimes(now);
    ReleaseMutex(&SidePanelsMutex);
}

bool PanelsOnMouseButton(int32_t x, int32_t y, bool doubleClick, bool contextPress, bool release) {
    if (!MutexOrderAllows(&SidePanelsMutex)) return false;
    if (release && contextPress) return false;
    SidePanelsLock();
    if (release) {
        if (PanelDrag != nullptr && PanelDrag->moved) {
            ReleaseMutex(&SidePanelsMutex);
            return true;  // a moved drag ends through EndPanelDrag
        }
        if (PanelDrag == nullptr && DragAction == kDragPanel && PanelDragEndTime != 0 &&
            GetTickCount() - PanelDragEndTime < kPanelClickAfterDragMs) {
            ReleaseMutex(&SidePanelsMutex);
            return true;  // the release of a drag that just ended clicks nothing
        }
        bool taken = false;
        bool paletteKnobClick = false;
        if (PanelDrag != nullptr) {
            // The press never moved: it was a click. A title's click toggles its panel.
            const std::unique_ptr<PanelDragRecord> drag = std::move(PanelDrag);
            if (drag->kind == kPanelDragPanel) {
                if (GuiPanel* panel = PanelFind(drag->panelSerial)) TogglePanelCollapsed(panel);
            }
            if (drag->kind == kPanelDragSlider && drag->rowType == 7) LayerSliderRelease(&drag->entry.entry);
            paletteKnobClick = drag->kind == kPanelDragSlider && drag->rowType == kPaletteItemRow;
            FreePanelEntryCopy(&drag->entry);
            if (DragAction == kDragPanel) DragAction = kDragNone;
            taken = true;
        }
        // The release goes to the entry under the pointer as the last move found it (titles and icons
        // acted at the press).
        if (GuiPanel* panel = HoveredPanel()) taken = PanelTakesButton(panel, x, y, false, false, true) || taken;
        ReleaseMutex(&SidePanelsMutex);
        if (paletteKnobClick) PaletteRowSliderRelease(false, false);
        return taken;
    }
    if (!contextPress && BeginSizeDragAtHover(x, y)) {
        ReleaseMutex(&SidePanelsMutex);
        return true;
    }
    GuiPanel* panel = HoveredPanel();
    const bool taken = panel != nullptr && PanelTakesButton(panel, x, y, doubleClick, contextPress, false);
    ReleaseMutex(&SidePanelsMutex);
    return taken;
}

bool PanelsHavePointer() { return PointerOverAPanel || PanelDrag != nullptr; }

const std::u16string& PanelHoverHelpId() { return HoverHelpId; }

void ResetPanelsHover() {
    if (!MutexOrderAllows(&SidePanelsMutex)) return;
    SidePanelsLock();
    ResetPanelHover();
    HoverHelpId.clear();
    PointerOverAPanel = false;
    ReleaseMutex(&SidePanelsMutex);
}

bool PanelsScrollWheel(int32_t amount, int32_t axis) {
    if (!MutexOrderAllows(&SidePanelsMutex)) return false;
    SidePanelsLock();
    GuiPanel* panel = HoveredPanel();
    if (panel != nullptr) ReleasePanelPress();
    if (panel != nullptr && axis != 0 && amount != 0) SetPanelScroll(panel, amount, true, true, false);
    ReleaseMutex(&SidePanelsMutex);
    if (panel != nullptr) PointerStatusRefreshTime = static_cast<int32_t>(GetTickCount() + 150);
    return panel != nullptr;
}

void SetPanelScroll(GuiPanel* panel, int32_t amount, bool relative, bool inRows, bool unclamped) {
    if (panel == nullptr || panel->rows.empty()) return;
    const int32_t first = PanelEntryHeight(&panel->rows[0]);
    if (inRows) amount *= first;
    PanelScroll& scroll = panel->verticalScroll;
    const int32_t content = ContentHeight(*panel);
    int32_t target = scroll.target + amount;
    if (!relative) {
        const int32_t track = panel->contentRect.bottom - panel->contentRect.top;
        target = static_cast<int32_t>(PanelDrag != nullptr ? PanelDrag->startValue : 0.0f) -
                 (track > 0 ? static_cast<int32_t>(static_cast<int64_t>(amount) * content / track) : 0);
    }
    const int32_t visible = panel->contentRect.bottom - panel->contentRect.top;
    target = std::max(0, target);
    if (!unclamped) target = std::min(target, std::max(0, content - visible + first));
    if (target == scroll.target) return;
    const uint32_t now = GetTickCount();
    scroll.start = PanelScrollOffset(scroll, now);
    scroll.target = target;
    scroll.changeTime = now;
    scroll.fadeTime = now;
    AskPanelsRefresh();  // the next tick lays out (the caller holds the mutex)
}

void TogglePanelCollapsed(GuiPanel* panel) {
    if (panel == nullptr || !PanelShown(*panel)) return;
    panel->state = panel->state == kPanelOpen ? kPanelCollapsed : kPanelOpen;
    panel->stateTime = GetTickCount();
    AskPanelsRefresh();
}

void BeginPanelDrag(uint32_t kind, int32_t x, int32_t y, float startValue, uint64_t panelSerial, uint64_t rowId,
                    uint64_t childId, const PanelEntry* entry, uint32_t rowType) {
    if (PanelDrag != nullptr) FreePanelEntryCopy(&PanelDrag->entry);
    ReleasePanelPress();
    PanelDrag = std::make_unique<PanelDragRecord>();
    PanelDragRecord& drag = *PanelDrag;
    drag.kind = kind;
    if (entry != nullptr) CopyPanelEntry(&drag.entry, entry);
    drag.rowType = rowType;
    drag.panelSerial = panelSerial;
    drag.rowId = rowId;
    drag.childId = childId;
    drag.startX = drag.previousX = x;
    drag.startY = drag.previousY = y;
    drag.startValue = startValue;
    drag.startTime = GetTickCount();
    BeginEditorDragByKind(kEditorPanelDragKind);
    SetDragHandlers(PanelDragMoved, PanelDragReleased);
}

namespace {

bool OffersToEditor(uint32_t rowType) {
    return rowType == kFepRowType || rowType == kFepLayerRowType || rowType == kPaletteItemRow;
}

// The row dragged onto the editing area, without the mutex: a Fep or a layer of one lands its notes, a
// sound becomes a note; either ends the panel drag and hands the pointer to a move of what it made.
void OfferRowToEditor(uint32_t rowType, uint64_t serial, uint64_t rowId, uint64_t childId, int32_t x, int32_t y) {
    if (rowType == kFepRowType) FepCreateFromSelection(x, y, static_cast<uint32_t>(rowId), -1);
    if (rowType == kFepLayerRowType) {
        FepCreateFromSelection(x, y, static_cast<uint32_t>(rowId), static_cast<int32_t>(childId));
    }
    if (rowType == kPaletteItemRow && PaletteRowOverEditor(serial, rowId, childId, x, y)) EndPanelDrag(false);
}

}  // namespace

void PanelDragTrack(int32_t x, int32_t y) {
    if (!MutexOrderAllows(&SidePanelsMutex)) return;
    SidePanelsLock();
    if (PanelDrag == nullptr) {
        ReleaseMutex(&SidePanelsMutex);
        return;
    }
    PanelDragRecord& drag = *PanelDrag;
    if (!drag.moved && std::abs(x - drag.startX) < kPanelDragThreshold && std::abs(y - drag.startY) < kPanelDragThreshold) {
        ReleaseMutex(&SidePanelsMutex);
        return;
    }
    drag.moved = true;
    const uint32_t kind = drag.kind;
    const uint32_t rowType = drag.rowType;
    if (kind == kPanelDragScrollThumb) {
        if (GuiPanel* panel = PanelFind(drag.panelSerial)) SetPanelScroll(panel, y - drag.startY, false, false, false);
    }
    if (kind == kPanelDragRow) RowDragAutoScroll(drag, x, y, GetTime100ths());
    if (kind == kPanelDragRow) FindRowDropTarget(drag, x, y);
    if (kind == kPanelDragPanel) FindDockTarget(drag, x, y);
    if (kind == kPanelDragSize) TrackSizeDrag(drag, x, y);
    drag.previousX = x;
    drag.previousY = y;
    // A Fep, a layer of a Fep or a sound that reaches the editing area is dropped there once; what it
    // makes goes on moving with the pointer.
    const bool offer = kind == kPanelDragRow && drag.overEditor && !drag.offeredToEditor && OffersToEditor(rowType);
    if (offer) drag.offeredToEditor = true;
    const uint64_t serial = drag.panelSerial;
    const uint64_t rowId = drag.rowId;
    const uint64_t childId = drag.childId;
    // A layer row over the editing area tells the time under the pointer when it lies on a temporal effect.
    const bool layerOverEditor = kind == kPanelDragRow && rowType == 7 && drag.overEditor && DLCurrentTrack >= 0;
    ReleaseMutex(&SidePanelsMutex);
    if (offer) OfferRowToEditor(rowType, serial, rowId, childId, x, y);
    if (layerOverEditor) LayerDragOverEditor(x, y);
    if (kind == kPanelDragSlider && rowType == 7) LayerSliderDrag(x);
    if (kind == kPanelDragSlider && rowType == kInputPanelRowType) InputPanelSliderDrag(x);
    if (kind == kPanelDragSlider && rowType == kPaletteItemRow) PaletteRowSliderDrag(x, y);
}

namespace {

// A row drag's commit by the source row's type: a Fep row dropped among the Feps panel's Fep rows moves
// its Fep; a layer of the Layers panel moves before or after its target; a palette row dropped in a
// palette panel goes to the palette, which finds its own target there.
void DropRow(const PanelDragRecord& drag) {
    GuiPanel* target = nullptr;
    if (drag.targetSerial != 0 && MutexOrderAllows(&SidePanelsMutex)) {
        SidePanelsLock();
        target = PanelFind(drag.targetSerial);
        const uint32_t targetPanel = target != nullptr ? target->id : 0;
        ReleaseMutex(&SidePanelsMutex);
        target = targetPanel != 0 ? target : nullptr;
    }
    const uint32_t targetPanel = target != nullptr ? target->id : 0;
    if (drag.rowType == kFepRowType && targetPanel == kFepsPanelIdentity && drag.targetType == kFepRowType) {
        FepListPanelDropReorder(static_cast<uint32_t>(drag.rowId), static_cast<uint32_t>(drag.targetRowId),
                                drag.targetPosition);
    }
    if (drag.rowType == 7) {
        LayersPanelDropRow(static_cast<uint16_t>(drag.rowId), drag.targetSerial == 0,
                           targetPanel == kLayersPanelIdentity, drag.targetRowId, drag.targetPosition);
    }
    if (drag.rowType == kPaletteItemRow && DLIsEffectGroupKind(targetPanel)) {
        PaletteRowDropped(drag.panelSerial, drag.rowId, drag.childId, drag.previousX, drag.previousY);
    }
}

}  // namespace

void EndPanelDrag(bool cancel) {
    if (!MutexOrderAllows(&SidePanelsMutex)) return;
    SidePanelsLock();
    std::unique_ptr<PanelDragRecord> drag = std::move(PanelDrag);
    ReleaseMutex(&SidePanelsMutex);
    if (drag == nullptr) return;
    if (drag->kind == kPanelDragSlider && drag->rowType == 7) {
        LayerSliderRelease(&drag->entry.entry);
        if (cancel) SidePanelsRebuild();
    }
    if (drag->kind == kPanelDragSlider && drag->rowType == kPaletteItemRow) PaletteRowSliderRelease(drag->moved, cancel || !drag->moved);
    if (drag->kind == kPanelDragRow && drag->moved && !cancel) DropRow(*drag);
    if ((drag->kind == kPanelDragPanel && drag->moved && !cancel) || (drag->kind == kPanelDragSize && cancel)) {
        SidePanelsLock();
        if (drag->kind == kPanelDragPanel) {
            DropPanel(PanelFind(drag->panelSerial), drag->dockSide, drag->dockSlot, drag->dockPosition);
        } else {
            TrackSizeDrag(*drag, drag->startX, drag->startY);
        }
        ReleaseMutex(&SidePanelsMutex);
    }
    PanelDragEndTime = drag->moved ? GetTickCount() : 0;
    FreePanelEntryCopy(&drag->entry);
}

namespace {

// The row's top within the panel's content (0 at the first row) as the layout places it; -1 when the row
// is not laid out (a child of a collapsed row).
int32_t ContentOffsetOf(const GuiPanel& panel, const PanelItem* target) {
    int32_t y = 0;
    for (const PanelItem& row : panel.rows) {
        if (&row == target) return y;
        y += PanelEntryHeight(&row);
        if ((row.flags & kRowCollapsed) != 0) continue;
        for (const PanelItem& child : row.children) {
            if (&child == target) return y;
            y += PanelEntryHeight(&child);
        }
    }
    return -1;
}

// Scrolls so that [top, bottom) of the content lies inside the visible part less one step at either end.
void ScrollSpanIntoView(GuiPanel* panel, int32_t top, int32_t bottom, int32_t step, bool unclamped) {
    const int32_t visible = panel->contentRect.bottom - panel->contentRect.top;
    const int32_t scroll = panel->verticalScroll.target;
    int32_t amount = 0;
    if (top < scroll + step) {
        amount = top - (scroll + step);
    } else if (bottom > scroll + visible - step) {
        amount = bottom - (scroll + visible - step);
    }
    if (amount != 0) SetPanelScroll(panel, amount, true, false, unclamped);
}

}  // namespace

void ScrollRowIntoView(uint32_t panelId, uint64_t rowId, uint64_t childId, bool unclamped) {
    GuiPanel* panel = GetPanelById(panelId);
    if (panel == nullptr || panel->state != kPanelOpen) return;
    const bool child = childId != UINT64_MAX && childId != UINT64_MAX - 1;
    PanelItem* parent = PanelFindEntry(panel, rowId, UINT64_MAX);
    PanelItem* row = child ? PanelFindEntry(panel, rowId, childId) : parent;
    if (row == nullptr) return;
    if (child && parent != nullptr && (parent->flags & kRowCollapsed) != 0) row = parent;
    const int32_t top = ContentOffsetOf(*panel, row);
    if (top < 0) return;
    const int32_t step = PanelEntryHeight(row);
    ScrollSpanIntoView(panel, top, top + step, step, unclamped);
}

void ExpandPanelRow(GuiPanel* panel, PanelItem* row) {
    if (panel == nullptr || row == nullptr) return;
    row->flags &= static_cast<uint16_t>(~kRowCollapsed);
    LayoutPanelItems(panel, GetTickCount());
    const int32_t top = ContentOffsetOf(*panel, row);
    const int32_t step = PanelEntryHeight(row);
    if (top < 0 || step <= 0) return;
    const int32_t visibleRows = (panel->contentRect.bottom - panel->contentRect.top) / step;
    const int32_t shown = std::min(static_cast<int32_t>(row->children.size()), std::max(0, visibleRows - 1));
    ScrollSpanIntoView(panel, top, top + (shown + 1) * step, 0, false);
}

void RowDragAutoScroll(PanelDragRecord& drag, int32_t x, int32_t y, uint32_t now) {
    constexpr int32_t kBand = 25;
    constexpr int32_t kTopGap = 6;
    constexpr uint32_t kFirstScroll = 20;
    constexpr uint32_t kNextScroll = 10;
    constexpr uint32_t kOpenAfter = 20;
    for (GuiPanel& panel : GuiPanels) {
        if (!PanelShown(panel)) continue;
        if (PtInRectXY(x, y, panel.headerRect)) {
            if (drag.headerSerial != panel.serial) {
                drag.headerSerial = panel.serial;
                drag.headerTime = now;
            } else if (panel.state == kPanelCollapsed && now - drag.headerTime >= kOpenAfter) {
                TogglePanelCollapsed(&panel);
            }
            return;
        }
        if (panel.state == kPanelOpen && PtInRectXY(x, y, panel.contentRect)) {
            drag.scrollSerial = panel.serial;
            drag.insideTime = now;
            drag.headerSerial = 0;
            return;
        }
    }
    drag.headerSerial = 0;
    GuiPanel* panel = drag.scrollSerial != 0 ? PanelFind(drag.scrollSerial) : nullptr;
    if (panel == nullptr) return;
    const Rect32& content = panel->contentRect;
    const bool beside = x < content.left || x >= content.right;
    const bool above = y < content.top - kTopGap && y >= content.top - kBand;
    const bool below = y >= content.bottom && y < content.bottom + kBand;
    if (beside || (!above && !below && (y < content.top - kBand || y >= content.bottom + kBand))) {
        drag.scrollSerial = 0;
        return;
    }
    if (!above && !below) return;
    if (now - drag.insideTime < kFirstScroll || (drag.scrollTime != 0 && now - drag.scrollTime < kNextScroll)) return;
    SetPanelScroll(panel, above ? -1 : 1, true, true, false);
    drag.scrollTime = now;
}
