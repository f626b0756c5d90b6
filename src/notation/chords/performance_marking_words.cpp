// Performance-marking words (see performance_marking_words.h). Relies on platform/collation.h for
// comparisons ignoring case, platform/character_classes.h and chord_symbol_names.h for characters.
#include "notation/chords/performance_marking_words.h"

#include <cstddef>
#include <cstring>

#include "notation/chords/chord_symbol_names.h"
#include "platform/character_classes.h"
#include "platform/collation.h"

// Finds words with a playback meaning in a score text and replaces a known name by its counterpart
// in the first name block. FindPerformanceMarking visits the word starts in order, cuts a phrase
// with CopyPhrase and has MatchRow compare it with this table, where the first fitting row wins,
// so moving a row can change the result. MatchKnownNameLists steps through the packed blocks with
// NextEntry and writes its result over the caller's text. Both ignore case and accept a match only
// at the start of a word.
const PerformanceMarking PerformanceMarkingTable[kPerformanceMarkingCount] = {
    {u"ppp", 0, 1, 34},
    {u"pp", 1, 1, 40},
    {u"p", 1, 1, 48},
    {u"mp", 1, 1, 56},
    {u"mf", 1, 1, 66},
    {u"f", 1, 1, 77},
    {u"ff", 1, 1, 89},
    {u"fff", 0, 1, 100},
    {u"loud", 0, 1, 77},
    {u"fort", 0, 1, 77},
    {u"dehors", 1, 1, 77},
    {u"soft", 0, 1, 38},
    {u"quiet", 0, 1, 48},
    {u"fp", 0, 1, 48},
    {u"meno f", 0, 1, 71},
    {u"meno p", 0, 1, 52},
    {u"più f", 0, 1, 83},
    {u"piu f", 0, 1, 83},
    {u"più p", 0, 1, 44},
    {u"piu p", 0, 1, 44},
    {u"silent", 0, 1, 0},
    {u"tacet", 1, 1, 0},
    {u"augment", 0, 2, 10},
    {u"sord", 0, 2, -15},
    {u"sourd", 0, 2, -15},
    {u"una corda", 1, 2, -15},
    {u"tre cord", 0, 2, -15},
    {u"solo", 0, 2, 15},
    {u"tre corde", 1, 2, 15},
    {u"decres", 0, 3, -10},
    {u"cres", 0, 3, 10},
    {u"dim", 0, 3, -10},
    {u"marcato", 0, 4, 30},
    {u"sf", 0, 4, 30},
    {u"fz", 1, 4, 30},
    {u"rf", 0, 4, 30},
    {u"stacc", 0, 5, 50},
    {u"legato", 1, 5, 100},
    {u"non legato", 0, 5, 90},
    {u"non leg", 0, 5, 90},
    {u"tenuto", 1, 5, 100},
    {u"Adagio", 1, 6, 60},
    {u"Allegretto", 1, 6, 100},
    {u"Allegro", 1, 6, 120},
    {u"Andante", 1, 6, 80},
    {u"Con brio", 1, 6, 120},
    {u"Con moto", 1, 6, 120},
    {u"Grave", 1, 6, 50},
    {u"Largo", 1, 6, 50},
    {u"Lento", 1, 6, 60},
    {u"Maestoso", 1, 6, 70},
    {u"Moderato", 1, 6, 100},
    {u"Prestissimo", 1, 6, 180},
    {u"Presto", 1, 6, 160},
    {u"Vivace", 1, 6, 120},
    {u"Vivo", 1, 6, 120},
    {u"Fast", 1, 6, 120},
    {u"Quickly", 1, 6, 120},
    {u"Lively", 1, 6, 120},
    {u"Moderate", 0, 6, 100},
    {u"Slow", 1, 6, 60},
    {u"Slowly", 1, 6, 60},
    {u"Very fast", 1, 6, 160},
    {u"Very slow", 1, 6, 40},
    {u"With movement", 1, 6, 120},
    {u"Lent", 0, 6, 60},
    {u"Vif", 1, 6, 120},
    {u"Vite", 1, 6, 120},
    {u"Vivement", 1, 6, 160},
    {u"Bewegt", 1, 6, 100},
    {u"Langsam", 1, 6, 60},
    {u"Lebhaft", 1, 6, 120},
    {u"Mässig", 1, 6, 100},
    {u"Schnell", 1, 6, 160},
    {u"Schneller", 1, 6, 180},
    {u"Allarg", 0, 7, 80},
    {u"Meno mosso", 1, 7, 90},
    {u"Molto allarg", 0, 7, 70},
    {u"Più allegro", 1, 7, 110},
    {u"Piu allegro", 1, 7, 110},
    {u"Più lento", 1, 7, 90},
    {u"Piu lento", 1, 7, 90},
    {u"Più mosso", 1, 7, 110},
    {u"Piu mosso", 1, 7, 110},
    {u"Poco allarg", 0, 7, 110},
    {u"Stringendo", 1, 7, 110},
    {u"Stretto", 1, 7, 120},
    {u"Faster", 1, 7, 110},
    {u"Slower", 1, 7, 90},
    {u"En pressant", 1, 7, 110},
    {u"En retenant", 1, 7, 90},
    {u"senza sord", 0, 8, -1},
    {u"sans sourd", 0, 8, -1},
    {u"pizz", 0, 8, 45},
    {u"arco", 0, 8, -1},
    {u"Alto Sax", 0, 8, 65},
    {u"Baritone Sax", 0, 8, 67},
    {u"Cel", 1, 8, 8},
    {u"Celest", 0, 8, 8},
    {u"Cl", 1, 8, 71},
    {u"Clar", 0, 8, 71},
    {u"Cor A", 0, 8, 69},
    {u"Eng H", 0, 8, 69},
    {u"English H", 0, 8, 69},
    {u"Fl", 1, 8, 73},
    {u"Flute", 0, 8, 73},
    {u"Glock", 0, 8, 9},
    {u"Mar", 1, 8, 12},
    {u"Marim", 0, 8, 12},
    {u"nat", 1, 8, -1},
    {u"naturale", 1, 8, -1},
    {u"Ob", 1, 8, 68},
    {u"Oboe", 0, 8, 68},
    {u"ord", 1, 8, -1},
    {u"Picc", 0, 8, 72},
    {u"Sax", 0, 8, 66},
    {u"snap pizz", 0, 8, 45},
    {u"Soprano Sax", 0, 8, 64},
    {u"Tenor Sax", 0, 8, 66},
    {u"tutti", 1, 8, -1},
    {u"Xyl", 0, 8, 13},
    {u"Dotted eighths", 1, 9, 5},
    {u"Heavy swing", 1, 9, 3},
    {u"Light swing", 1, 9, 1},
    {u"Notes inégales", 1, 9, 4},
    {u"Notes inegales", 1, 9, 4},
    {u"Straight", 1, 9, 0},
    {u"Swing", 1, 9, 2},
    {u"Swung", 1, 9, 2},
};

