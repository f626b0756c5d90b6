// Project files for the open tests: tracks built from small tables saved through DLSaveProject, the
// bytes of a saved file patched where a test needs an older layout or a damaged field, and a scripted
// answer to the backup question. Every test starts and ends with an empty table and FepList, no
// current track and no answer provider.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "support/shown_messages.h"
#include "scripting/host/yes_no_question.h"
#include "document/notes/note_data.h"
#include "platform/wide_string.h"
#include "storage/fep_list_locks.h"
#include "storage/project_file_fixture.h"
#include "storage/project_open.h"

// The answer the scripted provider gives, and the questions it was asked.
inline int32_t ScriptedAnswer = kAnswerNo;
inline std::vector<std::u16string> AskedQuestions;

inline int32_t AnswerFromScript(const char16_t* text) {
    AskedQuestions.emplace_back(text);
    return ScriptedAnswer;
}

class ProjectOpenFixture : public ProjectFileFixture {
protected:
    void SetUp() override {
        ProjectFileFixture::SetUp();
        ScriptedAnswer = kAnswerNo;
        AskedQuestions.clear();
        SetYesNoAnswerProvider(AnswerFromScript);
        ClearShownMessages();
    }
    void TearDown() override {
        SetYesNoAnswerProvider(nullptr);
        ProjectFileFixture::TearDown();
    }

    // Saves track (with the tracks that share its audio) to a new file in the test home; -1 saves the
    // whole table. Returns the path.
    static std::string Save(int32_t track, const std::string& name) {
        const std::string path = RecordFilePath(name);
        EXPECT_EQ(DLSaveProject(Wide(path).c_str(), -1, true, false, false, track, true, 0), 1)
            << "a test project could not be saved";
        return path;
    }

    static void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // The first position of needle in bytes, or bytes.size() when it is not there.
    static size_t Find(const std::vector<uint8_t>& bytes, const std::vector<uint8_t>& needle) {
        return static_cast<size_t>(std::search(bytes.begin(), bytes.end(), needle.begin(), needle.end()) -
                                   bytes.begin());
    }

    // The UTF-16LE bytes of a stored text line (units, then CR LF).
    static std::vector<uint8_t> LineBytes(const std::u16string& text) {
        ByteBuilder b;
        for (char16_t unit : text) b.U16(unit);
        b.U16(13).U16(10);
        return b.bytes;
    }

    // Opens path as the new current document.
    static int32_t OpenAsNewDocument(const std::string& path) {
        return DLOpenProject(Wide(path).c_str(), -1, false, false, false, 0, 0, false, -1, -1, 0, 0, 0, 0);
    }

    // Gives note j of list 0 of track the layer id.
    static void SetNoteLayer(int32_t track, uint32_t j, uint16_t id) {
        DLTracks[track].noteLists[0].notes[j].part.body->layerBlock[0].layerId = id;
    }
    static uint16_t NoteLayer(int32_t track, uint32_t j) {
        return DLTracks[track].noteLists[0].notes[j].part.body->layerBlock[0].layerId;
    }

    // Appends a layer named name with the id to the track.
    static void AddLayer(int32_t track, const char16_t* name, uint16_t id) {
        DLTrack& record = DLTracks[track];
        DLTrackTables* tables = DLTrackTablesOf(&record);
        ASSERT_NE(tables, nullptr);
        DLLayer& layer = tables->layers[record.layerCount++];
        layer = {};
        layer.id = id;
        layer.size = 6;
        WideCopy(layer.name, kLayerNameUnits, name);
    }
};
