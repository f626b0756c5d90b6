// Rendering a hosted instrument's notes (see vst_instrument_render.h). Main thread.
#include "scripting/instruments/vst_instrument_render.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "document/analysis/analysis_parameters.h"
#include "render/output_format.h"
#include "render/render_file.h"
#include "platform/character_classes.h"
#include "platform/file_operations.h"
#include "platform/folders.h"
#include "platform/message_by_key.h"
#include "platform/wide_format.h"
#include "render/wave_block_writer.h"
#include "scripting/instruments/vst_instrument_host.h"
#include "storage/open_file_queue.h"
#include "vst/vst_processor.h"

namespace {

// Plays a range of pitches through the hosted plug-in into one stereo file and queues that file
// for opening. DLRenderVstInstrumentSamples turns the range into per-note arrays and a file name
// that records the settings; QDVSTRenderNotes adds the current host's component and edit queue.
// QDVSTProcessNotes then sends the queued edits, renders block by block into one buffer, fades the
// note tails and writes the file. A host must have been opened with its plug-in beforehand.
constexpr uint32_t kPathUnits = 1024;
constexpr int32_t kRenderRate = 44100;
constexpr uint32_t kLongestInstrumentName = 127;

// Binds buffers to the channels of the busses, every channel of every bus in order taking the next
// buffer while buffers remain (null buffers unbind).
void QDVSTBindBuffers(std::vector<Vst::AudioBusBuffers>& busses, std::vector<std::vector<float*>>& pointers,
                      const std::vector<float*>& buffers) {
    size_t next = 0;
    for (size_t bus = 0; bus < busses.size(); ++bus) {
        // Two buffers fill a stereo first bus, and a second bus gets null in all its slots. The
        // bus keeps a pointer into this inner vector, so the vectors must not be resized while the
        // busses are in use.
        for (float*& channel : pointers[bus]) channel = next < buffers.size() ? buffers[next++] : nullptr;
        busses[bus].channelBuffers32 = pointers[bus].data();
    }
}

// The busses of one direction with channel slots.
void MakeBusses(Vst::IComponent* component, Vst::BusDirection direction, std::vector<Vst::AudioBusBuffers>& busses,
                std::vector<std::vector<float*>>& pointers) {
    // Negative counts become 0 before the cast, where they would turn into huge sizes. A bus whose
    // information cannot be read stays in the list with no channels, so the indices of the others
    // hold.
    const int32_t count = std::max(0, component->getBusCount(Vst::kAudio, direction));
    busses.assign(static_cast<size_t>(count), Vst::AudioBusBuffers{});
    pointers.assign(static_cast<size_t>(count), {});
    for (int32_t bus = 0; bus < count; ++bus) {
        Vst::BusInfo info{};
        const int32_t channels = component->getBusInfo(Vst::kAudio, direction, bus, &info) == Vst::kResultOk
                                     ? std::max(0, info.channelCount)
                                     : 0;
        busses[static_cast<size_t>(bus)].numChannels = channels;
        pointers[static_cast<size_t>(bus)].assign(static_cast<size_t>(channels), nullptr);
    }
}

// Adds the note-on and note-off events of the notes that fall into [blockStart, blockStart + blockSize).
// 0, or the render's failure code (3 note-on, 4 note-off).
int32_t QDVSTAddNoteEvents(Vst::EventList& events, int64_t blockStart, int32_t blockSize, int32_t rate,
                           uint32_t count, const float* holds, const float* gaps, const uint8_t* pitches,
                           const float* velocities) {
    double t = 0.0;
    const int64_t blockEnd = blockStart + blockSize;
    for (uint32_t i = 0; i < count; ++i) {
        // Times are worked out again from the first note for each block, so a note gets the same
        // sample number every time and its event falls into one block only. At 44100 a hold of 1
        // second from 0 ends at sample 44100; with blocks of 512 that is offset 68 in the block
        // starting at 44032.
        const int64_t on = static_cast<int64_t>(t * rate + 0.5);
        const int64_t off = static_cast<int64_t>((t + holds[i]) * rate + 0.5);
        if (on >= blockStart && on < blockEnd) {
            Vst::Event event{};
            event.busIndex = 0;
            event.sampleOffset = static_cast<int32_t>(on - blockStart);
            event.type = Vst::Event::kNoteOnEvent;
            // Note-on and note-off add the same 12, so pitch 48 goes out as 60 both times. The
            // note id is -1, which leaves channel and pitch to pair the two events.
            event.noteOn = Vst::NoteOnEvent{0, static_cast<int16_t>(pitches[i] + 12), 0.0f, velocities[i], 0, -1};
            if (events.addEvent(event) != Vst::kResultOk) return 3;
        }
        if (off >= blockStart && off < blockEnd) {
            Vst::Event event{};
            event.busIndex = 0;
            event.sampleOffset = static_cast<int32_t>(off - blockStart);
            event.type = Vst::Event::kNoteOffEvent;
            event.noteOff = Vst::NoteOffEvent{0, static_cast<int16_t>(pitches[i] + 12), velocities[i], -1, 0.0f};
            if (events.addEvent(event) != Vst::kResultOk) return 4;
        }
        // With gaps of at least 0, later notes start no earlier than this note-off, so none of
        // them can fall into the block.
        if (off >= blockEnd) break;
        t += holds[i] + gaps[i];
    }
    return 0;
}

bool Fail(int32_t code) {
    ShowMessageByKey(0, "ER_QDVSTProcessError", code);
    return false;
}

// Writes the rendered stereo frames through "TEMP.fw" to targetPath.
bool WriteRenderedFile(const std::vector<float>& output, int64_t frames, int32_t rate, const char16_t* targetPath) {
    DLSetPlaybackFormat(static_cast<uint32_t>(rate), 2, 16);
    if (DLCreateRenderFile(2, nullptr) != 0) return false;
    if (DLWriteRenderBlock(output.data(), 0, static_cast<int32_t>(frames), static_cast<int32_t>(frames),
                           kWriteToRenderFile, nullptr, -1) == 0) {
        return false;
    }
    // An earlier render with the same settings has the same name and makes way before the rename.
    if (FileExists(targetPath) == 1) DeleteFileChecked(targetPath);
    char16_t renderFile[kPathUnits];
    GetSharedFolderPath(renderFile, u"TEMP.fw");
    RenameFile(renderFile, targetPath);
    return true;
}

}  // namespace

