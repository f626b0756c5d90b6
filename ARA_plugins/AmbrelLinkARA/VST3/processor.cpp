// FepLink's audio processor; see processor.h. The playback renderer is read on the audio thread; the host
// binds and activates on its main thread before processing starts.
#include "processor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ara_debug.h"
#include "class_ids.h"
#include "factory_config.h"
#include "playback_renderer.h"

using namespace Vst;

// Clears the out pointer first, so an unknown id leaves null along with kNoInterface. Each match
// casts to its own base before storing, because the bases of this class sit at different addresses
// and a plain this would give the caller the wrong method table.
tresult AmbrelLinkARAProcessor::queryInterface(const TUID iid, void** object) {
    *object = nullptr;
    // FUnknown is reachable through more than one base, so one has to be picked. Answering it with
    // the IComponent base each time keeps the address the same whichever interface was asked,
    // which is how COM-style identity is compared.
    if (IsInterface<FUnknown>(iid) || IsInterface<IPluginBase>(iid) || IsInterface<IComponent>(iid)) {
        *object = static_cast<IComponent*>(this);
    } else if (IsInterface<IAudioProcessor>(iid)) {
        *object = static_cast<IAudioProcessor*>(this);
    } else if (IsInterface<ARA::IPlugInEntryPoint>(iid)) {
        *object = static_cast<ARA::IPlugInEntryPoint*>(this);
    } else if (IsInterface<ARA::IPlugInEntryPoint2>(iid)) {
        *object = static_cast<ARA::IPlugInEntryPoint2*>(this);
    } else {
        return kNoInterface;
    }
    // The caller receives its own reference and must pair it with release.
    addRef();
    return kResultOk;
}

uint32_t AmbrelLinkARAProcessor::release() {
    // The count starts at 1 for the creator. The new value is kept in a local because the member
    // no longer exists once delete has run.
    const uint32_t left = --references_;
    if (left == 0) delete this;
    return left;
}

tresult AmbrelLinkARAProcessor::initialize(FUnknown* context) {
    // A second call without terminate in between is refused and leaves the buses as they are.
    if (initialized_) return kResultFalse;
    (void)context;
    initialized_ = true;
    // Both buses go back to active stereo, so an arrangement set before terminate does not survive
    // into the next initialize.
    input_ = Bus{"AudioInput", kSpeakerStereo, true};
    output_ = Bus{"AudioOutput", kSpeakerStereo, true};
    return kResultOk;
}

tresult AmbrelLinkARAProcessor::terminate() {
    initialized_ = false;
    return kResultOk;
}

tresult AmbrelLinkARAProcessor::getControllerClassId(TUID classId) {
    TuidFromText(classId, kFepLinkControllerCid);
    return kResultOk;
}

int32_t AmbrelLinkARAProcessor::getBusCount(MediaType type, BusDirection) {
    // The direction is ignored because both sides have one audio bus. Before initialize, after
    // terminate and for other media types the count is 0, which also makes getBusInfo and
    // activateBus fail.
    return type == kAudio && initialized_ ? 1 : 0;
}

tresult AmbrelLinkARAProcessor::getBusInfo(MediaType type, BusDirection direction, int32_t index, BusInfo* info) {
    if (info == nullptr || index != 0 || getBusCount(type, direction) == 0) return kInvalidArgument;
    const Bus& bus = direction == kInput ? input_ : output_;
    *info = BusInfo{};
    info->mediaType = kAudio;
    info->direction = direction;
    // The count follows the current arrangement, so a stereo bus reports 2 channels and a change
    // through setBusArrangements shows here.
    info->channelCount = SpeakerCount(bus.arrangement);
    std::snprintf(info->name, sizeof info->name, "%s", bus.name);
    return kResultOk;
}

tresult AmbrelLinkARAProcessor::activateBus(MediaType type, BusDirection direction, int32_t index, TBool state) {
    if (index != 0 || getBusCount(type, direction) == 0) return kInvalidArgument;
    (direction == kInput ? input_ : output_).active = state != 0;
    return kResultOk;
}

tresult AmbrelLinkARAProcessor::setActive(TBool state) {
    SpeakerArrangement arrangement = 0;
    // getBusArrangement fails before initialize, so activation is refused then, as it is for an
    // output arrangement without speakers. The same check applies when deactivating.
    if (getBusArrangement(kOutput, 0, arrangement) != kResultOk || SpeakerCount(arrangement) == 0) {
        return kResultFalse;
    }
    // Without a bound playback renderer there is no state to switch and the call simply succeeds.
    // The downcast relies on the document controller creating renderers of this type.
    if (auto* renderer = static_cast<AmbrelLinkARAPlaybackRenderer*>(extension_.getPlaybackRenderer())) {
        renderer->setRenderingActive(state != 0);
    }
    return kResultOk;
}

