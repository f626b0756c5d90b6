// The drawing of temporal effect boxes (see temporal_effect_drawing.h). Main thread, inside the frame;
// reads the model without locking, like the rest of the frame drawing.
#include "editor/effects/temporal_effect_drawing.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "document/timing/bar_count.h"
#include "document/effect_type_constants.h"
#include "document/notes/note_data.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_layer_lock.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/notes/note_visibility.h"
#include "document/selection/selection_queries.h"
#include "document/tracks/track_table.h"
#include "document/view_ranges.h"
#include "editor/drag/drag_action.h"
#include "editor/view/editor_scroll_bars.h"
#include "editor/effects/effect_label_queue.h"
#include "editor/effects/effect_lanes.h"
#include "editor/effects/effect_step_proxy.h"
#include "document/analysis/midi_learn_state.h"
#include "editor/effects/temporal_effect_edit.h"
#include "editor/effects/temporal_effect_hover.h"
#include "editor/view/view_pointer_state.h"
#include "gui/toolkit/gui_fonts.h"
#include "gui/toolkit/gui_vertex_batch.h"
#include "gui/toolkit/round_rects.h"
#include "gui/toolkit/text_measure.h"
#include "recognition/instrument_types.h"
#include "recognition/layer_display.h"
#include "document/effects/effect_envelope.h"
#include "document/effects/effect_pools.h"
#include "render/effects/track_effect_edits.h"
#include "sounds/effect_value_position.h"
#include "sounds/effect_value_text.h"
#include "document/effects/palette_entry.h"
#include "sounds/palette_selection.h"
#include "storage/fep_list_lookup.h"

// Draws the boxes of the effects the palette has armed or hovered, with their curves and labels,
// in passes that repeat the same walk: pass 1 emits shapes, pass 3 counts labels, pass 4 queues
// them and pass 2 draws the queue. DrawTemporalEffects resets the per-pass state and wraps each
// candidate entry in a record, which is drawn at once or kept back so that listed boxes, then an
// unlisted anchor's box, come out on top. DrawTemporalEffectBox maps an entry to pixels, lifts it
// clear of the lanes and hands it to DrawBoxShapes or BoxLabels. EffectLabelRight carries the
// label edge from box to box.
int32_t EffectLabelRight = 0;
Rect32 EffectSourceListRect = {0, 0, 0, 0};
Rect32 EffectStretchLabelRect = {0, 0, 0, 0};

