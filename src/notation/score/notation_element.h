// INotation: the abstract notation element, a written note (INote) or rest (IRest) with its unit span,
// held between its construction by the score builders and its storage into the note records of the
// current Fep. Elements are allocated one by one and owned by the list that holds them. Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "notation/score/unit_span.h"

// First and last bar of a range (first in the low half of the 64-bit pair).
struct BarRange {
    uint32_t first;
    uint32_t last;
};

class INotation {
public:
    INotation() = default;
    INotation(const INotation&) = default;
    INotation& operator=(const INotation&) = default;
    virtual ~INotation() = default;

    // The note the element belongs to.
    virtual bool GetNoteIndex(uint32_t* out) const = 0;
    // Stores the element's values into its note's record.
    virtual bool StoreInNote(BarRange range) = 0;
    virtual UnitSpan GetSpan() const { return span_; }
    virtual bool IsNote() const = 0;
    virtual bool IsTiedFromPrevious() const = 0;
    virtual bool IsTiedToNext() const = 0;
    virtual bool IsClosed() const = 0;
    // Text form for logs and tests.
    virtual std::string Describe() const = 0;

protected:
    UnitSpan span_;
};
