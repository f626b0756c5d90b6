// The Sound Palette's side panels (ids 2 to 10): building each panel's rows from the palette table
// (one type-5 row per entry, a combo's steps as its children, sounds grouped under a type-6 row per
// category Fep), the slider readings that follow the selection (averages and mark colours), the
// panels' icons and help ids, and the Sounds panel's buttons. Relies on gui/gui_panels.h (the panel
// records), document/effects/palette_table.h, the selection and effect lists of the current track (document/,
// render/effects/), the MIDI-learn state and the input devices' per-key lists
// (audio_io/input_layers/). Main thread; builds run inside the panel rebuild, which
// holds the side-panel mutex; readings take the edit lock while they read notes, groups and ranges.
#pragma once

#include <cstdint>
#include <string>

#include "document/effects/palette_entry.h"
#include "sounds/palette_rows.h"

struct GuiPanel;
struct PanelItem;


// Rebuilds one palette panel's rows from the table when the Sound family's rebuild flag is raised;
// nothing otherwise (true). *scrollKey receives the key of a row to scroll to once (an entry or sound
// group newly placed), else kPaletteNoScroll. In MIDI-learn mode the Loops panel is made inactive.
// False when the panel is not a palette panel. Caller holds the side-panel mutex; main thread.
bool PalettePanelBuild(GuiPanel* panel, int64_t* scrollKey);

// Fills one row for entry (parent: the row of its combo or sound group, or null) with its entries
// and, for a combo, one child row per step. A newly placed entry loses its flag and sets *scrollKey.
// Caller holds the side-panel mutex.
bool PaletteItemBuild(GuiPanel* panel, PanelItem* row, PanelItem* parent, PaletteEntry* entry, int64_t* scrollKey);

// A category Fep's name without its first and last characters ("#Kicks#" gives "Kicks"); empty for a
// name shorter than two characters.
std::u16string PaletteGroupName(const char16_t* fepName);

// Recomputes every palette entry's slider positions and mark colours from the selection (up to 1024
// selected notes, the selected groups, the matching time-range effects, or the selected layers while
// the palette acts on layers) and writes them into the palette rows. Without force it only raises the
// rebuild flag. Takes the edit lock for the reading and the side-panel mutex for the rows (when the
// lock order allows it; otherwise the rows are rebuilt at the next refresh). Main thread.
void PaletteRefreshReadings(bool force);

// The Sounds panel's buttons: without modifiers, 32 "Add Sample", 33 "Import Samples" and 34 "Import
// VST Instrument" run the built-in FepScript of that name; anything else is ignored.
void PaletteSoundsButton(uint32_t control, uint32_t modifiers);

// The skin texture of palette icon 1..26 ("MakeLouder.png" .. "RecordAudio.png"); 0 for any other
// index or an image not loaded.
uint32_t PaletteIconTexture(uint32_t iconIndex);
