// The status readout the editor's hover code writes as the pointer moves, and the status texts the
// frame's status and level readouts show (gui/frame_readouts.h): the readout's label and fields are
// composed into PointerStatusText (label), StatusTextLeft ("label first"), StatusTextRight (second)
// and LevelStatusText ("frequency note"). Main thread.
#pragma once

#include <cstdint>

// Units of each status text, the terminator included.
constexpr uint32_t kHoverStatusCapacity = 256;
// Units of each readout field, the terminator included.
constexpr uint32_t kStatusFieldCapacity = 64;

extern char16_t PointerStatusText[kHoverStatusCapacity];
extern char16_t StatusTextLeft[kHoverStatusCapacity];
extern char16_t StatusTextRight[kHoverStatusCapacity];
extern char16_t LevelStatusText[kHoverStatusCapacity];

// The status readout: a localised label and four fields, with the frequency, MIDI note and note index
// shown (the keyboard highlight reads the first two).
struct StatusReadout {
    char16_t label[kHoverStatusCapacity];
    char16_t firstValue[kStatusFieldCapacity];
    char16_t secondValue[kStatusFieldCapacity];
    char16_t frequencyText[kStatusFieldCapacity];
    char16_t noteName[kStatusFieldCapacity];
    float frequency;    // Hz; 0 none
    uint8_t midiNote;   // 0 none
    int32_t noteIndex;  // the hovered note shown, -1 none
};
extern StatusReadout HoverReadout;

// Empties the readout and the four status texts.
void ClearStatusReadout();
// Composes the four status texts from HoverReadout.
void PublishStatusReadout();