namespace {

constexpr int32_t kBottomMargin = 40;
// Vertices kept free at the batch's end: a box stops drawing when fewer are left.
constexpr uint32_t kBatchReserve = 32;
// Points a box keeps from the lanes below it and from the pitch area's top.
constexpr float kLaneClearance = 12.0f;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
// Text flags of the labels: left-aligned single line, centred, right-aligned, left over lines, right
// over lines, and the icon glyph's.
constexpr uint32_t kNameFlags = 20;
constexpr uint32_t kReadoutFlags = 5;
constexpr uint32_t kStretchFlags = 6;
constexpr uint32_t kHintRightFlags = 22;
constexpr uint32_t kGlyphFlags = 4;
// The width argument of the measures of names, source lines and hints.
constexpr int32_t kWideMeasure = 65535;
// Label fonts: plain, bold, small, readout and the icon font.
constexpr uint32_t kFontPlain = 0;
constexpr uint32_t kFontName = 1;
constexpr uint32_t kFontSmall = 2;
constexpr uint32_t kFontReadout = 5;
constexpr uint32_t kFontIcon = 13;
constexpr uint16_t kSourceListUnused = 65535;

// The listed boxes kept to be drawn after the others, and the anchor's box.
std::vector<EffectDrawRecord> DeferredRecords;
EffectDrawRecord ActiveDrawRecord{};
bool ActiveDrawRecordFilled = false;

bool BatchFull(const uint32_t* count) { return *count + kBatchReserve >= GuiVertexBatchCapacity; }

// A record copied so that an entry pointing at its own proxy points at the copy's.
void CopyRecord(EffectDrawRecord* to, const EffectDrawRecord& from) {
    *to = from;
    // Without this the copy would still read the proxy inside the walk's single record, which the
    // next candidate overwrites.
    if (from.entry == &from.proxy) to->entry = &to->proxy;
}

// Alpha must stay within 0 to 255, since the shift drops higher bits. White with alpha 0x80 gives
// 0x80FFFFFF.
uint32_t Argb(RGBColor colour, uint32_t alpha) {
    return (alpha << 24) | (RGBColorRed8(colour) << 16) | (RGBColorGreen8(colour) << 8) | RGBColorBlue8(colour);
}

bool SelectionHoldsNotes() { return NoteSelectionSet != nullptr && NoteSelectionSet->count > 0; }

// The frame's pitch-to-row mapping.
struct Rows {
    float yBase;
    float height;
    // Higher pitches give smaller y. With a view of 40 to 80, a height of 400 and yBase 500, pitch
    // 50 lands at 500 - 10 * 400 / 40 = 400. The view range must not be empty, as its span is the
    // divisor.
    float PitchY(float p) const {
        const float span = ViewPitchRange[1] - ViewPitchRange[0];
        return yBase - (p - ViewPitchRange[0]) * height / span;
    }
};

int32_t Trunc(float v) { return static_cast<int32_t>(v); }

// Both sizes are zeroed first because BoxLabels reuses one w and h for all its labels.
void Measure(FTFont* font, const char16_t* text, int32_t wrap, int32_t* w, int32_t* h) {
    *w = 0;
    *h = 0;
    GLMeasureText(font, text, w, h, wrap, false);
}

// The envelope on the record's value slot, or null.
EffectEnvelope* SlotEnvelope(const EffectEntry* e, uint32_t index) {
    if (e == nullptr || e->currentSlots == nullptr) return nullptr;
    // The index is not checked here: DrawTemporalEffectBox turns away a record whose valueIndex is
    // out of range before either user of this function runs.
    return e->currentSlots[index].envelope;
}

// What the labels of one box need beyond the record.
struct BoxFrame {
    // Screen edges are already clipped and lifted, with yLow the bottom edge and so the larger y.
    // The pitches pL and pH are the entry's own band without the lift; add offset to compare them
    // with what is on screen.
    float x0, x1, yLow, yHigh, pL, pH, pad;
    float offset;  // the lift above the lanes, in pitch units
    bool anchored, listed;
};

// Passes 3 and 4: queues (queue set) or counts the box's labels; answers how many were counted.
uint32_t BoxLabels(const EffectDrawRecord& r, const BoxFrame& f, const PaletteEntry* palette, const Rect32& view,
                   double pps, bool queue) {
    const EffectEntry* e = r.entry;
    const TemporalEffectPoint& anchor = TemporalEffectAnchor;
    const bool anchorSet = anchor.fepId != kNoEffectFep;
    // Another box that overlaps the anchor's hit area in both time and pitch gives up all its
    // labels, so the anchor's stay readable. The comparisons are strict, so boxes that merely
    // touch keep theirs.
    if (anchorSet && !f.anchored && e->end > anchor.hitStart && e->start < anchor.hitEnd && f.pH > anchor.hitLow &&
        f.pL < anchor.hitHigh) {
        return 0;
    }
    const bool highlighted = f.anchored || f.listed;
    const uint32_t type = EffectKeyType(e->key);
    const uint32_t pickType = EffectKeyType(PaletteArmed.key);
    // Likewise a box that is neither anchored nor listed, and not of the armed type, yields to a
    // listed box it overlaps. It keeps its labels while the hover holds an effect of another type
    // than the armed one.
    if (!highlighted && type != pickType &&
        (!PaletteSelectionHoldsItem(PaletteHover) || EffectKeyType(PaletteHover.key) == pickType) &&
        BoxOverlapsListed(e->start, e->end, f.pL, f.pH)) {
        return 0;
    }
    const int32_t areaLeft = MainAreaLeft(false);
    const int32_t areaRight = EditorAreaRight();
    const bool room = f.x0 > static_cast<float>(EffectLabelRight);
    // Counts labels before testing whether they fit, so the counting pass, which does not know
    // EffectLabelRight, gives at least as many as the queueing pass adds.
    uint32_t counted = 0;
    int32_t w = 0;
    int32_t h = 0;

    // The palette item's name under the box.
    if (highlighted || !anchorSet) {
        FTFont* font = GuiFontById(kFontName);
        Measure(font, palette->name, kWideMeasure, &w, &h);
        const int32_t top = Trunc(f.yLow - 1.0f);
        const int32_t left = std::max(Trunc(f.x0) + 2, areaLeft + 2);
        const int32_t right = left + w + 8;
        ++counted;
        // The name needs more than 16 points of box to its right. With x0 100 and a text 50 wide,
        // left is 102 and right 160, so x1 must exceed 118.
        if (queue && room && left > areaLeft && f.x1 - 16.0f > static_cast<float>(left) && right < areaRight) {
            QueueEffectLabel(font, palette->name, Rect32{top, left, top + h, right}, kNameFlags, kWhite);
        }
        // Moves on even when the name did not fit. After a right edge of 160 it is 288, and a
        // following box that starts at 200 gets neither name nor readout.
        if (queue) EffectLabelRight = std::max(EffectLabelRight, right + 128);
    }
    // The rightmost x for right-aligned labels: when the padded box would cross the editor area's
    // edge they are held 2 points inside it.
    const int32_t xr = f.x1 + f.pad > static_cast<float>(areaRight) ? areaRight - 2 : Trunc(f.x1 + 2.0f);

    // The value under the pointer, over the anchor's box.
    if (f.anchored) {
        // The pointer's pitch is compared with the lifted band, which is where the box is seen,
        // cut at the top of the view. As p must be at least low and below top, the division
        // further down cannot be by zero. A band of 50 to 60 with the pointer at 55 gives position
        // 0.5.
        const float low = f.pL + f.offset;
        const float top = std::min(ViewPitchRange[1], f.pH + f.offset);
        const float p = anchor.pointerPitch;
        const float t = anchor.pointerTime;
        if (low <= p && p < top && e->start <= t && t < e->end) {
            ++counted;
            const float position = std::clamp((p - low) / (top - low), 0.0f, 1.0f);
            char16_t text[kEffectValueTextCapacity] = {};
            DLEffectValueText(e->key, r.valueIndex, text, true, position);
            const int32_t xp = Trunc(std::max(static_cast<float>(view.left), r.originX + t * static_cast<float>(pps)));
            if (queue && room && xp - 30 > areaLeft && xp + 30 < areaRight) {
                QueueEffectLabel(GuiFontById(kFontReadout), text,
                                 Rect32{Trunc(f.yHigh - 13.0f), xp - 30, Trunc(f.yHigh), xp + 30}, kReadoutFlags,
                                 kWhite);
            }
        }
    }

    // The source layers of a loudness-driven envelope, or the refresh glyph while its box is hovered.
    const EffectEnvelope* envelope = SlotEnvelope(e, r.valueIndex);
    const float boxLeft = std::max(static_cast<float>(areaLeft), f.x0);
    // Emptied for each box that gets this far in the queueing pass, so afterwards it describes the
    // last such box. The stretch label's rect below works the same way.
    if (queue) EffectSourceListRect = Rect32{0, 0, 0, 0};
    if (envelope != nullptr && envelope->noteIdCount != 0) {
        const uint16_t c = envelope->noteIdCount;
        const int32_t L = Trunc(boxLeft + 4.0f);
        // A count of 65535 is a marker and not a length: it must never be used to index noteIds.
        // It is taken as zero layers, which leaves at most the hint line.
        if (c == kSourceListUnused || !(f.anchored && anchor.hitPart == 5)) {
            const uint16_t n = c == kSourceListUnused ? 0 : c;
            const bool hint = f.listed && DragAction == kDragNone && envelope->scale == 1.0f;
            const bool bold = highlighted || PaletteHover.key == palette->key;
            FTFont* font = GuiFontById(bold ? kFontName : kFontPlain);
            int32_t y = Trunc(f.yHigh + 2.0f);
            if (queue) EffectSourceListRect = Rect32{y, L, y, L};
            // Runs one step past the layers; that extra step is the scaling hint. With two layers
            // k is 0 and 1 for names and 2 for the hint, and with none the hint alone can appear.
            for (uint16_t k = 0; k <= n; ++k) {
                const bool hintLine = k == n;
                if (hintLine && !hint) break;
                const char16_t* text = u"Shift+Drag\nTo Scale";
                RGBColor colour{0xFFFF, 0xFFFF, 0xFFFF};
                if (!hintLine) {
                    const uint16_t id = envelope->noteIds != nullptr ? envelope->noteIds[k] : 0;
                    text = DLLayerNameById(id, DLCurrentTrack);
                    // Skipping before y advances leaves no gap in the list for a layer without a
                    // name.
                    if (text == nullptr || text[0] == 0) continue;
                    colour = InstrumentTypeColour(id);
                }
                Measure(font, text, kWideMeasure, &w, &h);
                const Rect32 line{y, L, y + h, Trunc(boxLeft + 4.0f + static_cast<float>(w) + 4.0f)};
                ++counted;
                // The rect spans the layer names without the hint, and grows even for a name that
                // is too wide to be queued.
                if (queue && !hintLine) {
                    EffectSourceListRect.bottom = std::max(EffectSourceListRect.bottom, line.bottom);
                    EffectSourceListRect.right = std::max(EffectSourceListRect.right, line.right);
                }
                if (queue && L > areaLeft && line.right < areaRight) {
                    QueueEffectLabel(font, text, line, kNameFlags, hintLine ? kWhite : Argb(colour, 0xFF));
                }
                y += h;
            }
        } else {
            FTFont* font = GuiFontById(kFontIcon);
            const char16_t glyph[2] = {0xF2F1, 0};
            Measure(font, glyph, 0, &w, &h);
            const Rect32 box{Trunc(f.yHigh + 2.0f), L, Trunc(f.yHigh + 2.0f + static_cast<float>(h)), L + w + 4};
            ++counted;
            if (queue && L > areaLeft && box.right < areaRight) QueueEffectLabel(font, glyph, box, kGlyphFlags, kWhite);
        }
    }

    // "Stretch On" / "Stretch Off" of a combo step's envelope.
    if (queue) EffectStretchLabelRect = Rect32{0, 0, 0, 0};
    // The reference has three cases: below 0 the record is no combo step and gets no label, 0
    // reads as off and a positive one as on.
    if (envelope != nullptr && envelope->count > 0 && r.stretchReference >= 0.0f && DragAction == kDragNone) {
        const char16_t* text = r.stretchReference > 0.0f ? u"Stretch On" : u"Stretch Off";
        FTFont* font = GuiFontById(f.anchored && anchor.hitPart == 6 ? kFontReadout : kFontSmall);
        Measure(font, text, 0, &w, &h);
        const int32_t right = Trunc(std::min(static_cast<float>(xr), f.x1) - 4.0f);
        const int32_t top = Trunc(f.yHigh + 2.0f);
        const Rect32 label{top, right - w - 4, top + h, right};
        ++counted;
        if (queue) {
            EffectStretchLabelRect = label;
            if (label.left > areaLeft && label.right < areaRight) QueueEffectLabel(font, text, label, kStretchFlags, kWhite);
        }
    }

    // How an edge drag can take the envelope along.
    if (f.anchored && DragAction == kDragTemporalEffect && (anchor.hitPart == 3 || anchor.hitPart == 4)) {
        const char16_t* text = u"Cmd+ To Move\nShift+ To Stretch";
        FTFont* font = GuiFontById(kFontName);
        Measure(font, text, kWideMeasure, &w, &h);
        const int32_t top = Trunc(f.yHigh + 2.0f);
        Rect32 hint{top, 0, top + h, 0};
        uint32_t flags = kNameFlags;
        // Part 4 puts the hint at the box's right end and part 3 at its left, next to the edge
        // being dragged.
        if (anchor.hitPart == 4) {
            hint.right = Trunc(std::min(static_cast<float>(xr), f.x1) - 4.0f);
            hint.left = hint.right - w - 4;
            flags = kHintRightFlags;
        } else {
            hint.left = Trunc(boxLeft + 4.0f);
            hint.right = hint.left + w + 4;
        }
        ++counted;
        if (queue && hint.left > areaLeft && hint.right < areaRight) QueueEffectLabel(font, text, hint, flags, kWhite);
    }
    return counted;
}

// Pass 1: the box, its guides and its value.
int32_t DrawBoxShapes(uint32_t* count, const EffectDrawRecord& r, const BoxFrame& f, const PaletteEntry* palette,
                      float left, float right, bool crowded, float step, double pps) {
    // A result of 0 means the vertex batch is full and ends the whole walk, while 1 lets the next
    // box be drawn even if this one had nothing to show.
    if (BatchFull(count)) return 0;
    const EffectEntry* e = r.entry;
    if (f.anchored || f.listed) {
        // In a crowded list the halo rises only 4 points above the box, and its side padding is 4
        // as well, so neighbouring halos overlap less. The bottom always reaches 12 points down,
        // behind the name.
        const float top = f.yHigh - (crowded ? 4.0f : 12.0f);
        GLFillRoundRectF(count, Argb(r.colour, 0x80), 2, kCornersAll, left, top, right - left, f.yLow + 12.0f - top);
    }
    if (f.anchored) {
        const float top = f.yHigh - 12.0f;
        GLFrameRoundRectF(count, Argb(r.colour, 0x40), 2, kCornersAll, left, top, right - left, f.yLow + 12.0f - top);
    }
    // The opaque fill would cover the halo drawn just before. A listed box goes without it, so the
    // halo's colour shows through inside.
    if (!f.listed) GLAddQuad(count, 0xFF000000u, f.x0, f.yHigh, f.x1 - f.x0, f.yLow - f.yHigh);
    GLFrameRoundRectF(count, Argb(r.colour, 0xC0), 1, kCornersAll, f.x0, f.yHigh, f.x1 - f.x0, f.yLow - f.yHigh);
    // A step of 0.25 gives guides at 0.25, 0.5 and 0.75. The bound just under 1 keeps the rounding
    // of ten added steps of 0.1 from putting a guide on the top edge.
    for (float g = step; g < 0.9999f; g += step) {
        const float y = f.yLow + g * (f.yHigh - f.yLow);
        GLAddLine(count, 0xA0FFFFFFu, 0x50FFFFFFu, f.x0, y, f.x1, y);
    }
    const EffectEnvelope* envelope = SlotEnvelope(e, r.valueIndex);
    // Negative, because yHigh lies above yLow on screen: value 0 falls on the bottom edge and
    // value 1 on the top.
    const float span = f.yHigh - f.yLow;
    if (envelope != nullptr && envelope->count > 0) {
        if (f.x0 >= f.x1) return 1;
        float k = 1.0f;
        // How far the envelope is stretched to fill the entry. With a duration of 3 against a
        // reference of 2 the factor is 1.5; without a positive reference it stays 1.
        if (r.stretchReference > 0.0f) k = SpanDurationClamped(e->start, e->end) / r.stretchReference;
        float values[kEffectValueSlotLimit] = {0.0f, 0.0f};
        float yPrev = 0.0f;
        for (float x = f.x0; x < f.x1; x += 1.0f) {
            // Tested for each column because a wide box takes one pair of strips per point of
            // width. Running out leaves the curve cut off there.
            if (BatchFull(count)) return 0;
            // The inverse of the mapping that placed the box, so a box clipped at the left still
            // shows the right part of its curve.
            const float t = (x - r.originX) / static_cast<float>(pps);
            EffectEnvelopeEvaluate(e, values, r.valueIndex, true, t, k);
            const float v = EffectValuePosition(e, palette, r.valueIndex, r.percussion != 0, values, false);
            const float y = f.yLow + v * span;
            // The first column has no predecessor and starts flat. The exact comparison holds
            // because x began as a copy of x0.
            if (x == f.x0) yPrev = y;
            // Each strip joins the last column's height to this one, so steep parts stay
            // connected. The black one is a point taller on both sides and outlines the white.
            GLAddColumnStrip(count, 0xFF000000u, x, x + 1.0f, yPrev - 3.0f, y - 3.0f, yPrev + 3.0f, y + 3.0f);
            GLAddColumnStrip(count, kWhite, x, x + 1.0f, yPrev - 2.0f, y - 2.0f, yPrev + 2.0f, y + 2.0f);
            yPrev = y;
        }
        return 1;
    }
    // Without an envelope the value is constant and one flat bar is enough.
    const float v = EffectValuePosition(e, palette, r.valueIndex, r.percussion != 0, nullptr, true);
    const float y = f.yLow + v * span;
    GLAddQuad(count, 0x7F000000u, f.x0, y - 3.0f, f.x1 - f.x0, 6.0f);
    GLAddQuad(count, 0x7FFFFFFFu, f.x0, y - 2.0f, f.x1 - f.x0, 4.0f);
    return 1;
}

// Walks the candidates of step 6; visit(entry, note, group, index, colour, percussion) answers false to
// end the walk.
template <typename Visit>
void WalkCandidates(DLTrack* track, int32_t trackIndex, int32_t firstNote, int32_t lastNote, Visit visit) {
    const NoteSet* selection = NoteSelectionSet;
    const bool holdsNotes = SelectionHoldsNotes();
    // The sources exclude each other. With no note selected only track-level entries are offered,
    // and only in whole-track mode or over a non-empty range; with notes selected, the selected
    // groups and then the notes are.
    if (!holdsNotes) {
        if (!(PaletteWholeTrackMode || (selection != nullptr && selection->end > selection->start))) return;
        float rangeStart = 0.0f;
        float rangeEnd = 0.0f;
        DLEffectEditRange(&rangeStart, &rangeEnd, selection);
        for (uint16_t i = 0; track->effects != nullptr && i < track->effectCount; ++i) {
            EffectEntry& e = track->effects[i];
            // Both ends must equal the edit range exactly. An entry that merely overlaps it gets
            // no box.
            if (e.start != rangeStart || e.end != rangeEnd) continue;
            // The companion list runs parallel to the effects by index. A track without one passes
            // an empty layer list to the match.
            const LayerIdList* layers = track->effectCompanions != nullptr ? &track->effectCompanions[i] : nullptr;
            const uint16_t* ids = layers != nullptr ? layers->layerIds : nullptr;
            const uint16_t n = layers != nullptr ? layers->count : 0;
            if (!DLEffectListMatchesLayers(ids, n)) continue;
            if (!visit(&e, -1, 0, i, EffectLayersColour(ids, n), false)) return;
        }
        return;
    }
    // Groups are visited before notes, so among the boxes drawn at once the notes' lie on top.
    for (NoteGroupNode* group = track->groupHead; group != nullptr; group = group->next) {
        if ((group->flags & kGroupSelected) == 0) continue;
        const RGBColor colour{group->colour[0], group->colour[1], group->colour[2]};
        for (uint16_t i = 0; group->effects != nullptr && i < group->effectCount; ++i) {
            if (!visit(&group->effects[i], -1, group->id, i, colour, false)) return;
        }
    }
    if (lastNote < 0) return;
    const DLNoteList& notes = track->noteLists[0];
    uint32_t searchPosition = 0;
    // lastNote is inclusive and the bound on count covers a range that reaches past the list. The
    // selection is asked in rising note order, with one search position carried through the calls.
    for (int32_t n = std::max(firstNote, 0); n <= lastNote && static_cast<uint32_t>(n) < notes.count; ++n) {
        DLNote& note = notes.notes[n];
        DLNoteData* body = note.part.body;
        if (body == nullptr || body->effects == nullptr || !DLNoteIsVisible(&note, trackIndex, false, false) ||
            NoteIsOnLockedLayer(&note, trackIndex, 0) || !NoteIsSelected(n, &searchPosition)) {
            continue;
        }
        const RGBColor colour = NoteBodyLayerColour(body);
        for (uint16_t i = 0; i < body->effectCount; ++i) {
            if (!visit(&body->effects[i], n, 0, i, colour, NoteDataIsPercussion(body))) return;
        }
    }
}

}  // namespace

