// The images a main-view frame lays over its shapes: the current Fep's background image, the open-or-drop
// and record images of an empty view and the credits image. Each is a frame step (gui/frame_steps.h);
// they read the frame's state and the skin textures (gui/toolkit/skin_textures.h). Main thread, inside a frame.
#pragma once

struct FrameState;

// With a current Fep (not one of its FepCuts) whose track has a background texture: the texture under
// TextureMutex in the editing rectangle from its top + 21 to the ruler's top - 2 and from its left to
// its right - 16, at alpha 0x40.
void DrawBackgroundImage(FrameState& frame);

// With no progress overlay, no current track and MIDI learn off: "OpenDrop.png" in the empty view's
// button rectangle and "RecordLarge.png" at the same height left of it (the record button's place),
// each opaque while hovered, else at alpha 0x80.
void DrawOpenOrDropImages(FrameState& frame);

// While the credits box shows: "QuendalCredits.png" at the box's top-left corner, 1024 x 512 points,
// fading in with the credits text (alpha clamp((now - shown) / 20, 0, 0.95) x 255).
void DrawCreditsImage(FrameState& frame);
