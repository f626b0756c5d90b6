// The transport toolbar of the menu bar: what the six fixed controls show (the buttons' icons, which
// blink while an input is armed, and the tempo and time-signature texts), the play-position readout left
// of Rewind, the 30-band level meter right of Record with its band-frequency readout, the icon rule of
// script menu items, and the transport command a MIDI controller asked for. Owns hoveredBand. Relies on
// the skin textures, the transport and the document's tempo. Main thread.
#pragma once

#include <cstdint>

#include "platform/rectangles.h"

struct MenuBarMenu;

// The level meter's bands; the band under the pointer, -1 none (set by MenuBarPointerMove).
constexpr int32_t kLevelMeterBands = 30;
extern int32_t HoveredMeterBand;
// The 30 band edges in Hz.
extern const float MeterBandEdges[kLevelMeterBands];

// The icon texture of item of menu, 0 for none. playingFlag: a track is armed for live input or the
// current track plays (not a preview). window: 3 the main view, 0-2 a menu window (script icons come
// from the context of the window drawing). The blinking icons alternate on the seconds of now100ths.
uint32_t MenuItemIcon(const MenuBarMenu& menu, uint32_t item, bool playingFlag, int32_t window);
uint32_t MenuItemIconAt(const MenuBarMenu& menu, uint32_t item, bool playingFlag, int32_t window, uint32_t now100ths);

// The shown text of a text field (kind 4) into buffer (capacity units): "%d/%d" of the current track's
// time signature (the default without a current Fep), or the current tempo as "%d BPM". False for a
// menu that is no field.
bool FieldText(const MenuBarMenu& menu, char16_t* buffer, uint32_t capacity);

// The centre frequency of a meter band in Hz: (edge[k] + edge[k + 1]) / 2 with k = min(band, 28).
float BandCentreFrequency(int32_t band);
// The band-frequency readout of a band: "%.0f kHz" of f / 1000 from 1000 Hz, else "%.0f Hz".
void BandFrequencyText(int32_t band, char16_t* buffer, uint32_t capacity);

// The meter beside the Record button: {top + 1, right + 18, bottom - 1, right + 178}.
Rect32 MeterRect(const Rect32& buttonRect);
// The band under x, or -1 when x lies outside the meter's 150 points; the pointer is known to lie
// vertically inside the meter.
int32_t MeterBandAt(const Rect32& meter, int32_t x);

// Appends the meter's 30 bars (4 points wide every 5, alpha 0xB0, coloured by LevelMeterColour) to the
// frame's batch from levels (1 and above full height).
void DrawLevelMeter(uint32_t* vertexCount, const Rect32& meter, const float* levels);

// The Record control's and the Rewind control's readouts, drawn with the bar's texts in the main view:
// the band frequency under the pointer and the play position (with readoutFlag).
void DrawTransportReadouts(const MenuBarMenu& menu, bool readoutFlag);

// Runs the transport command a MIDI controller asked for (255..262) and clears it. The view timer
// calls it on every tick.
void RunDeferredTransportCommand();
