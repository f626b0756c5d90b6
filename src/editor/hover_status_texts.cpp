// The status readout and texts (see hover_status_texts.h). Main thread.
#include "editor/hover_status_texts.h"

#include "platform/wide_format.h"

// The four texts are derived data: code that shows something new fills HoverReadout and then calls
// PublishStatusReadout, which rewrites them all. Text written straight into one of them lasts only
// until the next publish.
char16_t PointerStatusText[kHoverStatusCapacity] = {};
char16_t StatusTextLeft[kHoverStatusCapacity] = {};
char16_t StatusTextRight[kHoverStatusCapacity] = {};
char16_t LevelStatusText[kHoverStatusCapacity] = {};
StatusReadout HoverReadout = {{}, {}, {}, {}, {}, 0.0f, 0, -1};

// Note index 0 is a real note, so "none" is -1 here, as at start.
void ClearStatusReadout() {
    HoverReadout = StatusReadout{{}, {}, {}, {}, {}, 0.0f, 0, -1};
    PublishStatusReadout();
}

void PublishStatusReadout() {
    const StatusReadout& r = HoverReadout;
    fb_swprintf(PointerStatusText, kHoverStatusCapacity, u"%s", r.label);
    // The space is added only when both parts exist; otherwise the one present stands alone, or
    // the text becomes empty.
    if (r.label[0] != 0 && r.firstValue[0] != 0) {
        fb_swprintf(StatusTextLeft, kHoverStatusCapacity, u"%s %s", r.label, r.firstValue);
    } else {
        fb_swprintf(StatusTextLeft, kHoverStatusCapacity, u"%s", r.label[0] != 0 ? r.label : r.firstValue);
    }
    fb_swprintf(StatusTextRight, kHoverStatusCapacity, u"%s", r.secondValue);
    if (r.frequencyText[0] != 0 && r.noteName[0] != 0) {
        fb_swprintf(LevelStatusText, kHoverStatusCapacity, u"%s %s", r.frequencyText, r.noteName);
    } else {
        fb_swprintf(LevelStatusText, kHoverStatusCapacity, u"%s", r.frequencyText[0] != 0 ? r.frequencyText : r.noteName);
    }
}
