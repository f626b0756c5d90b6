// The skin images of the interface as the image generator draws them: every image the GUI's start-up
// loads, in the editor's colours, at twice the size in points that its drawing gives it. Drawn with cairo
// paths only (no font, clock or random number), so every run writes the same bytes. Single-threaded.
#pragma once

#include <string>

// Writes every skin image into folder (ending in "/"); false at the first that cannot be written.
bool WriteSkinImages(const std::string& folder);
