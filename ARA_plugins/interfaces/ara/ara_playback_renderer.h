// The playback renderer base of the ARA-style layer: the playback regions the host has assigned to one
// plug-in instance bound in the playback-renderer role, with hooks before a region is added or removed.
// The host changes the assignment on its main thread; the plug-in's audio thread reads it while rendering.
#pragma once

#include <vector>

#include "ara_model_objects.h"

namespace ARA::PlugIn {

class PlaybackRenderer {
public:
    explicit PlaybackRenderer(DocumentController* controller) : controller_(controller) {}
    virtual ~PlaybackRenderer() = default;
    PlaybackRenderer(const PlaybackRenderer&) = delete;
    PlaybackRenderer& operator=(const PlaybackRenderer&) = delete;

    DocumentController* getDocumentController() const { return controller_; }
    const std::vector<PlaybackRegion*>& getPlaybackRegions() const { return regions_; }

    // Host calls: assign a region (once) or take it away.
    void addPlaybackRegion(PlaybackRegion* region);
    void removePlaybackRegion(PlaybackRegion* region);

protected:
    virtual void willAddPlaybackRegion(PlaybackRegion*) {}
    virtual void willRemovePlaybackRegion(PlaybackRegion*) {}

private:
    DocumentController* controller_;
    std::vector<PlaybackRegion*> regions_;  // in the order the host assigned them
};

}  // namespace ARA::PlugIn