tresult AmbrelLinkARAProcessor::setBusArrangements(SpeakerArrangement* inputs, int32_t numIns,
                                                   SpeakerArrangement* outputs, int32_t numOuts) {
    // Mono in and mono out is accepted, while mono in and stereo out is refused. A refusal comes
    // before either bus is written, so the previous arrangement stays in force.
    if (numIns != 1 || numOuts != 1 || inputs == nullptr || outputs == nullptr || inputs[0] != outputs[0]) {
        return kResultFalse;
    }
    input_.arrangement = inputs[0];
    output_.arrangement = outputs[0];
    return kResultOk;
}

tresult AmbrelLinkARAProcessor::getBusArrangement(BusDirection direction, int32_t index,
                                                  SpeakerArrangement& arrangement) {
    if (index != 0 || !initialized_) return kInvalidArgument;
    arrangement = (direction == kInput ? input_ : output_).arrangement;
    return kResultOk;
}

tresult AmbrelLinkARAProcessor::setupProcessing(ProcessSetup& setup) {
    // process only touches channelBuffers32, so 64-bit samples must be turned down here.
    return setup.symbolicSampleSize == kSample32 ? kResultOk : kResultFalse;
}

tresult AmbrelLinkARAProcessor::setProcessing(TBool) { return kResultOk; }

tresult AmbrelLinkARAProcessor::process(ProcessData& data) {
    // A call without samples has nothing to render or copy. Returning here also keeps a negative
    // count from becoming a huge size_t below.
    if (data.numSamples <= 0) return kResultOk;
    const size_t frames = static_cast<size_t>(data.numSamples);
    // The presence of a playback renderer selects the path: bound, the input is not read at all;
    // unbound, the input is copied.
    if (auto* renderer = static_cast<AmbrelLinkARAPlaybackRenderer*>(extension_.getPlaybackRenderer())) {
        if (data.numOutputs < 1 || data.outputs == nullptr) return kResultOk;
        AudioBusBuffers& out = data.outputs[0];
        const ProcessContext* context = data.processContext;
        // Without a context there is no project position or sample rate to render from, so the
        // channels are filled with zeros.
        if (context == nullptr) {
            for (int32_t c = 0; c < out.numChannels; ++c) {
                if (out.channelBuffers32[c] != nullptr) std::fill_n(out.channelBuffers32[c], frames, 0.0f);
            }
            return kResultOk;
        }
        renderer->renderPlaybackRegions(out.channelBuffers32, out.numChannels, context->projectTimeSamples,
                                        data.numSamples, (context->state & kPlaying) != 0, context->sampleRate);
        return kResultOk;
    }
    const int32_t buses = std::min(data.numInputs, data.numOutputs);
    for (int32_t b = 0; b < buses; ++b) {
        const AudioBusBuffers& in = data.inputs[b];
        AudioBusBuffers& out = data.outputs[b];
        for (int32_t c = 0; c < out.numChannels && c < in.numChannels; ++c) {
            // Hosts may process in place with the same buffer for input and output. Copying would
            // then be pointless, and memcpy does not allow overlapping ranges. Otherwise 512
            // frames copy 2048 bytes per channel.
            if (in.channelBuffers32[c] != out.channelBuffers32[c]) {
                std::memcpy(out.channelBuffers32[c], in.channelBuffers32[c], frames * sizeof(float));
            }
        }
    }
    return kResultOk;
}

const ARA::ARAFactory* AmbrelLinkARAProcessor::getFactory() { return FepLinkARAFactory(); }

ARA::PlugIn::PlugInExtension* AmbrelLinkARAProcessor::bindToDocumentController(ARA::PlugIn::DocumentController*) {
    ARA::ReportAssertion(__FILE__, __LINE__, "false && \"call is deprecated in ARA 2, host must not call this\"");
    return nullptr;
}

ARA::PlugIn::PlugInExtension* AmbrelLinkARAProcessor::bindToDocumentControllerWithRoles(
    ARA::PlugIn::DocumentController* controller, ARA::RoleFlags knownRoles, ARA::RoleFlags assignedRoles) {
    // The extension is a member of the processor, so the returned pointer is valid only while the
    // processor lives and must not be deleted by the receiver.
    return extension_.bindToDocumentControllerWithRoles(controller, knownRoles, assignedRoles) ? &extension_
                                                                                                : nullptr;
}
