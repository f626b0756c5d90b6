// The chord track's drawing, hover and capo click (see chord_track.h). Reads ChordTrackCache as the
// layout (chord_track_layout.h) left it, the chord database, the current track's layers, capo and bar
// lines, and the selected layers' colour; draws through the frame's vertex batch (stage 1) and the
// text services (stage 2). Main thread.
#include "editor/view/chord_track.h"

#include <algorithm>
#include <cmath>

#include "audio_io/text_with_halo.h"
#include "document/tracks/layer_record.h"
#include "document/tracks/track_table.h"
#include "editor/view/chord_track_layout.h"
#include "editor/view/editor_scroll_bars.h"
#include "document/analysis/midi_learn_state.h"
#include "editor/notes/note_view_refresh.h"
#include "editor/view/view_options.h"
#include "editor/view/view_pointer_state.h"
#include "document/view_ranges.h"
#include "gui/toolkit/gl_draw_text.h"
#include "gui/toolkit/gui_fonts.h"
#include "gui/toolkit/gui_vertex_batch.h"
#include "document/progress_overlay.h"
#include "gui/toolkit/round_rects.h"
#include "gui/toolkit/panel_colours.h"
#include "gui/toolkit/text_measure.h"
#include "notation/chords/guitar_chord.h"
#include "platform/wide_format.h"
#include "recognition/layer_display.h"
#include "platform/required_hook.h"

// Index into ChordTrackCache.entries, or -1 for none. ChordTrackHitTest sets it; drawing uses it
// for the bold name and the open diagram, and ChordTrackClick acts on it.
int32_t ChordHover = -1;
// Nonzero shows the diagram of each chord whose name fits the area; 0 shows the hovered chord's
// alone.
uint8_t ChordDiagramsAlwaysShown = 0;

namespace {

// Room that must be left in the vertex batch before DrawChordTrack draws; with less, that call
// draws nothing.
constexpr uint32_t kFreeVerticesNeeded = 256;
constexpr int32_t kCapoPositions = 6;       // capo 0 .. 5
constexpr uint32_t kOpaqueBlack = 0xFF000000u;
constexpr uint32_t kFlagsCentreVertically = kTextCentreVertically;
constexpr uint32_t kFlagsCentreBoth = kTextCentreVertically | kTextCentreHorizontally;
constexpr int32_t kFretSpacing = 20;        // points between fret lines
constexpr int32_t kBoxTextBand = 28;        // the rows above and below the strings of a box
constexpr int32_t kPitchAreaBottomMargin = 40;

// Fixes the last two arguments of GLMeasureText so that it fits the measure slot of
// ChordTrackTextServices.
void MeasureWithGL(FTFont* font, const char16_t* text, int32_t* width, int32_t* height) {
    GLMeasureText(font, text, width, height, 0, false);
}

// All text of the chord track is measured and drawn through this pair, so
// SetChordTrackTextServices can replace both at once.
ChordTrackTextServices textServices = {DrawTextWithHalo, MeasureWithGL};

// The light colour of every line, dot, outline and text: the selected layers' colour halfway to white.
uint32_t ChordColour(int32_t track) {
    const RGBColor c = DLSelectedLayersColour(track, true);
    const PanelRgb light =
        LightenColour(PanelRgb{static_cast<uint16_t>(RGBColorRed8(c)), static_cast<uint16_t>(RGBColorGreen8(c)),
                               static_cast<uint16_t>(RGBColorBlue8(c))},
                      0.5f);
    return PanelArgb(light, 255);
}

// Only the text is folded, and only A to Z, so word must be given in lower case. The end of the
// text differs from any letter of word, which stops the inner loop before it reads past the
// terminator. Example: "E-Guitar" matches "guitar" from its third character on.
bool ContainsIgnoringCase(const char16_t* text, const char* word) {
    for (const char16_t* start = text; *start != 0; ++start) {
        size_t k = 0;
        for (; word[k] != 0; ++k) {
            char16_t c = start[k];
            if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
            if (c != static_cast<char16_t>(word[k])) break;
        }
        if (word[k] == 0) return true;
    }
    return false;
}

// The common gates of both stages.
const DLTrack* DrawableTrack() {
    // A non-null result promises tables and at least one bar line, so the callers do not test for
    // them again.
    if (ShowGuitarChords == 0) return nullptr;
    const DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr || track->tables == nullptr || track->barCount == 0) return nullptr;
    if (TakeProgressSnapshot().currentUp()) return nullptr;
    return track;
}

