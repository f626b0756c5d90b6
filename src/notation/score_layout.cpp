// The score layout singleton and its element lookups (see score_layout.h). The layout is made on
// first use and lives for the process; until the notation code fills it, it holds no fragments.
// Main thread.
#include "notation/score_layout.h"

ScoreLayout& ScoreLayout::Instance() {
    static ScoreLayout layout;
    return layout;
}

bool BarFragmentHasElement(const BarFragment& fragment, uint8_t staff, uint8_t voice) {
    return BarFragmentLastElement(fragment, staff, voice) != nullptr;
}

const NotationElement* BarFragmentLastElement(const BarFragment& fragment, uint8_t staff, uint8_t voice) {
    for (auto it = fragment.elements.rbegin(); it != fragment.elements.rend(); ++it) {
        if (it->staff == staff && it->voice == voice) return &*it;
    }
    return nullptr;
}
