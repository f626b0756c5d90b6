// Applying Sound Palette effects from the palette panels' rows: a click applies a row's effect to the
// selection or removes it again, a click on a knob steps it, a slider drag sets it continuously,
// pressing a row arms it for the editor's effect tools, and a combo step's own setting is edited.
// Owns the arming (PaletteArmed, sounds/palette_selection.h; disarming is
// DLCancelPaletteDrag, editor/effects/palette_notices.h) and the slider-drag state; the effect
// changes themselves are the effect engine's (editor/effects/palette_effect_commands.h). Relies on the
// panel records (gui/toolkit/panel_records.h) and the undo store; the range effect an arming picks
// goes to the editing view as a PaletteRangeEffectPicked record. Main thread;
// effect changes take the edit lock inside the engine; callers hold no side-panel mutex.
#pragma once

#include <cstdint>
#include <memory>

#include "document/effects/palette_entry.h"

struct NoteSet;

// One palette row as the handlers see it: the entry's key (a combo's key for one of its steps), the
// step's key (type bits 65533 for none), the slider, and the row's panel.
struct PaletteRowTarget {
    EffectKey key;
    EffectKey stepKey;
    uint32_t slider;   // 0..2; the first slider for a row that is not a slider
    uint32_t panelId;  // 2..10
    uint32_t controlId;
    bool highlighted;  // the row carries the highlight of the armed row
};

// The no-step value of PaletteRowTarget::stepKey and of the palette selections.
constexpr EffectKey kNoPaletteStep = kPaletteKeyNone;

// Hit parts of a slider row: none, the knob, the track left of it, the track right of it.
constexpr uint32_t kPaletteHitNone = 0;
constexpr uint32_t kPaletteHitKnob = 1;
constexpr uint32_t kPaletteHitLeft = 2;
constexpr uint32_t kPaletteHitRight = 3;

// Click modes of PaletteApplySlider: a plain click, a relative change (a drag or a knob click).
constexpr uint32_t kPaletteClickPlain = 0;
constexpr uint32_t kPaletteClickRelative = 1;

// The state of a slider drag on a palette row, from its first press to its end.
struct PaletteSliderDragState {
    PaletteRowTarget target{};
    int32_t startX = 0;
    int32_t startY = 0;
    float startValue = 0.0f;  // the row's position at the press, 0..1
    int32_t left = 0;         // the slider's left and right edges (points)
    int32_t right = 0;
    int32_t knobWidth = 0;
    int32_t lastAppliedX = 0;
    int32_t previousX = 0;
    int32_t previousY = 0;       // the pointer's last y (where an item drag drops)
    uint32_t lastApplyTime = 0;  // GetTickCount of the last application
    bool applied = false;        // something was applied at least once
    bool large = false;          // the selection holds more than 2048 notes
    bool decided = false;        // the drag's direction is decided
    bool becameItemDrag = false; // the drag moved vertically first: the item is dragged instead
};

// The drag in progress; null when none.
extern std::unique_ptr<PaletteSliderDragState> PaletteSliderDragging;

// The clock the drags' spacing is measured with (GetTickCount by default); tests put their own.
using PaletteTickClock = uint32_t (*)();
extern PaletteTickClock PaletteClock;

// Starts playing the selection after a palette click or the end of a slider drag, when nothing but a
// preview plays (DLStartPlayback from the selection by default); tests put their own.
using PaletteSelectionPlayer = void (*)();
extern PaletteSelectionPlayer PalettePlaySelection;

// The note set that playing the selection hands to the mixer: the selection when it holds notes. With
// only a time selection it is null, and the playback mixes every note over the selected time: a set's
// notes stand in for the track's in the mix, so the empty selection would play silence.
const NoteSet* PaletteSelectionPlaySource();

// Whether row target names a combo step.
bool PaletteTargetIsStep(const PaletteRowTarget& target);

// Applies slider k of the target's key to the selection. value 0 without applyZero takes the slider's
// click amount (mode 0) or step amount (mode 1). Passes the value as an offset to the effect engine
// (editMode a). When that succeeds and no notes are selected or something is armed already, with the
// palette free to act on a selection, the row is armed (and, with no notes selected, the time-range
// effect it refers to picked). Returns the engine's result (0 when the key names no entry).
int64_t PaletteApplySlider(const PaletteRowTarget& target, uint32_t k, uint32_t mode, bool a, bool applyZero,
                           bool c, float value);

// One drag step: for an effect row the slider's value for the relative position change `value`
// (nothing for a zero value without applyAnyway); for a combo step its position moves by value
// (relative) or to its position + value, clamped to 0..1, and the combo is re-applied. The palette is
// redrawn. Returns whether something was applied.
bool PaletteApplySliderDelta(const PaletteRowTarget& target, bool relative, bool a, bool applyAnyway, float value);

// A press that arms or disarms the row's key. Returns whether it was handled (false in MIDI learn, when
// the palette acts on layers, or with nothing selected outside the whole-track mode).
bool PaletteRowPress(const PaletteRowTarget& target);

// The palette rows' click handler. first: a plain click (applies or removes); second: the arming
// click (a double click). A context click opens the palette menus, which the view does itself
// (gui/palette_row_events.h). hitPart: the part of a slider hit (kPaletteHit*). x, y: the pointer in the
// view's points. Answers true when the press should drag the row instead (neither flag counts, off the
// knob): the caller starts that drag.
bool PalettePanelClick(int32_t x, int32_t y, bool first, bool second, const PaletteRowTarget& target,
                       uint32_t hitPart);

// Slider drags: the start (at the knob's press; left and right are the slider's edges), each pointer
// movement, and the end (one final step at the last position, the notes sorted).
void PaletteSliderDragStart(const PaletteRowTarget& target, int32_t x, int32_t y, float startValue, int32_t left,
                            int32_t right);
void PaletteSliderDrag(int32_t x, int32_t y, bool final);
void PaletteSliderDragEnd();

// The first movement of a drag (or a click on a previewed row): the track's rendering is invalidated, a
// preview of the row's key is committed, and an undo step is stored for the selection.
void PaletteSliderEditBegin(const PaletteRowTarget& target, PaletteSliderDragState* drag);

// Stores one undo step for the selection's notes, unless live input runs into layers.
void PaletteStoreUndo(EffectKey key);

// Copies the row's position into the first slider of its entry or step.
void PaletteSliderSyncEntry(const PaletteRowTarget& target, float position);

// Picks the time-range effect of the current track that the arming refers to: among the effects whose
// range equals the selected one (or the whole track) and whose layers match, the armed key's, else the
// first (which becomes armed). -1 and everything disarmed when there is none.
int32_t PaletteSelectTrackEffect();

// Removes from the selection every palette sound (and combo with a sound at its position).
void PaletteRemoveSounds();
