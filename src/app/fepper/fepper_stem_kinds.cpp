// The stem kind a file's name announces (see fepper_stem_kinds.h).
#include "app/fepper/fepper_stem_kinds.h"

#include <string>

namespace {

struct StemWord {
    const char* word;
    int32_t kind;
};

// KindOfWord compares whole words, so the order of the rows does not matter. Words must be lower
// case, and a plural needs no row if its singular has one; "drums" is listed as such, so a name
// ending in "drum" gives no kind.
constexpr StemWord kStemWords[] = {
    {"vocal", kStemKindVoice},         {"voice", kStemKindVoice},          {"bass", kStemKindBass},
    {"drums", kStemKindDrums},         {"perc", kStemKindDrums},           {"percussion", kStemKindDrums},
    {"other", kStemKindOther},         {"piano", kStemKindOther},          {"guitar", kStemKindOther},
    {"synth", kStemKindOther},         {"sax", kStemKindOther},            {"cello", kStemKindOther},
    {"violin", kStemKindOther},        {"string", kStemKindOther},         {"brass", kStemKindOther},
    {"woodwind", kStemKindOther},      {"electricpiano", kStemKindOther},  {"violinpizz", kStemKindOther},
    {"keyboard", kStemKindOther},      {"harmonica", kStemKindOther},      {"electricguitar", kStemKindOther},
    {"organ", kStemKindOther},         {"electricorgan", kStemKindOther},  {"trumpet", kStemKindOther},
    {"trombone", kStemKindOther},      {"flute", kStemKindOther},          {"banjo", kStemKindOther},
    {"effect", kStemKindEffects},      {"sfx", kStemKindEffects},
};

bool IsLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// Only the word's A to Z are folded to lower case; the table's side is compared as it stands.
int32_t KindOfWord(const std::u16string& word) {
    for (const StemWord& row : kStemWords) {
        const std::string candidate(row.word);
        if (candidate.size() != word.size()) continue;
        bool same = true;
        for (size_t i = 0; i < word.size() && same; ++i) {
            const char16_t c = word[i] >= u'A' && word[i] <= u'Z' ? static_cast<char16_t>(word[i] + 32) : word[i];
            same = c == static_cast<char16_t>(candidate[i]);
        }
        if (same) return row.kind;
    }
    return kStemKindNone;
}

}  // namespace

int32_t FepperStemKindFromName(const char16_t* path) {
    if (path == nullptr) return kStemKindNone;
    std::u16string name(path);
    const size_t slash = name.find_last_of(u'/');
    if (slash != std::u16string::npos) name.erase(0, slash + 1);
    const size_t dot = name.find_last_of(u'.');
    // Only the last dot counts: "Mix.v2_bass.wav" becomes "Mix.v2_bass".
    if (dot != std::u16string::npos) name.erase(dot);
    while (!name.empty() && (name.back() == u']' || name.back() == u')')) name.pop_back();
    // This measures the whole remaining name, not its last word: "Sax.wav" leaves three characters
    // and gives no kind, while "My sax.wav" goes on.
    if (name.size() < 4) return kStemKindNone;
    size_t start = name.size();
    while (start > 0 && IsLetter(name[start - 1])) --start;
    // For "Song_vocals" start is 5 and the word "vocals"; a name ending in a digit, such as
    // "bass2", leaves an empty word, which the length check refuses.
    const std::u16string word = name.substr(start);
    if (word.size() < 3) return kStemKindNone;
    // Here "Song-bass" is refused for its hyphen. "Contrabass" is a single run of letters, so it
    // gets past this check but matches no row.
    if (start > 0) {
        const char16_t before = name[start - 1];
        if (before != u' ' && before != u'(' && before != u'[' && before != u'_') return kStemKindNone;
    }
    const int32_t kind = KindOfWord(word);
    if (kind != kStemKindNone) return kind;
    // The full word is tried first so that "bass" and "brass" match before an "s" could be cut
    // off; "vocals" fails there and matches as "vocal".
    if (word.back() != u's' && word.back() != u'S') return kStemKindNone;
    return KindOfWord(word.substr(0, word.size() - 1));
}
