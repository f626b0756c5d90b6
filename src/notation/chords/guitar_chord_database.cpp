// Loading and saving the chord database (see guitar_chord_database.h). Relies on platform/folders.h,
// the file layer and its byte and string readers, platform/message_box.h and nlohmann-json (parsed
// with exceptions off). Main thread, at engine start-up; the shared copy goes through a temporary file.
#include "notation/chords/guitar_chord_database.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "notation/chords/guitar_chord.h"
#include "platform/buffered_file.h"
#include "platform/byte_order_io.h"
#include "platform/file_layer.h"
#include "platform/file_operations.h"
#include "platform/file_string_io.h"
#include "platform/folders.h"
#include "platform/message_box.h"
#include "platform/posix_path.h"
#include "platform/wide_format.h"

namespace {

using Json = nlohmann::json;

// WriteChordDatabaseFile puts this number first in the file. LoadChordDatabase reads files up to
// this number and turns to the JSON source for a higher one.
constexpr uint16_t kChordDatabaseVersion = 1;
constexpr uint32_t kCsvLineCapacity = 256;   // 255 characters a line
constexpr uint32_t kCsvFieldCapacity = 32;   // 31 characters a field
constexpr uint32_t kFileBufferBytes = 65536;

void ResourceFile(char16_t* path, const char16_t* name) { GetResourcePath(path, name); }

// Root letter and accidental of a "key" text: the first character, then 'b' or '#' as the second.
void SetRoot(GuitarChord& chord, const char* key) {
    chord.root = key[0];
    chord.accidental = 0;
    // The second character is looked at only when there is a first, because an empty key ends at
    // key[0].
    if (key[0] != '\0') {
        if (key[1] == 'b') chord.accidental = -1;
        if (key[1] == '#') chord.accidental = 1;
    }
}

// Both the JSON and the CSV source pass through here, so equal chords end up with equal suffix
// text, which the strcmp in ReplaceMatchingChord depends on. Translation comes before the cut to
// 15 characters.
void SetSuffix(GuitarChord& chord, const char* suffix) {
    const char* stored = TranslateChordSuffix(suffix);
    std::snprintf(chord.suffix, kGuitarChordSuffixCapacity, "%s", stored);
}

// An integer entry of a JSON value, 0 for anything that is not a number.
int64_t JsonInteger(const Json& value) {
    if (value.is_number_integer()) return value.get<int64_t>();
    // The cast drops the fraction, so 3.7 counts as 3.
    if (value.is_number_float()) return static_cast<int64_t>(value.get<double>());
    return 0;
}

// An index past the end yields 0, so a "barres" array with one entry leaves the second barre at 0.
int64_t JsonArrayEntry(const Json& array, size_t index) {
    return index < array.size() ? JsonInteger(array[index]) : 0;
}

// The order of these reads is the file format and must stay in step with WriteRecord. The match
// and score fields are not stored; they keep the defaults of the fresh records that
// LoadChordDatabase passes in.
void ReadRecord(FILE* file, GuitarChord& chord) {
    chord.baseFret = static_cast<uint8_t>(ReadFileByte(file));
    chord.barre1 = static_cast<uint8_t>(ReadFileByte(file));
    chord.barre2 = static_cast<uint8_t>(ReadFileByte(file));
    chord.root = static_cast<char>(ReadFileByte(file));
    chord.accidental = static_cast<int8_t>(ReadFileByte(file));
    ReadCStringA(file, chord.suffix, kGuitarChordSuffixCapacity);
    for (GuitarChordString& string : chord.strings) {
        string.fret = static_cast<int8_t>(ReadFileByte(file));
        string.finger = static_cast<uint8_t>(ReadFileByte(file));
        string.note = static_cast<uint8_t>(ReadFileByte(file));
    }
}

bool WriteRecord(FILE* file, const GuitarChord& chord) {
    bool ok = WriteFileByte(file, chord.baseFret) == nullptr;
    // The call stands to the left of && so that each field is written even after an earlier
    // failure, while ok stays false once it has become false.
    ok = WriteFileByte(file, chord.barre1) == nullptr && ok;
    ok = WriteFileByte(file, chord.barre2) == nullptr && ok;
    ok = WriteFileByte(file, static_cast<uint8_t>(chord.root)) == nullptr && ok;
    // An accidental of -1 is written as byte 255, and the cast to int8_t in ReadRecord turns it
    // back into -1. An unplayed fret takes the same route.
    ok = WriteFileByte(file, static_cast<uint8_t>(chord.accidental)) == nullptr && ok;
    ok = WriteCStringA(file, chord.suffix) == nullptr && ok;
    for (const GuitarChordString& string : chord.strings) {
        ok = WriteFileByte(file, static_cast<uint8_t>(string.fret)) == nullptr && ok;
        ok = WriteFileByte(file, string.finger) == nullptr && ok;
        ok = WriteFileByte(file, string.note) == nullptr && ok;
    }
    return ok;
}

// Splits a CSV line into up to six fields of at most 31 characters each.
int SplitCsvFields(const char* line, char fields[6][kCsvFieldCapacity]) {
    int field = 0;
    uint32_t length = 0;
    // Fields that a short row lacks stay empty texts, from which ParseIntList reads no numbers.
    for (int i = 0; i < 6; ++i) fields[i][0] = '\0';
    for (const char* c = line; *c != '\0'; ++c) {
        if (*c == ',') {
            // A sixth comma ends the scan, so anything after the sixth field is ignored.
            if (++field == 6) break;
            length = 0;
            continue;
        }
        // Characters beyond the 31st are dropped but the scan goes on to the next comma, so an
        // overlong field does not shift the ones after it.
        if (length + 1 < kCsvFieldCapacity) {
            fields[field][length++] = *c;
            fields[field][length] = '\0';
        }
    }
    // The index counts commas, so "a,b" stops at 1 and returns 2; an empty line returns 1.
    return field < 6 ? field + 1 : 6;
}

// A voicing built from the six fields of a CSV row; the notes are computed from standard tuning.
GuitarChord ChordFromCsvFields(char fields[6][kCsvFieldCapacity]) {
    GuitarChord chord;
    char key[4] = {};
    // At most three characters are copied into the zeroed four, so key keeps its terminator.
    for (int i = 0; i < 3 && fields[0][i] != '\0'; ++i) key[i] = fields[0][i];
    SetRoot(chord, key);
    SetSuffix(chord, fields[1]);
    // Zeroed first, because ParseIntList writes only the numbers it finds: a field with one barre
    // leaves the second at 0.
    int32_t barres[2] = {0, 0};
    ParseIntList(fields[2], barres, 2);
    chord.barre1 = static_cast<uint8_t>(barres[0]);
    chord.barre2 = static_cast<uint8_t>(barres[1]);
    int32_t baseFret = 0;
    ParseIntList(fields[3], &baseFret, 1);
    chord.baseFret = static_cast<uint8_t>(baseFret);
    int32_t fingers[kGuitarStringCount] = {};
    ParseIntList(fields[4], fingers, kGuitarStringCount);
    int32_t frets[kGuitarStringCount] = {};
    const int32_t fretCount = ParseIntList(fields[5], frets, kGuitarStringCount);
    // Strings beyond the last fret given keep their defaults and so count as not played.
    for (int32_t i = 0; i < fretCount; ++i) {
        GuitarChordString& string = chord.strings[i];
        string.fret = static_cast<int8_t>(frets[i]);
        string.finger = static_cast<uint8_t>(fingers[i]);
        // Fret 1 of the diagram lies on the base fret itself, hence the -1: string 1 (note 45) at
        // fret 2 with base fret 3 sounds 45 + 2 + 3 - 1 = 49.
        string.note = frets[i] >= 0
                          ? static_cast<uint8_t>(GuitarOpenStringNotes[i] + frets[i] + baseFret - 1)
                          : 0;
    }
    return chord;
}

}  // namespace

