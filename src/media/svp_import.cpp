// The vocal-synthesiser project import (see svp_import.h): the project's reading (members as the
// reader of the format takes them), the new Fep's bar lines, the sung note ends and one track's start.
// Main thread.
#include "media/svp_import.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "document/document_changes.h"
#include "document/feps/fep_loading.h"
#include "document/notes/note_visibility.h"
#include "document/tracks/track_table.h"
#include "document/notes/vocal_note_end_times.h"
#include "media/codec_temp_files.h"
#include "media/svp_import_hooks.h"
#include "platform/file_operations.h"
#include "platform/message_box.h"
#include "platform/path_strings.h"
#include "platform/system_string.h"
#include "platform/wide_format.h"

std::u16string SvpImportPath;
int32_t SvpImportTrackIndex = 0;

namespace {

using Json = nlohmann::json;

constexpr uint32_t kTrackNameUnits128 = 128;
constexpr uint32_t kColourTextUnits = 16;
constexpr uint32_t kLayerNameCharacters = 127;
constexpr double kQuarterBeforeFirstMark = 0.5;

// The member's value when it is an integer (signed or unsigned), else 0. An unsigned value past the
// signed range counts as the largest signed one, so a huge position stays late instead of turning early.
int64_t SvpGetIntMember(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number_integer()) return 0;
    if (!found->is_number_unsigned()) return found->get<int64_t>();
    return static_cast<int64_t>(std::min<uint64_t>(found->get<uint64_t>(), INT64_MAX));
}

// A number of blicks cut to an integer; numbers past the 64-bit range count as its ends.
int64_t BlicksOfNumber(double value) {
    // 2^63 is exactly representable; every double below it and at or above -2^63 converts safely.
    constexpr double kLimit = 9223372036854775808.0;
    if (!(value < kLimit)) return INT64_MAX;
    if (value < -kLimit) return INT64_MIN;
    return static_cast<int64_t>(value);
}

// The blicks from x up to a later position: at most 2^64 - 1, so unsigned and never overflowing.
uint64_t BlicksBetween(int64_t x, int64_t later) { return static_cast<uint64_t>(later) - static_cast<uint64_t>(x); }

// Seconds of the whole quarter notes it takes to walk from x to a later position (a started quarter
// counts whole), each quarter seconds long. One step instead of a quarter at a time: a position near
// the end of the 64-bit range is 13 billion quarters away.
double WholeQuartersTo(int64_t x, int64_t later, double quarter) {
    if (x >= later) return 0.0;
    const uint64_t distance = BlicksBetween(x, later);
    const uint64_t quarters = distance / kSvpBlicksPerQuarter + (distance % kSvpBlicksPerQuarter != 0 ? 1 : 0);
    return static_cast<double>(quarters) * quarter;
}

// Seconds as a Fep keeps them: a time past the float range (a tempo mark of a vanishing bpm) counts as
// the largest float.
float SecondsAsFloat(double seconds) {
    return static_cast<float>(std::clamp(seconds, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}

// The member's text, cut to capacity - 1 units, when it is a string; else the empty text.
std::u16string SvpGetStringMember(const Json& object, const char* key, uint32_t capacity) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return {};
    std::u16string text = Utf8ToWide(found->get_ref<const std::string&>());
    if (text.size() > capacity - 1) text.resize(capacity - 1);
    return text;
}

// The tempo marks of "time"/"tempo": each object with a numeric "position" (a fraction cut off) and a
// "bpm" above 0; any other element is skipped.
std::vector<SvpTempoMark> TempoMarks(const Json& time) {
    std::vector<SvpTempoMark> marks;
    if (!time.is_object()) return marks;
    const auto tempo = time.find("tempo");
    if (tempo == time.end() || !tempo->is_array()) return marks;
    for (const Json& mark : *tempo) {
        if (!mark.is_object()) continue;
        const auto position = mark.find("position");
        const auto bpm = mark.find("bpm");
        if (position == mark.end() || !position->is_number() || bpm == mark.end() || !bpm->is_number()) continue;
        const double perMinute = bpm->get<double>();
        if (!(perMinute > 0.0)) continue;
        marks.push_back({BlicksOfNumber(position->get<double>()), perMinute});
    }
    return marks;
}

// The meter of "time"/"meter"'s first element; 4/4 when there is none or its numbers are missing.
void Meter(const Json& time, int32_t* numerator, int32_t* denominator) {
    *numerator = 4;
    *denominator = 4;
    if (!time.is_object()) return;
    const auto meter = time.find("meter");
    if (meter == time.end() || !meter->is_array() || meter->empty() || !(*meter)[0].is_object()) return;
    const Json& first = (*meter)[0];
    const int64_t top = SvpGetIntMember(first, "numerator");
    const int64_t bottom = SvpGetIntMember(first, "denominator");
    if (top > 0 && bottom > 0 && top <= 0xFFFF && bottom <= 0xFFFF) {
        *numerator = static_cast<int32_t>(top);
        *denominator = static_cast<int32_t>(bottom);
    }
}

// Gives the current track the meter, start time 0 and a bar line per tempo mark at 1 or more.
void PrepareNewTrack(int32_t numerator, int32_t denominator, const std::vector<SvpTempoMark>& marks) {
    DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr) return;
    track->timeSigNumerator = static_cast<uint16_t>(numerator);
    track->timeSigDenominator = static_cast<uint16_t>(denominator);
    track->startTime = 0.0f;
    track->barCount = 0;
    DLTrackTables* tables = DLTrackTablesOf(track);
    if (tables == nullptr) return;
    int64_t x = 0;
    double t = 0.0;
    double quarter = kQuarterBeforeFirstMark;
    for (const SvpTempoMark& mark : marks) {
        t += WholeQuartersTo(x, mark.position, quarter);
        if (mark.position >= 1) {
            if (track->barCount >= kMaxBarLines) break;
            tables->barLineTimes[track->barCount++] = SecondsAsFloat(t);
        }
        quarter = 60.0 / mark.bpm;
        x = mark.position;
    }
}

