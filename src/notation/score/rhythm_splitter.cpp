// The rhythm splitter's tables and splitting (see rhythm_splitter.h): units of the metre, metre levels,
// the note table's three passes, the simple and compound rest tables, chaining of full bars, and
// splitting notes and rests into pieces along the levels. Main thread only.
#include "notation/score/rhythm_splitter.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "notation/score/note_element.h"
#include "notation/score/rest_element.h"

namespace {

// Turns lengths counted in metre units into written values, and cuts notes and rests where they
// cross the metre. Rebuild derives the units from the time signature first, because the metre
// levels and both tables are computed from them. SplitNote and SplitRest cut a span along the
// levels, then fetch the values of each piece through NoteValuesFor or RestValuesFor. Those
// lookups use the map's operator[], so a length missing from a table yields an empty list and
// leaves an empty entry behind.
RhythmSplitter* instance = nullptr;

// Dots (1, 2, 3) of a length that is 3, 7 or 15 times a power of two not above the bar; 0 otherwise.
int32_t DottedLength(uint32_t u, uint32_t unitsPerBar) {
    if (u == 0 || u > unitsPerBar) return 0;
    static constexpr uint32_t kMultiples[3] = {3, 7, 15};
    for (int32_t k = 0; k < 3; ++k) {
        if (u % kMultiples[k] != 0) continue;
        const uint32_t power = u / kMultiples[k];
        // The quotient must be a power of two: 14 = 7 * 2 gives two dots. 15 fails for 3, since 5
        // is no power of two, and goes on to match 15 * 1 with three dots.
        if ((power & (power - 1)) == 0) return k + 1;
    }
    return 0;
}

bool Divides(uint32_t u, uint32_t w) { return u != 0 && w % u == 0; }

// Integer division, so the result is exact only when u divides w: 16 / 4 gives 4, but 16 / 12
// gives 1.
int32_t Denominator(uint32_t w, uint32_t u) { return u == 0 ? 0 : static_cast<int32_t>(w / u); }

// The single value of a plain or dotted length (plain first).
template <typename List>
void AddSingle(List* list, uint32_t u, uint32_t w, uint32_t b) {
    if (Divides(u, w)) {
        list->AddValue(Denominator(w, u));
    } else if (int32_t dots = DottedLength(u, b); dots != 0) {
        list->AddDotted(u, w, dots);
    }
}

// The first two passes shared by the note table and the compound rest table: plain and dotted lengths,
// then the others spelled greedily from the largest single-valued entry below.
template <typename List>
void BuildSpelledPasses(std::map<uint32_t, List>* table, uint32_t w, uint32_t b) {
    // Lengths past a whole note are left to the callers, which spell them as wholes plus a
    // remainder.
    const uint32_t top = std::min(w, b);
    for (uint32_t u = 1; u <= top; ++u) {
        if (Divides(u, w) || DottedLength(u, b) != 0) AddSingle(&(*table)[u], u, w, b);
    }
    // Runs second because the search below needs the single-valued entries already present. With W
    // and B 16, 11 skips 10 and 9, which this pass has stored with two values each, takes 8, and
    // ends with the dotted 3.
    for (uint32_t u = 1; u <= top; ++u) {
        if (table->count(u) != 0) continue;
        List spelled;
        uint32_t e = u;
        while (e > 0) {
            if (Divides(e, w) || DottedLength(e, b) != 0) {
                AddSingle(&spelled, e, w, b);
                break;
            }
            uint32_t k = e - 1;
            // Stops at 1 without a lookup, since one unit divides any W. Each round therefore
            // takes at least one unit off e, and the outer loop ends.
            for (; k > 1; --k) {
                auto found = table->find(k);
                if (found != table->end() && found->second.Count() <= 1) break;
            }
            AddSingle(&spelled, k, w, b);
            e -= k;
        }
        (*table)[u] = spelled;
    }
}

// Whole values for u past a whole note, then the remainder's entry.
template <typename List>
void AddWholesAndRemainder(std::map<uint32_t, List>* table, List* list, uint32_t u, uint32_t w) {
    // The small addend keeps a quotient that comes out just under a whole number from being
    // floored one too low.
    const auto wholes = static_cast<uint32_t>(std::floor(static_cast<double>(u) / w + 0.0001));
    for (uint32_t k = 0; k < wholes; ++k) list->AddValue(1);
    // Needs the entries below W to be built already; with W 16, 24 becomes one whole value plus
    // the entry for 8.
    if (u % w != 0) list->Append((*table)[u % w]);
}

// Full bars (each writing barEntry) while more than a bar is left, then the remainder's entry.
template <typename List>
List ChainBars(std::map<uint32_t, List>* table, uint32_t duration, uint32_t bar, uint32_t barEntry) {
    if (duration <= bar || bar == 0) return (*table)[duration];
    List list;
    uint32_t left = duration;
    // Strictly greater, so an exact multiple keeps its last bar for the lookup after the loop.
    // With a bar of 16, 40 appends barEntry twice and then entry 8, while 32 appends barEntry once
    // and then entry 16.
    while (left > bar) {
        list.Append((*table)[barEntry]);
        left -= bar;
    }
    if (left != 0) list.Append((*table)[left]);
    return list;
}

}  // namespace

