// Bar-ordered insertion of values into notation lists (see note_value_storage.h). Later entries move
// up; what would pass the capacity is dropped, so a list is never written past its end.
// Pure functions on the caller's arrays.
#include "notation/score/note_value_storage.h"

#include <algorithm>

void InsertValuesAt(NoteValue* entries, uint32_t* count, uint32_t capacity, uint32_t at, const NoteValue* values,
                    uint32_t n) {
    const uint32_t old = std::min(*count, capacity);
    at = std::min(at, old);
    const uint32_t total = std::min(old + n, capacity);
    // Move the later entries up, last first, dropping what passes the capacity.
    for (uint32_t k = total; k-- > at + n;) entries[k] = entries[k - n];
    for (uint32_t k = 0; k < n && at + k < capacity; ++k) entries[at + k] = values[k];
    *count = total;
}

uint32_t InsertValuesInBarOrder(NoteValue* entries, uint32_t* count, uint32_t capacity, const NoteValue* values,
                                uint32_t n) {
    const uint32_t old = std::min(*count, capacity);
    uint32_t at = old;
    if (n > 0) {
        for (uint32_t k = 0; k < old; ++k) {
            if (entries[k].bar > values[0].bar) {
                at = k;
                break;
            }
        }
    }
    InsertValuesAt(entries, count, capacity, at, values, n);
    return at;
}