double VstRenderedSlotSeconds(uint32_t* blocks) {
    if (DLTargetFrameTime <= 0.0f) DLSetTargetFrameTime(0, &DLTargetFrameTime);
    const uint32_t hop = DLFrameSizeForRate(kRenderRate);
    const uint32_t frames = DLBlockFramesForSpan(kRenderRate, hop, nullptr, kAnalysisModeDefault);
    const double block = static_cast<double>(hop) * frames;
    // Rounds up to whole blocks covering 3 seconds, while an exact fit gains no extra block.
    // Blocks of 44100 frames give 3.9999999, so 3 blocks and 3 seconds; blocks of 65536 frames
    // give about 3.02, so 3 blocks and about 4.46 seconds.
    const uint32_t count = static_cast<uint32_t>(3.0 / (block / kRenderRate) + 0.9999999);
    if (blocks != nullptr) *blocks = count;
    return block * count / kRenderRate;
}

void VstSanitiseInstrumentName(char16_t* name) {
    if (name == nullptr) return;
    // The caller's buffer must hold kVstNameUnits units. Ending it here bounds the length search
    // below.
    name[kVstNameUnits - 1] = 0;
    size_t length = std::char_traits<char16_t>::length(name);
    if (length > kLongestInstrumentName) name[kLongestInstrumentName] = 0;
    // Filters in place: the write index never passes the read index, so no unread unit is lost.
    // "Bass #1.wav" becomes "Bass 1wav"; without dots the name stays one field of the file name.
    size_t kept = 0;
    for (size_t i = 0; name[i] != 0; ++i) {
        const char16_t unit = name[i];
        const bool allowed = IsAlphaChar(unit) || (unit >= u'0' && unit <= u'9') || unit == u' ' || unit == u'(' ||
                             unit == u')' || unit == u'-' || unit == u'_';
        if (allowed) name[kept++] = unit;
    }
    name[kept] = 0;
    // Fourteen characters and the terminator.
    if (kept == 0) std::char_traits<char16_t>::copy(name, u"VST Instrument", 15);
}

