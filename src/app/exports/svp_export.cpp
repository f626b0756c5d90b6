// The vocal-synthesiser project export (see svp_export.h): the note set, the document head, the sweep
// over each exported layer's notes and the writing of the file. Main thread.
#include "app/exports/svp_export.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "document/selection/edit_lock.h"
#include "document/feps/fep_list_table.h"
#include "document/tracks/layer_record.h"
#include "document/notes/note_body_measurements.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/notes/note_set_collect.h"
#include "document/tracks/track_extent.h"
#include "document/tracks/track_table.h"
#include "document/tracks/track_tempo.h"
#include "media/media_export_hooks.h"
#include "media/svp_lyrics.h"
#include "media/svp_project_format.h"
#include "platform/file_layer.h"
#include "platform/file_operations.h"
#include "platform/folders.h"
#include "platform/message_box.h"
#include "platform/shell_operations.h"
#include "platform/system_string.h"

char16_t SvpProEditionId[kSvpEditionIdUnits] = {};
char16_t SvpBasicEditionId[kSvpEditionIdUnits] = {};

namespace {

constexpr int64_t kSnapBlicks = 22050000;  // 1/32 of a quarter note
constexpr double kTakeOverWindow = 0.05;
constexpr float kTakeOverRatio = 1.4125376f;  // 3 dB
constexpr float kInstantModeSemitones = 0.01f;

// Frees a rendered copy of a note body.
struct RenderedCopyDeleter {
    void operator()(DLNoteData* copy) const {
        DLNoteDataDestroy(copy);
        delete copy;
    }
};

// The exported notes of one layer of the track, walked by set position. A note taken or considered is
// re-timed from its time effects and rendered into a copy of its body once; the copies go with the
// sweep, so none outlives the layer.
class LayerSweep {
public:
    LayerSweep(int32_t track, const NoteSet& set, const DLLayer& layer, bool* instantMode)
        : track_(track), set_(set), layer_(layer), instantMode_(instantMode) {}

    // Walks the set and fills the layer's notes and the two curves.
    void Run(SvpJson* notes, SvpJson* pitchPoints, SvpJson* loudnessPoints) {
        notes_ = notes;
        pitchPoints_ = pitchPoints;
        loudnessPoints_ = loudnessPoints;
        for (uint32_t k = 0; k < set_.count; ++k) {
            if (!Eligible(k)) continue;
            k = SweepFrom(k);
        }
    }

private:
    DLNote& NoteAt(uint32_t position) const { return DLTracks[track_].noteLists[0].notes[set_.indexes[position]]; }

    // The frame data of the note at the position: its rendered copy, or its body when rendering gives
    // none. The note is re-timed and rendered on first use.
    const DLNoteData* Data(uint32_t position) {
        const auto found = copies_.find(position);
        if (found != copies_.end()) return found->second != nullptr ? found->second.get() : NoteAt(position).part.body;
        DLNote& note = NoteAt(position);
        MediaExportApplyTimeEffects(&note, track_);
        DLNoteData* copy = nullptr;
        if (MediaExportRenderNoteCopy(&note, track_, &copy) != 1 && copy != nullptr) {
            RenderedCopyDeleter{}(copy);
            copy = nullptr;
        }
        copies_[position].reset(copy);
        return copy != nullptr ? copy : note.part.body;
    }

    // The note at the position is on the layer and is not percussion.
    bool Eligible(uint32_t position) const {
        if (set_.indexes[position] >= DLTracks[track_].noteLists[0].count) return false;
        const DLNoteData* body = NoteAt(position).part.body;
        if (body == nullptr || NoteDataIsPercussion(body)) return false;
        const uint16_t id = body->layerBlock[0].layerId;
        return id == layer_.id || (id == kLayerZeroId && layer_.id == 0);
    }

    double StepOf(const DLNoteData* body) const {
        if (body->timeStep > 0.0f) return body->timeStep;
        const double step = DLTracks[track_].timeStep;
        return step > 0.0 ? step : 0.01;
    }

    // Opens a segment for the note at time t.
    void Open(const DLNote& note, double t) {
        segmentStart_ = t;
        onset_ = SvpTimeToBlicks(track_, t);
        if (onset_ - lastEnd_ < kSnapBlicks) onset_ = lastEnd_;
        lyric_ = SvpNextLyric(layer_.id);
        pitch_ = std::max<long>(0, std::lround(note.part.pitch));
    }