// Moves a box up by whole points until it clears the lanes that cross xa to xb, and returns the
// move in pitch units, or 0 if none was needed. With yBase 500 and a lane top at 470 the limit is
// 458, so a bottom at 480 moves up 22; with 40 pitches over 440 points that is 2. The top stops 12
// points below the pitch area's upper edge, so a tall box gets shorter instead of leaving it.
float LiftBoxAboveLanes(float* yLow, float* yHigh, int32_t xa, int32_t xb, float yBase, int32_t axisHeight) {
    int32_t limit = Trunc(yBase + 6.0f);
    for (uint32_t k = 0; k < EffectLaneTable.count; ++k) {
        const EffectLane& lane = EffectLaneTable.lanes[k];
        if (lane.xStart < xb && lane.xEnd > xa) limit = std::min(limit, lane.top);
    }
    if (*yLow <= static_cast<float>(limit) - kLaneClearance) return 0.0f;
    const int32_t d = Trunc(*yLow - (static_cast<float>(limit) - kLaneClearance));
    *yLow -= static_cast<float>(d);
    *yHigh -= static_cast<float>(d);
    *yHigh = std::max(*yHigh, yBase - static_cast<float>(axisHeight) + kLaneClearance);
    return (ViewPitchRange[1] - ViewPitchRange[0]) * static_cast<float>(d) / static_cast<float>(axisHeight);
}