bool DLRenderVstInstrumentSamples(char16_t* name, uint32_t pitchFrom, uint32_t pitchTo, uint32_t pitchStep,
                                  uint32_t fepperSetting) {
    VstSanitiseInstrumentName(name);
    // Both ends count: 36 to 60 in steps of 12 gives 24 / 12 + 1 = 3 notes. Step 0 would divide by
    // zero and means one note; a reversed range wraps in the unsigned subtraction, and the next
    // line replaces that result by 1.
    uint32_t count = pitchStep == 0 ? 1 : (pitchTo - pitchFrom) / pitchStep + 1;
    if (pitchTo < pitchFrom) count = 1;
    count = std::min(count, kVstMostRenderedNotes);
    uint32_t blocks = 0;
    const double slot = VstRenderedSlotSeconds(&blocks);
    // The slot is about 3 seconds or more, so a hold lasts at least about 1 second before its
    // 2-second gap. All notes get equal lengths, which QDVSTFadeNoteTails relies on to find them.
    std::vector<float> holds(count, static_cast<float>(slot - 2.0));
    std::vector<float> gaps(count, 2.0f);
    std::vector<float> velocities(count, 1.0f);
    std::vector<uint8_t> pitches(count);
    for (uint32_t i = 0; i < count; ++i) pitches[i] = static_cast<uint8_t>(pitchFrom + i * pitchStep);

    char16_t fileName[kPathUnits];
    // The dots separate the fields, which is why both names come without any. Pitches 36 to 60 in
    // steps of 12 with 3 blocks and setting 10 end in ".36.60.12.3.a.wav", the setting being
    // hexadecimal.
    fb_swprintf(fileName, kPathUnits, u"#%s#.%s.%d.%d.%d.%d.%x.wav", VstInstrumentFileName().c_str(), name,
                static_cast<int>(pitchFrom), static_cast<int>(pitchTo), static_cast<int>(pitchStep),
                static_cast<int>(blocks), fepperSetting);
    char16_t target[kPathUnits];
    GetSharedFolderPath(target, fileName);
    if (!QDVSTRenderNotes(kRenderRate, count, holds.data(), gaps.data(), pitches.data(), velocities.data(), target)) {
        return false;
    }
    QueueFileToOpen(target, nullptr, -1, nullptr, 0, 0);
    ScheduleOpenQueuedFiles(0);
    return true;
}

bool QDVSTRenderNotes(int32_t sampleRate, uint32_t count, const float* holds, const float* gaps,
                      const uint8_t* pitches, const float* velocities, const char16_t* targetPath) {
    EditorHost::QDVSTApp* app = QDVSTCurrentApp();
    if (app == nullptr || !app->component) return false;
    return QDVSTProcessNotes(app->component.get(), app->parameterTransferQueue, sampleRate, count, holds, gaps,
                             pitches, velocities, targetPath);
}