// The sung notes' end times of the track's "mainGroup"/"notes"; false when it has no such array.
bool NoteEndTimes(const Json& track, int32_t numerator, int32_t denominator, const std::vector<SvpTempoMark>& marks,
                  float startTime, std::vector<float>* times) {
    const auto group = track.find("mainGroup");
    if (group == track.end() || !group->is_object()) return false;
    const auto notes = group->find("notes");
    if (notes == group->end() || !notes->is_array()) return false;
    times->clear();
    times->reserve(notes->size());
    for (const Json& note : *notes) {
        if (!note.is_object()) continue;
        // The sum of two outside numbers: held to the 64-bit range instead of wrapping around.
        int64_t end = 0;
        const int64_t onset = SvpGetIntMember(note, "onset");
        const int64_t duration = SvpGetIntMember(note, "duration");
        if (__builtin_add_overflow(onset, duration, &end)) end = duration > 0 ? INT64_MAX : INT64_MIN;
        times->push_back(startTime + SvpBlicksToSeconds(end, numerator, denominator, marks));
    }
    return true;
}

// The parts of the project path the companion files are named from.
struct ProjectParts {
    char16_t folder[kSplitPathPartCapacity];
    char16_t name[kSplitPathPartCapacity];
};

// Tries the track: makes its layer and starts the fep of its wave file. False when it is passed over.
bool TryTrack(const Json& project, const Json& track, const ProjectParts& parts, bool firstStep) {
    if (!track.is_object()) return false;
    const std::u16string name = SvpGetStringMember(track, "name", kTrackNameUnits128);
    std::u16string fileName = name;
    for (char16_t& unit : fileName)
        if (unit == u' ' || unit == u'/') unit = u'_';
    char16_t wave[kSvpImportPathUnits];
    char16_t pitch[kSvpImportPathUnits];
    fb_swprintf(wave, kSvpImportPathUnits, u"%s%s%s_%s.wav", u"", parts.folder, parts.name, fileName.c_str());
    fb_swprintf(pitch, kSvpImportPathUnits, u"%s%s%s_%s.pitch.txt", u"", parts.folder, parts.name, fileName.c_str());
    if (FileExists(wave) == 0) return false;

    const auto timeMember = project.find("time");
    const Json time = timeMember != project.end() ? *timeMember : Json();
    int32_t numerator = 4;
    int32_t denominator = 4;
    Meter(time, &numerator, &denominator);
    const std::vector<SvpTempoMark> marks = TempoMarks(time);
    if (DLCurrentTrack == -1) {
        FepCreate(SvpImportPath.c_str(), 1, 0, 0);
        if (DLTrackRecord(-1) == nullptr) return false;
        PrepareNewTrack(numerator, denominator, marks);
    }
    const DLTrack* current = DLTrackRecord(-1);
    if (current == nullptr) return false;
    const std::u16string colour = SvpGetStringMember(track, "dispColor", kColourTextUnits);
    std::vector<float> times;
    if (NoteEndTimes(track, numerator, denominator, marks, current->startTime, &times)) VocalNoteEndTimes = times;
    if (firstStep) SvpImportStoreUndoStep();

    char16_t layerName[kLayerNameCharacters + 1];
    fb_swprintf(layerName, kLayerNameCharacters + 1, u"%s (AI Vocal)", name.c_str());
    const RGBColor parsed = colour.size() == 8 ? SvpParseHexColour(colour.c_str()) : RGBColor{};
    const int32_t layer = SvpImportCreateLayer(layerName, colour.size() == 8 ? &parsed : nullptr);
    if (layer < 1) return false;
    AnnounceDocumentChange({DocumentChange::SidePanelsRebuild});
    SvpImportSetTargetLayer(layer);
    SvpImportPrepareVocalImport(FileExists(pitch) != 0 ? pitch : nullptr);
    if (!SvpImportOpenWaveFile(wave, DLTrackRecord(-1)->startTime)) {
        // A fep that did not start leaves no layer fep waiting.
        SvpImportSetTargetLayer(-1);
        return false;
    }
    return true;
}

