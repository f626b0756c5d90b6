// The menu bar's fixed geometry, in points: where the bar lies across the top of the main view, the
// height of its drop-down rows and pads, and the inset of the time scroll bar. The view's furniture
// below the bar (the title bar, the scroll bars, the note waveform editor) starts at kMenuBarBottom; the
// bar's own layout is gui/menu_bar_layout.h.
#pragma once

#include <cstdint>

constexpr int32_t kMenuBarTopOffset = 7;
constexpr int32_t kMenuBarHeight = 26;
// The bar's bottom edge, where the view's furniture below it starts.
constexpr int32_t kMenuBarBottom = kMenuBarTopOffset + kMenuBarHeight;
constexpr int32_t kMenuRowHeight = 26;
constexpr int32_t kMenuSeparatorHeight = 10;
constexpr int32_t kMenuDropTopPad = 8;
constexpr int32_t kMenuDropSidePad = 14;
constexpr int32_t kMenuIconSize = 24;
// Points between the time scroll bar's top and the client bottom.
constexpr int32_t kTimeScrollBarTopInset = 18;