bool DrawRecordIsAnchor(const EffectDrawRecord& r) {
    const TemporalEffectPoint& a = TemporalEffectAnchor;
    // The Fep is compared too, since the same note, group and effect indices can occur in another
    // one.
    return a.fepId == CurrentFepId() && a.noteIndex == r.noteIndex && a.groupId == r.groupId &&
           a.effectIndex == r.effectIndex;
}

bool DrawRecordIsListed(const EffectDrawRecord& r) {
    return TemporalEffectIsListed(r.noteIndex, r.groupId, r.effectIndex);
}

void MakeEffectDrawRecord(EffectDrawRecord* record, EffectEntry* entry, const PaletteSelection* selection,
                          int32_t noteIndex, uint32_t groupId, uint32_t effectIndex, RGBColor colour, bool percussion,
                          float originX) {
    *record = EffectDrawRecord{};
    // Negative marks a record that shows no combo step; 0 could not serve, as it means a step with
    // stretching off.
    record->stretchReference = -1.0f;
    if (SelectionNamesStep(selection)) {
        // The step is built into the record's own proxy with slots from the drawing pool, which is
        // reset at the start of each walk, so the record must not outlive that pass. A null entry
        // is passed over by the caller.
        record->entry = BuildStepProxy(entry, selection, false, &record->proxy, kDrawProxyPool);
        record->stretchReference = selection->stretchReference;
        record->colour = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
    } else {
        record->entry = entry;
        record->colour = colour;
    }
    record->valueIndex = selection != nullptr ? selection->valueIndex : 0;
    record->noteIndex = noteIndex;
    record->groupId = groupId;
    record->effectIndex = effectIndex;
    record->originX = originX;
    record->percussion = percussion ? 1 : 0;
}