    // Closes the open segment at time e; it is written when it lasts at least one blick.
    void Close(double e) {
        const int64_t duration = std::max<int64_t>(0, SvpTimeToBlicks(track_, e) - onset_);
        if (duration < 1) return;
        SvpJson note = SvpJson::object();
        note["onset"] = onset_;
        note["duration"] = duration;
        note["lyrics"] = lyric_;
        note["phonemes"] = "";
        note["pitch"] = pitch_;
        note["attributes"] = SvpJson::object();
        notes_->push_back(note);
        lastEnd_ = onset_ + duration;
    }

    // Sweeps the frames from the note at k on; returns the set position the walk goes on after.
    uint32_t SweepFrom(uint32_t k) {
        const DLNoteData* body = Data(k);
        const DLNote* note = &NoteAt(k);
        time_ = std::max(time_, static_cast<double>(note->placementStart));
        Open(*note, time_);
        int32_t frames = NoteDataFrameCount(body);
        double step = StepOf(body);
        int32_t frame = static_cast<int32_t>((time_ - note->placementStart) / step);
        if (frame >= frames) return k;
        while (frame < frames) {
            uint32_t winner = k;
            int32_t winnerFrame = 0;
            float best = -1.0f;
            int64_t candidate = -1;
            for (uint32_t j = search_; j < set_.count; ++j) {
                if (j == k || !Eligible(j)) continue;
                const DLNote& other = NoteAt(j);
                if (other.placementStart < time_) {
                    if (j < k && other.placementEnd > time_ && candidate < 0) candidate = j;
                } else if (j > k) {
                    break;
                }
                if (!(other.placementEnd > time_ + kTakeOverWindow)) continue;
                const DLNoteData* otherBody = Data(j);
                const int32_t otherFrame =
                    std::max(0, static_cast<int32_t>((time_ - other.placementStart) / StepOf(otherBody)));
                const float level = SvpWindowAmplitude(otherBody, otherFrame, kTakeOverWindow);
                if (best < 0.0f) best = SvpWindowAmplitude(body, frame, kTakeOverWindow);
                if (level > best * kTakeOverRatio) {
                    best = level;
                    winner = j;
                    winnerFrame = otherFrame;
                }
            }
            search_ = candidate >= 0 ? std::min<uint32_t>(k, static_cast<uint32_t>(candidate)) : k;
            if (winner != k) {
                Close(std::max(segmentStart_, time_));
            } else if (frame == frames - 1) {
                Close(std::max(segmentStart_, std::min(time_ + step, static_cast<double>(note->placementEnd))));
            }
            if (winner != k) {
                k = winner;
                body = Data(k);
                note = &NoteAt(k);
                Open(*note, time_);
                frame = winnerFrame;
                frames = NoteDataFrameCount(body);
                step = StepOf(body);
                if (frame >= frames) break;
            }
            Sample(*note, body, frame);
            time_ += step;
            ++frame;
        }
        return k;
    }

    // The pitch and level samples of the frame at the sweep time.
    void Sample(const DLNote& note, const DLNoteData* body, int32_t frame) {
        const int64_t at = SvpTimeToBlicks(track_, time_);
        const float pitch = static_cast<float>(DLFrequencyToPitch(body->pitch[frame], 440.0));
        const float rounded = static_cast<float>(std::max<long>(0, std::lround(note.part.pitch)));
        const float cents = (pitch - rounded) * 100.0f;
        pitchPoints_->push_back(at);
        pitchPoints_->push_back(static_cast<double>(cents));
        const float level = AmplitudeToDecibels(SvpFrameAmplitude(body, frame)) + 5.0f;
        loudnessPoints_->push_back(at);
        loudnessPoints_->push_back(static_cast<double>(level));
        if (*instantMode_ && !(std::fabs(pitch - rounded) < kInstantModeSemitones)) *instantMode_ = false;
    }

