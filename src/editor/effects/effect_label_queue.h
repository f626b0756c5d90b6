// The frame's queue of text labels that drawings of the notes pass ask for and that the frame draws on
// top of everything after the notes, each with a dark halo: emptied at the start of every frame, sized
// by a counting pass, filled by a queueing pass. Main thread, inside the frame.
#pragma once

#include <FTGL/ftgl.h>

#include <cstdint>
#include <vector>

#include "platform/rectangles.h"

// Units of a queued label's text, the terminator included: 47 units of text at most.
constexpr uint32_t kEffectLabelUnits = 48;

struct EffectLabel {
    FTFont* font;
    char16_t text[kEffectLabelUnits];
    Rect32 rect;
    uint32_t flags;  // GLDrawText's
    uint32_t argb;
};

struct EffectLabelQueueState {
    uint32_t count;                   // labels the counting pass reserved room for
    std::vector<EffectLabel> labels;  // queued, at most count
};
extern EffectLabelQueueState EffectLabelQueue;

// Empties the queue (the frame's start).
void ClearEffectLabels();
// Queues a label when the counting pass reserved room for it; the text is cut to kEffectLabelUnits - 1.
void QueueEffectLabel(FTFont* font, const char16_t* text, const Rect32& rect, uint32_t flags, uint32_t argb);
// Draws the queued labels in order with DrawTextWithHalo, each over a black halo of alpha 0x60.
void DrawEffectLabels();