// While the first block is null, MatchKnownNameLists does no more than lower the text and return
// 0.
const uint8_t* KnownNameLists[3] = {nullptr, nullptr, nullptr};

namespace {

constexpr size_t kPhraseCapacity = 256;  // 255 characters

size_t Length(const char16_t* text) {
    size_t n = 0;
    while (text[n] != 0) ++n;
    return n;
}

// Any character that is not a letter separates words, so the p in "(p)" is a word start. Testing i
// == 0 first avoids reading before the text.
bool IsWordStart(const char16_t* text, size_t i) {
    return IsAlphaChar(text[i]) && (i == 0 || !IsAlphaChar(text[i - 1]));
}

// A space that is also a control character does not separate words here; CopyPhrase treats it as
// part of the phrase.
bool IsPhraseSpace(char16_t c) { return IsSpaceChar(c) && !IsControlChar(c); }

// The phrase of the given number of words from start, up to the space after its last word, without
// punctuation.
void CopyPhrase(const char16_t* start, int words, char16_t* phrase) {
    size_t n = 0;
    int spaces = 0;
    for (const char16_t* c = start; *c != 0 && n + 1 < kPhraseCapacity; ++c) {
        // For two words, "Con brio ma" stops at its second space and gives "Con brio". A text with
        // fewer words is copied to its end.
        if (IsPhraseSpace(*c) && ++spaces == words) break;
        if (IsPunctChar(*c)) continue;
        phrase[n++] = *c;
    }
    phrase[n] = 0;
}

// Whole-phrase rows are compared with the cleaned phrase, abbreviations with the raw text from the
// word start, which may run on past them. So "forte" does not fit the row "f", but does fit "fort"
// and gets 77.
const PerformanceMarking* MatchRow(const char16_t* wordStart, const char16_t* phrase) {
    const size_t available = Length(wordStart);
    for (const PerformanceMarking& row : PerformanceMarkingTable) {
        if (row.wholePhrase != 0) {
            if (_wcsicoll(row.text, phrase) == 0) return &row;
            continue;
        }
        const size_t n = Length(row.text);
        // A text shorter than the abbreviation is ruled out before the comparison.
        if (available >= n && _wcsnicoll(wordStart, row.text, n) == 0) return &row;
    }
    return nullptr;
}

// One entry of a name block: its name and the entry after it (null at the block's end).
const uint8_t* NextEntry(const uint8_t* entry) {
    // Steps over the name and its NUL. For a five-letter name followed directly by byte 1, p goes
    // from 6 to 8, and to 11 if the byte at 8 is 2 or 3. The search below ends only at a byte 1,
    // so each entry must contain one after its name.
    const uint8_t* p = entry + std::strlen(reinterpret_cast<const char*>(entry)) + 1;
    while (*p != 1) ++p;
    p += 2;
    if (*p == 2 || *p == 3) p += 3;
    return p;
}

void Widen(const uint8_t* name, char16_t* wide, size_t capacity) {
    size_t n = 0;
    // Each byte becomes the code unit of the same value, as in Latin-1; a name too long for the
    // buffer is cut.
    for (; name[n] != 0 && n + 1 < capacity; ++n) wide[n] = name[n];
    wide[n] = 0;
}

}  // namespace

