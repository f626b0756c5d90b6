// The palette panels' rows as the side-panel toolkit hands them on (see palette_row_events.h).
#include "gui/palette_row_events.h"

#include <variant>

#include "audio_io/input_layers/midi_learn.h"
#include "document/analysis/midi_learn_state.h"
#include "editor/side_panels.h"
#include "gui/gui_panels.h"
#include "gui/popup_menu.h"
#include "gui/toolkit/panel_area.h"
#include "gui/toolkit/panel_lookups.h"
#include "gui/side_panel_pointer.h"
#include "gui/toolkit/view_rects.h"
#include "platform/key_state.h"
#include "platform/mutex.h"
#include "render/effects/effect_key.h"
#include "sounds/effect_value_text.h"
#include "editor/effects/palette_apply.h"
#include "gui/palette_panels.h"
#include "editor/effects/palette_preview.h"
#include "document/effects/palette_steps.h"
#include "document/effects/palette_table.h"
#include "sounds/panel_row_types.h"
#include "sounds/sound_library.h"
#include "gui/sounds_panel_header_click.h"
#include "sounds/sounds_panel.h"

namespace {

constexpr uint32_t kComboType = 240;

// Whether the last pointer movement was over a palette slider row.
bool RowsHovered = false;

uint32_t PanelIdOf(uint64_t serial) {
    SidePanelsLock();
    const GuiPanel* panel = PanelFind(serial);
    const uint32_t id = panel != nullptr ? panel->id : 0;
    ReleaseMutex(&SidePanelsMutex);
    return id;
}

// The row a (row id, child id) pair names: a combo's step when the row is a combo holding the child,
// else the child (a sound of a group) or the row itself.
PaletteRowTarget TargetOf(uint64_t rowId, uint64_t childId, uint32_t panelId, const PanelEntry* entry) {
    PaletteRowTarget target{};
    target.stepKey = kNoPaletteStep;
    target.panelId = panelId;
    target.controlId = entry != nullptr ? entry->controlId : 0;
    const uint32_t slider = PaletteSliderIndexOfControl(target.controlId);
    target.slider = slider <= 2 ? slider : 0;
    target.highlighted = entry != nullptr && (entry->flags & kPaletteRowHighlighted) != 0;
    if (childId != UINT64_MAX && EffectKeyType(rowId) == kComboType && PaletteStepIndex(rowId, childId) >= 0) {
        target.key = rowId;
        target.stepKey = childId;
    } else {
        target.key = childId != UINT64_MAX ? childId : rowId;
    }
    return target;
}

constexpr int32_t kDropBand = 6;
constexpr uint32_t kSoundsPanelId = 7;
constexpr uint32_t kLoopsPanelId = 8;

// The drop mode of a point in a row's own band (its height, without its children).
uint32_t ModeIn(int32_t y, int32_t top, int32_t bottom) {
    if (y < top + kDropBand) return kPaletteDropBefore;
    if (y >= bottom - kDropBand) return kPaletteDropAfter;
    return kPaletteDropOnto;
}

// A palette item (key; combo its combo for a step, kNoPaletteStep otherwise) from panel sourcePanel
// released at (x, y): a drop in the palette panels, or, unless it is a step, on the editing view when
// onEditor is set.
void DropItemAt(uint32_t sourcePanel, EffectKey key, EffectKey combo, int32_t x, int32_t y, bool onEditor) {
    SidePanelsLock();
    const PaletteDropReport drop = PaletteDropTargetAt(x, y, sourcePanel, key, combo);
    const Rect32 editing = ViewRectInsidePanels(MainViewRect);
    ReleaseMutex(&SidePanelsMutex);
    if (drop.targetPanel != 0) {
        PaletteDrop(drop);
    } else if (onEditor && combo == kNoPaletteStep && PtInRectXY(x, y, editing)) {
        PaletteDropOnEditor(key, x, y);
    }
}

// Ends a slider drag that became a drag of its item: a drop in the palette panels or on the editing view.
void DropDraggedItem(const PaletteSliderDragState& drag) {
    const PaletteRowTarget& target = drag.target;
    const bool isStep = PaletteTargetIsStep(target);
    DropItemAt(target.panelId, isStep ? target.stepKey : target.key, isStep ? target.key : kNoPaletteStep,
               drag.previousX, drag.previousY, true);
}

// A context press on a palette row opens the menu of its combo step, its combo or its sound (none for a
// built-in sound); nothing for a row whose entry is gone.
void OpenPaletteRowMenu(const PaletteRowTarget& target) {
    if (PaletteEntryFind(target.key) == nullptr) return;
    if (PaletteTargetIsStep(target)) {
        OpenPopupMenu(PopupComboStep, -1, -1, target.key, PaletteStepIndex(target.key, target.stepKey));
    } else if (EffectKeyType(target.key) == kEffectTypeCombo) {
        OpenPopupMenu(PopupPaletteCombo, -1, -1, target.key, -1);
    } else if (EffectKeyType(target.key) == kEffectTypeSound && !SoundIsBuiltIn(target.key)) {
        OpenPopupMenu(PopupPaletteSound, -1, -1, target.key, -1);
    }
}

}  // namespace

