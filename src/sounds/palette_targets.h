// What the Sound Palette may act on now: whether the palette's effects go to the selection (rather
// than to the selected layers, as while live input runs into layers), whether there is a selection to
// act on, and whether MIDI learn takes the palette's clicks. Relies on editor/layers_panel_values.h,
// editor/midi_learn_mode.h, the selection (document/notes/note_set.h) and the whole-track mode
// (sounds/palette_selection.h). Main thread.
#pragma once

#include <cstdint>

struct PanelEntry;

// The sound tools' range switch: when clear, sounds and effects on an empty selection go to the layer.
// A plain byte, set at start; nothing clears it.
extern uint8_t SoundToolsRangeSwitch;

// Whether sounds and effects go to the selected layer: false in MIDI-learn mode or without a selected
// layer (a selected metronome counts while live input records); with the range switch clear and an
// empty selection, true (with checkRecording: while no live input records); otherwise whether live input
// records or a script's view mode is 5 (with checkRecording and live input recording: false).
bool SoundTargetIsLayer(bool checkRecording);

// True when the palette's effects go to the selection: not while they go to the selected layers.
bool PaletteToolsFree();

// True when notes are selected or a non-empty time range is, or the whole-track mode is on.
bool PaletteHasSelection();

// True when notes are selected.
bool PaletteHasSelectedNotes();

// True while MIDI learn runs.
bool PaletteLearnMode();

// Whether a Sound family slider shows its knob: while live input is recorded into layers, while sounds
// go to the selected layers, while the zero-length flag is set, while MIDI learn waits on a controller,
// with a non-empty time selection, or when its builder value is set. Without a knob the slider reads as
// having nothing to act on.
bool SliderKnobShown(const PanelEntry& entry);
