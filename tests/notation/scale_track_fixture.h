// Fixture tracks with a scale track for the notation tests: the document's literal fixture tracks, bar
// lines from a list of times, layers with colours and a selected flag, and scale segments written
// straight into the track's table (their layer lists allocated as the track owns them).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "document/fep_owned_track_fixture.h"
#include "document/tracks/track_table.h"
#include "platform/rgb_color.h"

class ScaleTrackFixture : public FepOwnedTrackFixture {
protected:
    // A track with layers of the given ids (no notes), current, with bar lines at the times.
    static int32_t AddScaleTrack(const std::vector<uint16_t>& layerIds, const std::vector<float>& barLines) {
        FixtureTrack table;
        table.layers.clear();
        for (uint16_t id : layerIds) table.layers.push_back(FixtureLayer{id, 0});
        const int32_t track = AddTrack(table, true);
        if (track < 0) return track;
        SetBarLines(track, barLines);
        return track;
    }

    static DLLayer& LayerAt(int32_t track, uint32_t index) { return DLTracks[track].tables->layers[index]; }

    static void SelectLayers(int32_t track, const std::vector<uint16_t>& ids) {
        DLTrack& record = DLTracks[track];
        for (uint32_t i = 0; i < record.layerCount; ++i) {
            DLLayer& layer = record.tables->layers[i];
            layer.flags &= ~kLayerSelected;
            for (uint16_t id : ids) {
                if (layer.id == id) layer.flags |= kLayerSelected;
            }
        }
    }

    // Appends a segment; an empty layer list with forAll makes a segment for every layer.
    static void AppendSegment(int32_t track, int16_t bar, uint32_t scale, uint32_t key,
                              const std::vector<uint16_t>& layers = {}, bool forAll = true, uint8_t flags = 0) {
        DLTrack& record = DLTracks[track];
        DLTrackTables* tables = DLTrackTablesOf(&record);
        ASSERT_NE(tables, nullptr);
        ScaleSegment& segment = tables->scaleSegments[record.scaleSegmentCount++];
        segment = {};
        segment.startBarLine = bar;
        segment.scale = scale;
        segment.key = key;
        segment.flags = flags;
        if (forAll && layers.empty()) return;
        segment.layers = static_cast<uint16_t*>(std::malloc(sizeof(uint16_t) * kMaxScaleSegmentLayers));
        for (uint16_t id : layers) segment.layers[segment.layerCount++] = id;
    }

    static const ScaleSegment& SegmentAt(int32_t track, uint32_t i) {
        return DLTracks[track].tables->scaleSegments[i];
    }

    static std::vector<uint16_t> LayersOfSegment(int32_t track, uint32_t i) {
        const ScaleSegment& segment = SegmentAt(track, i);
        if (segment.layers == nullptr) return {};
        return std::vector<uint16_t>(segment.layers, segment.layers + segment.layerCount);
    }
};