bool DeferEffectDrawRecord(const EffectDrawRecord& record) {
    const bool listed = DrawRecordIsListed(record);
    // Being listed wins over being the anchor. A listed anchor goes into the list alone and is not
    // drawn a second time as the active record.
    if (DrawRecordIsAnchor(record) && !listed) {
        CopyRecord(&ActiveDrawRecord, record);
        ActiveDrawRecordFilled = true;
        return true;
    }
    if (!listed) return false;
    // The vector must never grow here: moving its elements would leave entries that point at their
    // own proxies dangling. Its room is therefore reserved from the point list before the walk.
    if (DeferredRecords.size() < DeferredRecords.capacity()) {
        DeferredRecords.emplace_back();
        CopyRecord(&DeferredRecords.back(), record);
    }
    return true;
}

int32_t DrawTemporalEffectBox(uint32_t* count, int32_t pass, float yBase, int32_t axisHeight, const Rect32& view,
                              const Rect32& pitchArea, EffectDrawRecord* record, double pps) {
    EffectEntry* e = record->entry;
    if (e == nullptr) return 1;
    const DLTrack* track = DLTrackRecord(-1);
    if (record->noteIndex >= 0 && track != nullptr &&
        static_cast<uint32_t>(record->noteIndex) < track->noteLists[0].count) {
        // A note's box takes the note's present times over the stored ones. This writes to the
        // entry itself, which is the note's own for a plain effect and the proxy for a combo step.
        const DLNote& note = track->noteLists[0].notes[record->noteIndex];
        e->start = note.start;
        e->end = note.end;
    }
    const Rows rows{yBase, static_cast<float>(axisHeight)};
    BoxFrame f{};
    f.pL = EffectPitchFromU16(static_cast<uint16_t>(e->bandBottom));
    f.pH = EffectPitchFromU16(static_cast<uint16_t>(e->bandTop));
    f.yLow = rows.PitchY(f.pL);
    f.yHigh = rows.PitchY(f.pH);
    const float areaLeft = static_cast<float>(MainAreaLeft(false));
    const float fpps = static_cast<float>(pps);
    // Clipped to the visible area, with 16 points kept free at the pitch area's right.
    f.x0 = std::max(areaLeft, record->originX + e->start * fpps);
    f.x1 = std::min({static_cast<float>(pitchArea.right - 16), static_cast<float>(view.right),
                     record->originX + e->end * fpps});
    const float m = SelectionHoldsNotes() ? 6.0f : 12.0f;
    // The hit tests and drags add the lift to the entry's band, so they follow the box where it is drawn.
    f.offset = LiftBoxAboveLanes(&f.yLow, &f.yHigh, Trunc(f.x0 - m), Trunc(f.x1 + m), yBase, axisHeight);
    // Stored ahead of the checks below, so an entry whose box is then skipped has its offset as
    // well.
    SetEffectBoxDisplayOffset(record->noteIndex, record->groupId, record->effectIndex, f.offset);
    const PaletteEntry* palette = PaletteEntryFind(e->key);
    if (record->valueIndex >= DLEffectValueCount(EffectKeyType(e->key)) || palette == nullptr) return 1;
    const float height = f.yLow - f.yHigh;
    // Taller boxes get finer guides: up to 200 points there is one at half height, above 200 there
    // are three and above 500 nine.
    const float step = height > 500.0f ? 0.1f : (height > 200.0f ? 0.25f : 0.5f);
    const float width = static_cast<float>(view.right - view.left);
    if (!(f.x1 + static_cast<float>(view.left) > 0.0f && f.x0 + static_cast<float>(view.left) < width &&
          f.x0 < static_cast<float>(EditorAreaRight()))) {
        return 1;
    }
    f.anchored = DrawRecordIsAnchor(*record);
    f.listed = DrawRecordIsListed(*record);
    // Applies only with two or more listed points, and not to the anchor, which keeps the full
    // padding.
    const bool crowded = f.listed && TemporalEffectPointList.count >= 2 && !f.anchored;
    f.pad = crowded ? 4.0f : m;
    const float left = std::max({areaLeft, record->originX, f.x0 - f.pad});
    const float right = f.x1 + f.pad;
    if (pass == 1) return DrawBoxShapes(count, *record, f, palette, left, right, crowded, step, pps);
    const uint32_t labels = BoxLabels(*record, f, palette, view, pps, pass == 4);
    if (pass == 3) EffectLabelQueue.count += labels;
    return 1;
}

