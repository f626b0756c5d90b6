// The main menu as a hand uses it: F10 posts the menu tree at the main window's top left, the pointer
// on a top entry opens its menu beside it, and a click chooses an item; and the program's message
// boxes (Tk windows titled "Korvo" beside the main window). The menus are found on the screen by
// their light background. Main thread of the test.
#pragma once

#include "roads/road_korvo.h"

// The top entries of the menu tree, in the order shown.
enum class RoadMenu { File, Edit, Audio, View, Panels, Help };

// Chooses an item of a menu: item counts from the top (0 the first), or from the bottom (-1 the last).
// Counting from the top takes every row as one item high, so it holds only above the first separator.
// False when a menu did not show or did not close after the click.
bool ChooseFromMainMenu(const KorvoSession& korvo, RoadMenu menu, int item);

// A message box of the program shown now; 0 when none is.
RoadWindow MessageBoxOf(const KorvoSession& korvo);