RhythmSplitter& RhythmSplitter::Instance() {
    if (instance == nullptr) instance = new RhythmSplitter();
    return *instance;
}

// References obtained from Instance dangle after this call. Clearing the pointer is what lets the
// next Instance build a new object.
void RhythmSplitter::Release() {
    delete instance;
    instance = nullptr;
}

void RhythmSplitter::SetTimeSig(const TimeSig& timeSig) {
    levelCount_ = 4;
    Rebuild(timeSig);
}

void RhythmSplitter::Update(const TimeSig& timeSig, int32_t levelCount) {
    // Compared before levelCount_ is raised, because afterwards the argument could no longer be
    // the larger one. The count never falls here; SetTimeSig puts it back to 4.
    const bool grew = levelCount > levelCount_;
    levelCount_ = std::max(levelCount_, levelCount);
    if (grew || stale_ != 0) Rebuild(timeSig);
    stale_ = 0;
}

void RhythmSplitter::Rebuild(const TimeSig& timeSig) {
    timeSig_ = timeSig;
    levels_ = MetreLevels();
    // Both tables must start empty: the second spelling pass skips lengths that already have an
    // entry, so old spellings would survive a change of metre.
    noteTable_.clear();
    restTable_.clear();
    ComputeUnits();
    BuildMetreLevels();
    BuildNoteTable();
    if (timeSig_.Subdivision() == 3) {
        BuildRestTableCompound();
    } else {
        BuildRestTableSimple();
    }
}

void RhythmSplitter::ComputeUnits() {
    const uint32_t n = timeSig_.Numerator();
    const uint32_t d = timeSig_.Denominator();
    double x = n == 0 ? 0.0 : static_cast<double>(d) / n;
    int32_t s = -2;
    if (timeSig_.GroupCount() > 0) {
        x *= timeSig_.GroupCount();
        s = -3;
    }
    x *= static_cast<double>(timeSig_.BeatsPerGroup()) * timeSig_.Subdivision();
    // Doubles once per level beyond the first two, or beyond the first three when the metre has
    // groups. In 4/4 with 2 groups, 2 beats per group and subdivision 2, x is 8 here, and four
    // levels double it once to 16.
    for (int32_t k = 0; k < levelCount_ + s; ++k) x *= 2.0;
    unitsPerWhole_ = static_cast<uint32_t>(std::min(x, 32.0));
    // Units per beat times beats per bar: with W 16, 3/4 gives 3 * (16 / 4) = 12 units.
    unitsPerBar_ = d == 0 ? 0 : n * (unitsPerWhole_ / d);
}

