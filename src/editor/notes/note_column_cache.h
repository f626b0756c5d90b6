// The drawn columns of a ribbon kept from frame to frame: one record per note display image (owned by
// its note image cache entry and freed with the image's arrays), holding the vertices and column levels
// of the run of columns the image last drew, beside every value they were worked out from. A frame that
// asks for the same values draws the run by copying it into the vertex batch, moved sideways by whole
// pixels after a scroll, instead of working out each column again. Looks that change from frame to
// frame (the playback glow, highlights, sparkles, the spotlight, the hover fade, a group's fold) are not
// kept: the note drawing works those out every frame. Main thread; the caller holds NoteImageCacheMutex.
#pragma once

#include <cstdint>
#include <vector>

#include "gui/toolkit/gui_vertex_batch.h"

// The values a ribbon's columns are worked out from, beside the image itself. Two equal records give
// the same columns: a column's time is (columnBase + column + 1 + scrollFraction) / pixelsPerSecond.
struct NoteColumnInputs {
    double pixelsPerSecond;  // ViewZoomX x 32
    double scrollFraction;   // ViewScrollX less its nearest whole pixel, -0.5 .. 0.5
    int32_t columnBase;      // the note's start pixel counted from time 0 (its first column's place)
    float placementStart;    // the note's placement, seconds
    float placementEnd;
    float gain;              // the layer's display gain
    float levelGain;         // the gain of the column levels, 0 without a layer
    float halfWidth;         // the ribbon's half-width before its looks, points
    float reference;         // the loudness brightness is measured against
    float selectionStart;    // the selection's time range, -1 when the look does not read it
    float selectionEnd;
    int32_t axisHeight;      // the frame's pitch axis and the margin above it
    float axisLow;
    float axisHigh;
    float axisLogScale;
    float axisLogLow;
    int32_t topMargin;
    float backingScaleX;     // points to backing pixels
    float backingScaleY;
    uint32_t editMode;
    uint32_t voices;         // the extra voices' lines drawn, 0 .. 255
    uint32_t looks;          // kColumnLook* bits
    uint32_t imageFlags;     // the image's flags that shape its columns

    bool operator==(const NoteColumnInputs&) const = default;
};

// NoteColumnInputs::looks.
constexpr uint32_t kColumnLookSelected = 0x01;
constexpr uint32_t kColumnLookHover = 0x02;
constexpr uint32_t kColumnLookLocked = 0x04;
constexpr uint32_t kColumnLookTransferSubPass = 0x08;
constexpr uint32_t kColumnLookEditCopy = 0x10;
constexpr uint32_t kColumnLookTransferWindow = 0x20;  // harmonic transfer mode 2 is on

// One image's kept columns: columns firstColumn .. endColumn - 1 counted from the note's first column.
struct NoteColumnCache {
    NoteColumnInputs inputs;
    bool valid;                          // false until a run was kept whole (and while one is kept)
    bool reachesEnd;                     // the image ended at endColumn: no column after it draws
    int32_t firstColumn;
    int32_t endColumn;
    int32_t drawnAt;                     // the view column of the note's first column when kept
    uint32_t firstVertex;                // the batch count when the run began (while keeping)
    std::vector<GuiVertex> vertices;     // the run's vertices as drawn at drawnAt
    std::vector<uint32_t> vertexStarts;  // per column its first vertex, then the end
    std::vector<float> levels;           // per column the amounts it added to the column levels, in order
    std::vector<uint32_t> levelStarts;   // per column its first amount, then the end
};

// Frees a kept record (null allowed).
void NoteColumnCacheFree(NoteColumnCache* cache);

// Draws the view columns fromX .. toX - 1 of a note whose first column lies at view column startX from
// the kept record, when its inputs equal inputs and it holds those columns: appends the vertices at
// *vertexCount and adds the levels of columns left of width to columnLevels (null: none). False, and
// nothing drawn, when the record cannot give them or the vertices would reach vertexLimit; the caller
// then works the columns out.
bool NoteColumnCacheDraw(const NoteColumnCache* cache, const NoteColumnInputs& inputs, int32_t startX, int32_t fromX,
                         int32_t toX, uint32_t* vertexCount, int64_t vertexLimit, float* columnLevels, int32_t width);

// Starts keeping the columns about to be drawn from view column fromX of a note whose first column lies
// at startX, into *slot; vertexCount is the batch count now. Only inputs the record already noted in an
// earlier frame are kept: new inputs (or a new record, made when *slot is null) are noted and nothing is
// kept this time. Returns the record to keep into, or null (nothing kept; also when memory fails).
NoteColumnCache* NoteColumnCacheBegin(NoteColumnCache** slot, const NoteColumnInputs& inputs, int32_t startX,
                                      int32_t fromX, uint32_t vertexCount);

// Marks the start of the next column at batch count vertexCount.
inline void NoteColumnCacheNextColumn(NoteColumnCache* cache, uint32_t vertexCount) {
    cache->vertexStarts.push_back(vertexCount - cache->firstVertex);
    cache->levelStarts.push_back(static_cast<uint32_t>(cache->levels.size()));
}

// Keeps one amount the current column adds to the column levels.
inline void NoteColumnCacheLevel(NoteColumnCache* cache, float amount) { cache->levels.push_back(amount); }

// Ends the run at view column endX (vertexCount: the batch count now); reachedEnd: the image ended there.
// Copies the run's vertices from the batch and makes the record valid.
void NoteColumnCacheEnd(NoteColumnCache* cache, int32_t endX, bool reachedEnd, uint32_t vertexCount);
