// The View menu's options of the editing view and the drawn interface: each a u8 that the menu
// switches and the drawing and editing read (1 on). The semitone guides live in
// gui/toolkit/guide_view_flags.h and the green screen in gui/green_screen_option.h. Main thread.
#pragma once

#include <cstdint>

// The bar lines and beat markers start on, as does ShowKeyboard. The two snap options are the settings'
// own fields (DLSettings.snapToBeatMarkers and DLSettings.snapToSemitoneGuides,
// platform/editor_setting_values.h). The rest start off; the status file keeps the display options
// (app/session_status_services.cpp).
extern uint8_t ShowBarLines;
extern uint8_t ShowBeatMarkers;
extern uint8_t ShowOctaveGuides;
extern uint8_t ShowPlayButton;
extern uint8_t ShowKeyboard;
extern uint8_t ShowTimeGuide;
extern uint8_t StraightNotes;
extern uint8_t LightMode;
extern uint8_t AuditionEffects;
extern uint8_t ShowGuitarChords;
