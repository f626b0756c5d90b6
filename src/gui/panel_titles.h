// The side panels' title texts: what each content panel's header says its controls act on (the FepList
// shown, the selected layers), written into the header's title entry. Relies on the panel records
// (gui/gui_panels.h), the FepList's path (storage/fep_list.h) and the current track's layer selection
// (document/tracks/layer_operations.h). Main task, with the side-panel mutex held.
#pragma once

#include <string>

#include "gui/gui_panels.h"

// Replaces the text of the header's title entry (control id 13) with text, cut to 127 units; the text is
// copied as it is (names reach it and are never read as a format). Nothing without a title entry.
void SetPanelTitleText(GuiPanel* panel, const char16_t* text);

// " - Master" with no selected layer on the current track, " - " and the layer's name with one, and
// " - Multiple Layers" with more.
std::u16string LayerSuffixText();

// Sets the title by the panel's row type, its short name n first: the Feps panel n, or "n - name" for a
// FepList file not named "FepList" (ignoring case); the Layers panel n; the Inputs panel "ns" with no
// selected layer or only the metronome, "layer n" with one, "Layer ns" with more; the Sound family
// panels what their sounds and effects act on: the selected layers when sounds go to them, else the
// selected note or notes, the time selection or the layers (Master without one), and in MIDI-learn mode
// the key or controller being learnt with the layer suffix, or the layer or input to learn for. Other
// panels keep their titles.
void PanelTitleText(GuiPanel* panel);

// Shows the Fep at FepList index (its FepCut cut, -1 the Fep itself) in its panel: a built-in palette Fep
// as its sound group in the Sounds or Loops panel (a FepCut as the group's sound), any other in the Feps
// panel. The panels are refreshed, a collapsed panel opens, a collapsed Fep or group opens when a FepCut
// is asked for (the Fep shows its FepCuts, the group keeps its open state), and the row is scrolled into
// view. Nothing for a negative index or a row not listed.
// Main task, without the side-panel mutex held.
void RevealFepInPanel(int32_t index, int32_t cut);
