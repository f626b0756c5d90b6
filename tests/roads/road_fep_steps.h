// Steps every road takes around a Fep of the mix: confirming the Fep options, waiting until the view
// shows notes, where the Fep's project file lies, and whether what a project file holds is the mix
// fepped (notes at the mix's pitches and times on the track's own layers, bar lines across it).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "roads/road_fixture_mix.h"
#include "roads/road_korvo.h"
#include "roads/road_saved_project.h"

// Waits for the Fep options and confirms them with Return; false when they did not appear or stay up.
bool ConfirmFepOptions(const KorvoSession& korvo);

// The part of the main window where notes are drawn (between the keyboard strip and the right-hand
// panels, above the ruler), for the window's default 960 x 685 point frame.
struct NotesArea {
    int left;
    int top;
    int right;
    int bottom;
};
NotesArea NotesAreaOf(const RoadPicture& picture);

// Whether a pixel (0xRRGGBB) is drawn in a colour (a note ribbon), not in the greys of the background,
// the grid and the keyboard.
bool IsNoteColour(uint32_t pixel);

// Pixels of the notes area drawn in a colour (note ribbons), not in the greys of the background, the
// grid and the keyboard.
int ColouredNotePixels(const RoadPicture& picture);

// Waits until the notes area shows notes; false when the deadline passed first. The empty view's open
// and record images (a red disc among them) lie in the middle of the notes area, so the rectangle they
// take is left out: a view with no Fep never counts as showing notes.
bool WaitForNotesShown(const KorvoSession& korvo, double seconds = 120.0);

// The project file a Fep of the source gets in the documents folder.
std::filesystem::path FepFileFor(const KorvoSession& korvo, const std::filesystem::path& source);

// Empty when the project holds the mix fepped, else what is wrong in a user's words.
std::string WhatIsWrongWithTheFep(const SavedProject& saved, const FixtureMix& mix);
