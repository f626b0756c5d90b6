// quendal.Fep's export (see fep_export.h): the target path from the file argument and the Fep's own
// location, the argument checks, the solo passes of a separated export (the layers' mute and solo kept
// in bits 5 and 6 meanwhile and put back on every path, with the current track and the some-layer-solo
// state) and the hand-over of each part to the writer of its type. Relies on the renderer's wave
// render, the media exporters, the MIDI export, the project save, the layer table and the FepList
// paths. Main thread, inside a script call holding the interpreter lock.
#include "script_api/fep_export.h"

#include <string>

#include "audio_io/playback/preview_playback.h"
#include "document/tracks/layer_record.h"
#include "document/notes/note_set.h"
#include "document/notes/note_visibility.h"
#include "document/tracks/track_owner.h"
#include "document/tracks/track_table.h"
#include "media/flac_export.h"
#include "media/mp3_export.h"
#include "media/ogg_export.h"
#include "media/video_export.h"
#include "script_api/stem_export.h"
#include "platform/collation.h"
#include "platform/file_operations.h"
#include "platform/folders.h"
#include "platform/path_strings.h"
#include "platform/system_string.h"
#include "recognition/layer_display.h"
#include "document/tracks/layer_operations.h"
#include "render/midi_range_export.h"
#include "render/render_file.h"
#include "script_api/script_error_texts.h"
#include "script_api/script_validators.h"
#include "storage/fep_list.h"
#include "storage/fep_list_lookup.h"
#include "document/feps/fep_list_paths.h"
#include "storage/save_commands.h"

namespace {

constexpr unsigned int kNotGiven = 0x7fffffff;

// Export type codes.
constexpr unsigned int kFep = 0;
constexpr unsigned int kWav16 = 100;
constexpr unsigned int kWav24 = 101;
constexpr unsigned int kWav32 = 102;
constexpr unsigned int kFlac16 = 200;
constexpr unsigned int kFlac32 = 201;
constexpr unsigned int kOgg32 = 300;
constexpr unsigned int kMp3 = 400;
constexpr unsigned int kMidi = 500;
constexpr unsigned int kMidiNotes = 501;
constexpr unsigned int kStem = 600;
constexpr unsigned int kMov = 700;
constexpr unsigned int kMp4 = 701;
constexpr unsigned int kM4v = 702;

// Option bits.
constexpr unsigned int kSeparateLayers = 1;
constexpr unsigned int kSeparateStems = 2;

// Layer flag bits that keep the mute and solo bits during a separated export.
constexpr uint32_t kSavedMute = 0x20;
constexpr uint32_t kSavedSolo = 0x40;

// The longest target path, in units, terminator included.
constexpr size_t kTargetUnits = 1024;

PyObject* Fail(const char* text) {
    SetScriptError(PyExc_RuntimeError, text, ScriptSuffix::None);
    return nullptr;
}

// The layers of the track, or null without its tables.
DLLayer* LayersOf(int32_t track) {
    DLTrack& record = DLTracks[track];
    return record.tables == nullptr ? nullptr : record.tables->layers;
}

// Stems of the track: all four when its tables carry a named stem, else none.
uint32_t StemCountOf(int32_t track) {
    const DLTrack& record = DLTracks[track];
    if (record.tables == nullptr) return 0;
    for (const TrackStem& stem : record.tables->stems) {
        if (stem.name[0] != 0) return kTrackStemCount;
    }
    return 0;
}

// While alive: the Fep's track is the current track and, with separate parts, every layer's mute and
// solo bits wait in bits 5 and 6 with some-layer-solo on; everything is put back on every path.
class ExportState {
public:
    ExportState(int32_t track, bool separate) : track_(track), separate_(separate), previous_(DLCurrentTrack) {
        anySolo_ = DLAnyLayerSolo(track);
        previousSomeSolo_ = SomeLayerSolo;
        if (separate_) {
            DLLayer* layers = LayersOf(track_);
            for (uint32_t i = 0; layers != nullptr && i < DLTracks[track_].layerCount; ++i) {
                uint32_t& flags = layers[i].flags;
                flags &= ~(kSavedMute | kSavedSolo);
                if ((flags & kLayerHidden) != 0) flags |= kSavedMute;
                if ((flags & kLayerSolo) != 0) flags |= kSavedSolo;
                flags &= ~(kLayerHidden | kLayerSolo);
            }
            SomeLayerSolo = true;
        }
        DLCurrentTrack = track_;
    }
    ~ExportState() {
        DLCurrentTrack = previous_;
        if (!separate_) return;
        DLLayer* layers = LayersOf(track_);
        for (uint32_t i = 0; layers != nullptr && i < DLTracks[track_].layerCount; ++i) {
            uint32_t& flags = layers[i].flags;
            flags &= ~(kLayerHidden | kLayerSolo);
            if ((flags & kSavedMute) != 0) flags |= kLayerHidden;
            if ((flags & kSavedSolo) != 0) flags |= kLayerSolo;
            flags &= ~(kSavedMute | kSavedSolo);
        }
        SomeLayerSolo = previousSomeSolo_;
    }
    ExportState(const ExportState&) = delete;
    ExportState& operator=(const ExportState&) = delete;