// Entries of output past the returned count are left as they were, so callers that read all of
// them must set them beforehand.
int32_t ParseIntList(const char* text, int32_t* output, int32_t maximum) {
    int32_t count = 0;
    const char* c = text;
    while (count < maximum && *c != '\0') {
        while (*c == ' ') ++c;
        // Trailing spaces end here, before an empty token could be started.
        if (*c == '\0') break;
        char kept[16] = {};
        int keptLength = 0;
        for (; *c != '\0' && *c != ' '; ++c) {
            // Other characters are skipped wherever they stand in the token, so "[3" gives 3. The
            // limit of 15 leaves the last byte of kept as its terminator.
            if ((*c == '-' || std::isdigit(static_cast<unsigned char>(*c)) != 0) && keptLength < 15) {
                kept[keptLength++] = *c;
            }
        }
        // A token without digits or '-' takes no place in output; the next number moves up into
        // it.
        if (keptLength == 0) continue;
        output[count++] = static_cast<int32_t>(std::strtol(kept, nullptr, 10));
    }
    return count;
}

void CopyJsonString(const nlohmann::json& object, const char* key, char* buffer, uint32_t size) {
    // With no room at all, not even the terminator below may be written.
    if (size == 0) return;
    // Set before the checks, so that each early return leaves a terminated, empty text.
    buffer[0] = '\0';
    if (!object.is_object()) return;
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return;
    const std::string& text = found->get_ref<const std::string&>();
    const size_t length = std::min<size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

int32_t BuildChordDatabaseFromJson() {
    char16_t path[kFolderPathCapacity];
    ResourceFile(path, u"Guitar Chords.json");
    if (FileExists(path) == 0) return 0;
    std::string posixPath;
    // Starting as discarded sends a path that cannot be converted and a stream that does not open
    // to the same message as malformed JSON.
    Json parsed = Json::value_t::discarded;
    if (WidePathToPosixString(path, &posixPath)) {
        std::ifstream stream(posixPath, std::ios::binary);
        // The false turns exceptions off: a syntax error gives a discarded value instead of a
        // throw.
        if (stream) parsed = Json::parse(stream, nullptr, false);
    }
    if (parsed.is_discarded()) {
        ShowMessage(0, u"Guitar Chords data could not be parsed", 0);
        return 0;
    }
    std::vector<GuitarChord> table;
    table.reserve(std::min<size_t>(parsed.size(), kGuitarChordTableLimit));
    for (const Json& element : parsed) {
        if (table.size() >= kGuitarChordTableLimit) break;
        if (!element.is_object()) continue;
        const auto frets = element.find("frets");
        const auto midi = element.find("midi");
        const auto fingers = element.find("fingers");
        // An element without all three arrays is passed over, and loading goes on with the next
        // one.
        if (frets == element.end() || midi == element.end() || fingers == element.end()) continue;
        if (!frets->is_array() || !midi->is_array() || !fingers->is_array()) continue;
        GuitarChord chord;
        // "midi" has entries for played strings only and therefore needs its own index. With frets
        // -1, 3, 2, 0, 1, 0, string 0 takes none and string 1 takes midi[0].
        size_t nextMidi = 0;
        // A shorter "frets" array leaves the remaining strings unplayed, and entries past the
        // sixth are ignored.
        const size_t stringCount = std::min<size_t>(frets->size(), kGuitarStringCount);
        for (size_t i = 0; i < stringCount; ++i) {
            GuitarChordString& string = chord.strings[i];
            string.fret = static_cast<int8_t>(JsonArrayEntry(*frets, i));
            string.finger = static_cast<uint8_t>(JsonArrayEntry(*fingers, i));
            string.note = string.fret >= 0 ? static_cast<uint8_t>(JsonArrayEntry(*midi, nextMidi++)) : 0;
        }
        const auto baseFret = element.find("baseFret");
        if (baseFret != element.end()) chord.baseFret = static_cast<uint8_t>(JsonInteger(*baseFret));
        const auto barres = element.find("barres");
        if (barres != element.end() && barres->is_array()) {
            chord.barre1 = static_cast<uint8_t>(JsonArrayEntry(*barres, 0));
            chord.barre2 = static_cast<uint8_t>(JsonArrayEntry(*barres, 1));
        }
        char key[4];
        CopyJsonString(element, "key", key, sizeof key);
        SetRoot(chord, key);
        char suffix[kGuitarChordSuffixCapacity];
        CopyJsonString(element, "suffix", suffix, sizeof suffix);
        SetSuffix(chord, suffix);
        table.push_back(chord);
    }
    // The finished list replaces the old table in one move. An empty JSON array also gets here and
    // leaves the table empty with a result of 1.
    GuitarChordTable = std::move(table);
    return 1;
}

// Fingers, barres and notes are left out of the comparison, so a row that differs only in these
// corrects the stored voicing. Only the first match is replaced.
bool ReplaceMatchingChord(const GuitarChord& chord) {
    for (GuitarChord& existing : GuitarChordTable) {
        if (existing.root != chord.root || existing.accidental != chord.accidental ||
            existing.baseFret != chord.baseFret || std::strcmp(existing.suffix, chord.suffix) != 0) {
            continue;
        }
        bool sameFrets = true;
        for (int s = 0; s < kGuitarStringCount; ++s) {
            sameFrets = sameFrets && existing.strings[s].fret == chord.strings[s].fret;
        }
        if (!sameFrets) continue;
        existing = chord;
        return true;
    }
    return false;
}

int32_t MergeAdditionalChords() {
    char16_t path[kFolderPathCapacity];
    ResourceFile(path, u"Additional Chords.csv");
    if (FileExists(path) == 0) return 0;
    FILE* file = OpenFile(path, kFileModeRead, true, kFileBufferBytes);
    if (file == nullptr) return 1;
    char line[kCsvLineCapacity];
    // The first pass only counts rows, so that the reserve below can make room for them at once.
    // An estimate is enough: its length test is slightly looser than that of the second pass.
    size_t rows = 0;
    bool header = true;
    while (!IsEndOfFile(file)) {
        ReadLineA(file, line, kCsvLineCapacity);
        // The first line holds column titles and is not counted, whatever its length.
        if (std::strlen(line) >= 5 && !header) ++rows;
        header = false;
    }
    // The inner minimum keeps the unsigned subtraction from wrapping if the table is ever larger
    // than the limit.
    const size_t room = kGuitarChordTableLimit - std::min<size_t>(GuitarChordTable.size(), kGuitarChordTableLimit);
    GuitarChordTable.reserve(GuitarChordTable.size() + std::min(rows, room));
    CloseFile(file);
    // A buffered file is read again from its start by opening it anew: the buffer was filled at open.
    file = OpenFile(path, kFileModeRead, true, kFileBufferBytes);
    if (file == nullptr) return 1;
    // Takes the title line out of the way before the rows are read.
    ReadLineA(file, line, kCsvLineCapacity);
    while (!IsEndOfFile(file)) {
        ReadLineA(file, line, kCsvLineCapacity);
        if (std::strlen(line) < 6) continue;
        char fields[6][kCsvFieldCapacity];
        SplitCsvFields(line, fields);
        const GuitarChord chord = ChordFromCsvFields(fields);
        // Replacement is tried before the limit is checked, because a correction adds no entry and
        // must still work in a full table.
        if (ReplaceMatchingChord(chord)) continue;
        // The loop goes on rather than stopping, as later rows may still correct existing
        // voicings.
        if (GuitarChordTable.size() >= kGuitarChordTableLimit) continue;
        GuitarChordTable.push_back(chord);
    }
    CloseFile(file);
    return 1;
}

bool WriteChordDatabaseFile(const char16_t* path) {
    FILE* file = OpenFile(path, kFileModeWrite, true, kFileBufferBytes);
    if (file == nullptr) return false;
    // The limit of 65535 is the largest 16-bit value, so the count fits its field and the 16-bit
    // loop index below can reach it without wrapping.
    const uint16_t count = static_cast<uint16_t>(std::min<size_t>(GuitarChordTable.size(), kGuitarChordTableLimit));
    bool ok = WriteUInt16(file, kChordDatabaseVersion) == nullptr;
    ok = WriteUInt16(file, count) == nullptr && ok;
    for (uint16_t i = 0; i < count; ++i) ok = WriteRecord(file, GuitarChordTable[i]) && ok;
    // CloseFile comes first in the condition so that the file is closed even after a failed write;
    // an error from closing also makes the result false.
    return CloseFile(file) == nullptr && ok;
}

int32_t SaveChordDatabase() {
    char16_t path[kFolderPathCapacity];
    GetSharedFolderPath(path, u"GuitarChords.dat");
    char16_t temporary[kFolderPathCapacity];
    fb_swprintf(temporary, kFolderPathCapacity, u"%s.tmp", path);
    if (WriteChordDatabaseFile(temporary)) {
        RenameFile(temporary, path);
    } else {
        // This branch is also taken when the temporary file could not be opened, so there may be
        // nothing to delete.
        DeleteFileChecked(temporary);
    }
    return 1;
}

int32_t LoadChordDatabase() {
    char16_t path[kFolderPathCapacity];
    ResourceFile(path, u"GuitarChords.dat");
    if (FileExists(path) != 0) {
        FILE* file = OpenFile(path, kFileModeRead, true, kFileBufferBytes);
        if (file == nullptr) {
            GuitarChordTable.clear();
            return 1;
        }
        const uint16_t version = ReadUInt16(file);
        if (version > kChordDatabaseVersion) {
            CloseFile(file);
            ShowMessage(0, u"GuitarChords.dat is in a newer version than this version of Korvo can open.", 0);
            // On this path the JSON voicings are used alone; the CSV merge and the save belong to
            // the path below, where no stored file was found.
            return BuildChordDatabaseFromJson();
        }
        const uint16_t count = ReadUInt16(file);
        // The records are read into a local table and moved over at the end, replacing whatever
        // the shared table held.
        std::vector<GuitarChord> table(count);
        for (GuitarChord& chord : table) ReadRecord(file, chord);
        CloseFile(file);
        GuitarChordTable = std::move(table);
        return 1;
    }
    // The order matters: building replaces the whole table, so the CSV rows must be merged
    // afterwards, and saving comes last so that the file holds both.
    if (BuildChordDatabaseFromJson() == 0) return 0;
    // The result is not needed, since 0 only means that there is no CSV file to merge.
    MergeAdditionalChords();
    SaveChordDatabase();
    return 1;
}