void DrawTemporalEffects(uint32_t* count, int32_t pass, int32_t areaHeight, int32_t axisHeight, const Rect32& view,
                         const Rect32& pitchArea, int32_t firstNote, int32_t lastNote, double pps) {
    if (BatchFull(count)) return;
    const int32_t trackIndex = DLResolveTrack(-1);
    if (trackIndex < 0 || IsMidiLearnActive()) return;
    // The label queue is emptied by the frame and sized by the counting passes; pass 2 draws it.
    if (pass == 2) {
        DrawEffectLabels();
        return;
    }
    // The lanes show whatever the palette holds, under the boxes.
    DrawEffectLanes(count, pass, areaHeight - kBottomMargin, static_cast<float>(MainAreaLeft(true)),
                    static_cast<float>(pps), view, pitchArea);
    // Done before the early returns, so offsets from the last frame do not linger once nothing is
    // armed or hovered. Later passes add the same offsets again and must not clear them.
    if (pass == 1) ClearEffectBoxDisplayOffsets();
    if (!PaletteSelectionHoldsItem(PaletteHover) && !PaletteSelectionHoldsItem(PaletteArmed)) return;
    const NoteSet* selection = NoteSelectionSet;
    if (!PaletteWholeTrackMode && !SelectionHoldsNotes() && (selection == nullptr || selection->end == selection->start)) {
        return;
    }
    DLTrack* track = &DLTracks[trackIndex];
    // Every pass walks afresh, so what the last one kept must go first. Records left from it would
    // refer to proxy slots that the pool reset frees for reuse.
    ActiveDrawRecordFilled = false;
    DeferredRecords.clear();
    DeferredRecords.reserve(TemporalEffectPointList.count);
    EffectSlotPoolReset(kDrawProxyPool);
    EffectLabelRight = 0;
    const float yBase = static_cast<float>(areaHeight - kBottomMargin);
    const float originX = static_cast<float>(MainAreaLeft(true));
    bool stopped = false;
    EffectDrawRecord record{};
    WalkCandidates(track, trackIndex, firstNote, lastNote,
                   [&](EffectEntry* e, int32_t note, uint32_t group, uint32_t index, RGBColor colour, bool percussion) {
                       const PaletteSelection* shown = PaletteSelectionForKey(e->key);
                       if (shown == nullptr) return true;
                       MakeEffectDrawRecord(&record, e, shown, note, group, index, colour, percussion, originX);
                       // True keeps the walk going: a step without a proxy is passed over and a
                       // kept-back record is drawn after the walk.
                       if (record.entry == nullptr || DeferEffectDrawRecord(record)) return true;
                       if (DrawTemporalEffectBox(count, pass, yBase, axisHeight, view, pitchArea, &record, pps) == 0) {
                           stopped = true;
                           return false;
                       }
                       return true;
                   });
    // A full batch also rules out the boxes kept back.
    if (stopped) return;
    for (EffectDrawRecord& deferred : DeferredRecords) {
        // Boxes drawn earlier in the pass may lie anywhere along the time axis, so each kept-back
        // box starts with a free label edge and is not denied its name by them.
        EffectLabelRight = 0;
        if (DrawTemporalEffectBox(count, pass, yBase, axisHeight, view, pitchArea, &deferred, pps) == 0) return;
    }
    if (ActiveDrawRecordFilled) {
        EffectLabelRight = 0;
        DrawTemporalEffectBox(count, pass, yBase, axisHeight, view, pitchArea, &ActiveDrawRecord, pps);
    }
}