    // Whether the layer sounds in a separated export: the solo ones when any was solo, else the
    // ones that were not muted.
    bool Eligible(const DLLayer& layer) const {
        return anySolo_ ? (layer.flags & kSavedSolo) != 0 : (layer.flags & kSavedMute) == 0;
    }

private:
    int32_t track_;
    bool separate_;
    int32_t previous_;
    bool anySolo_ = false;
    bool previousSomeSolo_ = false;
};

struct Target {
    std::u16string name;       // the file name
    std::u16string extension;  // with its ".", or empty
    std::u16string full;       // the file, or the parts' folder with options
};

// Writes one part by type: the result code, or -1 with a raised error.
int WritePart(unsigned int type, const std::u16string& path, uint32_t rate, uint16_t channels, int32_t track,
              int32_t entry, int32_t cut, uint32_t fepId, const NoteSet* range) {
    const char16_t* p = path.c_str();
    switch (type) {
    case kFep:
        if (cut >= 0) return kExportCutAsProject;
        return SaveFepAs(p, entry, false) == 1 ? kExportWritten : kExportWriterFailed;
    case kWav16:
    case kWav24:
    case kWav32: {
        const uint16_t bits = type == kWav16 ? 16 : type == kWav24 ? 24 : 32;
        return FepRenderToWaveFile(p, rate, channels, bits, track, range) == 1 ? kExportWritten : kExportWriterFailed;
    }
    case kFlac16:
    case kFlac32:
        return FlacExport(p, rate, channels, type == kFlac16 ? 16 : 24, track, range) == 0 ? kExportWritten
                                                                                           : kExportWriterFailed;
    case kOgg32:
        return OggExport(p, rate, channels, 24, track, range) == 0 ? kExportWritten : kExportWriterFailed;
    case kMp3:
        return Mp3Export(p, rate < 44101 ? 44100 : 48000, 2, 16, track, range) == 0 ? kExportWritten
                                                                                     : kExportWriterFailed;
    case kMidi:
        return FepExportMidiFile(p, track, range) != 0 ? kExportWritten : kExportWriterFailed;
    case kMidiNotes:
        return FepExportMidiFileAt(p, track, range) != 0 ? kExportWritten : kExportWriterFailed;
    case kStem:
        return StemExportRender(p, 44100, 2, 16, track, range) == 0 ? kExportWritten : kExportWriterFailed;
    case kMov:
    case kMp4:
    case kM4v: {
        const char16_t* video = FepListSourcePath(fepId);
        if (video == nullptr || video[0] == 0 || FileExists(video) == 0) {
            Fail("The supplied 'type' is a video format but no video is available for this fep");
            return -1;
        }
        if (range != nullptr) {
            Fail("'selection' cannot be specified for the supplied 'type'");
            return -1;
        }
        if (VideoExportRenderAudio(video, rate, channels, 16, track, nullptr) == 0) return kExportWriterFailed;
        const int32_t found = VideoExportFindFileType(type == kMov ? u"mov" : type == kMp4 ? u"mp4" : u"m4v");
        if (found < 0) return kExportNoContainer;
        return VideoExportRun(VideoExportFileTypes[found].identifier.c_str(), p) == 1 ? kExportWritten
                                                                                       : kExportWriterFailed;
    }
    default:
        Fail("'type' must be one of FEP, WAV16, WAV24, WAV32, FLAC16, FLAC32, OGG32, MP3, STEM, MIDI, MIDINOTES, "
             "MOV, MP4 or M4V");
        return -1;
    }
}

// The folder part of path: everything up to and including its last "/" (empty without one).
std::u16string FolderOf(const std::u16string& path) {
    const size_t slash = path.rfind(u'/');
    return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash + 1);
}

