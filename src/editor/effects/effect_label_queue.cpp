// The frame's label queue (see effect_label_queue.h). Main thread, inside the frame.
#include "editor/effects/effect_label_queue.h"

#include "audio_io/text_with_halo.h"

// Holds a frame's label texts until they can be drawn together. Callers first raise count, and
// QueueEffectLabel then drops whatever would exceed it.
EffectLabelQueueState EffectLabelQueue = {};

namespace {

constexpr uint32_t kLabelHaloArgb = 0x60000000;

}  // namespace

void ClearEffectLabels() {
    EffectLabelQueue.count = 0;
    EffectLabelQueue.labels.clear();
}

void QueueEffectLabel(FTFont* font, const char16_t* text, const Rect32& rect, uint32_t flags, uint32_t argb) {
    // With count still at zero every label is refused, so room must be reserved before queueing.
    if (text == nullptr || EffectLabelQueue.labels.size() >= EffectLabelQueue.count) return;
    EffectLabel label{font, {}, rect, flags, argb};
    uint32_t n = 0;
    // A 60-unit text stops at n = 47, which leaves the last unit for the terminator.
    for (; n + 1 < kEffectLabelUnits && text[n] != 0; ++n) label.text[n] = text[n];
    label.text[n] = 0;
    EffectLabelQueue.labels.push_back(label);
}

void DrawEffectLabels() {
    for (const EffectLabel& label : EffectLabelQueue.labels) {
        DrawTextWithHalo(label.font, label.text, &label.rect, label.flags, label.argb, kLabelHaloArgb);
    }
}
