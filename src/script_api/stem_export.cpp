// Stem export (see stem_export.h): the passes over a track's layers and the packing of separated
// stems, both ending in the scripting side's container. Main thread.
#include "script_api/stem_export.h"

#include <algorithm>
#include <string>
#include <vector>

#include "document/tracks/layer_record.h"
#include "document/notes/note_visibility.h"
#include "document/tracks/track_table.h"
#include "media/aac_file_writer.h"
#include "media/codec_temp_files.h"
#include "media/export_render.h"
#include "document/progress_overlay.h"
#include "media/media_export_hooks.h"
#include "media/wave_samples.h"
#include "platform/file_operations.h"
#include "platform/folders.h"
#include "platform/message_by_key.h"
#include "platform/path_strings.h"
#include "platform/wide_format.h"
#include "document/tracks/layer_operations.h"
#include "recognition/track_stems.h"

namespace {

// Stem classes in the order they are exported; the full mix follows them.
constexpr uint16_t kStemOrder[4] = {3, 1, 2, 0};
constexpr const char16_t* kFullMixName = u"__fullmix__";
constexpr uint32_t kStemNameUnits = 128;
constexpr uint32_t kSeparationRate = 44100;
constexpr uint16_t kSeparationChannels = 2;

// The stem folder, made when missing.
std::u16string StemFolder() {
    char16_t folder[kFolderPathCapacity];
    GetFepWavesPath(folder, u"__stemfiles__");
    if (FileExists(folder) == 0) CreateFolder(folder);
    return folder;
}

// folder + "/" + the name made safe for a path + extension.
std::u16string StemFilePath(const std::u16string& folder, const char16_t* name, const char16_t* extension) {
    return folder + u"/" + MakeSafeFileName(name) + extension;
}

void DeleteIfPresent(const std::u16string& path) {
    if (FileExists(path.c_str()) != 0) DeleteFileChecked(path.c_str());
}

// What the five passes gather for the hand-over.
struct StemHandOver {
    std::u16string media[5];    // the full mix first, then the stems in the order made
    std::u16string names[4];
    std::u16string colours[4];
};

// Hands the five AAC files over, deletes them, and answers whether the stem file now exists.
bool HandOver(const StemHandOver& files, const char16_t* output) {
    const char16_t* media[5];
    const char16_t* names[4];
    const char16_t* colours[4];
    for (int i = 0; i < 5; ++i) media[i] = files.media[i].c_str();
    for (int i = 0; i < 4; ++i) {
        names[i] = files.names[i].c_str();
        colours[i] = files.colours[i].c_str();
    }
    MediaExportSaveStems(media, names, colours, output);
    for (const std::u16string& path : files.media) DeleteIfPresent(path);
    return FileExists(output) != 0;
}

std::u16string ColourText(RGBColor colour) {
    char16_t text[kStemColourTextUnits];
    StemColourText(text, colour);
    return text;
}

// The layer flags of the passes: saved into bits 5 and 6 when made, put back when it ends.
class SavedLayerFlags {
public:
    explicit SavedLayerFlags(DLTrack* track) : track_(track), previousCache_(SomeLayerSolo) {
        for (DLLayer& layer : Layers()) {
            uint32_t flags = layer.flags & ~(kLayerSavedMute | kLayerSavedSolo | kLayerHidden | kLayerSolo);
            if ((layer.flags & kLayerHidden) != 0) flags |= kLayerSavedMute;
            if ((layer.flags & kLayerSolo) != 0) flags |= kLayerSavedSolo;
            layer.flags = flags;
        }
        SomeLayerSolo = true;
    }
    ~SavedLayerFlags() {
        for (DLLayer& layer : Layers()) {
            uint32_t flags = layer.flags & ~(kLayerSavedMute | kLayerSavedSolo | kLayerHidden | kLayerSolo);
            if ((layer.flags & kLayerSavedMute) != 0) flags |= kLayerHidden;
            if ((layer.flags & kLayerSavedSolo) != 0) flags |= kLayerSolo;
            layer.flags = flags;
        }
        SomeLayerSolo = previousCache_;
    }
    SavedLayerFlags(const SavedLayerFlags&) = delete;
    SavedLayerFlags& operator=(const SavedLayerFlags&) = delete;

