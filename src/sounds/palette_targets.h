// What the Sound Palette may act on now: whether the palette's effects go to the selection (rather
// than to the selected layers, as while live input runs into layers), whether there is a selection to
// act on, and whether MIDI learn takes the palette's clicks. Relies on editor/layers_panel_values.h,
// editor/midi_learn_mode.h, the selection (document/notes/note_set.h) and the whole-track mode
// (sounds/palette_selection.h). Main thread.
#pragma once

struct PanelEntry;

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
