// Hovering the Sound Palette's rows: the hover that tells the editor which notes carry a row's effect,
// and, while audio plays, the preview of a row's effect at the value under the pointer until the
// pointer leaves the row or a click commits it. Owns PalettePreview and the hover-preview option; the
// hover record is sounds/palette_selection.h's. Relies on the effect engine
// (editor/effects/palette_effect_commands.h), the transport's playing state and the edit lock. Main
// thread; callers hold no side-panel mutex.
#pragma once

#include <cstdint>

#include "editor/effects/palette_apply.h"

// The effect being previewed: key type bits 65533 when none.
struct PalettePreviewState {
    EffectKey key;
    uint32_t slider;
    float value;
    bool committed;  // a preview was made permanent by a click; the next click knows it
    bool enabled;    // previews are enabled (PalettePreviewEnable)
    uint64_t rowId;  // the previewed row (its panel item id and child id) while the pointer is over it
    uint64_t childId;
};
extern PalettePreviewState PalettePreview;

// The hover-preview option (a checkable command kept with the settings); on at start.
extern bool PaletteHoverPreviewOption;

// The geometry of the hovered slider row: its left and right edges (points).
struct PaletteRowSpan {
    int32_t left;
    int32_t right;
    uint64_t rowId;
    uint64_t childId;
    bool disabled;  // the row or its item is disabled (nothing to apply to)
};

// The pointer moved over a palette slider row at x: when the selection carries the row's effect (a
// slider of its entry or combo has a mark) the hover names it and the editor highlights its notes;
// otherwise the row's effect is previewed at the pointer (PaletteHoverPreview).
void PaletteHoverRow(int32_t x, const PaletteRowTarget& target, const PaletteRowSpan& span);
// The pointer left the palette rows: the hover is cleared (kept while something is armed and a
// palette panel is open) and a running preview stops.
void PaletteHoverEnd();

// Previews the row's effect at x while audio plays and the selection gives something to preview on;
// stops a preview of another row first.
void PaletteHoverPreview(int32_t x, const PaletteRowTarget& target, const PaletteRowSpan& span);
// Makes the running preview permanent: applied for good, armed when something was armed, the hover.
void PalettePreviewCommit();
// Ends a running preview when force is set or its row is no longer under the pointer (rowId/childId
// given to the last PaletteHoverPreview): its effect is removed from the selection.
void DLStopSoundPreview(bool force);
// Whether a preview runs: of the key, or of any key for type bits 65533.
bool DLIsSoundPreviewing(EffectKey key);
// With a key other than 65533 and testOnly: whether every slider of the entry reads its neutral.
// Without testOnly: previews are enabled for a key other than 65533; 65533 stops the preview.
bool PalettePreviewEnable(EffectKey key, bool testOnly);