PaletteDropReport PaletteDropTargetAt(int32_t x, int32_t y, uint32_t sourcePanel, EffectKey draggedKey,
                                      EffectKey draggedComboKey) {
    PaletteDropReport drop{};
    drop.draggedKey = draggedKey;
    drop.draggedComboKey = draggedComboKey;
    drop.sourcePanel = sourcePanel;
    drop.targetComboKey = kNoPaletteStep;
    drop.mode = kPaletteDropAfter;
    for (const GuiPanel& panel : GuiPanels) {
        if (!DLIsEffectGroupKind(panel.id) || panel.state != kPanelOpen || !PtInRectXY(x, y, panel.contentRect)) continue;
        drop.targetPanel = panel.id;
        for (const PanelItem& row : panel.rows) {
            const int32_t top = row.rect.top;
            const int32_t bottom = top + PanelEntryHeight(&row);
            if (y >= top && y < bottom) {
                drop.hasTarget = true;
                drop.targetKey = row.id;
                drop.mode = ModeIn(y, top, bottom);
                break;
            }
            if ((row.flags & kRowCollapsed) != 0) continue;
            for (const PanelItem& child : row.children) {
                if (y < child.rect.top || y >= child.rect.bottom) continue;
                drop.hasTarget = true;
                drop.targetKey = child.id;
                drop.mode = ModeIn(y, child.rect.top, child.rect.bottom);
                if (row.type == kPaletteItemRow) drop.targetComboKey = row.id;
                break;
            }
            if (drop.hasTarget) break;
        }
        break;
    }
    if (drop.targetPanel == 0) return drop;
    const bool sameParent = drop.targetComboKey == draggedComboKey;
    drop.sameList = drop.targetPanel == sourcePanel && (!drop.hasTarget || sameParent);
    const bool ownPlace = drop.hasTarget && drop.sameList && drop.targetKey == draggedKey;
    const bool command = (GetModifierKeyMask() & kModifierCommand) != 0;
    drop.combine = drop.targetPanel != kSoundsPanelId && drop.targetPanel != kLoopsPanelId && !ownPlace &&
                   (drop.targetPanel != sourcePanel || (drop.hasTarget && drop.mode == kPaletteDropOnto) || command);
    return drop;
}

