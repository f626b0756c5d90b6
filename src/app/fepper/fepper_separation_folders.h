// Clearing away old output of the separation program in the "FepWaves" folder of the shared folder:
// loose files, and the per-source folders of the models' folders, except what an unfinished job of the
// Fepper queue still uses. Relies on engine/fepper/fepper_queue_file.h (the queue in memory, which the
// caller has loaded), platform/folder_enumeration.h and platform/file_operations.h. Main thread.
#pragma once

// Over the entries of "FepWaves": with removeLoose, every plain file is deleted unless an unfinished
// job uses it (FepperQueueHasSource by name); with cleanModels, the folders "demucs_extra_quantized",
// "light_extra_quantized", "mdx_extra_1", "htdemucs" and "htdemucs_6s", and with cleanVr the folder
// "__vr__", lose every file (directly inside, or inside a per-source folder) that no unfinished job
// uses; a per-source folder left empty is removed, and so is a model folder left empty. Other folders
// are left alone.
void FepperCleanSeparationFolders(bool removeLoose, bool cleanModels, bool cleanVr);