void RhythmSplitter::BuildMetreLevels() {
    // Running products of the level factors, so each level subdivides the one before. Four factors
    // of 2 give 1, 2, 4, 8, 16 divisions, which in a 16-unit bar are 16, 8, 4, 2 and 1 units long.
    std::vector<uint32_t> counts = {1};
    for (int32_t level = 0; level < levelCount_; ++level) {
        counts.push_back(counts.back() * timeSig_.LevelFactor(level));
    }
    const uint32_t b = unitsPerBar_;
    for (uint32_t c : counts) {
        MetreLevel level;
        level.length = c == 0 ? 0 : b / c;
        for (uint32_t j = 0; j < c; ++j) level.divisions.emplace_back(j * level.length, level.length);
        if (!levels_.Append(level)) break;
    }
    // Needs all lengths in place, as a level's finerUnit is the length of the level after it; the
    // last level gets 0.
    for (uint32_t i = levels_.count; i-- > 0;) {
        levels_.levels[i].finerUnit = i + 1 < levels_.count ? levels_.levels[i + 1].length : 0;
        levels_.levels[i].unit = levels_.levels[i].length;
    }
    const uint32_t n = timeSig_.Numerator();
    const uint32_t d = timeSig_.Denominator();
    double beat = d == 0 ? 0.0 : (4.0 / d) * (unitsPerWhole_ * 0.25);
    // Numerators that are multiples of 3, except 3 itself, count beats in threes: 6/8 with W 16
    // has a beat of 2 * 3 = 6 units, so its 12-unit bar holds two beats.
    if (n % 3 == 0 && n != 3) beat *= 3.0;
    MetreLevel beats;
    beats.length = static_cast<uint32_t>(beat);
    if (beats.length != 0 && b >= beats.length) {
        const uint32_t count = std::max<uint32_t>(b / beats.length, 1);
        for (uint32_t k = 0; k < count; ++k) beats.divisions.emplace_back(k * beats.length, beats.length);
    }
    beats.unit = beats.length;
    levels_.beat = beats;
}

void RhythmSplitter::BuildNoteTable() {
    const uint32_t w = unitsPerWhole_;
    const uint32_t b = unitsPerBar_;
    noteTable_[0] = NoteValueList();
    BuildSpelledPasses(&noteTable_, w, b);
    // Reached only when the bar is longer than a whole note. With W 16 and B 24, length 24 is
    // written as a whole and a half, not as a dotted whole.
    for (uint32_t u = w + 1; b > w && u <= b; ++u) {
        NoteValueList list;
        AddWholesAndRemainder(&noteTable_, &list, u, w);
        noteTable_[u] = list;
    }
}

void RhythmSplitter::BuildRestTableSimple() {
    const uint32_t w = unitsPerWhole_;
    const uint32_t b = unitsPerBar_;
    restTable_[0] = RestValueList();
    restTable_[0].AddValue(Denominator(w, b));
    for (uint32_t u = 1; u <= b && u <= w; ++u) {
        RestValueList list;
        if (u == b) {
            list.AddValue(1);
        } else {
            uint32_t left = u;
            while (!Divides(left, w)) {
                // Finds the largest power of two strictly below left, so something always remains
                // for the value after the loop. Rests get no dots here: with W 16, 7 becomes 4, 2
                // and 1, written as a quarter, an eighth and a sixteenth.
                uint32_t p = 1;
                while (p * 2 < left) p *= 2;
                list.AddValue(Denominator(w, p));
                left -= p;
            }
            list.AddValue(Denominator(w, left));
        }
        restTable_[u] = list;
    }
    for (uint32_t u = w + 1; b > w && u <= b; ++u) {
        RestValueList list;
        AddWholesAndRemainder(&restTable_, &list, u, w);
        restTable_[u] = list;
    }
}

void RhythmSplitter::BuildRestTableCompound() {
    const uint32_t w = unitsPerWhole_;
    const uint32_t b = unitsPerBar_;
    restTable_[0] = RestValueList();
    restTable_[0].AddValue(Denominator(w, b));
    // Unlike the simple table, this one allows dotted rests: with W 16, 6 units are one dotted
    // quarter instead of a quarter and an eighth.
    BuildSpelledPasses(&restTable_, w, b);
    for (uint32_t u = w + 1; b > w && u <= b; ++u) {
        RestValueList list;
        // A full bar longer than a whole note becomes a single value of 1. With W 16 and B 24, 24
        // is that one value, while 20 is a whole and a quarter.
        if (u == b) {
            list.AddValue(1);
        } else {
            AddWholesAndRemainder(&restTable_, &list, u, w);
        }
        restTable_[u] = list;
    }
}