    // Makes the layers of stemClass (every class when negative) that sound in the track solo and
    // mutes the rest, so that a pass without a layer of its class is silence on any track.
    void SelectPass(int32_t stemClass, bool anySolo) {
        for (DLLayer& layer : Layers()) {
            const bool sounds = anySolo ? (layer.flags & kLayerSavedSolo) != 0 : (layer.flags & kLayerSavedMute) == 0;
            const bool chosen = sounds && (stemClass < 0 || layer.stem == stemClass);
            layer.flags &= ~(kLayerHidden | kLayerSolo);
            layer.flags |= chosen ? kLayerSolo : kLayerHidden;
        }
    }

private:
    std::vector<std::reference_wrapper<DLLayer>> Layers() {
        std::vector<std::reference_wrapper<DLLayer>> layers;
        if (track_->tables == nullptr) return layers;
        const uint16_t count = std::min<uint16_t>(track_->layerCount, kMaxTrackLayers);
        for (uint16_t i = 0; i < count; ++i) layers.emplace_back(track_->tables->layers[i]);
        return layers;
    }

    DLTrack* track_;
    bool previousCache_;
};

// The name of the track's stem of the class (at most 127 units), or the class's fixed name when the
// track has none.
std::u16string TrackStemName(const DLTrack& track, uint16_t stemClass, RGBColor* colour) {
    *colour = StemDefaultColour(stemClass);
    if (track.tables == nullptr || stemClass >= kTrackStemCount || track.tables->stems[stemClass].name[0] == u'\0')
        return StemName(stemClass);
    const TrackStem& stem = track.tables->stems[stemClass];
    *colour = stem.colour;
    std::u16string name;
    for (uint32_t i = 0; i < kStemNameUnits - 1 && i < kTrackNameUnits && stem.name[i] != u'\0'; ++i)
        name += stem.name[i];
    return name;
}

// The five passes over the track; false after the message when a render or conversion failed.
bool RenderPasses(int32_t track, DLTrack* record, uint32_t rate, uint16_t channels, uint16_t bits,
                  const NoteSet* range, StemHandOver* files) {
    const bool anySolo = DLAnyLayerSolo(track);
    SavedLayerFlags saved(record);
    const std::u16string folder = StemFolder();
    for (int pass = 0; pass < 5; ++pass) {
        const bool mix = pass == 4;
        const int32_t stemClass = mix ? -1 : kStemOrder[pass];
        RGBColor colour{};
        const std::u16string name =
            mix ? std::u16string(kFullMixName) : TrackStemName(*record, static_cast<uint16_t>(stemClass), &colour);
        saved.SelectPass(stemClass, anySolo);
        const std::u16string wave = StemFilePath(folder, name.c_str(), u".wav");
        const std::u16string aac = StemFilePath(folder, name.c_str(), u".m4a");
        if (MediaExportRenderToWave(wave.c_str(), rate, channels, bits, track, range) != 1 ||
            StemConvertToM4a(wave.c_str(), aac.c_str(), rate, channels) != 0) {
            ShowMessageByKey(0, "ER_DLODLSaveError");
            return false;
        }
        DeleteIfPresent(wave);
        if (mix) {
            files->media[0] = aac;
        } else {
            files->media[pass + 1] = aac;
            files->names[pass] = name;
            files->colours[pass] = ColourText(colour);
        }
    }
    return true;
}

// The class of a separated stem from its file title.
uint16_t SeparatedStemClass(const char16_t* path) {
    char16_t title[kSplitPathPartCapacity];
    _wsplitpath(path, nullptr, nullptr, title, nullptr);
    const std::u16string text = title;
    if (text == u"drums") return 3;
    if (text == u"bass") return 1;
    if (text == u"other") return 2;
    return 0;
}

// The sum of the stems whose sample count equals the first's, as clamped 16-bit values, written to
// "__fullmix__.wav" in the folder. Empty when the first cannot be read or the sum cannot be written.
std::u16string SumStems(const char16_t* stemPaths, const std::u16string& folder) {
    std::vector<uint8_t> first;
    std::vector<uint8_t> format;
    uint32_t count = 0;
    if (!WaveReadSamples(nullptr, stemPaths, &first, &count, &format)) return {};
    std::vector<int32_t> sum(count);
    const auto add = [&sum, count](const std::vector<uint8_t>& bytes) {
        for (uint32_t i = 0; i < count && 2u * i + 1 < bytes.size(); ++i)
            sum[i] += static_cast<int16_t>(bytes[2u * i] | (bytes[2u * i + 1] << 8));
    };
    add(first);
    for (int i = 1; i < 4; ++i) {
        std::vector<uint8_t> other;
        std::vector<uint8_t> otherFormat;
        uint32_t otherCount = 0;
        if (WaveReadSamples(nullptr, stemPaths + i * kStemPathUnits, &other, &otherCount, &otherFormat) &&
            otherCount == count)
            add(other);
    }
    std::vector<uint8_t> mixed(static_cast<size_t>(count) * 2u);
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t value = std::clamp(sum[i], -32768, 32767);
        mixed[2u * i] = static_cast<uint8_t>(value & 0xFF);
        mixed[2u * i + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
    }
    const std::u16string name = std::u16string(kFullMixName) + u".wav";
    return WaveWriteSamples(mixed.data(), count, folder.c_str(), name.c_str(),
                            reinterpret_cast<const WaveFormat*>(format.data()));
}

}  // namespace

