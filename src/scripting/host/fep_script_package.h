// The ".fepscript" package: one file holding a FepScript's name, its version and the files directly
// inside its folder, little-endian: "Quendal FepScript" (UTF-16, zero-ended), u16 format 1, f32 API
// version 2.0, the version text, the name, then per file u32 size, its name and its bytes, and a u32 0.
// Export writes one; import installs one into the user's FepScripts folder, asking before it
// overwrites a newer copy (silent: only a newer package is installed, nothing is asked or shown).
// Main thread.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

struct QDFepScript;

// The file name that the save panel of a FepScript export proposes: the script's name followed by
// ".fepscript", filled by ExportFepScriptAs before it opens the panel.
extern std::u16string FepScriptExportFileName;

// Asks where to export the script: FepScriptExportFileName becomes its name followed by ".fepscript"
// and the save panel of a FepScript export is asked for its id (DocumentChange::FepScriptExportAsked,
// which the application answers with its save panel at once), whose confirm writes the package
// (ExportFepScriptPackage). Returns at once; nothing for a null script. Main thread.
void ExportFepScriptAs(const QDFepScript* script);

// Writes the package of the installed script with that id to path. False when there is no such script
// or the file cannot be written ("FepScript could not be exported..." when one of the script's files
// cannot be read; the half-written package is deleted).
bool ExportFepScriptPackage(const char16_t* path, int32_t scriptId);
// Writes one entry of the script folder's file to the open package (nothing for "settings.json" and for
// empty files, which count as success). False when the file cannot be read.
bool ExportFepScriptEntry(FILE* package, const char16_t* scriptFolder, const char16_t* fileName);
// Reads the package at path into the user's FepScripts folder: a folder whose files are extracted
// beside it and put in place only when every file is complete. True when the script was installed.
bool ImportFepScriptPackage(const char16_t* path, bool silent);
