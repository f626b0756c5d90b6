// The chord track's layout: which chords the notes play bar by bar over the bars in view, kept as
// entries with their x range in view points and the rectangles of their name and chord box. Owns
// ChordTrackCache (rebuilt on a refresh request or a changed view range, shifted on a plain scroll).
// Relies on the chord database and its scorer (notation/chords/), the opening-bars key estimate and the
// current track's bar lines. Main thread, inside the frame's notes pass.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rectangles.h"

struct GuitarChord;

// One chord shown on screen; x values are view points as laid out at the last build (or shift).
struct ChordTrackEntry {
    uint16_t chord;    // index into GuitarChordTable
    int32_t xStart;    // x of the chord's time span start
    int32_t xEnd;      // x of its end
    int32_t firstBar;  // first bar index the entry covers
    int32_t lastBar;   // last bar index it covers
    Rect32 nameRect;   // {P + 10, x start, P + 30, min(x start + 80, x end)}, P the pitch area's top
    Rect32 boxRect;    // {P + 30, x start + 7, P + 186, x start + 87}
};

// The laid-out chords of the current view: one record for the process. Main thread only.
struct ChordTrackCacheRecord {
    std::vector<ChordTrackEntry> entries;  // in time order; its storage is kept across rebuilds
    uint32_t buildTime;                    // GetTime100ths at the last rebuild
    float scrollX;                         // ViewScrollX at the last rebuild or shift
    float viewStart;                       // view start time at the last rebuild, seconds
    float viewEnd;                         // view end time at the last rebuild, seconds
    bool enabled;                          // the last stage 1 found the chords shown (a guitar layer
                                           // selected, the option on, MIDI learn off)
};
extern ChordTrackCacheRecord ChordTrackCache;

// Same root letter and same accidental byte.
bool ChordRootsEqual(const GuitarChord& a, const GuitarChord& b);

// The chord scorer the layout asks, with ScoreChordVoicings' arguments and result: 1 when chords were
// scored (every voicing's score written), 0 when the span shows no chord.
using ChordScorer = int32_t (*)(int32_t* cursor, int32_t lastNote, int32_t track, int32_t defaultKeySignature,
                                float t0, float t1);
// Installs the scorer (null puts ScoreChordVoicings back) and returns the one it replaces. Start-up or
// a test; main thread.
ChordScorer SetChordScorer(ChordScorer scorer);

// The slot limit S of a bar: min(16, B) where B is numerator / 3 for a numerator divisible by 3 and
// above 5, else the numerator.
int32_t ChordSlotLimit(int32_t numerator);
// The finest split n of a bar of m 80-point slots with slot limit S: S when S <= m or S <= 1; else S is
// halved while it is even until the half is at most m or the value halved was at most 3; an odd value
// reached on the way gives 1.
int32_t ChordSlotCount(int32_t slotLimit, int32_t slots);

// What one frame gives the layout.
struct ChordLayoutFrame {
    int32_t track;       // the current track
    int32_t pitchTop;    // P: the top edge of the pitch area, view points
    int32_t firstNote;   // first and last visible note index of the notes pass
    int32_t lastNote;
    double pixelsPerSecond;
    double viewStart;    // visible time range, seconds
    double viewEnd;
    int32_t originX;     // MainAreaLeft with scrolling: x of time 0
    int32_t areaLeft;    // left and right edge of the editing area
    int32_t areaRight;
};

// The bars the layout works on: first is the first bar whose bar line lies after the view start,
// advanced past bars that begin left of the view; lastPrime = min(bar count - 1, last + 1), last being
// the last bar whose line lies before the view end. False when no bar line lies after the view start.
bool ChordBarsInView(const ChordLayoutFrame& frame, int32_t* first, int32_t* lastPrime);

// Stage 1's decision: rebuilds (returns true) when ChordTrackDirty is set and more than 20 hundredths
// have passed since the last build, or the view range differs from the stored one; a rebuild keeps the
// entry of the bar scrolling out on the left (when the view moved right), clears the request and stores
// the view. Otherwise shifts every entry by round(stored scroll - ViewScrollX) when the scroll changed
// and returns false.
bool UpdateChordTrackLayout(const ChordLayoutFrame& frame, int32_t first, int32_t lastPrime);

// Scores bars first .. lastPrime (stopping at the first bar that ends at or after the view end), picks
// each bar's best split and appends or extends the entries.
void AnalyseChordBars(const ChordLayoutFrame& frame, int32_t first, int32_t lastPrime);
