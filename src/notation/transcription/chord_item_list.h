// The chord item list of the transcription engine: an ordered multiset of chord items (earlier start
// first, then by their note indexes) that owns its items, and the building of it from a range of notes:
// preparing the notes (voice 255, staff 0, their bars), gathering each chord's linked notes into one
// item, and splitting items by pitch into items of at most two notes when asked.
// Reads and writes notes of the current track; the caller holds the document's edit protection. The
// items are private to the caller's pass.
#pragma once

#include <cstdint>
#include <memory>
#include <set>

#include "document/notes/notation_note_sets.h"
#include "notation/transcription/note_orders.h"
#include "notation/transcription/transcribe_options.h"

// The order of an item list: TrackNoteIndexSetLessByStart.
struct ItemListOrder {
    bool operator()(const TrackNoteIndexSet* a, const TrackNoteIndexSet* b) const {
        return TrackNoteIndexSetLessByStart(*a, *b);
    }
};

// Chord items in start order, owned: removing an item frees it, and so does destroying the list. An
// item's start and notes must not change while it is in the list (its end and bytes may).
class ItemList {
public:
    using Items = std::multiset<TrackNoteIndexSet*, ItemListOrder>;
    using iterator = Items::iterator;

    ItemList() = default;
    ItemList(const ItemList&) = delete;
    ItemList& operator=(const ItemList&) = delete;
    ~ItemList() { Clear(); }

    // Takes the item over and returns its position.
    iterator Insert(std::unique_ptr<TrackNoteIndexSet> item) { return items_.insert(item.release()); }
    // Frees the item at pos and returns the following position.
    iterator Erase(iterator pos) {
        std::unique_ptr<TrackNoteIndexSet> freed(*pos);
        return items_.erase(pos);
    }
    void Clear() {
        for (TrackNoteIndexSet* item : items_) delete item;
        items_.clear();
    }
    iterator begin() const { return items_.begin(); }
    iterator end() const { return items_.end(); }
    bool empty() const { return items_.empty(); }
    size_t size() const { return items_.size(); }

private:
    Items items_;
};

// A new empty item for the current track (for track 0 when there is none).
std::unique_ptr<TrackNoteIndexSet> NewChordItem();

// Whether note a of the current track has a higher rounded pitch than note b.
bool NoteHigherPitch(uint32_t a, uint32_t b);

// Prepares each note of [first, last) (a range in notation-start order): staff byte 0, voice byte 255,
// a rest item count of -1 becomes 0, and its bar index becomes the first bar line after its notation
// start, searched onwards from the previous note's (the bar count when none lies after it); then
// BuildItemList.
void PrepareItemList(ItemList* list, NotesByStart::const_iterator first, NotesByStart::const_iterator last,
                     const TranscribeOptions& options);

// One item per note of the range that takes part (item and rest counts not -1); a note heading a chord
// (chord link not -1, and the spare word of the note list numbered by its staff byte 0) gathers the
// following overlapping notes that name it as their chord: those on its staff join its item (their rest
// item count becomes -1), the others are relinked into a chord of their own. With overlap mode 2 the
// items are split by pitch (SplitItemByPitch). A note is put into one item only.
void BuildItemList(ItemList* list, NotesByStart::const_iterator first, NotesByStart::const_iterator last,
                   const TranscribeOptions& options);

// Without split the item goes into the list. With split its notes, highest first, are dealt into new
// items of at most two notes, a new one begun also when a note lies more than an octave below the
// current item's average pitch; the new items go into the list and the item is freed.
void SplitItemByPitch(ItemList* list, std::unique_ptr<TrackNoteIndexSet> item, bool split);
