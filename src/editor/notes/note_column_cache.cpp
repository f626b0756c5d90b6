// The kept columns of a ribbon (see note_column_cache.h): keeping a run as the note drawing draws it,
// and drawing a kept run again, moved sideways by whole pixels. Main thread; the caller holds
// NoteImageCacheMutex.
#include "editor/notes/note_column_cache.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/backing_scale.h"

namespace {

// Whether whole-point moves stay exact in backing pixels: a scale that is a power of two turns an
// integer x into the same float whether the move is added before or after scaling.
bool ExactSidewaysMove() {
    int exponent = 0;
    return std::frexp(BackingScaleX, &exponent) == 0.5f;
}

}  // namespace

void NoteColumnCacheFree(NoteColumnCache* cache) { delete cache; }

bool NoteColumnCacheDraw(const NoteColumnCache* cache, const NoteColumnInputs& inputs, int32_t startX, int32_t fromX,
                         int32_t toX, uint32_t* vertexCount, int64_t vertexLimit, float* columnLevels, int32_t width) {
    if (cache == nullptr || !cache->valid || !GuiVertexBatch || !(cache->inputs == inputs)) return false;
    const int32_t first = fromX - startX;
    const int32_t end = toX - startX;
    if (first < cache->firstColumn || (end > cache->endColumn && !cache->reachesEnd)) return false;
    const int32_t last = std::min(end, cache->endColumn);
    if (last <= first) return true;  // past the image's end: the columns draw nothing
    const int32_t move = startX - cache->drawnAt;
    if (move != 0 && !ExactSidewaysMove()) return false;
    const size_t from = cache->vertexStarts[static_cast<size_t>(first - cache->firstColumn)];
    const size_t to = cache->vertexStarts[static_cast<size_t>(last - cache->firstColumn)];
    const int64_t after = static_cast<int64_t>(*vertexCount) + static_cast<int64_t>(to - from);
    if (after >= std::min<int64_t>(vertexLimit, static_cast<int64_t>(GuiVertexBatchCapacity) - 4)) return false;
    GuiVertex* out = &GuiVertexBatch[*vertexCount];
    std::memcpy(out, cache->vertices.data() + from, (to - from) * sizeof(GuiVertex));
    if (move != 0) {
        const float dx = ScaleX(static_cast<float>(move));
        for (size_t i = 0; i < to - from; ++i) out[i].x += dx;
    }
    *vertexCount = static_cast<uint32_t>(after);
    if (columnLevels != nullptr) {
        for (int32_t column = first; column < last; ++column) {
            const int32_t x = startX + column;
            if (x >= width) break;
            const size_t k = static_cast<size_t>(column - cache->firstColumn);
            for (uint32_t i = cache->levelStarts[k]; i < cache->levelStarts[k + 1]; ++i) columnLevels[x] += cache->levels[i];
        }
    }
    return true;
}

NoteColumnCache* NoteColumnCacheBegin(NoteColumnCache** slot, const NoteColumnInputs& inputs, int32_t startX,
                                      int32_t fromX, uint32_t vertexCount) {
    if (!GuiVertexBatch) return nullptr;
    if (*slot == nullptr) {
        *slot = new (std::nothrow) NoteColumnCache{};
        if (*slot == nullptr) return nullptr;
        (*slot)->inputs = inputs;
        return nullptr;
    }
    NoteColumnCache* cache = *slot;
    if (!(cache->inputs == inputs)) {
        // Inputs seen for the first time are only noted: while they change every frame (a scroll by
        // parts of a pixel, a zoom) keeping the columns would cost without ever paying back.
        cache->inputs = inputs;
        cache->valid = false;
        return nullptr;
    }
    cache->valid = false;
    cache->reachesEnd = false;
    cache->firstColumn = fromX - startX;
    cache->endColumn = cache->firstColumn;
    cache->drawnAt = startX;
    cache->firstVertex = vertexCount;
    cache->vertices.clear();
    cache->vertexStarts.clear();
    cache->levels.clear();
    cache->levelStarts.clear();
    return cache;
}

void NoteColumnCacheEnd(NoteColumnCache* cache, int32_t endX, bool reachedEnd, uint32_t vertexCount) {
    // A run that ended at the image's end already marked the column it stopped at, which is its end.
    if (!reachedEnd) NoteColumnCacheNextColumn(cache, vertexCount);
    cache->endColumn = endX - cache->drawnAt;
    cache->reachesEnd = reachedEnd;
    const size_t columns = static_cast<size_t>(std::max(0, cache->endColumn - cache->firstColumn));
    if (cache->vertexStarts.size() != columns + 1 || vertexCount < cache->firstVertex) return;
    cache->vertices.assign(&GuiVertexBatch[cache->firstVertex], &GuiVertexBatch[vertexCount]);
    cache->valid = true;
}
