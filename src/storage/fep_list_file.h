// The FepList file: reading a whole FepList back ("FepList.feplist" in the FepLists folder, or any
// ".feplist" file), and the commands that open another FepList. Writing is storage/fep_list_save.h; the
// records are storage/fep_list_file_records.h. Reading hands out new Fep ids, drops Fepple cuts and the
// finished entries whose project file is gone, and leaves no Fep current: the one that was current is
// marked for the panel and the start-up code to make current. Relies on the FepList table, its locks
// and entries (storage/fep_list*.h), the FepCut array (document/feps/fep_cut_array.h) and the platform file
// layer. Main thread.
#pragma once

#include <cstdint>

// The marker of a complete FepList file (0 while it is being written).
constexpr int32_t kFepListCompleteMarker = 0x01234567;

// Messages of a refused file.
constexpr const char16_t* kFepListNotSavedProperly = u"Sorry, the FepList was not saved properly and cannot be opened.";
constexpr const char16_t* kFepListTooNew = u"This FepList is a newer version than this version of Korvo can open.";
constexpr const char16_t* kFepListNoMemory =
    u"Sorry, there was a problem allocating memory for the FepList and it cannot be opened.";
constexpr const char16_t* kFepCutNoMemory =
    u"There is a problem allocating memory for the FepCut and it cannot be added.";

// Replaces the FepList with the file at path (which also clears FepListPath before reading), or, with a
// null path, with FepListPath when that file exists, else with the default file. The list is emptied
// first and stays empty when the file cannot be read (nothing shown), is empty, was not completed or is
// damaged (kFepListNotSavedProperly: a marker other than kFepListCompleteMarker, or a count of entries
// or of an entry's cuts that the rest of the file cannot hold; nothing of such a file is kept), is of
// version 20 or newer (kFepListTooNew), or its entries cannot be allocated (kFepListNoMemory). When a
// FepCut array cannot be allocated, kFepCutNoMemory is shown, that entry keeps no cuts and the entries
// not yet read are left out. Every Fep and FepCut gets a new id.
// FepListPath becomes the path read; the current track and the editor's note indexes become -1.
// Takes DocumentsMutex and FepListMutex. True when the file was read.
bool FepListLoad(const char16_t* path);

// Closes every Fep of the current list (asking to save changes, taking their jobs out of the Fepper
// queue), refreshes the script objects of the FepList, reads the FepList at path and saves the status
// file. Stops, leaving the list as it is, when a Fep refuses to close (its input is still loading).
void OpenFepList(const char16_t* path);

// Saves the current FepList, then opens another: with a null path through the open panel in FepList
// mode on the FepLists folder, otherwise OpenFepList (path).
void OpenFepListCommand(const char16_t* path);