TemporalEffectPoint* AddTemporalEffectPoint(EffectEntry* entry, int32_t noteIndex, uint32_t groupId,
                                            uint32_t effectIndex) {
    if (entry == nullptr) return nullptr;
    TemporalEffectPoint point = NoTemporalEffectPoint();
    point.noteIndex = noteIndex;
    point.fepId = CurrentFepId();
    point.groupId = groupId;
    point.effectIndex = effectIndex;
    point.selection = PaletteSelectionForKey(entry->key);
    // No pointer is involved here, so the point is put at the entry's start and the bottom of its
    // band.
    point.pointerTime = entry->start;
    point.pointerPitch = EffectPitchFromU16(static_cast<uint16_t>(entry->bandBottom));
    float margins[12];
    // The flag follows the same test that chooses between the narrow and the wide box margin in
    // DrawTemporalEffectBox.
    ComputeEffectHitMargins(margins, !SelectionHoldsNotes());
    const float low = EffectPitchFromU16(static_cast<uint16_t>(entry->bandBottom));
    const float high = EffectPitchFromU16(static_cast<uint16_t>(entry->bandTop));
    // The hit area is the entry widened on every side: a start of 10 with a margin of 0.5 is hit
    // from 9.5. The pitch limits leave out the lift, as do the pitches BoxLabels compares them
    // with.
    point.hitStart = entry->start - margins[0];
    point.hitEnd = entry->end + margins[1];
    point.hitLow = low - margins[3];
    point.hitHigh = high + margins[2];
    return TemporalEffectListAppend(point, true, false);
}
