// FepLink's model-object classes: the audio source, the audio modification that deletes its regions' files
// when it goes, and the playback region with its region-file fields (path and index number, built once on
// the host's main thread) and its export flags, and its playback fields: the region file's header values
// and one block of its samples at the host's rate (written by the render thread, and at activation by the
// thread that activates the processor, never both at once). Relies on the ARA-style layer's model objects.
// exportDone is main-thread only; hasFile is also written by the region's export thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "ara_model_objects.h"
#include "platform_folders.h"

class AmbrelLinkARADocumentController;

class AmbrelLinkARAAudioSource : public ARA::PlugIn::AudioSource {
public:
    using AudioSource::AudioSource;
};

class AmbrelLinkARAAudioModification : public ARA::PlugIn::AudioModification {
public:
    using AudioModification::AudioModification;
    // Deletes every file of regionFiles (results ignored).
    ~AmbrelLinkARAAudioModification() override;

    std::vector<std::wstring> regionFiles;  // the region files of the playback regions added to it
};

class AmbrelLinkARAPlaybackRegion : public ARA::PlugIn::PlaybackRegion {
public:
    using PlaybackRegion::PlaybackRegion;

    AmbrelLinkARADocumentController* getController() const;

    // The region file's path, built on first use (host's main thread) and then fixed; empty when the region
    // can have no file because its key could not be stored in "ARAindex".
    const wchar_t* getWavePath();
    // The region's line number in "ARAindex", looked up or appended on first use; all bits set when the key
    // could not be stored.
    uint32_t getIndexNumber();
    // The region key: audio-modification persistent ID, ':', start and ':' end in modification samples.
    std::string regionKey() const;

    static constexpr uint32_t kNoIndex = 0xFFFFFFFFu;

    // Fills sampleBuffer with frames frames from readPosition at hostRate (Hz, the host's rate truncated),
    // resampling when the audio source's rate differs; silence where the file has no audio or cannot be
    // opened. Render thread.
    void loadSamples(uint32_t hostRate, int64_t frames);

    wchar_t wavePath[kWidePathChars] = {0};  // empty until built, then fixed
    bool wavePathBuilt = false;              // getWavePath has run (the path may still be empty)
    uint32_t indexNumber = kNoIndex;         // kNoIndex until looked up
    bool exportDone = false;                 // export reaped, or file found at creation
    std::atomic<bool> hasFile{false};        // the file holds audio to be archived

    bool headerParsed = false;    // the fields below hold the file's header values
    uint16_t fileChannels = 0;    // channel count from the header
    uint32_t bitsPerSample = 0;   // bits per sample from the header
    uint32_t dataFrames = 0;      // frames in the "data" chunk
    uint64_t dataOffset = 0;      // file offset of the first sample
    uint64_t readPosition = 0;    // file offset of the frame at which the current block starts
    std::vector<int16_t> sampleBuffer = std::vector<int16_t>(384000, 0);  // one block, interleaved, host rate
};
