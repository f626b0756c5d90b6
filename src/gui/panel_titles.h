// The side panels' title texts: what each content panel's header says its controls act on (the FepList
// shown, the selected layers), written into the header's title entry. Relies on the panel records
// (gui/gui_panels.h), the FepList's path (storage/fep_list.h) and the current track's layer selection
// (recognition/layer_operations.h). Main task, with the side-panel mutex held.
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
// selected layer or only the metronome, "layer n" with one, "Layer ns" with more. Other panels keep
// their titles.
// Interim: the Sound family panels' titles (selection and MIDI-learn texts) are not written yet.
void PanelTitleText(GuiPanel* panel);