// The whole name rectangle has to fit. A chord whose name is cut by either edge loses its name
// and, through ShowsBox, its diagram as well.
bool NameInsideArea(const ChordTrackEntry& entry) {
    return entry.nameRect.left >= MainAreaLeftX && entry.nameRect.right <= EditorAreaRight();
}

// True also guarantees that entry.chord is a valid index, which lets the drawing loops index
// GuitarChordTable without a test of their own.
bool ShowsBox(const ChordTrackEntry& entry, size_t index) {
    const bool shown = ChordDiagramsAlwaysShown != 0 || static_cast<int32_t>(index) == ChordHover;
    return shown && entry.boxRect.right - entry.boxRect.left > 0 && NameInsideArea(entry) &&
           entry.chord < GuitarChordTable.size();
}

// Five gaps share the box's width: in a box from 100 to 200, string 0 is at 100, string 3 at 160
// and string 5 at 200.
float StringX(const Rect32& box, int32_t s) {
    return static_cast<float>(box.left) + static_cast<float>(s * (box.right - box.left)) / 5.0f;
}

// The y of pitch q on the pitch axis.
float PitchY(float q, int32_t viewHeight, int32_t pitchHeight) {
    // Higher pitches have a smaller y. Example: for a range of 40 to 80, a view height of 640 and
    // a pitch height of 400, pitch 40 lies at 600, 60 at 400 and 80 at 200. An empty or reversed
    // range gives 0, which avoids dividing by zero.
    const float low = ViewPitchRange[0];
    const float high = ViewPitchRange[1];
    if (high <= low) return 0.0f;
    return static_cast<float>(viewHeight - kPitchAreaBottomMargin) -
           (q - low) * static_cast<float>(pitchHeight) / (high - low);
}

void DrawBox(uint32_t* count, const ChordTrackEntry& entry, const GuitarChord& chord, uint32_t colour, int32_t capo,
             int32_t viewHeight, int32_t pitchHeight) {
    const Rect32& box = entry.boxRect;
    const float top = static_cast<float>(box.top + kBoxTextBand);
    const float left = static_cast<float>(box.left) - 0.5f;
    const float right = static_cast<float>(box.right) + 0.5f;
    // Six lines enclose five fret rows. The top one is doubled one point higher so that it looks
    // thicker.
    for (int32_t f = 0; f <= 5; ++f) {
        const float y = top + static_cast<float>(kFretSpacing * f);
        GLAddLine(count, colour, colour, left, y, right, y);
        if (f == 0) GLAddLine(count, colour, colour, left, y - 1.0f, right, y - 1.0f);  // the nut
    }
    const float stringBottom = static_cast<float>(box.bottom - kBoxTextBand);
    for (int32_t s = 0; s < kGuitarStringCount; ++s) {
        const float x = StringX(box, s);
        GLAddLine(count, colour, colour, x, top, x, stringBottom);
    }
    for (int32_t s = 0; s < kGuitarStringCount; ++s) {
        const int32_t fret = chord.strings[s].fret;
        // Open (0) and muted (negative) strings get no dot; DrawBoxTexts marks them with o and x
        // above the box.
        if (fret <= 0) continue;
        // Half a row back puts the dot between two fret lines: fret 3 is centred 50 points below
        // the top line. A 12 by 12 rectangle with a corner radius of 6 comes out as a circle.
        const float y = top + (static_cast<float>(fret) - 0.5f) * kFretSpacing;
        GLFillRoundRectF(count, colour, 6, kCornersAll, StringX(box, s) - 6.0f, y - 6.0f, 12.0f, 12.0f);
    }
    // Each barre value is a finger number, compared with the finger of every string; 0 means there
    // is no such barre.
    for (const uint8_t finger : {chord.barre1, chord.barre2}) {
        if (finger == 0) continue;
        int32_t lowest = -1;
        int32_t highest = -1;
        // Finds the outermost strings this finger holds. Muted strings are passed over so that
        // they cannot widen the bar, and a finger on a single string needs no bar beyond its dot.
        for (int32_t s = 0; s < kGuitarStringCount; ++s) {
            if (chord.strings[s].fret < 0 || chord.strings[s].finger != finger) continue;
            if (lowest < 0) lowest = s;
            highest = s;
        }
        if (lowest < 0 || lowest == highest) continue;
        const float y = top + (static_cast<float>(chord.strings[highest].fret) - 0.5f) * kFretSpacing;
        const float x0 = StringX(box, lowest);
        // Runs from the centre of one outer dot to the centre of the other at the dots' height, so
        // the dots round off its ends.
        GLAddQuad(count, colour, x0, y - 6.0f, StringX(box, highest) - x0, 12.0f);
    }
    for (const GuitarChordString& string : chord.strings) {
        if (string.fret < 0) continue;
        // The capo raises each sounding string by a semitone per fret: note 40 with capo 2 is
        // outlined as pitch 42, from 41.5 to 42.5, over the time the chord lasts.
        const float p = static_cast<float>(string.note + capo);
        const float yTop = PitchY(p + 0.5f, viewHeight, pitchHeight);
        const float yBottom = PitchY(p - 0.5f, viewHeight, pitchHeight);
        GLFrameRoundRectF(count, colour, 4, kCornersAll, static_cast<float>(entry.xStart), yTop,
                          static_cast<float>(entry.xEnd - entry.xStart), yBottom - yTop);
    }
}