void StemColourText(char16_t* destination, RGBColor colour) {
    fb_swprintf(destination, kStemColourTextUnits, u"#%02x%02x%02x", colour.red / 257u, colour.green / 257u,
                colour.blue / 257u);
}

int32_t StemConvertToM4a(const char16_t* source, const char16_t* destination, uint32_t rate, uint16_t channels) {
    if (channels > 2) return -1;
    std::string sourcePath;
    std::string destinationPath;
    if (!CodecPath(source, &sourcePath) || !CodecPath(destination, &destinationPath)) return -1;
    return WriteAacMedia(sourcePath, std::string(), "ipod", destinationPath, rate, channels) ? 0 : -1;
}

int32_t StemExportRender(const char16_t* output, uint32_t sampleRate, uint16_t channels, uint16_t bitsPerSample,
                         int32_t track, const NoteSet* range) {
    const int32_t index = ExportTrackIndex(track);
    if (index < 0) return -1;
    DeleteIfPresent(output);
    char16_t text[kExportProgressTextUnits];
    ExportProgressText(text, index);
    BeginProgress(text, 0, 0, 0, false, -1);
    StemHandOver files;
    const bool made = RenderPasses(index, &DLTracks[index], sampleRate, channels, bitsPerSample, range, &files);
    const bool handedOver = made && HandOver(files, output);
    EndProgress();
    return handedOver ? 0 : -1;
}

int32_t StemExportFromSeparation(const char16_t* output, const char16_t* stemPaths) {
    DeleteIfPresent(output);
    const std::u16string folder = StemFolder();
    StemHandOver files;
    for (int i = 0; i < 4; ++i) {
        const char16_t* path = stemPaths + i * kStemPathUnits;
        const uint16_t stemClass = SeparatedStemClass(path);
        const std::u16string name = StemName(stemClass);
        const std::u16string aac = StemFilePath(folder, name.c_str(), u".m4a");
        if (StemConvertToM4a(path, aac.c_str(), kSeparationRate, kSeparationChannels) != 0) {
            ShowMessageByKey(0, "ER_DLODLSaveError");
            return -1;
        }
        files.media[i + 1] = aac;
        files.names[i] = name;
        files.colours[i] = ColourText(StemDefaultColour(stemClass));
    }
    const std::u16string mix = SumStems(stemPaths, folder);
    files.media[0] = StemFilePath(folder, kFullMixName, u".m4a");
    if (mix.empty() ||
        StemConvertToM4a(mix.c_str(), files.media[0].c_str(), kSeparationRate, kSeparationChannels) != 0) {
        ShowMessageByKey(0, "ER_DLODLSaveError");
        return -1;
    }
    return HandOver(files, output) ? 0 : -1;
}
