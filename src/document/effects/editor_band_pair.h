// The editing view's current band pair: the band top and bottom (pitch units) at which it draws the
// effect entry being edited, and which new effect entries take (in 1/512 units). A pitch drag of an
// effect box writes its new band here; effect appends read it. Main thread.
#pragma once

// [0] band top, [1] band bottom; they start as 17.72 and 24.92.
extern float EditorBandPair[2];
