// The host's side of the ARA-style document interface as the plug-in sees it: the value types, the
// property records the host hands over when it creates or updates model objects, and the interfaces the
// host implements (audio access, archiving, model updates). A host object is named by its own reference
// (HostRef), which the plug-in hands back in every call to the host. The host calls the document
// controller on its main thread; audio readers may be used on any thread the plug-in chooses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace ARA {

using SamplePosition = int64_t;  // in samples at the rate the call names
using SampleCount = int64_t;
using SampleRate = double;       // in Hz
using TimePosition = double;     // in seconds
using TimeDuration = double;     // in seconds
using ContentType = int32_t;
using ContentGrade = int32_t;
using ContentUpdateFlags = uint32_t;
using RoleFlags = uint32_t;
using HostRef = uintptr_t;  // the host's reference for one of its objects; 0 for none

// Content-update flags: each set bit says that scope of the content did not change (0: everything changed).
constexpr ContentUpdateFlags kContentUpdateEverythingChanged = 0;
constexpr ContentUpdateFlags kContentUpdateSignalScopeUnchanged = 1;
constexpr ContentUpdateFlags kContentUpdateNoteScopeUnchanged = 2;
constexpr ContentUpdateFlags kContentUpdateTimingScopeUnchanged = 4;
constexpr ContentUpdateFlags kContentUpdateTuningScopeUnchanged = 8;
constexpr ContentUpdateFlags kContentUpdateHarmonicScopeUnchanged = 16;

constexpr ContentGrade kContentGradeInitial = 0;

// Roles a plug-in instance can be bound in.
constexpr RoleFlags kPlaybackRendererRole = 1;
constexpr RoleFlags kEditorRendererRole = 2;
constexpr RoleFlags kEditorViewRole = 4;

struct DocumentProperties {
    std::string name;
};

struct MusicalContextProperties {
    std::optional<std::string> name;
};

struct RegionSequenceProperties {
    std::optional<std::string> name;
};

struct AudioSourceProperties {
    std::optional<std::string> name;
    std::string persistentID;
    SampleCount sampleCount = 0;
    SampleRate sampleRate = 44100.0;
    int32_t channelCount = 1;
    bool merits64BitSamples = false;
};

struct AudioModificationProperties {
    std::optional<std::string> name;
    std::string persistentID;
};

struct PlaybackRegionProperties {
    uint32_t transformationFlags = 0;
    TimePosition startInModificationTime = 0.0;
    TimeDuration durationInModificationTime = 0.0;
    TimePosition startInPlaybackTime = 0.0;
    TimeDuration durationInPlaybackTime = 0.0;
    std::optional<std::string> name;  // absent when the host gives the region no name
};

// Reads the audio of the host's audio sources.
class HostAudioAccess {
public:
    virtual ~HostAudioAccess() = default;
    // A reader for the audio source; 0 when none can be made.
    virtual HostRef createAudioReaderForSource(HostRef audioSource, bool use64BitSamples) = 0;
    // Fills one buffer per channel with count samples from position; false when the read failed.
    virtual bool readAudioSamples(HostRef reader, SamplePosition position, SampleCount count,
                                  void* const buffers[]) = 0;
    virtual void destroyAudioReader(HostRef reader) = 0;
};

// The host's archive streams and its progress display.
class HostArchiving {
public:
    virtual ~HostArchiving() = default;
    virtual bool readBytesFromArchive(HostRef reader, size_t position, size_t length, uint8_t* buffer) = 0;
    virtual bool writeBytesToArchive(HostRef writer, size_t position, size_t length, const uint8_t* buffer) = 0;
    virtual void notifyDocumentArchivingProgress(float fraction) = 0;
    virtual void notifyDocumentUnarchivingProgress(float fraction) = 0;
};

// What the plug-in tells the host about changed content.
class HostModelUpdate {
public:
    virtual ~HostModelUpdate() = default;
    virtual void notifyAudioSourceContentChanged(HostRef audioSource, ContentUpdateFlags flags) = 0;
    virtual void notifyAudioModificationContentChanged(HostRef audioModification, ContentUpdateFlags flags) = 0;
    virtual void notifyPlaybackRegionContentChanged(HostRef playbackRegion, ContentUpdateFlags flags) = 0;
};

// The host's interfaces for one document controller; any of them may be absent.
struct HostInstance {
    HostAudioAccess* audioAccess = nullptr;
    HostArchiving* archiving = nullptr;
    HostModelUpdate* modelUpdate = nullptr;
};

}  // namespace ARA
