// UnitSpan: a stretch of musical time in the metrical units of the rhythm splitter (a start and a
// length); notation elements, rhythm-tree nodes and score containers each carry one. A plain value
// type without shared state; any thread.
#pragma once

#include <cstdint>

class UnitSpan {
public:
    UnitSpan() = default;
    UnitSpan(uint32_t start, uint32_t length) : start_(start), length_(length) {}
    // From the start of a to the end of b; empty length when b ends before a starts.
    UnitSpan(const UnitSpan& a, const UnitSpan& b)
        : start_(a.start_), length_(b.End() > a.start_ ? b.End() - a.start_ : 0) {}
    UnitSpan(const UnitSpan&) = default;
    UnitSpan& operator=(const UnitSpan&) = default;

    void Set(uint32_t start, uint32_t length) {
        start_ = start;
        length_ = length;
    }
    uint32_t Start() const { return start_; }
    uint32_t Length() const { return length_; }
    uint32_t End() const { return start_ + length_; }
    bool IsEmpty() const { return start_ == 0 && length_ == 0; }

    bool operator==(const UnitSpan& other) const { return start_ == other.start_ && length_ == other.length_; }
    // By start, then by length.
    bool operator<(const UnitSpan& other) const {
        return start_ != other.start_ ? start_ < other.start_ : length_ < other.length_;
    }

    // This span ends before the other ends.
    bool EndsBefore(const UnitSpan& other) const { return End() < other.End(); }
    // start < t < end, both strict.
    bool ContainsInside(uint32_t t) const { return start_ < t && t < End(); }
    // The span starts inside the other (other.start <= start < other.end) and ends after it.
    bool StartsInsideAndOverruns(const UnitSpan& other) const {
        return other.start_ <= start_ && start_ < other.End() && End() > other.End();
    }
    // When t lies strictly inside: first = {start, t - start}, second = {t, end - t}, true. Otherwise
    // nothing is written and the result is false.
    bool SplitAt(uint32_t t, UnitSpan* first, UnitSpan* second) const {
        if (!ContainsInside(t)) return false;
        *first = UnitSpan(start_, t - start_);
        *second = UnitSpan(t, End() - t);
        return true;
    }
    // The span from earlier's end to this start when this span comes after earlier in span order and
    // does not start before earlier ends; {0, 0} otherwise (equal, earlier or overlapping spans).
    UnitSpan GapAfter(const UnitSpan& earlier) const {
        if (*this < earlier || *this == earlier || start_ < earlier.End()) return UnitSpan();
        return UnitSpan(earlier.End(), start_ - earlier.End());
    }

private:
    uint32_t start_ = 0;
    uint32_t length_ = 0;
};
