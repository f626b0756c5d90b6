// The General MIDI instrument list (see general_midi_list.h): the cached lookup by name, the name of a
// program read from the file, and the line and attribute readers they share.
#include "notation/general_midi_list.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/character_classes.h"
#include "platform/collation.h"
#include "platform/folders.h"
#include "platform/message_box.h"
#include "platform/system_string.h"

namespace {

// The line capacities include the terminating zero, so at most 4095 and 1023 bytes of a line are
// kept.
constexpr size_t kLookupLineCapacity = 4096;
constexpr size_t kNameLineCapacity = 1024;
constexpr size_t kAliasCapacity = 256;
constexpr size_t kNameCapacity = 128;
// Decides how ParseGMAttributes reads an entry: pairs of staff position and key from here on,
// transposition, polyphony and clef words below.
constexpr int32_t kFirstPercussionEntry = 1000;
constexpr uint8_t kPercussionClef = 11;
constexpr char16_t kLineTooLong[] = u"getLine() - Could not fit whole line into buffer.";

// Index 15 must stay 71: DrumKeyForLayerName recognises an untouched map by that value less 1.
constexpr uint8_t kDefaultPercussionKeys[31] = {45, 47, 48, 50, 52, 53, 55, 57, 59, 60, 62, 64, 65, 67, 69, 71,
                                                72, 74, 76, 77, 79, 81, 83, 84, 86, 88, 89, 91, 93, 95, 96};

// The file's bytes, kept from the first lookup that could read them to the end of the process.
std::vector<char>* GeneralMidiCache = nullptr;

char16_t NameBuffer[kNameCapacity];

std::string ListPathUtf8() {
    char16_t path[kFolderPathCapacity];
    GetResourcePath(path, u"GeneralMIDI.txt");
    return WideToUtf8(path);
}

// Reads the decimal number that starts the line (bytes up to the first space, control or byte above 127).
int32_t EntryNumber(const char* line) {
    // Nine digits at most keep the number within int32_t. A line that starts with anything but a
    // digit gives 0, which LookupGMInstrument skips; the terminating zero also ends the loop.
    int32_t number = 0;
    for (size_t i = 0; i < 9; ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        if (c <= ' ' || c > 127 || c < '0' || c > '9') break;
        number = number * 10 + (c - '0');
    }
    return number;
}

// Reads an unsigned decimal of at most 9 digits at *i, leaving *i after it.
int32_t ReadDecimal(const char* line, size_t* i) {
    // Without a digit at *i the result is 0 and *i stays where it is.
    int32_t value = 0;
    for (int digits = 0; digits < 9 && line[*i] >= '0' && line[*i] <= '9'; ++digits) {
        value = value * 10 + (line[*i] - '0');
        ++*i;
    }
    return value;
}

// A prefix test: whatever follows the word within length is ignored. The length is needed because
// the text runs on into the rest of the line.
bool StartsWithNoCase(const char* text, size_t length, const char* word) {
    const size_t n = std::strlen(word);
    if (n > length) return false;
    for (size_t i = 0; i < n; ++i) {
        if (std::toupper(static_cast<unsigned char>(text[i])) != std::toupper(static_cast<unsigned char>(word[i]))) {
            return false;
        }
    }
    return true;
}

// One clef attribute (the text of length bytes between ':' and the next separator) into the next slot.
void ReadClef(const char* text, size_t length, GMClefRecord* clefs) {
    if (clefs->count >= 4) return;
    // The slot is taken before the word is recognised, so an unknown word still uses one of the
    // four and leaves its clef code at 0.
    const uint8_t slot = clefs->count++;
    uint8_t octave = 0;
    size_t i = 0;
    if (StartsWithNoCase(text, length, "15")) {
        octave = 4;
        i = 2;
    } else if (StartsWithNoCase(text, length, "8")) {
        octave = 2;
        i = 1;
    }
    struct ClefWord {
        const char* word;
        uint8_t code;
    };
    // The first prefix match wins, so TREBLE&BASS must stand before TREBLE; the other way round it
    // would be read as a plain treble clef.
    static constexpr ClefWord kWords[] = {{"TREBLE&BASS", 12}, {"TREBLE", 2},       {"BASS", 8},
                                          {"FRENCHTREBLE", 1}, {"SOPRANO", 3},      {"MEZZOSOPRANO", 4},
                                          {"ALTO", 5},         {"TENOR", 6},        {"BARITONE", 7}};
    for (const ClefWord& w : kWords) {
        if (StartsWithNoCase(text + i, length - i, w.word)) {
            clefs->clefs[slot] = w.code;
            i += std::strlen(w.word);
            break;
        }
    }
    // A number after the word replaces the octave code of one before it. 8TREBLE gives clef 2 with
    // octave code 2, TREBLE8 gives clef 2 with octave code 1.
    if (StartsWithNoCase(text + i, length - i, "15")) {
        octave = 3;
    } else if (StartsWithNoCase(text + i, length - i, "8")) {
        octave = 1;
    }
    clefs->octaves[slot] = octave;
}

// Whether the a bytes of the name at offset equal the alias, ignoring case. Plain ASCII is compared here;
// other text goes to the collator.
bool SpanEqualsNoCase(const char* name, const char* alias, size_t a) {
    // A difference between ASCII bytes ends the comparison at once. The first byte above 127 hands
    // the whole span, including the part already compared, to the collator. Both texts must hold
    // at least a bytes.
    bool ascii = true;
    for (size_t i = 0; i < a; ++i) {
        const auto x = static_cast<unsigned char>(name[i]);
        const auto y = static_cast<unsigned char>(alias[i]);
        if (x > 127 || y > 127) {
            ascii = false;
            break;
        }
        if (std::tolower(x) != std::tolower(y)) return false;
    }
    return ascii || _strnicoll(name, alias, a) == 0;
}

// Run at the start of a lookup and again before each better alias is parsed, so attributes of an
// alias that has been beaten do not remain in the outputs.
void ResetOutputs(int8_t* transposition, PercussionMap* percussion, GMClefRecord* clefs, uint32_t* polyphony) {
    if (transposition != nullptr) *transposition = 0;
    if (percussion != nullptr) ResetPercussionMap(percussion);
    if (clefs != nullptr) *clefs = GMClefRecord{};
    if (polyphony != nullptr) *polyphony = 0;
}

bool LoadCache() {
    // The pointer is set only after a complete read, so a failed open or read leaves it null and
    // the next lookup tries again. An empty file does count as loaded, and lookups then find no
    // entry.
    if (GeneralMidiCache != nullptr) return true;
    std::FILE* file = std::fopen(ListPathUtf8().c_str(), "rb");
    if (file == nullptr) return false;
    auto* bytes = new std::vector<char>();
    char chunk[4096];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes->insert(bytes->end(), chunk, chunk + got);
    // The error state has to be taken before fclose, after which the stream may no longer be used.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        delete bytes;
        return false;
    }
    GeneralMidiCache = bytes;
    return true;
}

