// The time signature value TimeSig and its metre rules: how a bar splits into beat groups, beats and
// subdivisions, whether the metre is compound, the beats of a bar, the factor of each metrical level and
// which signatures the notation supports. Only numerators 2, 3, 4, 6, 9 and 12 have a metre; callers test
// IsSupported before building divisions. A plain value without shared state: any thread.
#pragma once

#include <cstdint>

// A time signature: beats written in the bar over the note value of the written beat. Any pair may be
// stored; nothing is checked on assignment.
class TimeSig {
public:
    TimeSig() = default;
    TimeSig(uint32_t numerator, uint32_t denominator) : numerator_(numerator), denominator_(denominator) {}

    void Set(uint32_t numerator, uint32_t denominator) {
        numerator_ = numerator;
        denominator_ = denominator;
    }
    void SetNumerator(uint32_t numerator) { numerator_ = numerator; }
    void SetDenominator(uint32_t denominator) { denominator_ = denominator; }
    uint32_t Numerator() const { return numerator_; }
    uint32_t Denominator() const { return denominator_; }

    // Beat groups of a bar: 2 for numerators 4 and 12, else 0 (the bar is not grouped).
    uint32_t GroupCount() const;
    // Beats in one group (in the bar when there are no groups); 0 for a numerator without a metre.
    uint32_t BeatsPerGroup() const;
    // Parts of one beat: 2 for simple metre, 3 for compound; 0 for a numerator without a metre.
    uint32_t Subdivision() const;
    // True when a beat splits in three (numerators 6, 9 and 12).
    bool IsCompound() const;
    // The numerator; in compound metre the dotted beats, numerator / 3 (the document's BeatsPerBar rule).
    uint32_t BeatsPerBar() const;
    // How many parts a unit of the metrical level splits into (level 0 splits the bar): with groups the
    // group count, the beats per group, the subdivision, then 2; without, the beats per group, the
    // subdivision, then 2. Levels below 0 give 2. A numerator without a metre gives 0 where its table
    // has no value.
    uint32_t LevelFactor(int32_t level) const;
    bool NumeratorSupported() const;
    // Denominators 2, 4 and 8.
    bool DenominatorSupported() const;
    bool IsSupported() const { return NumeratorSupported() && DenominatorSupported(); }
    // Strong beats of a bar by its beats: 2 and 3 give 1, 4 gives 2, anything else 0.
    uint32_t StrongBeats() const;

private:
    uint32_t numerator_ = 0;
    uint32_t denominator_ = 0;
};