// Reads the project at path; false when it cannot be opened or is not one JSON document.
bool ReadProject(const std::u16string& path, Json* project) {
    std::string file;
    if (!CodecPath(path.c_str(), &file)) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    *project = Json::parse(text, nullptr, false);
    return !project->is_discarded();
}

// Two characters of text read as a hexadecimal number, as far as they are hexadecimal digits.
uint32_t HexPair(const char16_t* text) {
    uint32_t value = 0;
    for (int i = 0; i < 2; ++i) {
        const char16_t unit = text[i];
        uint32_t digit;
        if (unit >= u'0' && unit <= u'9') digit = unit - u'0';
        else if (unit >= u'a' && unit <= u'f') digit = unit - u'a' + 10;
        else if (unit >= u'A' && unit <= u'F') digit = unit - u'A' + 10;
        else break;
        value = value * 16 + digit;
    }
    return value;
}

}  // namespace

void SvpClearGuideData() { VocalNoteEndTimes.clear(); }

float SvpBlicksToSeconds(int64_t blicks, int32_t /*numerator*/, int32_t /*denominator*/,
                         const std::vector<SvpTempoMark>& marks) {
    double t = 0.0;
    int64_t x = 0;
    double quarter = kQuarterBeforeFirstMark;
    for (const SvpTempoMark& mark : marks) {
        if (mark.position > blicks) break;
        t += WholeQuartersTo(x, mark.position, quarter);
        quarter = 60.0 / mark.bpm;
        x = mark.position;
    }
    if (x < blicks) {
        // Whole quarters up to the last one, which counts in proportion to the part of it walked.
        const uint64_t distance = BlicksBetween(x, blicks);
        const uint64_t quarters = distance / kSvpBlicksPerQuarter;
        const uint64_t rest = distance % kSvpBlicksPerQuarter;
        if (quarters > 0) t += static_cast<double>(quarters) * quarter;
        if (rest > 0) t += quarter * static_cast<double>(rest) / static_cast<double>(kSvpBlicksPerQuarter);
    }
    return SecondsAsFloat(t);
}

RGBColor SvpParseHexColour(const char16_t* text) {
    if (text == nullptr || std::char_traits<char16_t>::length(text) != 8) return RGBColor{};
    return MakeRGBColor(HexPair(text + 2), HexPair(text + 4), HexPair(text + 6));
}

int32_t SvpImport(const char16_t* path) {
    if (FeppingInProgress || SvpImportRecordingActive()) {
        // A continuing step comes back once the fep or the recording has ended.
        if (path == nullptr) SvpImportRaiseContinue();
        return 0;
    }
    if (path != nullptr) {
        SvpImportPath = path;
        if (SvpImportPath.size() > kSvpImportPathUnits - 1) SvpImportPath.resize(kSvpImportPathUnits - 1);
        SvpImportTrackIndex = 0;
    } else {
        ++SvpImportTrackIndex;
    }
    Json project;
    if (!ReadProject(SvpImportPath, &project) || !project.is_object()) {
        ShowMessage(0, u"SVP file could not be parsed", 0);
        return 0;
    }
    ProjectParts parts{};
    _wsplitpath(SvpImportPath.c_str(), nullptr, parts.folder, parts.name, nullptr);
    SvpGetIntMember(project, "version");
    const auto tracks = project.find("tracks");
    if (tracks == project.end() || !tracks->is_array()) return 1;
    const int32_t count = static_cast<int32_t>(tracks->size());
    if (count < SvpImportTrackIndex) return 1;
    while (SvpImportTrackIndex < count) {
        if (TryTrack(project, (*tracks)[static_cast<size_t>(SvpImportTrackIndex)], parts, path != nullptr)) return 1;
        ++SvpImportTrackIndex;
    }
    SvpImportSetTargetLayer(-1);
    return 1;
}