    int32_t track_;
    const NoteSet& set_;
    const DLLayer& layer_;
    bool* instantMode_;
    SvpJson* notes_ = nullptr;
    SvpJson* pitchPoints_ = nullptr;
    SvpJson* loudnessPoints_ = nullptr;
    double time_ = 0.0;         // T
    double segmentStart_ = 0.0; // S
    int64_t lastEnd_ = 0;       // P
    uint32_t search_ = 0;       // s
    int64_t onset_ = 0;
    std::string lyric_;
    long pitch_ = 0;
    std::map<uint32_t, std::unique_ptr<DLNoteData, RenderedCopyDeleter>> copies_;
};

// The time signature's head of the document: one meter mark and a tempo mark per bar.
SvpJson TimeObject(int32_t track) {
    const DLTrack& record = DLTracks[track];
    const int32_t numerator = record.timeSigNumerator > 0 ? record.timeSigNumerator : 4;
    const int32_t denominator = record.timeSigDenominator > 0 ? record.timeSigDenominator : 4;
    SvpJson meter = SvpJson::object();
    meter["index"] = 0;
    meter["numerator"] = numerator;
    meter["denominator"] = denominator;
    SvpJson tempo = SvpJson::array();
    for (uint32_t bar = 0; bar < record.barCount; ++bar) {
        SvpJson mark = SvpJson::object();
        mark["position"] = SvpBarToBlicks(bar, track);
        // Quarter notes per minute of the bar.
        const float bpm = DLTrackTempoAtBar(track, bar) * 4.0f / static_cast<float>(denominator);
        mark["bpm"] = static_cast<double>(bpm);
        tempo.push_back(mark);
    }
    SvpJson time = SvpJson::object();
    time["meter"] = SvpJson::array({meter});
    time["tempo"] = tempo;
    return time;
}

// One track object of the project for the layer.
SvpJson TrackObject(int32_t track, const NoteSet& set, const DLLayer& layer, uint32_t order, bool* instantMode) {
    SvpJson parameters = SvpEmptyParameters();
    SvpJson notes = SvpJson::array();
    SvpLyricsStart();
    LayerSweep sweep(track, set, layer, instantMode);
    sweep.Run(&notes, &parameters["pitchDelta"]["points"], &parameters["loudness"]["points"]);

    SvpJson group = SvpJson::object();
    group["name"] = "main";
    group["uuid"] = SvpNewUuid();
    group["parameters"] = parameters;
    group["notes"] = notes;
    SvpJson reference = SvpJson::object();
    reference["groupID"] = group["uuid"];
    reference["blickOffset"] = 0;
    reference["pitchOffset"] = 0;
    reference["isInstrumental"] = false;
    reference["database"] = SvpDefaultDatabase(layer.id);
    reference["voice"] = SvpVoice();

    SvpJson object = SvpJson::object();
    object["name"] = WideToUtf8(layer.name);
    object["dispColor"] = SvpColourHex(layer.colour);
    object["dispOrder"] = order;
    object["renderEnabled"] = false;
    object["mixer"] = SvpMixer();
    object["mainGroup"] = group;
    object["mainRef"] = reference;
    object["groups"] = SvpJson::array();
    return object;
}

// The exported set: the selection with notes, else a temporary set of the selected time range or the
// whole track (*temporaryId names it); null when it cannot be collected.
const NoteSet* ExportedSet(int32_t track, uint32_t* temporaryId) {
    *temporaryId = kNoteSetNoId;
    if (NoteSelectionSet != nullptr && NoteSelectionSet->count > 0) return NoteSelectionSet;
    float start = 0.0f;
    float end = static_cast<float>(DLTrackDuration(track));
    if (NoteRangeSet != nullptr && NoteRangeSet->end >= 0.0f && NoteRangeSet->end - NoteRangeSet->start > 0.0f) {
        start = NoteRangeSet->start;
        end = NoteRangeSet->end;
    }
    *temporaryId = NoteSetCollectInTimeRange(static_cast<uint32_t>(track), false, false, 0, false, true, false, false,
                                             nullptr, 0, start, end);
    return NoteSetFind(*temporaryId);
}

}  // namespace

float SvpFrameAmplitude(const DLNoteData* body, int32_t frame) {
    const int32_t frames = NoteDataFrameCount(body);
    if (frame < 0 || frame >= frames) return 0.0f;
    float sum = 0.0f;
    for (uint32_t h = 0; h < body->harmonicCount; ++h) {
        const DLHarmonicData* harmonic = body->harmonics[h];
        if (harmonic == nullptr || harmonic->amplitude == nullptr) continue;
        for (uint32_t l = 0; l < body->layerCounts[h]; ++l)
            sum += static_cast<float>(harmonic->amplitude[static_cast<size_t>(l) * frames + frame]);
    }
    return sum;
}

