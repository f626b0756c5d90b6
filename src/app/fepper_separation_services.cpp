// The shell's services of the stems-only road (see fepper_separation_services.h). Relies on
// scripting/python_library_calls.h (ffmpeg's sample-rate conversion), platform/shell_operations.h (the
// file manager), the FepList (document/feps/fep_list_table.h) and Traktor's stem file and progress
// (script_api/stem_export.h, traktor_progress.h, app/exports/workstation_apps.h). Main thread.
#include "app/fepper_separation_services.h"

#include <string>

#include "app/exports/workstation_apps.h"
#include "app/fepper/fepper_separation.h"
#include "app/fepper/fepper_stem_merge.h"
#include "document/document_changes.h"
#include "document/feps/fep_list_table.h"
#include "document/feps/fep_name_kinds.h"
#include "script_api/stem_export.h"
#include "media/traktor_progress.h"
#include "platform/shell_operations.h"
#include "scripting/python_library_calls.h"

namespace {

bool ConvertStem(const char16_t* source, const char16_t* destination, const char16_t* codec, uint32_t rate,
                 const char16_t* sampleFormat) {
    return ConvertSampleRate(source, destination, codec, rate, sampleFormat, false);
}

// The stem file of a Traktor Fep: its source's folder and title, then ".stem.mp4".
int32_t TraktorStemFile(int32_t index, const char16_t* stems) {
    const FepListEntry* entry = FepListEntryAt(index);
    if (entry == nullptr || !OriginTagTraktor(index)) return 0;
    std::u16string output = entry->sourcePath;
    const size_t slash = output.find_last_of(u'/');
    const size_t dot = output.find_last_of(u'.');
    if (dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash)) output.resize(dot);
    output += u".stem.mp4";
    return StemExportFromSeparation(output.c_str(), stems) == 0 ? 1 : -1;
}

void TraktorDone(int32_t index) {
    const FepListEntry* entry = FepListEntryAt(index);
    if (entry == nullptr) return;
    TraktorWriteProgress(entry->sourcePath, 100);
    DawAppIsRunning(index);
}

// Only a job that still runs is cancelled: a cancel mark left behind would make the next real failure
// pass for a cancel.
void CancelDroppedSeparation(const DocumentChangeRecord&) {
    if (FepperSeparationJob == 0) return;
    FepperCancelSeparation();
    FepperSeparationJob = 0;
}

bool listeningForDrops = false;

}  // namespace

void InstallFepperSeparationServices() {
    SetFepperStemsOnlyHooks(FepperStemsOnlyHooks{ConvertStem, ShellOpenFile, TraktorStemFile, TraktorDone});
    if (!listeningForDrops) ListenToDocumentChanges(DocumentChange::FepSeparationDropped, CancelDroppedSeparation);
    listeningForDrops = true;
}
