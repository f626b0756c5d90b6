// The side panels' hover preview: a Fep, FepCut, layer or Sound Palette sound row that the pointer rests
// on is checked after a while and then previewed; moving to another row, a press, a scroll or a drag
// stops what hovering started. Owns the previewed and candidate references with their check and play
// times (hundredths). Main task: the pointer handling names the candidate under the side-panel mutex,
// the panels' timer tick advances it without that mutex held (it looks the row up under it and previews
// without it).
#pragma once

#include <cstdint>

#include "gui/toolkit/panel_lookups.h"

// The hover preview's state.
struct PanelHoverPreviewState {
    PanelReference candidate;      // the row hovered last; panelSerial 0 none
    uint32_t candidateType = 0;    // its row type
    uint32_t checkTime = 0;        // GetTime100ths at which it is checked
    uint32_t playTime = 0;         // and at which it is played
    PanelReference previewed;      // the row whose preview hovering started; panelSerial 0 none
    bool possible = false;         // the check said the preview can play
    bool started = false;          // the candidate's preview was started (or refused)
    bool playing = false;          // a preview started by hovering plays
    bool starting = false;         // a preview of the candidate is being started
};
extern PanelHoverPreviewState PanelHoverPreview;

// The row under the pointer after a move (type 0: none, or a row that is not previewed). A new candidate
// of type 2 or 3 is checked 100 hundredths later, others 50 (at once while a hover preview plays), and
// played 50 after the check (10 while playing; 100 and 50 for items longer than 30 s). Another row stops
// the preview hovering started. The caller holds the side-panel mutex.
void PanelHoverPreviewCandidate(const PanelReference& row, uint32_t rowType, float lengthSeconds, uint32_t now);

// The timer's step at now (hundredths): once the check time of a candidate not yet started has come and
// no panel drag runs, checks the preview before the play time and starts it at the play time. Main task,
// without the side-panel mutex held.
void PanelHoverPreviewStep(uint32_t now);

// Cancels the hover preview: the candidate is forgotten and a preview hovering started is stopped.
void ReleasePanelPress();

// Whether the preview being started is still the one the pointer asks for (always true outside a hover
// preview's start). The argument is kept for the callers' form and not used.
bool PanelPreviewStillWanted(int32_t mode);
