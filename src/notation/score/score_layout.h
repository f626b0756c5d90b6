// The score layout: the one list of bar fragments of the current Fep, one BarFragment per bar, rebuilt
// from the bar lines whenever the bars change (after fepping, after the rhythm detection, during a
// bar-line drag) and released at shut-down; each bar gets a whole-bar rest per staff or carries a note
// of an earlier bar through. Made on first use; owns its fragments. Rebuilds run on the main thread
// only: asked from another thread, the rebuild is posted to the main-thread queue. No lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "notation/score/bar_fragment.h"
#include "notation/score/notation_element.h"

class ScoreLayout {
public:
    // The single layout, created empty on first use. Any thread.
    static ScoreLayout& Instance();
    // Shut-down: discards the bar cache, makes and releases the rhythm splitter, destroys the layout with
    // all its fragments; the next Instance makes a new one. Main thread.
    static void Release();

    // Rebuilds one fragment per bar of the current Fep and returns the fragment count (0 without bar
    // lines). Off the main thread the rebuild is posted to the main-thread queue and the present count
    // is returned.
    uint32_t RebuildBars();
    // Destroys every fragment; empties the fragment list and the failed-bar list. Main thread.
    void Clear();
    // Fills the fragment's staves (staff s = note list s, voice 0) and stores it at bar n, replacing
    // the fragment there, or appends it when n is past the list. Main thread.
    void AssignStaves(std::unique_ptr<BarFragment> fragment, uint32_t bar);
    // Number of fragment slots. Any thread (the count of the last finished rebuild off the main thread).
    uint32_t FragmentCount() const;
    // The nearest fragment before bar n with an element of (staff, voice), or -1.
    int32_t PreviousFragmentWithVoice(uint32_t bar, uint8_t staff, uint8_t voice) const;
    // Fragment of bar n, or null past the end. Main thread.
    const BarFragment* Fragment(uint32_t n) const { return n < fragments_.size() ? fragments_[n].get() : nullptr; }

    // Builds bar n from its notes through the measure content builder, with the splitter raised to
    // levelCount metre levels, and assigns it.
    void AppendMeasureBar(uint32_t bar, int32_t levelCount);
    // The note-range pass over the bars of the range (first low, last high): rebuilds the bars after the
    // first from their notes, stores their elements into the notes (bars that fail are remembered for
    // the next pass) and joins neighbouring whole-bar rest values of the notes it covered.
    void RebuildNoteRange(BarRange range, int32_t levelCount);
    // Destroys the fragments from bar `first` on.
    void TruncateFragments(uint32_t first);
    // Start of fragment 0, or the current track's start time without fragments.
    double FirstBarStart() const;
    // Every fragment's text form, in bar order.
    std::string Describe() const;
    // Bars whose elements failed to store in the last note-range pass.
    const std::vector<uint32_t>& FailedBars() const { return barIndexes_; }
    uint32_t FirstNote() const { return firstNote_; }
    uint32_t LastNote() const { return lastNote_; }

private:
    ScoreLayout() = default;
    void Publish() { publishedCount_.store(static_cast<uint32_t>(fragments_.size())); }

    std::vector<std::unique_ptr<BarFragment>> fragments_;
    std::vector<uint32_t> barIndexes_;
    uint32_t firstNote_ = 0;
    uint32_t lastNote_ = 0;
    std::atomic<uint32_t> publishedCount_{0};
};
