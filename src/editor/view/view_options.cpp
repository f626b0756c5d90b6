// The View menu's options (see view_options.h). Main thread.
#include "editor/view/view_options.h"

uint8_t ShowBarLines = 1;
uint8_t ShowBeatMarkers = 1;
uint8_t ShowOctaveGuides = 0;
uint8_t ShowPlayButton = 0;
uint8_t ShowKeyboard = 1;
uint8_t ShowTimeGuide = 0;
uint8_t StraightNotes = 0;
uint8_t LightMode = 0;
uint8_t AuditionEffects = 0;
uint8_t ShowGuitarChords = 0;
