// Fuzz target: a vocal-synthesiser project (".svp", JSON) imported as the open-file queue does. The
// import reads a track only when its vocal audio lies beside the project, so a tiny wave file is put
// beside it for each of the first tracks the input names; no fep starts (the import's services are
// stand-ins that record nothing and start no fep), so each step runs the project's metre, tempo marks,
// note ends and layers.
#include "fuzz_process.h"
#include "fuzz_target.h"

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "document/tracks/track_table.h"
#include "media/svp_import.h"
#include "media/svp_import_hooks.h"
#include "platform/app_folder_tree.h"
#include "platform/system_string.h"
#include "storage/fep_list.h"

namespace {

// Tracks of a project that get their vocal audio; more would only repeat the same steps.
constexpr size_t kTracksWithAudio = 4;

// A 44-byte mono 16-bit wave file holding one silent frame.
const uint8_t kSilentWave[] = {'R', 'I', 'F', 'F', 38, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                               16, 0, 0, 0, 1, 0, 1, 0, 0x44, 0xAC, 0, 0, 0x88, 0x58, 1, 0, 2, 0, 16, 0,
                               'd', 'a', 't', 'a', 2, 0, 0, 0, 0, 0};

// Writes "<folder>/input_<track name>.wav" for the first tracks of the project, as the import names
// them (spaces and "/" as "_").
void PlaceVocalAudio(const std::string& folder, const uint8_t* data, size_t size) {
    const nlohmann::json project = nlohmann::json::parse(data, data + size, nullptr, false);
    if (project.is_discarded() || !project.is_object()) return;
    const auto tracks = project.find("tracks");
    if (tracks == project.end() || !tracks->is_array()) return;
    for (size_t t = 0; t < tracks->size() && t < kTracksWithAudio; ++t) {
        const nlohmann::json& track = (*tracks)[t];
        if (!track.is_object()) continue;
        const auto name = track.find("name");
        if (name == track.end() || !name->is_string()) continue;
        std::string fileName = name->get<std::string>();
        if (fileName.size() > 200 || fileName.find('\0') != std::string::npos) continue;
        for (char& c : fileName)
            if (c == ' ' || c == '/') c = '_';
        WriteFuzzFile(folder + "/input_" + fileName + ".wav", kSilentWave, sizeof kSilentWave);
    }
}

// The import's services for a run that starts no fep: no capture runs and no wave file opens; the
// layers are made by the program's own service.
SvpImportHooks NoFepImportServices() {
    const SvpImportHooks program = SetSvpImportHooks(SvpImportHooks{});
    SvpImportHooks hooks{};
    hooks.createLayer = program.createLayer;
    hooks.recordingActive = [] { return false; };
    hooks.storeUndoStep = [] {};
    hooks.setTargetLayer = [](int32_t) {};
    hooks.raiseContinue = [] {};
    hooks.prepareVocalImport = [](const char16_t*) {};
    hooks.openWaveFile = [](const char16_t*, float) { return false; };
    return hooks;
}

}  // namespace

KORVO_FUZZ_TARGET(svp) {
    FuzzProcessSetUp();
    static const bool ready = (CreateAppFolders(0), SetSvpImportHooks(NoFepImportServices()), true);
    (void)ready;
    const std::string folder = FuzzHomeFolder() + "/svp";
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    const std::string path = WriteFuzzFile(folder + "/input.svp", data, size);
    PlaceVocalAudio(folder, data, size);
    SvpImport(Utf8ToWide(path).c_str());
    SvpClearGuideData();
    DLRemoveAllTracks(1, 0);
    DLCurrentTrack = -1;
    FepListReset();
    return 0;
}