// The next line of an open file into line (1024 bytes); false when the file had no more bytes.
bool GMReadFileLine(std::FILE* file, char* line) {
    size_t used = 0;
    int c = std::fgetc(file);
    if (c == EOF) {
        line[0] = '\0';
        return false;
    }
    while (c != EOF) {
        if (c == '\n') break;
        if (c == '\r') {
            // A carriage return is consumed together with the byte after it, as the pair CR LF.
            std::fgetc(file);
            break;
        }
        // One byte is reserved for the terminator. The byte in c is dropped at the cut, and the
        // next call continues with the remainder as a line of its own.
        if (used == kNameLineCapacity - 1) {
            ShowMessage(0, kLineTooLong, 0);
            break;
        }
        line[used++] = static_cast<char>(c);
        c = std::fgetc(file);
    }
    line[used] = '\0';
    return true;
}

}  // namespace

void ResetPercussionMap(PercussionMap* map) { std::memcpy(map->keys, kDefaultPercussionKeys, sizeof map->keys); }

bool IsWordChar(char16_t c) { return IsAlphaChar(c) || (c >= u'0' && c <= u'9'); }

bool GMReadLine(const char* text, size_t length, size_t* position, char* line) {
    size_t i = *position;
    // Only the end of the text gives false. A blank line gives true with an empty string, so it
    // does not end a caller's loop.
    if (i >= length) {
        line[0] = '\0';
        return false;
    }
    size_t used = 0;
    while (i < length) {
        const char c = text[i++];
        if (c == '\n') break;
        if (c == '\r') {
            // Skips the line feed of a CR LF pair; the test covers a carriage return that is the
            // last byte.
            if (i < length) ++i;
            break;
        }
        if (used == kLookupLineCapacity - 1) {
            ShowMessage(0, kLineTooLong, 0);
            break;
        }
        line[used++] = c;
    }
    line[used] = '\0';
    *position = i;
    return true;
}

