// The drawing of temporal effect boxes: while the Sound Palette hovers or picks an item, every effect
// entry of that item on the selection (track-level entries over the edit range, selected groups' and
// selected visible notes' entries) is drawn over the notes as a box spanning its time and pitch range,
// with guide lines, its value as a curve or a flat bar, and labels queued for the frame's label pass.
// The anchor's box and the listed boxes are drawn last. Owns the draw records, the deferred stores,
// EffectLabelRight and the label rectangles the hit margins read. Relies on editor/effects/temporal_effect_edit.h,
// editor/effects/effect_label_queue.h, the frame vertex batch and the palette. Main thread, inside the frame.
#pragma once

#include <cstdint>

#include "platform/rectangles.h"
#include "platform/rgb_color.h"
#include "document/effects/effect_entry.h"

struct PaletteSelection;

// One box of one pass.
struct EffectDrawRecord {
    EffectEntry* entry;          // the entry itself, or &proxy for a combo step; null = skip
    EffectEntry proxy;           // the combo step proxy, zero when the entry is shown itself
    uint32_t valueIndex;         // the value slot shown
    int32_t noteIndex;           // owner as in TemporalEffectPoint; -1 none
    uint32_t groupId;
    uint32_t effectIndex;
    float originX;               // MainAreaLeft(true)
    RGBColor colour;
    float stretchReference;      // -1 no combo step, 0 stretch off, > 0 the reference duration (s)
    uint8_t percussion;          // the owner note is percussion
};

// The x that the next name label must pass; the rectangles of the last box's source list and stretch
// label, which the next hit margins read.
extern int32_t EffectLabelRight;
extern Rect32 EffectSourceListRect;
extern Rect32 EffectStretchLabelRect;

// Draws (pass 1), counts labels (3), queues labels (4) or draws the queued labels (2) of the boxes.
// view: the note area; pitchArea: its right - 16 bounds boxes. yBase = areaHeight - 40.
void DrawTemporalEffects(uint32_t* count, int32_t pass, int32_t areaHeight, int32_t axisHeight, const Rect32& view,
                         const Rect32& pitchArea, int32_t firstNote, int32_t lastNote, double pps);

// One box of one pass; 0 when the vertex batch is full (the caller stops), else 1.
int32_t DrawTemporalEffectBox(uint32_t* count, int32_t pass, float yBase, int32_t axisHeight, const Rect32& view,
                              const Rect32& pitchArea, EffectDrawRecord* record, double pps);

// Fills a record for entry under selection; a combo step is shown through the record's proxy (white,
// the selection's stretch reference), which may fail and leave the entry null.
void MakeEffectDrawRecord(EffectDrawRecord* record, EffectEntry* entry, const PaletteSelection* selection,
                          int32_t noteIndex, uint32_t groupId, uint32_t effectIndex, RGBColor colour, bool percussion,
                          float originX);

// True when the record is the anchor's or a listed box; it is then kept to be drawn last.
bool DeferEffectDrawRecord(const EffectDrawRecord& record);
bool DrawRecordIsAnchor(const EffectDrawRecord& record);
bool DrawRecordIsListed(const EffectDrawRecord& record);

// Keeps a box 12 points above the effect lanes and 12 below the pitch area's top: moves yLow and yHigh
// up and answers the lift in pitch units (0 when the box stays).
float LiftBoxAboveLanes(float* yLow, float* yHigh, int32_t xa, int32_t xb, float yBase, int32_t axisHeight);

// Makes the box of entry the only listed box of the current Fep, with a fresh hit box; null for a null
// entry or a failed growth.
struct TemporalEffectPoint;
TemporalEffectPoint* AddTemporalEffectPoint(EffectEntry* entry, int32_t noteIndex, uint32_t groupId,
                                            uint32_t effectIndex);
