// Rendering a hosted VST3 instrument's notes into a rendered sample file: one note per slot of T seconds
// (the smallest whole number of analysis blocks lasting 3 s), held T - 2 s and released 2 s, played
// offline through the plug-in's processor in blocks of 512, tails faded, written as a stereo 16-bit
// wave named "#<plug-in>#.<name>.<from>.<to>.<step>.<blocks>.<setting>.wav" in the shared folder and
// queued for fepping. Failures show "ER_QDVSTProcessError" (codes 1-9) or
// "ER_QDVSTActivateInputEventBusError". Relies on scripting/instruments/vst_instrument_host.h, the
// analysis block sizes (engine), the render file "TEMP.fw" (audio_io, render) and the open-file queue.
// Main thread.
#pragma once

#include <cstdint>

#include "vst/vst_component.h"
#include "vst/vst_host_lists.h"

// Units of the instrument name buffer DLRenderVstInstrumentSamples sanitises.
constexpr uint32_t kVstNameUnits = 256;
// Most notes one render plays.
constexpr uint32_t kVstMostRenderedNotes = 127;
// Events one block's list holds.
constexpr uint32_t kVstBlockEvents = 50;
// Samples of one process call.
constexpr int32_t kVstRenderBlockSize = 512;

// The note slot of rendered samples at 44100 Hz: its length in seconds, and in *blocks the analysis
// blocks it spans.
double VstRenderedSlotSeconds(uint32_t* blocks);

// Sanitises a rendered instrument's name in place (kVstNameUnits units): cut to 127 characters, every
// character but letters, digits, space, '(', ')', '-' and '_' removed, "VST Instrument" when nothing
// is left.
void VstSanitiseInstrumentName(char16_t* name);

// Renders the hosted instrument's notes from pitchFrom to pitchTo (MIDI numbers) in steps of pitchStep
// (0: one note; at most 127 notes) into the rendered sample file and queues it for fepping with the
// fepper setting, then runs the open-file queue. name: kVstNameUnits units, sanitised in place. False
// when the render failed (no host object: without a message).
bool DLRenderVstInstrumentSamples(char16_t* name, uint32_t pitchFrom, uint32_t pitchTo, uint32_t pitchStep,
                                  uint32_t fepperSetting);

// Renders count notes (parallel arrays: hold and release gap in seconds, MIDI pitch, velocity 0..1)
// through the host object into the wave file targetPath. False without a host object or component.
bool QDVSTRenderNotes(int32_t sampleRate, uint32_t count, const float* holds, const float* gaps,
                      const uint8_t* pitches, const float* velocities, const char16_t* targetPath);

// QDVSTRenderNotes on the given component, handing over the queued parameter edits first.
bool QDVSTProcessNotes(Vst::IComponent* component, Vst::ParameterChangeTransferQueue& queue, int32_t sampleRate,
                       uint32_t count, const float* holds, const float* gaps, const uint8_t* pitches,
                       const float* velocities, const char16_t* targetPath);

// Fades the release of every note of planar output (channels x frames samples): within note i's slot,
// linearly from the middle of its gap down to 0.2 s before the slot's end, silent after that.
void QDVSTFadeNoteTails(float* output, const float* holds, const float* gaps, int32_t sampleRate, int32_t channels,
                        int64_t frames, uint32_t count);
