// Keeps the view's full and visible pitch ranges and its time range for a test fixture that sets its own,
// and puts them back when the fixture ends.
#pragma once

#include "document/view_ranges.h"

struct SavedViewRanges {
    SavedViewRanges() {
        for (int k = 0; k < 2; ++k) {
            full[k] = FullPitchRange[k];
            view[k] = ViewPitchRange[k];
            time[k] = ViewTimeRange[k];
        }
    }
    ~SavedViewRanges() {
        for (int k = 0; k < 2; ++k) {
            FullPitchRange[k] = full[k];
            ViewPitchRange[k] = view[k];
            ViewTimeRange[k] = time[k];
        }
    }
    SavedViewRanges(const SavedViewRanges&) = delete;
    SavedViewRanges& operator=(const SavedViewRanges&) = delete;

    float full[2] = {};
    float view[2] = {};
    float time[2] = {};
};