void PaletteRowOnClick(int32_t x, int32_t y, bool doubleClick, bool contextPress, bool release, uint64_t panelSerial,
                       uint64_t rowId, uint64_t childId, const PanelEntry* entry) {
    if (release || entry == nullptr) return;
    const PaletteRowTarget target = TargetOf(rowId, childId, PanelIdOf(panelSerial), entry);
    if (entry->controlId == kPaletteComboHeaderControl && !contextPress) {
        // The combo's expand control has opened or closed its row; the combo keeps that state.
        if (PaletteEntry* combo = const_cast<PaletteEntry*>(PaletteEntryFind(target.key))) {
            const bool expanded = entry->row != nullptr ? (entry->row->flags & kRowCollapsed) == 0
                                                        : (combo->flags & kPaletteExpanded) == 0;
            combo->flags = expanded ? static_cast<uint8_t>(combo->flags | kPaletteExpanded)
                                    : static_cast<uint8_t>(combo->flags & ~kPaletteExpanded);
            DLInvalidateSoundsPanel();
        }
        return;
    }
    if (contextPress) {
        OpenPaletteRowMenu(target);
        return;
    }
    const uint32_t hit = entry->kind == kEntrySlider ? entry->hoveredPart : kPaletteHitNone;
    if (PalettePanelClick(x, y, !doubleClick, doubleClick, target, hit <= kPaletteHitRight ? hit : kPaletteHitNone)) {
        SidePanelsLock();
        BeginPanelDrag(kPanelDragRow, x, y, 0.0f, panelSerial, rowId, childId, entry, kPaletteItemRow);
        ReleaseMutex(&SidePanelsMutex);
    }
}

bool SoundGroupSetExpanded(uint32_t panelId, uint64_t fepId, bool expanded) {
    // The group's expanded state is kept in its first sound's flags.
    for (uint32_t i = 0; i < PaletteCount; ++i) {
        PaletteEntry& sound = PaletteTable[i];
        if (EffectKeyType(sound.key) != kEffectTypeSound || sound.sourceFepId != fepId || sound.category != panelId) continue;
        const uint8_t flags = expanded ? static_cast<uint8_t>(sound.flags | kPaletteExpanded)
                                       : static_cast<uint8_t>(sound.flags & ~kPaletteExpanded);
        if (flags != sound.flags) {
            sound.flags = flags;
            DLInvalidateSoundsPanel();
        }
        return true;
    }
    return false;
}

void PaletteGroupOnClick(int32_t x, int32_t y, bool doubleClick, bool contextPress, bool release, uint64_t panelSerial,
                         uint64_t rowId, uint64_t /*childId*/, const PanelEntry* entry) {
    if (release || entry == nullptr) return;
    const uint32_t panelId = PanelIdOf(panelSerial);
    if (contextPress) {
        // The category Fep's menu, unless the category is built in.
        const auto fepId = static_cast<uint32_t>(rowId);
        if (!FepIsBuiltInCategory(fepId)) OpenPopupMenu(PopupCategoryFep, -1, -1, fepId, static_cast<uint32_t>(-1));
        return;
    }
    // The group's icon has opened or closed its row already; the group keeps that state.
    const bool icon = entry->controlId == kPaletteGroupHeaderControl && entry->row != nullptr;
    if (icon) SoundGroupSetExpanded(panelId, rowId, (entry->row->flags & kRowCollapsed) == 0);
    if (doubleClick) return;
    // While a MIDI-learn key is chosen the group's sounds go onto the keys.
    if (MidiLearnMode == 2 && MidiLearnPitch >= 0) {
        SoundsPanelHeaderClick(x, y, true, GetModifierKeyMask(), panelId, rowId);
        return;
    }
    if (icon) return;
    // A press on the group's name opens or closes it.
    for (uint32_t i = 0; i < PaletteCount; ++i) {
        const PaletteEntry& sound = PaletteTable[i];
        if (EffectKeyType(sound.key) != kEffectTypeSound || sound.sourceFepId != rowId || sound.category != panelId) continue;
        SoundGroupSetExpanded(panelId, rowId, (sound.flags & kPaletteExpanded) == 0);
        return;
    }
}

void PaletteRowDropped(uint64_t panelSerial, uint64_t rowId, uint64_t childId, int32_t x, int32_t y) {
    const PaletteRowTarget target = TargetOf(rowId, childId, PanelIdOf(panelSerial), nullptr);
    if (target.panelId == 0) return;
    const bool isStep = PaletteTargetIsStep(target);
    DropItemAt(target.panelId, isStep ? target.stepKey : target.key, isStep ? target.key : kNoPaletteStep, x, y, false);
}