// The reference points into the table and stays valid only until the next rebuild clears it.
const NoteValueList& RhythmSplitter::FullBarNoteValues() { return noteTable_[unitsPerBar_]; }

const RestValueList& RhythmSplitter::FullBarRestValues() { return restTable_[unitsPerBar_]; }

NoteValueList RhythmSplitter::NoteValuesFor(uint32_t duration) {
    return ChainBars(&noteTable_, duration, unitsPerBar_, unitsPerBar_);
}

RestValueList RhythmSplitter::RestValuesFor(uint32_t duration) {
    // Bars before the last stretch use entry 0, which the rest builders fill from W / B; the last
    // stretch uses the entry for its own length.
    return ChainBars(&restTable_, duration, unitsPerBar_, 0);
}

int RhythmSplitter::SplitNote(INote& note) {
    const UnitSpan span = note.GetSpan();
    std::vector<UnitSpan> pieces;
    // A false result means there are no pieces to use, and the span is written whole. Otherwise
    // the merges must come before the lookup, because they change the piece lengths that select
    // the values.
    if (levels_.SplitAtLevels(span, &pieces)) {
        levels_.MergeHalvingRun(&pieces, false);
        levels_.MergeEqualPair(&pieces);
        for (const UnitSpan& piece : pieces) note.AppendList(NoteValuesFor(piece.Length()), piece);
    } else {
        note.AppendList(NoteValuesFor(span.Length()), span);
    }
    return 1;
}

int RhythmSplitter::SplitRest(IRest& rest) {
    const UnitSpan span = rest.GetSpan();
    std::vector<UnitSpan> pieces;
    if (levels_.SplitAtLevels(span, &pieces)) {
        // Rests pass true where notes pass false, skip the equal-pair merge, and are appended
        // without their piece spans.
        levels_.MergeHalvingRun(&pieces, true);
        for (const UnitSpan& piece : pieces) rest.AppendRestList(RestValuesFor(piece.Length()));
    } else {
        rest.AppendRestList(RestValuesFor(span.Length()));
    }
    return 1;
}

bool RhythmSplitter::StaysWithinBeat(const UnitSpan& a, const UnitSpan& b) const {
    return !levels_.beat.Crosses(UnitSpan(a, b));
}

int RhythmSplitter::GroupAdjacentNotes(INote& a, INote& b) const {
    // Returns before the sub-spans are asked for, so an element without values is left unlinked;
    // the result is 1 either way.
    if (a.ValueCount() == 0 || b.ValueCount() == 0) return 1;
    if (a.LastIsTuplet() || StaysWithinBeat(a.LastSubSpan(), b.FirstSubSpan())) {
        a.LinkEnd(1);
        b.LinkEnd(0);
    }
    return 1;
}

bool RhythmSplitter::NoteValuesMatch(uint32_t duration, const NoteValueList& values) const {
    if (unitsPerWhole_ == 0) return false;
    // Compared without tolerance: 12 units with W 16 must total exactly 0.75.
    return values.TotalWholeNotes() == static_cast<double>(duration) / unitsPerWhole_;
}

bool RhythmSplitter::RestValuesMatch(uint32_t duration, const RestValueList& values) const {
    // A full bar is matched against 1.0 whatever its metre, so a 12-unit bar with W 16 does not
    // expect 0.75.
    if (duration == unitsPerBar_) return values.TotalWholeNotes() == 1.0;
    if (unitsPerWhole_ == 0) return false;
    return values.TotalWholeNotes() == static_cast<double>(duration) / unitsPerWhole_;
}

void RhythmSplitter::WriteSpans(const std::vector<UnitSpan>& spans, std::ostream& out) {
    for (const UnitSpan& span : spans) out << "<" << span.Start() << "," << span.Length() << ">";
}
