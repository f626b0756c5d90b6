// Markers of a track (see markers.h). Main thread; changes are made under the documents lock.
#include "document/timing/markers.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "document/timing/bar_positions.h"
#include "document/timing/bar_ranges.h"
#include "document/document_changes.h"
#include "document/feps/fep_cut_hooks.h"
#include "document/notes/note_command_hooks.h"
#include "document/tracks/track_command_hooks.h"
#include "document/tracks/track_table.h"
#include "document/view_ranges.h"
#include "platform/message_box.h"

namespace {

// Room of the prompt's answer: longer than any accepted name, so an over-long answer is seen whole.
constexpr uint32_t kPromptUnits = 256;
// The forward search starts this many pixels after the view's left edge, past a marker shown there.
constexpr float kForwardMarginPixels = 8.0f;

// Null counts as an empty text; the terminator is not counted.
uint32_t TextLength(const char16_t* text) {
    uint32_t n = 0;
    while (text != nullptr && text[n] != 0) ++n;
    return n;
}

// Copies at most 63 characters of text into a marker name.
void CopyName(char16_t* name, const char16_t* text) {
    // The cap leaves the last unit for the terminator: a text of 100 units gives 63 units and a
    // zero in name[63].
    const uint32_t n = std::min(TextLength(text), kMarkerNameUnits - 1);
    std::memcpy(name, text, sizeof(char16_t) * n);
    name[n] = 0;
}

// Holds the documents locked for one change of a marker array.
class DocumentsLockScope {
public:
    // Taking the lock here and releasing it in the destructor lets MarkerAdd return from inside
    // its locked block without leaving the documents locked.
    DocumentsLockScope() { FepCutServiceLockDocuments(); }
    ~DocumentsLockScope() { FepCutServiceUnlockDocuments(); }
    // A copy would unlock a second time when destroyed.
    DocumentsLockScope(const DocumentsLockScope&) = delete;
    DocumentsLockScope& operator=(const DocumentsLockScope&) = delete;
};

}  // namespace

bool MarkerAdd(const char16_t* name, RGBColor colour, int32_t track, float position) {
    DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) return false;
    // Stored before the lock is taken and before the array is touched, so the step precedes the
    // change it has to undo.
    TrackCommandStoreUndoStep();
    {
        DocumentsLockScope lock;
        for (uint16_t i = 0; i < record->markerCount; ++i) {
            // Only an exactly equal float counts as the same position: 4.0 and 4.001 stay two
            // markers. This pass runs before the array grows, so a replacement needs no memory.
            if (record->markers[i].position == position) {
                CopyName(record->markers[i].name, name);
                record->markers[i].colour = colour;
                return true;
            }
        }
        // The result goes to a separate pointer because a failed realloc leaves the old block
        // valid and still owned by the track. On success the old pointer may be dead, so it is
        // replaced at once.
        auto* grown = static_cast<Marker*>(std::realloc(record->markers, sizeof(Marker) * (record->markerCount + 1u)));
        if (grown == nullptr) return false;
        record->markers = grown;
        uint16_t index = 0;
        while (index < record->markerCount && record->markers[index].position < position) ++index;
        // Opens a slot in front of the first marker that is not before the new one, which keeps
        // the array sorted. With markers at 1.0, 4.5 and 8.0, position 6.0 gives index 2, and one
        // record moves from slot 2 to slot 3.
        std::memmove(&record->markers[index + 1], &record->markers[index],
                     sizeof(Marker) * (record->markerCount - index));
        Marker& marker = record->markers[index];
        marker = Marker{};
        marker.position = position;
        marker.colour = colour;
        CopyName(marker.name, name);
        // Raised last, since the search and the move above both need the old count.
        ++record->markerCount;
    }
    // Sent after the block above has ended, so the lock is already released.
    AnnounceDocumentChange({DocumentChange::TrackChanged, DLCurrentTrack});
    return true;
}