bool PaletteRowOverEditor(uint64_t panelSerial, uint64_t rowId, uint64_t childId, int32_t x, int32_t y) {
    const PaletteRowTarget target = TargetOf(rowId, childId, PanelIdOf(panelSerial), nullptr);
    if (target.panelId == 0 || PaletteTargetIsStep(target)) return false;
    return PaletteDropOnEditor(target.key, x, y);
}

void PaletteRowSliderPress(const PanelItem* row, const PanelEntry* entry, uint64_t panelSerial, int32_t x, int32_t y) {
    if (row == nullptr || entry == nullptr) return;
    const GuiPanel* panel = PanelFind(panelSerial);
    const uint64_t rowId = row->parent != nullptr ? row->parent->id : row->id;
    const uint64_t childId = row->parent != nullptr ? row->id : UINT64_MAX;
    const PaletteRowTarget target = TargetOf(rowId, childId, panel != nullptr ? panel->id : 0, entry);
    const auto* slider = std::get_if<PanelSliderPayload>(&entry->payload);
    PaletteSliderDragStart(target, x, y, slider != nullptr ? slider->value : 0.0f, entry->rect.left, entry->rect.right);
}

void PaletteRowSliderDrag(int32_t x, int32_t y) { PaletteSliderDrag(x, y, false); }

void PaletteRowSliderRelease(bool moved, bool cancel) {
    if (PaletteSliderDragging == nullptr) return;
    if (cancel) {
        PaletteSliderDragging.reset();
        DLInvalidateSoundsPanel();
        return;
    }
    if (!moved) {
        // A press on the knob that never moved steps the slider.
        const PaletteRowTarget target = PaletteSliderDragging->target;
        const int32_t x = PaletteSliderDragging->startX;
        const int32_t y = PaletteSliderDragging->startY;
        PaletteSliderDragging.reset();
        PalettePanelClick(x, y, false, false, target, kPaletteHitKnob);
        return;
    }
    if (PaletteSliderDragging->becameItemDrag) {
        const PaletteSliderDragState drag = *PaletteSliderDragging;
        PaletteSliderDragging.reset();
        DropDraggedItem(drag);
        return;
    }
    PaletteSliderDragEnd();
}

void PaletteRowsPointerMoved(int32_t x) {
    bool found = false;
    PaletteRowTarget target{};
    PaletteRowSpan span{};
    SidePanelsLock();
    for (GuiPanel& panel : GuiPanels) {
        if (found || !DLIsEffectGroupKind(panel.id) || (panel.flags & kPanelPointerOverContent) == 0) continue;
        for (PanelItem& row : panel.rows) {
            if ((row.flags & kRowPointerOver) == 0) continue;
            PanelItem* hovered = &row;
            for (PanelItem& child : row.children) {
                if ((child.flags & kRowPointerOver) != 0) hovered = &child;
            }
            if (hovered->type != kPaletteItemRow) break;
            for (const PanelEntry& entry : hovered->entries) {
                if (entry.kind != kEntrySlider || (entry.flags & 2) == 0) continue;
                const uint64_t rowId = hovered->parent != nullptr ? hovered->parent->id : hovered->id;
                const uint64_t childId = hovered->parent != nullptr ? hovered->id : UINT64_MAX;
                target = TargetOf(rowId, childId, panel.id, &entry);
                span = PaletteRowSpan{entry.rect.left, entry.rect.right, rowId, childId,
                                      (entry.flags & kPaletteRowDisabled) != 0};
                found = true;
                break;
            }
            break;
        }
    }
    ReleaseMutex(&SidePanelsMutex);
    if (found) {
        RowsHovered = true;
        PaletteHoverRow(x, target, span);
    } else if (RowsHovered) {
        RowsHovered = false;
        PaletteHoverEnd();
    }
}
