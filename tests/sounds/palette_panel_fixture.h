// The Sound Palette's panels for their tests, built but never drawn: a current track with a red layer
// (id 0) and a blue one (id 7) holding notes, the selection, category Feps in the FepList, and the
// palette panels Level (2), Pitch (3), Sounds (7), Loops (8) and Presets (10) in the panel table.
// Every test starts and ends with an empty palette, FepList, selection, arming, input device table and
// panel table, MIDI learn off. The selection is never played: the palette's requests to play it are
// counted in PlayRequests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>
#include <variant>
#include <vector>

#include "audio_io/input_layers/input_devices.h"
#include "audio_io/input_layers/midi_learn.h"
#include "document/analysis/midi_learn_state.h"
#include "document/notes/note_set.h"
#include "document/track_fixture.h"
#include "gui/gui_panels.h"
#include "platform/rgb_color.h"
#include "render/effects/effect_value_edits.h"
#include "render/playback_state.h"
#include "editor/effects/palette_apply.h"
#include "gui/palette_panels.h"
#include "editor/effects/palette_preview.h"
#include "sounds/palette_selection.h"
#include "document/effects/palette_table.h"
#include "storage/fep_list.h"

class PalettePanelFixture : public TrackTableFixture {
protected:
    void SetUp() override {
        TrackTableFixture::SetUp();
        savedPlayer = PalettePlaySelection;
        PlayRequests = 0;
        PalettePlaySelection = [] { ++PlayRequests; };
        DLFreeSoundPalette();
        FepListReset();
        NoteSetsInit();
        ClearPaletteState();
        FixtureTrack table;
        table.layers = {{0, 0}, {7, 0}};
        for (uint32_t i = 0; i < 4; ++i) {
            FixtureNote note;
            note.start = 0.5f * static_cast<float>(i);
            note.end = note.start + 0.4f;
            note.layerId = i % 2 == 0 ? 0 : 7;
            table.notes.push_back(note);
        }
        track = AddTrack(table, true);
        ASSERT_GE(track, 0);
        GiveBars(track);
        DLTrackTables* tables = DLTrackTablesOf(&DLTracks[track]);
        tables->layers[0].colour = MakeRGBColor(200, 0, 0);
        tables->layers[1].colour = MakeRGBColor(0, 0, 100);
        FreePanels();
        for (auto& side : DockSlots) {
            for (DockSlot& slot : side) slot = DockSlot{};
        }
        const uint32_t ids[] = {2, 3, 7, 8, 10};
        GuiPanels.resize(std::size(ids));
        for (size_t i = 0; i < std::size(ids); ++i) {
            InitPanel(&GuiPanels[i], ids[i], kPanelSideRight, 0, kPanelOpen, 240, 420, 0);
        }
    }
    void TearDown() override {
        FreePanels();
        ClearPaletteState();
        if (NoteSelectionSet != nullptr) NoteSelectionSet->count = 0;
        DLFreeSoundPalette();
        FepListReset();
        InputDevicesReset();
        PalettePlaySelection = savedPlayer;
        TrackTableFixture::TearDown();
    }

    static void ClearPaletteState() {
        PaletteArmed = PaletteSelection{kPaletteKeyNone, kPaletteKeyNone, 0, -1.0f};
        PaletteHover = PaletteArmed;
        PaletteWholeTrackMode = false;
        MidiLearnMode = 0;
        MidiLearnPitch = -1;
        MidiLearnController = -1;
        MidiLearnInput = nullptr;
        PlaybackActive = false;
        PalettePreview = PalettePreviewState{kPaletteKeyNone, 0, 0.0f, false, true, UINT64_MAX, UINT64_MAX};
        PaletteSliderDragging.reset();
    }

    // Gives the track two 4/4 bars of 30 s, so that its notes can be edited.
    static void GiveBars(int32_t index) {
        DLTrack& record = DLTracks[index];
        DLTrackTables* tables = DLTrackTablesOf(&record);
        ASSERT_NE(tables, nullptr);
        record.timeSigNumerator = 4;
        record.barCount = 2;
        tables->barLineTimes[0] = 30.0f;
        tables->barLineTimes[1] = 60.0f;
    }

    // Appends an effect entry of the type; returns its key.
    static EffectKey AddEffect(const char16_t* name, uint32_t type) {
        PaletteEntry* entry = DLAddPaletteEntry(name, 1, 0, type, 0, 0, 0, kPaletteKeyAfterLast, kPaletteInsertAfter);
        EXPECT_NE(entry, nullptr) << "an effect could not be added to the palette";
        return entry != nullptr ? entry->key : 0;
    }
    static PaletteEntry* Entry(EffectKey key) { return const_cast<PaletteEntry*>(PaletteEntryFind(key)); }

