// The written-value lists of the notation layer: NoteValueList (64 note values) and RestValueList (16
// rest values), each with its count, and the length of one NoteValue in whole notes. The lists are the
// value types that notation elements and the rhythm splitter hold; a note record keeps the same entries
// in its two notation lists. Appends stop at a list's capacity: what would overrun is dropped. Plain
// values without shared state.
#pragma once

#include <cstdint>
#include <cstring>

#include "document/notes/note_record.h"
#include "document/notes/note_value.h"

// Length of a value in whole notes: 2^(code - 7) for codes 0..7, each dot adding half the previous
// addition; 0 for a code above 7 or dots above 3.
double NoteValueWholeNotes(const NoteValue& value);

// Denominator (1, 2, 4 ... 128) to value code 7 - log2(denominator); -1 for any other number.
int32_t ValueCodeOfDenominator(int32_t denominator);

// A list of written values with room for Capacity entries; entries past the count are ignored.
// ClearedWord is written into each entry's further word by Clear (2 for note lists, 0 for rest lists).
template <uint32_t Capacity, uint32_t ClearedWord>
class ValueListOf {
public:
    static constexpr uint32_t kCapacity = Capacity;

    ValueListOf() { Clear(); }

    // Zeroes every entry and the count, then sets each entry's further word to ClearedWord.
    void Clear() {
        std::memset(entries_, 0, sizeof(entries_));
        count_ = 0;
        for (NoteValue& entry : entries_) entry.furtherWord = ClearedWord;
    }

    // Appends the plain value of a denominator 1..128 (a power of two) and returns true; any other
    // number, or a full list, leaves the list unchanged and returns false.
    bool AddValue(int32_t denominator) {
        const int32_t code = ValueCodeOfDenominator(denominator);
        if (code < 0 || count_ >= Capacity) return false;
        NoteValue& entry = entries_[count_++];
        entry.code = static_cast<uint8_t>(code);
        entry.dots = 0;
        return true;
    }

    // Appends the value that a dotted length of `length` units has with `dots` dots (1..3), W units
    // making a whole note. True for dots 1..3 whether or not a value was appended; false otherwise.
    bool AddDotted(uint32_t length, uint32_t unitsPerWhole, int32_t dots) {
        uint32_t undotted = 0;
        if (dots == 1) {
            undotted = (length + length / 3) / 2;
        } else if (dots == 2) {
            undotted = (length + length / 7) / 2;
        } else if (dots == 3) {
            undotted = (length + length / 15) / 2;
        } else {
            return false;
        }
        const int32_t denominator = undotted == 0 ? 0 : static_cast<int32_t>(unitsPerWhole / undotted);
        if (AddValue(denominator)) entries_[count_ - 1].dots = static_cast<uint8_t>(dots);
        return true;
    }

    // Appends one entry as it is; false (nothing changed) when the list is full.
    bool Push(const NoteValue& entry) {
        if (count_ >= Capacity) return false;
        entries_[count_++] = entry;
        return true;
    }

    // Appends the other list's entries behind its own, as many as fit.
    template <uint32_t OtherCapacity, uint32_t OtherWord>
    void Append(const ValueListOf<OtherCapacity, OtherWord>& other) {
        for (uint32_t k = 0; k < other.Count(); ++k) Push(other.At(k));
    }

    // Sum of the entries' lengths in whole notes.
    double TotalWholeNotes() const {
        double total = 0.0;
        for (uint32_t k = 0; k < count_; ++k) total += NoteValueWholeNotes(entries_[k]);
        return total;
    }

    uint32_t Count() const { return count_; }
    // Keeps the first `count` entries (at most the capacity).
    void SetCount(uint32_t count) { count_ = count < Capacity ? count : Capacity; }
    const NoteValue& First() const { return entries_[0]; }
    const NoteValue& At(uint32_t k) const { return entries_[k]; }
    NoteValue& At(uint32_t k) { return entries_[k]; }
    const NoteValue* Entries() const { return entries_; }

private:
    NoteValue entries_[Capacity];
    uint32_t count_ = 0;
};

using NoteValueList = ValueListOf<kNotationEntriesA, 2>;
using RestValueList = ValueListOf<kNotationEntriesB, 0>;
