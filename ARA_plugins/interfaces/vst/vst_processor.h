// The audio processor of the VST3-style interface layer: the set-up of processing (mode, sample size,
// block size, rate), the process call and its data (channel buffers of each bus, input events, parameter
// changes, the process context with rate and tempo). Header-only.
#pragma once

#include "vst/vst_base.h"
#include "vst/vst_component.h"
#include "vst/vst_events.h"
#include "vst/vst_parameters.h"

namespace Vst {

// Process modes and sample sizes.
constexpr int32_t kRealtime = 0;
constexpr int32_t kPrefetch = 1;
constexpr int32_t kOffline = 2;
constexpr int32_t kSample32 = 0;
constexpr int32_t kSample64 = 1;

struct ProcessSetup {
    int32_t processMode;         // kRealtime, kPrefetch or kOffline
    int32_t symbolicSampleSize;  // kSample32 or kSample64
    int32_t maxSamplesPerBlock;
    SampleRate sampleRate;
};

// The speakers of an audio bus, one bit per channel (kSpeakerMono, kSpeakerStereo; 0: no channel).
using SpeakerArrangement = uint64_t;
constexpr SpeakerArrangement kSpeakerMono = 1;
constexpr SpeakerArrangement kSpeakerStereo = 3;
// The number of channels of an arrangement.
inline int32_t SpeakerCount(SpeakerArrangement arrangement) {
    return static_cast<int32_t>(__builtin_popcountll(arrangement));
}

// The buffers of one bus: one pointer per channel (null while unbound).
struct AudioBusBuffers {
    int32_t numChannels;
    uint64_t silenceFlags;  // bit c: channel c is silent
    float** channelBuffers32;
};

// Where the block lies in the host's time line.
struct ProcessContext {
    uint32_t state;          // kPlaying and which of the fields below are valid; 0 = stopped, rate and tempo only
    SampleRate sampleRate;   // Hz
    TSamples projectTimeSamples;
    double tempo;            // beats per minute
    int32_t timeSigNumerator;
    int32_t timeSigDenominator;
};

// The bit of ProcessContext::state set while the host's transport plays.
constexpr uint32_t kPlaying = 2;

struct ProcessData {
    int32_t processMode;
    int32_t symbolicSampleSize;
    int32_t numSamples;  // samples in this block; 0 for a call that only carries parameter changes
    int32_t numInputs;
    int32_t numOutputs;
    AudioBusBuffers* inputs;
    AudioBusBuffers* outputs;
    IParameterChanges* inputParameterChanges;
    IParameterChanges* outputParameterChanges;
    IEventList* inputEvents;
    IEventList* outputEvents;
    ProcessContext* processContext;
};

class IAudioProcessor : public FUnknown {
public:
    static constexpr const char* kIid = "kvst.IAudioProc.";
    // Asks for these arrangements of the audio busses; kResultFalse when the processor refuses them.
    virtual tresult setBusArrangements(SpeakerArrangement* inputs, int32_t numIns, SpeakerArrangement* outputs,
                                       int32_t numOuts) = 0;
    virtual tresult getBusArrangement(BusDirection direction, int32_t index, SpeakerArrangement& arrangement) = 0;
    virtual tresult setupProcessing(ProcessSetup& setup) = 0;
    virtual tresult setProcessing(TBool state) = 0;
    virtual tresult process(ProcessData& data) = 0;

protected:
    ~IAudioProcessor() = default;
};

}  // namespace Vst