bool MarkerRemove(int32_t index, int32_t track) {
    DLTrack* record = DLTrackRecord(track);
    if (record == nullptr || index < 0 || index >= record->markerCount) return false;
    TrackCommandStoreUndoStep();
    {
        DocumentsLockScope lock;
        // Closes the hole and keeps the order. With 5 markers, removing index 1 moves 3 records
        // down; removing the last moves none. The block keeps its size until the next MarkerAdd
        // reallocates it from the count.
        std::memmove(&record->markers[index], &record->markers[index + 1],
                     sizeof(Marker) * (record->markerCount - index - 1));
        --record->markerCount;
    }
    AnnounceDocumentChange({DocumentChange::TrackChanged, DLCurrentTrack});
    return true;
}

bool MarkerNamePrompt(const char16_t* prompt, const char16_t* defaultText, char16_t* name) {
    // One buffer carries the offered text in and the answer out.
    char16_t text[kPromptUnits] = {};
    CopyName(text, defaultText);
    for (;;) {
        if (!FepCutServicePromptForText(prompt, text, kPromptUnits)) return false;
        const uint32_t n = TextLength(text);
        // Measured on the whole answer, so a name of 64 units is refused instead of being cut
        // silently. The caller's name is written only once an answer passes.
        if (n >= 1 && n < kMarkerNameUnits) {
            CopyName(name, text);
            return true;
        }
        ShowMessage(0, u"Please enter a marker name between 1 and 64 characters long", 0);
        text[0] = 0;
    }
}

void MarkerRename(int32_t index) {
    DLTrack* record = DLTrackRecord(-1);
    if (record == nullptr || index < 0 || index >= record->markerCount) return;
    char16_t name[kMarkerNameUnits] = {};
    // Asked before the undo step is stored, so a cancelled prompt leaves no empty step behind.
    if (!MarkerNamePrompt(u"Enter name for marker:", record->markers[index].name, name)) return;
    TrackCommandStoreUndoStep();
    {
        DocumentsLockScope lock;
        CopyName(record->markers[index].name, name);
    }
    AnnounceDocumentChange({DocumentChange::TrackChanged, DLCurrentTrack});
}

void MarkerAddAt(float time) {
    if (DLTrackRecord(-1) == nullptr) return;
    const float position = DLBarPositionAtSnappedTime(-1, time);
    // A negative position means there is no place for a marker, so the user is not asked for a
    // name.
    if (position < 0.0f) return;
    char16_t name[kMarkerNameUnits] = {};
    if (!MarkerNamePrompt(u"Enter name for marker:", u"New Marker", name)) return;
    MarkerAdd(name, kMarkerColour, DLCurrentTrack, position);
}

float MarkerGoTo(int32_t direction) {
    const DLTrack* record = DLTrackRecord(-1);
    if (record == nullptr || record->markerCount == 0) return -1.0f;
    const float pixelsPerSecond = ViewZoomX * 32.0f;
    // Written as a negation so that a NaN zoom is refused along with zero and negative ones,
    // before the divisions below.
    if (!(pixelsPerSecond > 0.0f)) return -1.0f;
    // Pixels become seconds here. At zoom 2 there are 64 pixels per second, so a scroll of 640
    // puts the left edge at 10 s, and the forward search starts at 10.125 s.
    const float left = ViewScrollX / pixelsPerSecond;
    float target = -1.0f;
    if (direction < 0) {
        for (uint16_t i = 0; i < record->markerCount; ++i) {
            const float t = DLBarLineAt(-1, record->markers[i].position);
            // Markers are sorted by position, so the first one at or after the edge ends the
            // search and target holds the one before it.
            if (t >= left) break;
            target = t;
        }
    } else {
        const float from = left + kForwardMarginPixels / pixelsPerSecond;
        for (uint16_t i = 0; i < record->markerCount && target < 0.0f; ++i) {
            const float t = DLBarLineAt(-1, record->markers[i].position);
            if (t > from) target = t;
        }
        if (target < 0.0f) target = DLBarLineAt(-1, record->markers[record->markerCount - 1].position);
    }
    if (target < 0.0f) return -1.0f;
    // Scrolling comes first, so that the offset returned below is the new one.
    NoteCommandScrollToTime(target, target);
    return ViewScrollX;
}