float SvpWindowAmplitude(const DLNoteData* body, int32_t frame, double window) {
    const double step = body->timeStep > 0.0f ? body->timeStep : 0.01;
    const int32_t end = std::min(NoteDataFrameCount(body), frame + static_cast<int32_t>(window / step + 0.5));
    if (end <= frame) return 0.0f;
    float sum = 0.0f;
    for (int32_t i = frame; i < end; ++i) sum += SvpFrameAmplitude(body, i);
    return sum / static_cast<float>(end - frame);
}

std::u16string SvpProjectFileName(const char16_t* fepName) {
    std::u16string name = fepName != nullptr ? fepName : u"";
    if (name.empty() || name == u"." || name == u"..") return {};
    for (char16_t& unit : name)
        if (unit == u'/' || unit < 0x20 || unit == 0x7F) unit = u'_';
    return name + u".svp";
}

int32_t SvpOpenInVocalSynth(const char16_t* path) {
    for (const char16_t* edition : {SvpProEditionId, SvpBasicEditionId}) {
        if (edition[0] != u'\0' && IsApplicationInstalled(edition) != 0) {
            OpenFileWithBundleId(path, edition);
            return 1;
        }
    }
    return 0;
}

namespace {

// Builds the project of the current track's exported notes and layers; false when the notes could not
// be collected. The notes are re-timed and rendered under the edit lock, so the mixer never reads one
// mid-change; the lock goes before anything is written or shown.
bool BuildProject(int32_t track, const DLTrack& record, SvpJson* project) {
    EditLockGuard edit;
    uint32_t temporaryId = kNoteSetNoId;
    const NoteSet* set = ExportedSet(track, &temporaryId);
    if (set == nullptr) return false;
    (*project)["version"] = kSvpProjectVersion;
    (*project)["time"] = TimeObject(track);
    (*project)["library"] = SvpJson::array();
    bool anySelected = false;
    const uint16_t layerCount = record.tables != nullptr ? std::min<uint16_t>(record.layerCount, kMaxTrackLayers) : 0;
    for (uint16_t i = 0; i < layerCount; ++i)
        anySelected = anySelected || (record.tables->layers[i].flags & kLayerSelected) != 0;
    bool instantMode = true;
    uint32_t order = 0;
    for (uint16_t i = 0; i < layerCount; ++i) {
        const DLLayer& layer = record.tables->layers[i];
        if (anySelected && (layer.flags & kLayerSelected) == 0) continue;
        (*project)["tracks"].push_back(TrackObject(track, *set, layer, order++, &instantMode));
    }
    if (temporaryId != kNoteSetNoId) NoteSetRemove(temporaryId);
    (*project)["renderConfig"] = SvpRenderConfig();
    (*project)["instantModeEnabled"] = instantMode;
    return true;
}

// The name of the current Fep; null when there is none.
const char16_t* CurrentFepName() {
    const FepListEntry* entry = FepListEntryAt(-1);
    return entry != nullptr ? entry->name : nullptr;
}

}  // namespace

int32_t SvpExport() {
    const int32_t track = DLCurrentTrack;
    const DLTrack* record = DLTrackRecord(-1);
    if (record == nullptr || track < 0) return 0;
    SvpJson project = SvpJson::object();
    if (!BuildProject(track, *record, &project)) return 1;

    const std::u16string name = SvpProjectFileName(CurrentFepName());
    char16_t path[kFolderPathCapacity];
    GetSharedFolderPath(path, name.c_str());
    const std::string text = SvpProjectText(project);
    FILE* file = name.empty() ? nullptr : OpenFile(path, kFileModeWrite, false, 0);
    if (file == nullptr || FileExists(path) == 0) {
        if (file != nullptr) CloseFile(file);
        ShowMessage(0, u"Could not save SVP file", 0);
        return 0;
    }
    WriteBytes(file, text.data(), text.size());
    CloseFile(file);
    return SvpOpenInVocalSynth(path);
}
