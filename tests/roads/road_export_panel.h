// The export panel as a user works it: File > Export... (its key, Ctrl+E, which the main menu runs),
// then in Tk's save panel the "Files of type" menu chosen from the keyboard (Alt+T, Space, the arrow
// keys) and a file name typed without an extension, which the panel completes with the chosen type's;
// or with the mouse: the menu clicked open and left, the name field clicked, Save clicked.
// Main thread of the test.
#pragma once

#include <filesystem>

#include "roads/road_korvo.h"

// The types the export panel offers, in its "Files of type" order.
enum class ExportType : int { Wave = 0, Mp3 = 1, Flac = 2, Ogg = 3, Midi = 4 };

// Opens the export panel, chooses type in its "Files of type" menu and saves under stem (a path
// without extension). False when the panel did not appear, the menu did not take the choice, or the
// panel did not go away.
bool ExportThroughPanel(const KorvoSession& korvo, ExportType type, const std::filesystem::path& stem);

// How the "Files of type" list, clicked open, is left without a choice.
enum class TypeListLeaving { Escape, ClickOutside };

// Opens the export panel, clicks its "Files of type" button, leaves the list that opens as leaving
// says, then clicks the file name field, types file (a WAVE path) over the name and clicks Save.
// *listRepainted tells whether the screen under the list changed once it closed (no picture of it
// stays behind). False when the panel did not appear, the list did not open, or the panel did not go.
bool ExportLeavingTheTypeList(const KorvoSession& korvo, TypeListLeaving leaving, const std::filesystem::path& file,
                              bool* listRepainted);
