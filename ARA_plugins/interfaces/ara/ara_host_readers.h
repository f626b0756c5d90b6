// Wrappers of the host's readers: the audio reader of one audio source (32-bit float samples unless asked
// for 64-bit) and the archive reader and writer of one store or restore with the host's progress display.
// An audio reader may be used on any one thread at a time; the archive wrappers on the host's main thread.
#pragma once

#include "ara_model_objects.h"

namespace ARA::PlugIn {

class HostAudioReader {
public:
    // Makes the host's reader for audioSource; without the host's audio access no reader exists and every
    // read fails.
    explicit HostAudioReader(const AudioSource* audioSource, bool use64BitSamples = false);
    ~HostAudioReader();
    HostAudioReader(const HostAudioReader&) = delete;
    HostAudioReader& operator=(const HostAudioReader&) = delete;

    // Reads count samples from position into one buffer per channel; false when the host's read failed.
    bool readAudioSamples(SamplePosition position, SampleCount count, void* const buffers[]) const;

private:
    HostAudioAccess* access_;
    HostRef reader_;
};

class HostArchiveReader {
public:
    HostArchiveReader(DocumentController* controller, HostRef archiveReader);
    bool readBytesFromArchive(size_t position, size_t length, uint8_t* buffer) const;
    void notifyDocumentUnarchivingProgress(float fraction) const;

private:
    HostArchiving* archiving_;
    HostRef reader_;
};

class HostArchiveWriter {
public:
    HostArchiveWriter(DocumentController* controller, HostRef archiveWriter);
    bool writeBytesToArchive(size_t position, size_t length, const uint8_t* buffer) const;
    void notifyDocumentArchivingProgress(float fraction) const;

private:
    HostArchiving* archiving_;
    HostRef writer_;
};

}  // namespace ARA::PlugIn