// The rectangle comes by value, so whatever the drawing service does to it does not reach the
// caller.
void DrawText(FTFont* font, const char16_t* text, Rect32 rect, uint32_t flags, uint32_t colour) {
    RequiredHook(textServices.draw, "ChordTrackTextServices.draw")(font, text, &rect, flags, colour, kOpaqueBlack);
}

void DrawBoxTexts(const ChordTrackEntry& entry, const GuitarChord& chord, uint32_t colour) {
    const Rect32& box = entry.boxRect;
    char16_t text[16];
    int32_t w = 0;
    int32_t h = 0;
    for (int32_t s = 0; s < kGuitarStringCount; ++s) {
        const GuitarChordString& string = chord.strings[s];
        const int32_t x = static_cast<int32_t>(std::lround(StringX(box, s)));
        // Strings that are not pressed are marked above the box, pressed ones get their finger
        // number below it. Both texts are centred on the string's x by their measured width.
        if (string.fret <= 0) {
            fb_swprintf(text, 16, u"%c", string.fret == 0 ? 'o' : 'x');
            RequiredHook(textServices.measure, "ChordTrackTextServices.measure")(FontText16, text, &w, &h);
            DrawText(FontText16, text, Rect32{box.top, x - w / 2, box.top + kBoxTextBand, x - w / 2 + w},
                     kFlagsCentreBoth, colour);
        } else {
            fb_swprintf(text, 16, u"%d", static_cast<int>(string.finger));
            RequiredHook(textServices.measure, "ChordTrackTextServices.measure")(FontText16, text, &w, &h);
            DrawText(FontText16, text, Rect32{box.bottom - kBoxTextBand, x - w / 2, box.bottom, x - w / 2 + w},
                     kFlagsCentreBoth, colour);
        }
    }
    // A diagram starting at the first fret needs no label. Otherwise the number stands to the
    // right of the first fret row, as "5fr" for baseFret 5.
    if (chord.baseFret >= 2) {
        fb_swprintf(text, 16, u"%dfr", static_cast<int>(chord.baseFret));
        RequiredHook(textServices.measure, "ChordTrackTextServices.measure")(FontText16, text, &w, &h);
        const int32_t top = box.top + kBoxTextBand;
        DrawText(FontText16, text, Rect32{top, box.right + 7, top + kFretSpacing, box.right + 7 + w},
                 kFlagsCentreVertically, colour);
    }
}

