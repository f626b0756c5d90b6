// The editing view's state that project files and undo snapshots carry: a view flag, two groups of view
// words, two view values, an optional view record and the view scale. The project reader restores them
// when it opens the current document; the writer stores them as they are. Main-thread state.
#pragma once

#include <cstdint>

// The optional view record stored with the view state.
struct StoredViewRecord {
    uint16_t first;
    uint16_t second;
    int32_t third;
    int32_t valueBits;  // the bits of an f32
    uint16_t fourth;
    uint16_t fifth;
    uint16_t sixth;
};

// Plain storage: the project reader restores the words and the writer stores them as they are.
struct StoredViewState {
    bool viewFlag;
    int32_t wordsA[6];
    float value;
    int32_t wordsB[4];
    StoredViewRecord* record;   // owned (new/delete); null when there is none
    float scale;
    uint8_t blocks[3][16];      // cleared when a view state is restored
    int32_t clearedWord;        // cleared when a view state is restored
};

extern StoredViewState ProjectViewState;

// Replaces the view record with a copy of record (null: none). Main thread.
void SetStoredViewRecord(const StoredViewRecord* record);
