// A file manager's side of a drag and drop on the test display: the XDND protocol spoken from a
// connection and a source window of its own (enter, position, drop, the selection handed over as a
// text/uri-list, until the target says it finished). It lets a road drop files onto a window as a
// user dragging them from a file manager does. Main thread of the test.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "roads/road_display.h"

// Drops the files onto the window at (x, y) (window coordinates). True when the window took the drop
// and reported it finished; false, with the reason in *why, when it is not a drop target, refused
// the files or did not answer within seconds.
bool RoadDropFiles(RoadWindow target, const std::vector<std::filesystem::path>& files, int x, int y,
                   std::string* why, double seconds = 20.0);
