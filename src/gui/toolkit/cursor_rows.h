// The rows of the pointer cursor table (gui/toolkit/gui_cursors.h) that the editing view's furniture and
// the side panels show: the resize arrows, the line and zoom cursors and the edit tools' cursors.
#pragma once

#include <cstdint>

constexpr int32_t kCursorRowWestEast = 4;
constexpr int32_t kCursorRowNorthSouth = 5;
constexpr int32_t kCursorRowLineWestEast = 8;
constexpr int32_t kCursorRowLineEast = 9;
constexpr int32_t kCursorRowZoomTime = 14;
constexpr int32_t kCursorRowZoomPitch = 15;
constexpr int32_t kCursorRowDrawPitch = 20;
constexpr int32_t kCursorRowEditUnpitched = 21;
constexpr int32_t kCursorRowCutter = 22;
constexpr int32_t kCursorRowJoiner = 23;