void ParseGMAttributes(int32_t number, const char* line, size_t* position, int8_t* transposition,
                       PercussionMap* percussion, GMClefRecord* clefs, uint32_t* polyphony) {
    size_t i = *position;
    const size_t length = std::strlen(line);
    const bool percussionEntry = number >= kFirstPercussionEntry;
    // The count includes the closing quote, so a quote with three more bytes, such as :+1, is the
    // shortest tail that is read. A percussion entry gets its clef even without attributes.
    if (i >= length || length - i < 4) {
        if (percussionEntry && clefs != nullptr && clefs->count < 4) clefs->clefs[clefs->count++] = kPercussionClef;
        return;
    }
    if (percussionEntry) {
        // At each test i stands on the byte before a colon, at first the closing quote. For :64:38
        // the staff number 64 selects index 64 - 49 = 15, the key is stored as 37, and i steps
        // back onto the 8.
        while (line[i + 1] == ':') {
            i += 2;
            const int32_t staff = ReadDecimal(line, &i);
            // The line ended after the staff number, so the incomplete pair is dropped.
            if (line[i] == '\0') break;
            ++i;
            const int32_t key = ReadDecimal(line, &i);
            // Staff numbers 49 to 79 cover the 31 map entries. A pair out of range is read past
            // without effect, and the pairs after it still count.
            if (staff >= 49 && staff <= 79 && key >= 2 && key <= 129 && percussion != nullptr) {
                percussion->keys[staff - 49] = static_cast<uint8_t>(key - 1);
            }
            if (i == 0) break;
            --i;  // on the last digit read, so the next pair's ':' follows it
        }
        if (clefs != nullptr && clefs->count < 4) clefs->clefs[clefs->count++] = kPercussionClef;
        *position = i;
        return;
    }
    // A comma ends this alias's attributes, so those of the next alias on the line are not mixed
    // in. Bytes before the first colon, such as the closing quote, are skipped.
    while (line[i] != '\0' && line[i] != ',') {
        if (line[i] != ':') {
            ++i;
            continue;
        }
        ++i;
        const size_t start = i;
        while (line[i] != '\0' && line[i] != ',' && line[i] != ':') ++i;
        const char* text = line + start;
        const size_t n = i - start;
        // At most two digits are used, so the value stays within -99 to 99 and fits int8_t; -12
        // gives -12.
        if (n >= 2 && (text[0] == '+' || text[0] == '-') && text[1] >= '0' && text[1] <= '9') {
            int value = text[1] - '0';
            if (n >= 3 && text[2] >= '0' && text[2] <= '9') value = value * 10 + (text[2] - '0');
            if (transposition != nullptr) *transposition = static_cast<int8_t>(text[0] == '-' ? -value : value);
        } else if (n >= 9 && StartsWithNoCase(text, n, "POLY_NONE")) {
            if (polyphony != nullptr) *polyphony = 0;
        } else if (n >= 9 && StartsWithNoCase(text, n, "POLY_SOME")) {
            if (polyphony != nullptr) *polyphony = 1;
        } else if (n >= 9 && StartsWithNoCase(text, n, "POLY_MANY")) {
            if (polyphony != nullptr) *polyphony = 2;
        } else if (clefs != nullptr) {
            // Text that is neither a transposition nor a polyphony word is treated as a clef.
            ReadClef(text, n, clefs);
        }
    }
    *position = i;
}

