// The mock workstation of the plug-in's tests; see mock_host.h. Audio reads may come from export threads:
// the audio tables are guarded by their own mutex and reads can be held or made to fail through the
// host's fields. Assertions are recorded process-wide.
#include "mock_host.h"

#include <chrono>
#include <thread>

#include "ara_debug.h"
#include "platform_text.h"
#include "test_analysis_task.h"

namespace {

// Plays the host's side of a session in memory. MockDocument sends creation calls into the
// document controller, and the controller calls back into MockHost for samples, content changes
// and archive bytes. Host references are plain numbers counted up from 100 within a document, and
// the same number keys the sample table. The assertion list lives outside the classes because the
// callback that fills it is a plain function with no host to refer to.
std::mutex assertionsLock;
std::vector<std::string> assertions;

// Keeps only the text of the condition, so a test can compare against a string such as
// "!_isRendering".
void RecordAssertion(const char*, int, const char* condition) {
    std::lock_guard<std::mutex> hold(assertionsLock);
    assertions.emplace_back(condition);
}

}  // namespace

// The recorder touches only file-level state, so it stays usable after this host is gone.
MockHost::MockHost() { ARA::SetHostAssertFunction(RecordAssertion); }

MockHost::~MockHost() = default;

// The swap empties the list under the lock, so a second call returns only what was reported in
// between.
std::vector<std::string> MockHost::Assertions() {
    std::lock_guard<std::mutex> hold(assertionsLock);
    std::vector<std::string> taken;
    taken.swap(assertions);
    return taken;
}

// Appends without looking for an earlier entry, and a read stops at the first match, so give each
// reference its audio once.
void MockHost::setAudio(ARA::HostRef source, std::vector<std::vector<float>> channels) {
    std::lock_guard<std::mutex> hold(audioLock_);
    audio_.emplace_back(source, std::move(channels));
}

// The reader is the source's own reference: nothing is allocated, and destroyAudioReader has
// nothing to free.
ARA::HostRef MockHost::createAudioReaderForSource(ARA::HostRef audioSource, bool) { return audioSource; }