void DrawTexts(const DLTrack& track, int32_t pitchTop, uint32_t colour) {
    char16_t text[48];
    int32_t w = 0;
    int32_t h = 0;
    int32_t limit = 0;
    if (track.chordDiagramMode != 0) {
        fb_swprintf(text, 48, u"capo %d", static_cast<int>(track.chordDiagramMode));
        RequiredHook(textServices.measure, "ChordTrackTextServices.measure")(FontBold16, text, &w, &h);
        const int32_t left = MainAreaLeftX + 4;
        DrawText(FontBold16, text, Rect32{pitchTop + 14, left, pitchTop + 14 + h, left + w}, kFlagsCentreVertically,
                 colour);
        // Keeps the chord names clear of the capo label: with the area's left at 60 and a label 50
        // wide, limit is 118 and no name starts before 122. Without a capo it stays 0.
        limit = left + w + 4;
    }
    const std::vector<ChordTrackEntry>& entries = ChordTrackCache.entries;
    for (size_t i = 0; i < entries.size(); ++i) {
        const ChordTrackEntry& entry = entries[i];
        if (!NameInsideArea(entry) || entry.chord >= GuitarChordTable.size()) continue;
        const GuitarChord& chord = GuitarChordTable[entry.chord];
        char16_t suffix[kGuitarChordSuffixCapacity];
        size_t k = 0;
        // Stops one short of the capacity to leave room for the terminator. The step through
        // unsigned char keeps bytes above 127 from turning into large UTF-16 values.
        for (; k + 1 < kGuitarChordSuffixCapacity && chord.suffix[k] != 0; ++k) {
            suffix[k] = static_cast<char16_t>(static_cast<unsigned char>(chord.suffix[k]));
        }
        suffix[k] = 0;
        const char16_t* accidental = chord.accidental < 0 ? u"b" : (chord.accidental > 0 ? u"#" : u"");
        // Root F with a positive accidental and the suffix "m7" gives "F#m7".
        fb_swprintf(text, 48, u"%c%s%s", static_cast<int>(chord.root), accidental, suffix);
        // The font is chosen before measuring, since the hovered name is drawn bold and needs its
        // own width.
        FTFont* font = static_cast<int32_t>(i) == ChordHover ? FontBold16 : FontText16;
        RequiredHook(textServices.measure, "ChordTrackTextServices.measure")(font, text, &w, &h);
        const int32_t left = std::max(limit, entry.xStart) + 4;
        // The name's rectangle ends at the chord's own end at the latest, so that a long name is
        // not given space of the next chord.
        const int32_t right = std::min(entry.xEnd, left + w);
        DrawText(font, text, Rect32{pitchTop + 14, left, pitchTop + 14 + h, right}, kFlagsCentreVertically, colour);
    }
    // A second pass, so that the diagrams' texts are drawn after all the names.
    for (size_t i = 0; i < entries.size(); ++i) {
        if (ShowsBox(entries[i], i)) DrawBoxTexts(entries[i], GuitarChordTable[entries[i].chord], colour);
    }
}

}  // namespace

bool ChordTrackLayerSelected(int32_t trackIndex) {
    const DLTrack* track = DLTrackRecord(trackIndex);
    if (track == nullptr || track->tables == nullptr) return false;
    for (uint32_t i = 0; i < track->layerCount; ++i) {
        const DLLayer& layer = track->tables->layers[i];
        if ((layer.flags & kLayerSelected) == 0) continue;
        // These ids are accepted whatever the layer is called; only other layers are judged by
        // name.
        if (layer.id == 4 || layer.id == 5 || layer.id == 6) return true;
        // Tested before the guitar words, so that "Bass Guitar" does not count as a guitar.
        if (ContainsIgnoringCase(layer.name, "bass")) continue;
        for (const char* word : {"guitar", "gitar", "gtr", "acoustic"}) {
            if (ContainsIgnoringCase(layer.name, word)) return true;
        }
    }
    return false;
}