bool QDVSTProcessNotes(Vst::IComponent* component, Vst::ParameterChangeTransferQueue& queue, int32_t sampleRate,
                       uint32_t count, const float* holds, const float* gaps, const uint8_t* pitches,
                       const float* velocities, const char16_t* targetPath) {
    Vst::IPtr<Vst::IAudioProcessor> processor(Vst::QueryInterface<Vst::IAudioProcessor>(component), true);
    Vst::ProcessSetup setup{Vst::kOffline, Vst::kSample32, kVstRenderBlockSize, static_cast<double>(sampleRate)};
    if (!processor || processor->setupProcessing(setup) != Vst::kResultOk) return Fail(1);
    // Queued edits reach the processor before the first note, so the blocks below carry an empty
    // change list. On success the call leaves the component inactive, and the busses are switched
    // on before it is activated again.
    if (!QDVSTSetParameters(component, queue, sampleRate, kVstRenderBlockSize)) return false;
    if (component->activateBus(Vst::kEvent, Vst::kInput, 0, true) != Vst::kResultOk) {
        ShowMessageByKey(0, "ER_QDVSTActivateInputEventBusError");
        return false;
    }
    if (component->activateBus(Vst::kAudio, Vst::kOutput, 0, true) != Vst::kResultOk) return Fail(2);

    int64_t frames = 0;
    for (uint32_t i = 0; i < count; ++i) {
        frames = static_cast<int64_t>((holds[i] + gaps[i]) * static_cast<double>(sampleRate) + 0.5 +
                                      static_cast<double>(frames));
    }
    // The left channel fills the first half and the right channel the second, frames samples each;
    // they are not interleaved.
    std::vector<float> output(static_cast<size_t>(frames) * 2, 0.0f);

    if (component->setActive(true) != Vst::kResultOk) return Fail(5);
    const Vst::tresult started = processor->setProcessing(true);
    if (started != Vst::kResultOk && started != Vst::kNotImplemented) return Fail(6);

    std::vector<Vst::AudioBusBuffers> inputs;
    std::vector<Vst::AudioBusBuffers> outputs;
    std::vector<std::vector<float*>> inputPointers;
    std::vector<std::vector<float*>> outputPointers;
    MakeBusses(component, Vst::kInput, inputs, inputPointers);
    MakeBusses(component, Vst::kOutput, outputs, outputPointers);
    std::vector<float> inLeft(kVstRenderBlockSize);
    std::vector<float> inRight(kVstRenderBlockSize);
    std::vector<float> outLeft(kVstRenderBlockSize);
    std::vector<float> outRight(kVstRenderBlockSize);
    Vst::EventList events(kVstBlockEvents);
    Vst::ParameterChanges noChanges;
    for (int64_t b = 0; b < frames; b += kVstRenderBlockSize) {
        // The last block is cut to what remains, so the copy below stays inside output.
        const int32_t n = static_cast<int32_t>(std::min<int64_t>(kVstRenderBlockSize, frames - b));
        Vst::ProcessContext context{};
        context.sampleRate = sampleRate;
        context.tempo = 120.0;
        events.clear();
        const int32_t eventFailure = QDVSTAddNoteEvents(events, b, kVstRenderBlockSize, sampleRate, count, holds,
                                                        gaps, pitches, velocities);
        if (eventFailure != 0) return Fail(eventFailure);
        // The inputs are silence. Clearing the outputs keeps a channel the plug-in does not fill,
        // such as the right one of a mono bus, from repeating the previous block.
        std::fill(inLeft.begin(), inLeft.end(), 0.0f);
        std::fill(inRight.begin(), inRight.end(), 0.0f);
        std::fill(outLeft.begin(), outLeft.end(), 0.0f);
        std::fill(outRight.begin(), outRight.end(), 0.0f);
        QDVSTBindBuffers(outputs, outputPointers, {outLeft.data(), outRight.data()});
        QDVSTBindBuffers(inputs, inputPointers, {inLeft.data(), inRight.data()});
        Vst::ProcessData data{};
        data.processMode = Vst::kOffline;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = n;
        data.numInputs = static_cast<int32_t>(inputs.size());
        data.numOutputs = static_cast<int32_t>(outputs.size());
        data.inputs = inputs.empty() ? nullptr : inputs.data();
        data.outputs = outputs.empty() ? nullptr : outputs.data();
        data.inputEvents = &events;
        data.inputParameterChanges = &noChanges;
        data.processContext = &context;
        if (processor->process(data) != Vst::kResultOk) return Fail(7);
        QDVSTBindBuffers(outputs, outputPointers, {});
        QDVSTBindBuffers(inputs, inputPointers, {});
        for (int32_t s = 0; s < n; ++s) {
            // Limiting comes before scaling, so 1.5 becomes 32767 and not 49150.5; 0.5 becomes
            // 16383.5.
            output[static_cast<size_t>(b + s)] = std::clamp(outLeft[static_cast<size_t>(s)], -1.0f, 1.0f) * 32767.0f;
            output[static_cast<size_t>(frames + b + s)] =
                std::clamp(outRight[static_cast<size_t>(s)], -1.0f, 1.0f) * 32767.0f;
        }
    }
    const Vst::tresult stopped = processor->setProcessing(false);
    if (stopped != Vst::kResultOk && stopped != Vst::kNotImplemented) Fail(8);
    if (component->setActive(false) != Vst::kResultOk) return Fail(9);
    QDVSTFadeNoteTails(output.data(), holds, gaps, sampleRate, 2, frames, count);
    return WriteRenderedFile(output, frames, sampleRate, targetPath);
}

void QDVSTFadeNoteTails(float* output, const float* holds, const float* gaps, int32_t sampleRate, int32_t channels,
                        int64_t frames, uint32_t count) {
    const double rate = sampleRate;
    for (uint32_t i = 0; i < count; ++i) {
        const double length = holds[i] + gaps[i];
        // The start is the index times this note's own length, which matches the rendered position
        // only when all notes are equally long.
        const int64_t start = static_cast<int64_t>(rate * i * length + 0.5);
        const int64_t end = std::min(static_cast<int64_t>(rate * (i + 1) * length + 0.5), frames);
        // The fade runs from the middle of the gap to 0.2 seconds before the slot's end, and the
        // rest is set to zero. For a first note with hold 1 and gap 2 at 44100 it covers samples
        // 88200 to 123480, then zeros up to 132300.
        const int64_t fadeStart = static_cast<int64_t>((holds[i] + gaps[i] * 0.5) * rate + start + 0.5);
        const int64_t fadeEnd = static_cast<int64_t>((length - 0.2) * rate + start + 0.5);
        const double fadeLength = static_cast<double>(fadeEnd - fadeStart + 1);
        for (int32_t channel = 0; channel < channels; ++channel) {
            float* samples = output + channel * frames;
            for (int64_t x = std::max(fadeStart, start); x < end; ++x) {
                // The factor falls evenly from just under 1 towards 0. With a gap below 0.4
                // seconds the fade would end before it starts, so everything from fadeStart on is
                // zeroed and fadeLength is not used.
                samples[x] = x < fadeEnd ? static_cast<float>(samples[x] * ((fadeEnd - x) / fadeLength)) : 0.0f;
            }
        }
    }
}