    // Appends a category Fep named name to the FepList; returns its Fep id.
    static uint32_t AddCategoryFep(const char16_t* name) {
        const uint32_t index = FepListCount++;
        EXPECT_TRUE(FepListResize());
        EXPECT_TRUE(FepListEntryInit(index));
        FepListEntry& fep = FepListEntries[index];
        std::u16string(name).copy(fep.name, std::u16string(name).size());
        fep.name[std::u16string(name).size()] = 0;
        return fep.fepId;
    }

    // Appends count sounds of the Fep to the palette's Sounds category, with ids from firstId.
    static void AddSounds(uint32_t fepId, uint32_t count, uint32_t firstId, uint32_t category = 7) {
        for (uint32_t i = 0; i < count; ++i) {
            const EffectKey key = MakePaletteKey(224, 0, firstId + i);
            PaletteEntry* entry = DLAddPaletteEntry(u"Sound", 0, 0, key, 0, 0, category, kPaletteKeyAfterLast,
                                                    kPaletteInsertAfter);
            ASSERT_NE(entry, nullptr);
            entry->sourceFepId = fepId;
        }
    }

    // Selects the notes (by index) of the current track, with an optional time range.
    static void Select(const std::vector<uint32_t>& notes, float start = -1.0f, float end = -1.0f) {
        const auto needed = static_cast<uint32_t>(notes.size()) + 1;
        if (NoteSelectionSet->capacity < needed) {
            ASSERT_EQ(NoteSetGrow(NoteSelectionSet, needed), 1u);
        }
        NoteSelectionSet->count = 0;
        for (uint32_t note : notes) NoteSelectionSet->indexes[NoteSelectionSet->count++] = note;
        NoteSelectionSet->start = start;
        NoteSelectionSet->end = end;
    }

    // Gives note i of the current track the effect's first value (absolute).
    void SetNoteEffect(uint32_t i, EffectKey key, float value) {
        float values[3] = {value, EffectValueUnset, EffectValueUnset};
        ASSERT_TRUE(DLNoteEffectsEdit(&NoteAt(track, i), key, false, false, true, values, -1.0f, -1.0f));
    }

    // The first value of the note's entry of the key; NaN when it carries none.
    float NoteEffectValue(uint32_t i, EffectKey key) const {
        const DLNoteData* body = NoteAt(track, i).part.body;
        for (uint16_t e = 0; body != nullptr && e < body->effectCount; ++e) {
            if (body->effects[e].key == key) return body->effects[e].currentSlots[0].value;
        }
        return std::nanf("");
    }

    // Builds one panel as the rebuild does; returns the scroll key it asked for.
    static int64_t Build(uint32_t panelId) {
        PanelRebuild.soundFamily = 1;
        int64_t scroll = 0;
        EXPECT_TRUE(PalettePanelBuild(GetPanelById(panelId), &scroll));
        return scroll;
    }
    static std::vector<PanelItem>& Rows(uint32_t panelId) { return GetPanelById(panelId)->rows; }

    // The slider payload of slider k of a row.
    static const PanelSliderPayload* Slider(const PanelItem& row, uint32_t k) {
        for (const PanelEntry& entry : row.entries) {
            if (entry.kind == kEntrySlider && entry.controlId == kPaletteFirstSliderControl + k) {
                return std::get_if<PanelSliderPayload>(&entry.payload);
            }
        }
        return nullptr;
    }

    // A row target for slider k of an entry (or of step stepKey of combo key).
    static PaletteRowTarget Target(EffectKey key, uint32_t panelId, uint32_t k = 0,
                                   EffectKey stepKey = kNoPaletteStep) {
        return PaletteRowTarget{key, stepKey, k, panelId, kPaletteFirstSliderControl + k, false};
    }

    // Appends a connected MIDI device, selected as an input; returns it.
    static InputDevice& AddMidiDevice() {
        InputDevice& device = InputDeviceTable[InputDeviceCount++];
        device.source.kind = kInputKindMidi;
        device.source.deviceId = DLNewInputDeviceId();
        device.flags = kInputDeviceConnected | kInputDeviceSelected;
        return device;
    }

    // Turns MIDI learn on with the key chosen on the device (a negative key: nothing chosen yet).
    static void LearnKey(InputDevice* device, int8_t key) {
        MidiLearnMode = key >= 0 ? 2 : 1;
        MidiLearnPitch = key;
        MidiLearnController = -1;
        MidiLearnInput = device;
    }

    static inline uint32_t PlayRequests = 0;
    PaletteSelectionPlayer savedPlayer = nullptr;
    int32_t track = -1;
};
