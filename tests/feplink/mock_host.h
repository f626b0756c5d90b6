// A mock workstation for the plug-in's tests: it implements the host's side of the ARA-style interface
// (audio read from tables in memory, content-changed notifications recorded, archive bytes in memory),
// records the assertions the plug-in reports, and builds documents of audio sources, modifications and
// regions through the document controller's entry points, as a workstation would.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "document_controller.h"

struct ContentChange {
    char kind;  // 's' audio source, 'm' audio modification, 'r' playback region
    ARA::HostRef object;
    ARA::ContentUpdateFlags flags;
};

class MockHost : public ARA::HostAudioAccess, public ARA::HostArchiving, public ARA::HostModelUpdate {
public:
    MockHost();
    ~MockHost() override;

    ARA::HostInstance instance() { return ARA::HostInstance{this, this, this}; }

    // Audio of the audio source with host reference source: one vector of samples per channel.
    void setAudio(ARA::HostRef source, std::vector<std::vector<float>> channels);

    ARA::HostRef createAudioReaderForSource(ARA::HostRef audioSource, bool use64BitSamples) override;
    bool readAudioSamples(ARA::HostRef reader, ARA::SamplePosition position, ARA::SampleCount count,
                          void* const buffers[]) override;
    void destroyAudioReader(ARA::HostRef reader) override;
    void notifyAudioSourceContentChanged(ARA::HostRef audioSource, ARA::ContentUpdateFlags flags) override;
    void notifyAudioModificationContentChanged(ARA::HostRef modification, ARA::ContentUpdateFlags flags) override;
    void notifyPlaybackRegionContentChanged(ARA::HostRef region, ARA::ContentUpdateFlags flags) override;
    // The archive is the bytes of `archive`; a read past its end fails, and writes fail while failWrites.
    bool readBytesFromArchive(ARA::HostRef reader, size_t position, size_t length, uint8_t* buffer) override;
    bool writeBytesToArchive(ARA::HostRef writer, size_t position, size_t length, const uint8_t* buffer) override;
    void notifyDocumentArchivingProgress(float fraction) override { progress.push_back(fraction); }
    void notifyDocumentUnarchivingProgress(float fraction) override { progress.push_back(fraction); }

    std::vector<uint8_t> archive;
    std::vector<float> progress;  // every progress fraction reported, in order
    bool failWrites = false;

    std::vector<ContentChange> changes;  // in the order the plug-in sent them
    std::atomic<bool> holdReads{false};  // while set, audio reads wait (an export in progress)
    std::atomic<bool> failReads{false};  // while set, audio reads fail

    static std::vector<std::string> Assertions();  // every assertion reported so far, then cleared

private:
    std::mutex audioLock_;
    std::vector<std::pair<ARA::HostRef, std::vector<std::vector<float>>>> audio_;
};

// One document of the mock host with its controller.
class MockDocument {
public:
    MockDocument();
    // A document whose controller make builds for the host's instance (a plug-in module's ARA factory).
    explicit MockDocument(AmbrelLinkARADocumentController* (*make)(const ARA::HostInstance& host));
    ~MockDocument();

    AmbrelLinkARADocumentController& controller() { return *controller_; }

    // An audio source of frames samples per channel (audio given with setAudio), with sample access on.
    ARA::PlugIn::AudioSource* addSource(const std::string& persistentID, double rate, int channels,
                                        std::vector<std::vector<float>> audio, bool sampleAccess = true);
    ARA::PlugIn::AudioModification* addModification(ARA::PlugIn::AudioSource* source, const std::string& persistentID);
    // A region over [startSeconds, startSeconds + seconds) of the modification, at the same playback time.
    AmbrelLinkARAPlaybackRegion* addRegion(ARA::PlugIn::AudioModification* modification,
                                           std::optional<std::string> name, double startSeconds, double seconds,
                                           double playbackStart = -1.0);

    // Waits for every running export and reaps the tasks.
    void finishExports();

    MockHost host;

private:
    std::unique_ptr<AmbrelLinkARADocumentController> controller_;
    ARA::HostRef nextRef_ = 100;
    ARA::PlugIn::RegionSequence* sequence_ = nullptr;
};

// The file name part of a wide path, as UTF-8.
std::string FileNameOf(const wchar_t* path);
// A vector of frames samples of one value.
std::vector<float> Constant(size_t frames, float value);