int32_t LookupGMInstrument(const char16_t* name, int8_t* transposition, PercussionMap* percussion,
                           GMClefRecord* clefs, uint32_t* polyphony) {
    ResetOutputs(transposition, percussion, clefs, polyphony);
    // The name, at most 255 units, as 8-bit text, with the byte offset of each word start.
    std::u16string wide(name != nullptr ? name : u"");
    // Bounds the text to match. A null name becomes an empty one, which has no word starts and can
    // only equal an empty alias.
    if (wide.size() > 255) wide.resize(255);
    std::string text;
    std::vector<size_t> wordStarts;
    for (size_t u = 0; u < wide.size(); ++u) {
        // The first unit counts as a start whatever it is; later ones need a word character after
        // a non-word character. "Alto Sax (Bb)" has starts at 0, 5 and 10.
        const bool startsWord = u == 0 || (IsWordChar(wide[u]) && !IsWordChar(wide[u - 1]));
        if (startsWord) wordStarts.push_back(text.size());
        size_t len = 1;
        // A high surrogate is converted together with the unit after it, since half a pair has no
        // UTF-8 form. The loop then skips that second unit.
        if (wide[u] >= 0xD800 && wide[u] <= 0xDBFF && u + 1 < wide.size()) len = 2;
        text += WideToUtf8(wide.data() + u, len);
        u += len - 1;
    }
    if (!LoadCache()) return 1;

    const char* bytes = GeneralMidiCache->data();
    const size_t length = GeneralMidiCache->size();
    size_t position = 0;
    size_t best = 0;
    int32_t bestNumber = -1;
    std::vector<char> line(kLookupLineCapacity);
    while (GMReadLine(bytes, length, &position, line.data())) {
        const char* l = line.data();
        if (l[0] == '/' && l[1] == '/') continue;
        const int32_t number = EntryNumber(l);
        if (number == 0) continue;
        size_t i = 0;
        while (true) {
            const char* open = std::strchr(l + i, '"');
            if (open == nullptr) break;
            const char* close = std::strchr(open + 1, '"');
            // An alias without a closing quote runs to the end of the line and is the last one
            // tried there.
            const size_t aliasLength = close != nullptr ? static_cast<size_t>(close - open - 1) : std::strlen(open + 1);
            if (aliasLength >= kAliasCapacity) break;
            char alias[kAliasCapacity];
            std::memcpy(alias, open + 1, aliasLength);
            alias[aliasLength] = '\0';
            size_t after = static_cast<size_t>((close != nullptr ? close : open + 1 + aliasLength) - l);
            // Strictly longer, so among aliases of equal length found inside the name the first in
            // the file stays. With best at 0, an empty alias cannot enter.
            if (aliasLength > best) {
                for (size_t start : wordStarts) {
                    // The starts ascend, so once the alias overruns the text at one of them it
                    // would at all later ones too.
                    if (start + aliasLength > text.size()) break;
                    if (SpanEqualsNoCase(text.data() + start, alias, aliasLength)) {
                        ResetOutputs(transposition, percussion, clefs, polyphony);
                        // The parser moves a copy, so the scan for further aliases resumes right
                        // after this closing quote.
                        size_t at = after;
                        ParseGMAttributes(number, l, &at, transposition, percussion, clefs, polyphony);
                        best = aliasLength;
                        bestNumber = number;
                        break;
                    }
                }
            } else if (aliasLength == text.size() &&
                       (aliasLength == 0 || SpanEqualsNoCase(text.data(), alias, aliasLength))) {
                // Reached by an alias no longer than the best so far. The first alias equal to the
                // whole name usually takes the branch above and the search goes on; a later one
                // equal to it lands here, replaces the result and ends the search.
                ResetOutputs(transposition, percussion, clefs, polyphony);
                size_t at = after;
                ParseGMAttributes(number, l, &at, transposition, percussion, clefs, polyphony);
                return number;
            }
            if (close == nullptr) break;
            i = static_cast<size_t>(close + 1 - l);
        }
    }
    return bestNumber < 0 ? 1 : bestNumber;
}

const char16_t* GMInstrumentName(int32_t program) {
    // Set first, so each early exit returns it. The size in bytes includes the terminator.
    std::memcpy(NameBuffer, u"Unknown", sizeof(u"Unknown"));
    if (program < 1 || program > 128) return NameBuffer;
    std::FILE* file = std::fopen(ListPathUtf8().c_str(), "rb");
    if (file == nullptr) return NameBuffer;
    char line[kNameLineCapacity];
    while (GMReadFileLine(file, line)) {
        if (EntryNumber(line) != program) continue;
        const char* open = std::strchr(line, '"');
        if (open == nullptr) break;
        size_t n = 0;
        // Each byte becomes one UTF-16 unit, up to 127 of them, which leaves room for the
        // terminator.
        for (const char* c = open + 1; *c != '\0' && *c != '"' && n < kNameCapacity - 1; ++c) {
            NameBuffer[n++] = static_cast<unsigned char>(*c);
        }
        NameBuffer[n] = u'\0';
        break;
    }
    std::fclose(file);
    return NameBuffer;
}
