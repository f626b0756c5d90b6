// A fixture for the layer and instrument-list tests: the note-set fixture's literal tracks (current
// track, selection, temporary home), plus the instrument tables reset to the built-in types and
// definitions only, no last-assigned layer and no layer range anchor, before and after each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "document/note_set_fixture.h"
#include "recognition/instrument_definitions.h"
#include "recognition/instrument_types.h"
#include "editor/notes/layer_assignment.h"
#include "document/tracks/layer_record.h"
#include "editor/layer_selection.h"

class LayerFixture : public NoteSetFixture {
protected:
    void SetUp() override {
        NoteSetFixture::SetUp();
        ResetInstrumentTables();
    }
    void TearDown() override {
        ResetInstrumentTables();
        NoteSetFixture::TearDown();
    }

    static void ResetInstrumentTables() {
        FreeInstrumentTables();
        for (uint32_t id = 0; id < kInstrumentTypeCount; ++id) InstrumentDefinitionClear(static_cast<uint16_t>(id));
        EnsureInstrumentTables();
        LastAssignedLayerId = kLayerZeroId;
        LayerRangeAnchor = -1;
    }

    // Gives a free id a definition with the name (as the list file or a registration would).
    static void DefineName(uint16_t id, const std::u16string& name, RGBColor colour = MakeRGBColor(10, 20, 30)) {
        InstrumentDefinitionClear(id);
        InstrumentDefinition& definition = InstrumentDefinitionTable[id];
        definition.name = static_cast<char16_t*>(std::calloc(name.size() + 1, sizeof(char16_t)));
        std::memcpy(definition.name, name.data(), name.size() * sizeof(char16_t));
        definition.colour = colour;
        definition.height = kDefaultLayerHeight;
    }

    // A track whose layers carry the ids (with the flags), and notes on the given layer ids, each 1 s
    // long one after the other.
    static int32_t AddLayeredTrack(const std::vector<FixtureLayer>& layers, const std::vector<uint16_t>& noteLayers = {}) {
        FixtureTrack table;
        table.layers = layers;
        float start = 0.0f;
        for (uint16_t layer : noteLayers) {
            FixtureNote note;
            note.start = start;
            note.end = start + 1.0f;
            note.layerId = layer;
            table.notes.push_back(note);
            start += 1.0f;
        }
        return AddTrack(table);
    }

    static DLLayer& LayerAt(int32_t track, uint32_t index) { return DLTracks[track].tables->layers[index]; }
};
