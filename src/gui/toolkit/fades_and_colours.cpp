// Fades, colour blends and pitch colour sums (see fades_and_colours.h). Relies on
// recognition/layer_display.h for layer colours. Main thread.
#include "gui/toolkit/fades_and_colours.h"

#include <cmath>

#include "document/notes/note_record.h"
#include "document/notes/note_data.h"
#include "platform/clocks.h"
#include "recognition/layer_display.h"

// Computes fades and colours for drawing. FadeValue reads the clock and leaves the curve to
// FadeValueAt. Note colours are gathered per pitch by adding components and a count, and
// ColourFromSums later divides them, so the order in which notes are added hardly matters.
float FadeValue(uint32_t startMs, bool hold, bool enabled, float a, float b) {
    return FadeValueAt(GetTickCount(), startMs, hold, enabled, a, b);
}

float FadeValueAt(uint32_t nowMs, uint32_t startMs, bool hold, bool enabled, float a, float b) {
    float f = 0.0f;
    if (!enabled) {
        f = 0.0f;
    } else if (hold) {
        f = 0.5f;
    } else {
        const uint32_t e = ClockSpan(nowMs, startMs);
        if (e > 749) {
            f = 0.0f;
        } else if (e < 500) {
            f = 0.5f;
        } else {
            // Falls in a straight line from 0.5 to 0: at e = 625 it gives 0.5 x (1 - 125 / 250) =
            // 0.25.
            f = 0.5f * (1.0f - (static_cast<float>(e) - 500.0f) / 250.0f);
        }
    }
    return a + (b - a) * f;
}

RGBColor ColourLerp(RGBColor a, RGBColor b, float t) {
    // Returning the ends directly keeps them exact and holds t inside 0..1 below, so no blended
    // component can leave 0..255.
    if (t >= 1.0f) return b;
    if (t <= 0.0f) return a;
    auto mix = [t](uint32_t x, uint32_t y) {
        return static_cast<uint32_t>(std::round((1.0f - t) * static_cast<float>(x) + t * static_cast<float>(y)));
    };
    return MakeRGBColor(mix(RGBColorRed8(a), RGBColorRed8(b)), mix(RGBColorGreen8(a), RGBColorGreen8(b)),
                        mix(RGBColorBlue8(a), RGBColorBlue8(b)));
}

RGBColor ColourFromSums(const PitchColourEntry& entry) {
    // A pitch without notes gives black instead of a division by zero.
    if (entry.count <= 0.0f) return MakeRGBColor(0, 0, 0);
    return MakeRGBColor(static_cast<uint32_t>(entry.redSum / entry.count),
                        static_cast<uint32_t>(entry.greenSum / entry.count),
                        static_cast<uint32_t>(entry.blueSum / entry.count));
}

void AddColourToPitch(PitchColourEntry* entry, RGBColor colour) {
    entry->redSum += static_cast<float>(RGBColorRed8(colour));
    entry->greenSum += static_cast<float>(RGBColorGreen8(colour));
    entry->blueSum += static_cast<float>(RGBColorBlue8(colour));
    entry->count += 1.0f;
}

void AddNoteColourToPitch(PitchColourEntry* entry, const DLNote* note) {
    if (note == nullptr || note->part.body == nullptr) return;
    AddColourToPitch(entry, NoteBodyLayerColour(note->part.body));
}