bool MockHost::readAudioSamples(ARA::HostRef reader, ARA::SamplePosition position, ARA::SampleCount count,
                                void* const buffers[]) {
    // Waits before taking audioLock_, so setAudio still works while reads are held.
    while (holdReads.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Tested after the wait, so a test can hold a read, set failReads and then release it into a
    // failure.
    if (failReads.load()) {
        return false;
    }
    std::lock_guard<std::mutex> hold(audioLock_);
    for (const auto& [source, channels] : audio_) {
        if (source != reader) {
            continue;
        }
        // The table decides how many channels are written, so buffers needs a pointer for each
        // channel given to setAudio.
        for (size_t c = 0; c < channels.size(); ++c) {
            float* out = static_cast<float*>(buffers[c]);
            for (ARA::SampleCount i = 0; i < count; ++i) {
                const ARA::SamplePosition at = position + i;
                // Positions outside the table read as silence: with 100 samples, 20 read at
                // position 90 give 10 samples and 10 zeros.
                out[i] = at >= 0 && at < static_cast<ARA::SamplePosition>(channels[c].size()) ? channels[c][at] : 0.0f;
            }
        }
        return true;
    }
    return false;
}

void MockHost::destroyAudioReader(ARA::HostRef) {}

void MockHost::notifyAudioSourceContentChanged(ARA::HostRef audioSource, ARA::ContentUpdateFlags flags) {
    changes.push_back({'s', audioSource, flags});
}

void MockHost::notifyAudioModificationContentChanged(ARA::HostRef modification, ARA::ContentUpdateFlags flags) {
    changes.push_back({'m', modification, flags});
}

void MockHost::notifyPlaybackRegionContentChanged(ARA::HostRef region, ARA::ContentUpdateFlags flags) {
    changes.push_back({'r', region, flags});
}

MockDocument::MockDocument()
    : MockDocument([](const ARA::HostInstance& instance) { return new AmbrelLinkARADocumentController(instance); }) {}

MockDocument::MockDocument(AmbrelLinkARADocumentController* (*make)(const ARA::HostInstance& host))
    : controller_(make(host.instance())) {
    // The musical context takes reference 100 and the region sequence 101, so the first source
    // gets 102. Every region added later goes on this one sequence.
    controller_->beginEditing();
    controller_->createMusicalContext(nextRef_++, {});
    sequence_ = controller_->createRegionSequence(nextRef_++, {});
    controller_->endEditing();
}

MockDocument::~MockDocument() {
    // Releases held reads first; an export thread still looping in readAudioSamples could
    // otherwise never finish. The controller then goes while the host it calls is still alive.
    host.holdReads = false;
    controller_.reset();
}

ARA::PlugIn::AudioSource* MockDocument::addSource(const std::string& persistentID, double rate, int channels,
                                                  std::vector<std::vector<float>> audio, bool sampleAccess) {
    ARA::AudioSourceProperties properties;
    properties.persistentID = persistentID;
    properties.sampleRate = rate;
    properties.channelCount = channels;
    // The first channel sets the length, and it must be measured here because audio is moved away
    // below.
    properties.sampleCount = audio.empty() ? 0 : static_cast<ARA::SampleCount>(audio[0].size());
    const ARA::HostRef ref = nextRef_++;
    host.setAudio(ref, std::move(audio));
    // Opens an editing cycle only when the caller has none open, so sources can be added inside or
    // outside one.
    const bool editing = controller_->isHostEditingDocument();
    if (!editing) {
        controller_->beginEditing();
    }
    ARA::PlugIn::AudioSource* source = controller_->createAudioSource(ref, properties);
    if (!editing) {
        controller_->endEditing();
    }
    controller_->enableAudioSourceSamplesAccess(source, sampleAccess);
    return source;
}

ARA::PlugIn::AudioModification* MockDocument::addModification(ARA::PlugIn::AudioSource* source,
                                                              const std::string& persistentID) {
    ARA::AudioModificationProperties properties;
    properties.persistentID = persistentID;
    return controller_->createAudioModification(source, nextRef_++, properties);
}

AmbrelLinkARAPlaybackRegion* MockDocument::addRegion(ARA::PlugIn::AudioModification* modification,
                                                     std::optional<std::string> name, double startSeconds,
                                                     double seconds, double playbackStart) {
    ARA::PlaybackRegionProperties properties;
    properties.startInModificationTime = startSeconds;
    properties.durationInModificationTime = seconds;
    // A negative playbackStart means the same time as in the modification: start 0.5 plays at 0.5
    // by default, but at 0.0 when 0.0 is passed.
    properties.startInPlaybackTime = playbackStart < 0.0 ? startSeconds : playbackStart;
    properties.durationInPlaybackTime = seconds;
    properties.name = std::move(name);
    return static_cast<AmbrelLinkARAPlaybackRegion*>(
        controller_->createPlaybackRegion(modification, sequence_, nextRef_++, properties));
}

void MockDocument::finishExports() {
    // Waits for the tasks before reaping, so the list is not changed under the loop. Clear
    // holdReads beforehand, or a held export keeps this waiting.
    for (const std::unique_ptr<TestAnalysisTask>& task : controller_->exportTasks) {
        task->wait();
    }
    controller_->reapFinishedTasks();
}

std::string FileNameOf(const wchar_t* path) {
    const std::string text = WideToUtf8(path);
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole text is returned.
    return text.substr(text.rfind('/') + 1);
}

std::vector<float> Constant(size_t frames, float value) { return std::vector<float>(frames, value); }

bool MockHost::readBytesFromArchive(ARA::HostRef, size_t position, size_t length, uint8_t* buffer) {
    // Subtracting instead of adding position and length avoids wrap-around. With 10 bytes, 3 at
    // position 8 fail, while 0 at position 10 succeed.
    if (position > archive.size() || length > archive.size() - position) return false;
    std::copy(archive.begin() + static_cast<std::ptrdiff_t>(position),
              archive.begin() + static_cast<std::ptrdiff_t>(position + length), buffer);
    return true;
}

bool MockHost::writeBytesToArchive(ARA::HostRef, size_t position, size_t length, const uint8_t* buffer) {
    if (failWrites) return false;
    // A write past the end fills the gap with zeros: 2 bytes at position 4 of an empty archive
    // leave 6 bytes.
    if (archive.size() < position + length) archive.resize(position + length);
    std::copy(buffer, buffer + length, archive.begin() + static_cast<std::ptrdiff_t>(position));
    return true;
}