// The selection record an export is limited to, or null for the whole Fep.
const NoteSet* SelectionRange(PyObject* selection) {
    if (selection == nullptr) return nullptr;
    uint32_t id = kNoteSetNoId;
    if (PyObject_TypeCheck(selection, &NoteGroupType)) {
        id = reinterpret_cast<NoteGroupObject*>(selection)->setId;
    } else if (PyObject_TypeCheck(selection, &TimeRangeType)) {
        id = reinterpret_cast<TimeRangeObject*>(selection)->setId;
    } else {
        return nullptr;
    }
    const NoteSet* set = NoteSetFind(id);
    if (set == nullptr || set->end < 0.0f || set->end <= set->start + 0.001f) return nullptr;
    return set;
}

}  // namespace

const char16_t* ScriptFepExportDefaultExtension(unsigned int type) {
    switch (type) {
    case kFep: return u".fep";
    case kWav16: case kWav24: case kWav32: return u".wav";
    case kFlac16: case kFlac32: return u".flac";
    case kOgg32: return u".ogg";
    case kMp3: return u".mp3";
    case kMidi: case kMidiNotes: return u".mid";
    case kStem: return u".mp4";
    case kMov: return u".mov";
    case kMp4: return u".mp4";
    default: return u"";
    }
}

PyObject* FepExportMethod(PyObject* object, PyObject* arguments, PyObject* keywords) {
    if (!ScriptValidateFep(object, true, nullptr)) return nullptr;
    auto* self = reinterpret_cast<FepObject*>(object);
    int32_t entry = -1;
    int32_t cut = -1;
    DLTrackOwner(&entry, &cut, self->track);
    if (entry < 0) {
        SetScriptError(PyExc_RuntimeError, "Fep not found", ScriptSuffix::Report);
        return nullptr;
    }
    static const char* names[] = {"file", "type", "sample_rate", "channels", "selection", "options", nullptr};
    PyObject* file = nullptr;
    unsigned int type = kNotGiven;
    unsigned int rate = kNotGiven;
    unsigned int channels = kNotGiven;
    PyObject* selection = nullptr;
    unsigned int options = kNotGiven;
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "|UIIIOI", const_cast<char**>(names), &file, &type, &rate,
                                     &channels, &selection, &options)) {
        return nullptr;
    }
    DLStopPreviewPlayback(true, false);

    // The name parts.
    const char16_t* fepName = FepNameById(self->fepId);
    Target target;
    std::u16string given;
    std::u16string folder;
    if (file == nullptr) {
        target.name = fepName != nullptr ? fepName : u"";
    } else {
        const char* utf8 = PyUnicode_AsUTF8(file);
        if (utf8 == nullptr) return nullptr;
        given = Utf8ToWide(utf8);
        if (given.empty() && fepName != nullptr) given = fepName;
        if (given.size() >= kTargetUnits) {
            SetScriptError(PyExc_ValueError, "'file' is too long", ScriptSuffix::None);
            return nullptr;
        }
        char16_t name[kSplitPathPartCapacity];
        char16_t extension[kSplitPathPartCapacity];
        _wsplitpath(given.c_str(), nullptr, nullptr, name, extension);
        target.name = name;
        target.extension = extension;
        folder = FolderOf(given);
    }
    if (target.name.empty()) return PyLong_FromLong(kExportNoName);

    const unsigned int kind = type == kNotGiven ? kFep : type;
    const bool separate = options != kNotGiven && options != 0;
    if (separate) {
        const unsigned int bits = options & (kSeparateLayers | kSeparateStems);
        if (bits == (kSeparateLayers | kSeparateStems)) {
            return Fail("'options' must be unspecified, or ONE of EXPORT_OPTION_SEPARATE_LAYERS or "
                        "EXPORT_OPTION_SEPARATE_STEMS");
        }
        if (bits == 0) {
            return Fail("'options' currently must be unspecified, EXPORT_OPTION_SEPARATE_LAYERS or "
                        "EXPORT_OPTION_SEPARATE_STEMS");
        }
        if (kind == kFep || kind == kStem || kind == kMov || kind == kMp4) {
            return Fail("'options' cannot be set to EXPORT_OPTION_SEPARATE_LAYERS or EXPORT_OPTION_SEPARATE_STEMS "
                        "for STEM, FEP, MP4 or MOV file types");
        }
    }

    // A foreign extension becomes part of the name, and the type's own is used.
    const std::u16string standard = ScriptFepExportDefaultExtension(kind);
    if (target.extension.empty()) {
        target.extension = standard;
    } else if (_wcsicoll(target.extension.c_str(), standard.c_str()) != 0) {
        target.name += target.extension;
        target.extension = standard;
    }

    // The target: beside an absolute file argument, else in the folder of the Fep's document, else in
    // the Feps folder. A folder part of a relative file argument is dropped.
    const std::u16string ending = separate ? std::u16string() : target.extension;
    if (!given.empty() && given[0] == u'/') {
        target.full = folder + target.name + ending;
    } else {
        const char16_t* document = FepFilePathById(self->fepId);
        if (document != nullptr && document[0] == u'/') {
            target.full = FolderOf(document) + target.name + ending;
        } else {
            char16_t feps[kTargetUnits];
            GetFepsPath(feps, target.name.c_str());
            target.full = std::u16string(feps) + ending;
        }
    }
    if (target.full.size() >= kTargetUnits) {
        SetScriptError(PyExc_ValueError, "'file' is too long", ScriptSuffix::None);
        return nullptr;
    }
    if (FileExists(target.full.c_str()) != 0) return PyLong_FromLong(kExportExists);

    if (kind != kMidi && kind != kMidiNotes && kind != kFep) {
        if (rate == kNotGiven) rate = 48000;
        if (rate < 6000 || rate > 192000) return Fail("'sample_rate' must be a value between 6000 and 192000");
        if (channels == kNotGiven) channels = 2;
        if (channels != 1 && channels != 2) {
            return Fail("'channels' currently must be either 1 (for mono) or 2 (for stereo)");
        }
    }
    const NoteSet* range = SelectionRange(selection);
    const int32_t track = self->track;
    if (separate) CreateFolder(target.full.c_str());
    ExportState state(track, separate);

    const bool byStem = separate && (options & kSeparateStems) != 0;
    const bool byLayer = separate && !byStem;
    const uint32_t parts = byStem ? StemCountOf(track) : byLayer ? DLTracks[track].layerCount : 1;
    int result = kExportWritten;
    for (uint32_t k = 0; k < parts; ++k) {
        DLLayer* layers = LayersOf(track);
        const uint32_t layerCount = layers == nullptr ? 0 : DLTracks[track].layerCount;
        std::u16string path = target.full;
        if (byStem) {
            bool any = false;
            for (uint32_t i = 0; i < layerCount; ++i) {
                if (state.Eligible(layers[i]) && layers[i].stem == k) {
                    layers[i].flags |= kLayerSolo;
                    any = true;
                }
            }
            if (!any) continue;
            // The stem's name comes from a project file: it is made a plain file name as layer names are.
            path += u"/" + target.name + u"_" + MakeSafeFileName(DLTracks[track].tables->stems[k].name) +
                    target.extension;
        } else if (byLayer) {
            if (k >= layerCount || !state.Eligible(layers[k])) continue;
            layers[k].flags |= kLayerSolo;
            path += u"/" + target.name + u"_" + MakeSafeFileName(DLLayerNameByIndex(k, track)) + target.extension;
        }
        result = WritePart(kind, path, rate, static_cast<uint16_t>(channels), track, entry, cut, self->fepId, range);
        if (result < 0) return nullptr;
        if (result != kExportWritten) break;
        if (byStem) {
            for (uint32_t i = 0; i < layerCount; ++i) layers[i].flags &= ~kLayerSolo;
        } else if (byLayer) {
            layers[k].flags &= ~kLayerSolo;
        }
    }
    return PyLong_FromLong(result);
}