bool IsPunctChar(char16_t c) { return CharHasClass(c, kCharClassPunct); }

int32_t FindPerformanceMarking(const char16_t* text, uint8_t* kind, uint32_t* value) {
    char16_t phrase[kPhraseCapacity];
    // The position in the text outranks the order of the table: an earlier word that fits any row
    // wins over later words.
    for (size_t i = 0; text[i] != 0; ++i) {
        if (!IsWordStart(text, i)) continue;
        // The single word is tried when the pair fits nothing: "Allegro vivace" has no row, but
        // "Allegro" then gives kind 6 and value 120.
        for (int words = 2; words >= 1; --words) {
            CopyPhrase(text + i, words, phrase);
            const PerformanceMarking* row = MatchRow(text + i, phrase);
            // The outputs are written only on a match. Negative values wrap in the unsigned
            // result, -15 becoming 4294967281, so a caller has to convert them back to a signed
            // type.
            if (row != nullptr) {
                *kind = row->kind;
                *value = static_cast<uint32_t>(row->value);
                return 1;
            }
        }
    }
    return 0;
}

int32_t MatchKnownNameLists(char16_t* text) {
    ToLowerInPlace(text);
    if (KnownNameLists[0] == nullptr || KnownNameLists[0][0] == 0) return 0;
    // Shared by all three blocks, so the longest name wins regardless of its language.
    size_t bestLength = 0;
    int bestIndex = -1;
    char16_t name[kPhraseCapacity];
    for (const uint8_t* block : KnownNameLists) {
        if (block == nullptr) continue;
        // Counting restarts in each block because equal positions name the same thing; this is
        // what lets bestIndex be looked up in the first block later.
        int index = 0;
        for (const uint8_t* entry = block; *entry != 0; entry = NextEntry(entry), ++index) {
            Widen(entry, name, kPhraseCapacity);
            const size_t n = Length(name);
            // Names no longer than the best so far are not searched for, so among equally long
            // ones the first found stays.
            if (n <= bestLength) continue;
            ToLowerInPlace(name);
            for (size_t i = 0; text[i] != 0; ++i) {
                // Only the start of the name has to lie on a word boundary, so "horn" is also
                // found in "horns".
                if (IsWordStart(text, i) && Length(text + i) >= n && _wcsnicoll(text + i, name, n) == 0) {
                    bestLength = n;
                    bestIndex = index;
                    break;
                }
            }
        }
    }
    if (bestIndex < 0) return 0;
    const uint8_t* entry = KnownNameLists[0];
    // The walk also stops at the end of the first block, which may have fewer entries than the
    // block that matched.
    for (int index = 0; index < bestIndex && *entry != 0; ++index) entry = NextEntry(entry);
    if (*entry == 0) return 0;
    // Replaces the entire text, not just the part that matched, and keeps the stored capitals,
    // since only the local copy of the name was lowered.
    Widen(entry, text, kPhraseCapacity);
    return 1;
}
