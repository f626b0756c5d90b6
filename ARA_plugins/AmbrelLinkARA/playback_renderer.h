// FepLink's playback renderer: bound to a document in the playback-renderer role, the processor's output
// is what it renders: for every assigned playback region, the audio of the region's file in the shared
// folder at the current play position (silence until the file exists), resampled when the audio source's
// rate differs from the host's. Renders on the host's audio thread inside the controller's render gate;
// activation runs on the thread that activates the processor. Messages go to "ARAlog", 10 a kind a process.
#pragma once

#include <cstdint>

#include "ara_playback_renderer.h"
#include "model_objects.h"

class AmbrelLinkARAPlaybackRenderer : public ARA::PlugIn::PlaybackRenderer {
public:
    using PlaybackRenderer::PlaybackRenderer;

    // outputs: channels buffers of 32-bit floats with at least frames samples each; position: the block's
    // start in the host's timeline in samples; hostRate in Hz. Silence when the host is not playing.
    void renderPlaybackRegions(float* const* outputs, int32_t channels, int64_t position, int64_t frames,
                               bool isPlaying, double hostRate);
    // Activation reads every assigned region's file header first; isRendering then follows active.
    void setRenderingActive(bool active);
    // Reads the region file's header into the region's playback fields; headerParsed stays clear when the
    // file is missing or has no channel or fewer than 8 bits per sample.
    void parseWaveHeader(AmbrelLinkARAPlaybackRegion* region);
    // parseWaveHeader for every assigned region, isRendering untouched.
    void parseAllWaveHeaders();

    bool isRendering = false;

protected:
    void willAddPlaybackRegion(ARA::PlugIn::PlaybackRegion* region) override;
    void willRemovePlaybackRegion(ARA::PlugIn::PlaybackRegion* region) override;
};