// Stage 1 brings the layout up to date and draws the diagrams' shapes; any other stage draws only
// texts, from the cached layout. Stage 1 therefore has to come first in a frame, or the texts
// would use positions from an earlier view.
void DrawChordTrack(uint32_t* count, int32_t stage, int32_t viewHeight, int32_t pitchHeight, const Rect32& /*view*/,
                    const Rect32& /*editRect*/, int32_t firstNote, int32_t lastNote, double pixelsPerSecond,
                    double viewStart, double viewEnd) {
    const DLTrack* track = DrawableTrack();
    if (stage == 1) {
        // Chords shown again (the option switched on, a guitar layer selected, MIDI learn ended) are laid
        // out afresh, whatever the view range.
        const bool enabled = track != nullptr && ChordTrackLayerSelected(DLCurrentTrack) && !IsMidiLearnActive();
        if (enabled && !ChordTrackCache.enabled) ChordTrackCache.viewStart = -1.0f;
        // Stored before the return for a null track, so that hiding the chords is recorded too and
        // showing them again is seen as a change.
        ChordTrackCache.enabled = enabled;
    }
    if (track == nullptr) return;
    const int32_t pitchTop = viewHeight - kPitchAreaBottomMargin - pitchHeight;
    ChordLayoutFrame frame{};
    frame.track = DLCurrentTrack;
    frame.pitchTop = pitchTop;
    frame.firstNote = firstNote;
    frame.lastNote = lastNote;
    frame.pixelsPerSecond = pixelsPerSecond;
    frame.viewStart = viewStart;
    frame.viewEnd = viewEnd;
    frame.originX = MainAreaLeft(true);
    frame.areaLeft = MainAreaLeftX;
    frame.areaRight = EditorAreaRight();
    int32_t first = 0;
    int32_t lastPrime = 0;
    bool rebuilt = false;
    if (stage == 1) {
        if (!ChordBarsInView(frame, &first, &lastPrime)) return;
        rebuilt = UpdateChordTrackLayout(frame, first, lastPrime);
    }
    // Holds back only the drawing: in stage 1 the layout has already been updated by now.
    if (!ChordTrackLayerSelected(DLCurrentTrack) || IsMidiLearnActive()) return;
    // A null count skips this test. Checking once here, ahead of all drawing, keeps a nearly full
    // batch from receiving the first part of a diagram only.
    if (count != nullptr && *count + kFreeVerticesNeeded > GuiVertexBatchCapacity) return;
    const uint32_t colour = ChordColour(DLCurrentTrack);
    if (stage != 1) {
        DrawTexts(*track, pitchTop, colour);
        return;
    }
    // Runs only for a layout rebuilt in this call, over the same bars, and before the entries are
    // drawn.
    if (rebuilt) AnalyseChordBars(frame, first, lastPrime);
    const std::vector<ChordTrackEntry>& entries = ChordTrackCache.entries;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!ShowsBox(entries[i], i)) continue;
        DrawBox(count, entries[i], GuitarChordTable[entries[i].chord], colour, track->chordDiagramMode, viewHeight,
                pitchHeight);
    }
}

void ChordHoverClear() { ChordHover = -1; }

bool ChordTrackHitTest(int32_t x, int32_t y) {
    ChordHover = -1;
    if (ShowGuitarChords == 0) return false;
    // Shifts x by the same origin that the layout receives as originX, so that it can be compared
    // with the name rectangles; y is used as it comes.
    const int32_t px = x + MainAreaLeft(true);
    const std::vector<ChordTrackEntry>& entries = ChordTrackCache.entries;
    for (size_t i = 0; i < entries.size(); ++i) {
        const Rect32& r = entries[i].nameRect;
        // Right and bottom edges are exclusive, so a point on the border between two touching
        // names hits just one of them. Only names are tested: the pointer over an open diagram
        // does not keep it open.
        if (px >= r.left && px < r.right && y >= r.top && y < r.bottom) {
            ChordHover = static_cast<int32_t>(i);
            break;
        }
    }
    return ChordHover >= 0;
}

// Takes no coordinates: it relies on the hover left by the last ChordTrackHitTest, and returns
// false without a change when no chord is hovered.
bool ChordTrackClick() {
    if (ChordHover < 0) return false;
    DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr) return false;
    // Steps the capo through 0 to 5 and round again: 5 + 1 reaches kCapoPositions and becomes 0.
    const int32_t next = track->chordDiagramMode + 1;
    track->chordDiagramMode = static_cast<uint8_t>(next >= kCapoPositions ? 0 : next);
    ChordTrackDirty = true;
    return true;
}

// Hands back the services used until now, so that the caller can restore them with a second call.
ChordTrackTextServices SetChordTrackTextServices(ChordTrackTextServices services) {
    const ChordTrackTextServices previous = textServices;
    textServices = services;
    return previous;
}
