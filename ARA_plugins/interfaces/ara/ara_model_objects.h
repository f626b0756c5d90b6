// The document graph of the ARA-style layer: document, musical contexts, region sequences, audio sources,
// audio modifications and playback regions, with the properties the host gave them. The document controller
// (ara_document_controller.h) owns every object and keeps the links; plug-ins derive their own classes from
// AudioSource, AudioModification and PlaybackRegion. Changed only by the controller on the host's main
// thread; renderers read it on audio threads only inside the plug-in's render gate.
#pragma once

#include <vector>

#include "ara_host_interfaces.h"

namespace ARA::PlugIn {

class DocumentController;
class AudioSource;
class AudioModification;
class PlaybackRegion;

// Nearest sample of a time at a rate (halves round up).
SamplePosition SamplePositionAtTime(TimePosition time, SampleRate rate);

class Document {
public:
    explicit Document(DocumentController* controller) : controller_(controller) {}
    DocumentController* getDocumentController() const { return controller_; }
    const std::string& getName() const { return properties_.name; }
    const std::vector<AudioSource*>& getAudioSources() const { return audioSources_; }

private:
    friend class DocumentController;
    DocumentController* controller_;
    DocumentProperties properties_;
    std::vector<AudioSource*> audioSources_;  // in creation order
};

class MusicalContext {
public:
    MusicalContext(Document* document, HostRef hostRef) : document_(document), hostRef_(hostRef) {}
    virtual ~MusicalContext() = default;
    Document* getDocument() const { return document_; }
    HostRef getHostRef() const { return hostRef_; }

private:
    friend class DocumentController;
    Document* document_;
    HostRef hostRef_;
    MusicalContextProperties properties_;
};

class RegionSequence {
public:
    RegionSequence(Document* document, HostRef hostRef) : document_(document), hostRef_(hostRef) {}
    virtual ~RegionSequence() = default;
    Document* getDocument() const { return document_; }
    HostRef getHostRef() const { return hostRef_; }
    const std::vector<PlaybackRegion*>& getPlaybackRegions() const { return playbackRegions_; }

private:
    friend class DocumentController;
    Document* document_;
    HostRef hostRef_;
    RegionSequenceProperties properties_;
    std::vector<PlaybackRegion*> playbackRegions_;
};

class AudioSource {
public:
    AudioSource(Document* document, HostRef hostRef) : document_(document), hostRef_(hostRef) {}
    virtual ~AudioSource() = default;
    Document* getDocument() const { return document_; }
    HostRef getHostRef() const { return hostRef_; }
    const std::optional<std::string>& getName() const { return properties_.name; }
    const std::string& getPersistentID() const { return properties_.persistentID; }
    SampleCount getSampleCount() const { return properties_.sampleCount; }
    SampleRate getSampleRate() const { return properties_.sampleRate; }
    int32_t getChannelCount() const { return properties_.channelCount; }
    bool isSampleAccessEnabled() const { return sampleAccessEnabled_; }
    bool isDeactivatedForUndoHistory() const { return deactivated_; }
    const std::vector<AudioModification*>& getAudioModifications() const { return audioModifications_; }

private:
    friend class DocumentController;
    Document* document_;
    HostRef hostRef_;
    AudioSourceProperties properties_;
    bool sampleAccessEnabled_ = false;
    bool deactivated_ = false;
    std::vector<AudioModification*> audioModifications_;
};

class AudioModification {
public:
    AudioModification(AudioSource* audioSource, HostRef hostRef, const AudioModification* clonedFrom)
        : audioSource_(audioSource), hostRef_(hostRef), clonedFrom_(clonedFrom) {}
    virtual ~AudioModification() = default;
    AudioSource* getAudioSource() const { return audioSource_; }
    HostRef getHostRef() const { return hostRef_; }
    const std::string& getPersistentID() const { return properties_.persistentID; }
    bool isDeactivatedForUndoHistory() const { return deactivated_; }
    const std::vector<PlaybackRegion*>& getPlaybackRegions() const { return playbackRegions_; }
    const AudioModification* getClonedFrom() const { return clonedFrom_; }  // valid only while creating

private:
    friend class DocumentController;
    AudioSource* audioSource_;
    HostRef hostRef_;
    const AudioModification* clonedFrom_;
    AudioModificationProperties properties_;
    bool deactivated_ = false;
    std::vector<PlaybackRegion*> playbackRegions_;
};

class PlaybackRegion {
public:
    PlaybackRegion(AudioModification* audioModification, HostRef hostRef)
        : audioModification_(audioModification), hostRef_(hostRef) {}
    virtual ~PlaybackRegion() = default;
    AudioModification* getAudioModification() const { return audioModification_; }
    AudioSource* getAudioSource() const { return audioModification_->getAudioSource(); }
    RegionSequence* getRegionSequence() const { return regionSequence_; }
    HostRef getHostRef() const { return hostRef_; }
    const std::optional<std::string>& getName() const { return properties_.name; }
    TimePosition getStartInAudioModificationTime() const { return properties_.startInModificationTime; }
    TimePosition getEndInAudioModificationTime() const {
        return properties_.startInModificationTime + properties_.durationInModificationTime;
    }
    TimePosition getStartInPlaybackTime() const { return properties_.startInPlaybackTime; }
    TimePosition getEndInPlaybackTime() const {
        return properties_.startInPlaybackTime + properties_.durationInPlaybackTime;
    }
    // Start and end in samples of the audio modification (at its audio source's rate).
    SamplePosition getStartInAudioModificationSamples() const;
    SamplePosition getEndInAudioModificationSamples() const;
    // Start and end in the playback timeline, in samples at rate.
    SamplePosition getStartInPlaybackSamples(SampleRate rate) const;
    SamplePosition getEndInPlaybackSamples(SampleRate rate) const;

private:
    friend class DocumentController;
    AudioModification* audioModification_;
    HostRef hostRef_;
    RegionSequence* regionSequence_ = nullptr;
    PlaybackRegionProperties properties_;
};

}  // namespace ARA::PlugIn
