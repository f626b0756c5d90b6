// The score layout: one BarFragment per bar line of the current Fep, each holding the notation
// elements (notes and rests) laid out in that bar by staff and voice. A process-wide singleton made
// on first use. Only bar-line helpers that nothing in the running program reaches consult it.
// Main thread.
#pragma once

#include <cstdint>
#include <vector>

// Kind of a notation element.
enum NotationElementKind : uint8_t {
    kNotationElementNote = 1,  // a sounding note
    kNotationElementRest = 2,  // a rest
};

// One laid-out notation element of a bar.
struct NotationElement {
    NotationElementKind kind;
    uint8_t staff;  // staff (note list) 0 or 1
    uint8_t voice;  // voice within the staff
};

// One bar of the layout.
struct BarFragment {
    uint32_t barNumber;                     // the bar it lays out
    uint32_t flag;                          // layout state bits of the notation code
    double startTime;                       // seconds
    double endTime;                         // seconds
    std::vector<NotationElement> elements;  // in layout order
};

// The layout of the current Fep.
// Interim: always empty; the notation code that fills it is not built yet.
class ScoreLayout {
public:
    // The layout, made on first use.
    static ScoreLayout& Instance();

    // Number of bar fragments.
    uint32_t FragmentCount() const { return static_cast<uint32_t>(fragments_.size()); }
    // Clears and rebuilds the per-bar list of the current Fep from its bar lines.
    // Interim: the notation code that lays out bars is not built; the layout stays empty.
    void RebuildBars() {}

    // Fragment of bar n, or null past the end.
    const BarFragment* Fragment(uint32_t n) const { return n < fragments_.size() ? &fragments_[n] : nullptr; }

private:
    std::vector<BarFragment> fragments_;
};

// True when the fragment holds an element of that staff and voice.
bool BarFragmentHasElement(const BarFragment& fragment, uint8_t staff, uint8_t voice);
// The last element of that staff and voice in the fragment, or null.
const NotationElement* BarFragmentLastElement(const BarFragment& fragment, uint8_t staff, uint8_t voice);
