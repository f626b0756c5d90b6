// The editing view's pointer cursors (see gui_cursors.h). Main thread.
#include "gui/toolkit/gui_cursors.h"

#include "platform/pointer_cursors.h"

const GuiCursorRow GuiCursorRows[kGuiCursorCount] = {
    {u"ptr_qdmdetail.png", 4, 24, false},
    {u"ptr_qdmsplit.png", 3, 25, false},
    {u"ptr_qdmsidearrows.png", 15, 15, false},
    {u"ptr_qdmselect.png", 7, 3, false},
    {u"ptr_qdmosxwearrows.png", 15, 15, false},
    {u"ptr_qdmosxnsarrows.png", 15, 15, false},
    {u"ptr_qdmosxnwsearrows.png", 15, 15, false},
    {u"ptr_qdmosxswnearrows.png", 15, 15, false},
    {u"ptr_qdlinewesteast_osx.png", 10, 5, true},
    {u"ptr_qdlineeast_osx.png", 1, 5, true},
    {nullptr, 0, 0, false},  // the system's pointing hand
    {nullptr, 0, 0, false},  // the system's I-beam
    {u"ptr_adjust_osx.png", 16, 1, false},
    {u"ptr_fepscript_osx.png", 12, 1, true},
    {u"ptr_zoom_time.png", 8, 12, true},
    {u"ptr_zoom_pitch.png", 8, 12, true},
    {u"ptr_qddot_osx.png", 2, 2, true},
    {u"ptr_qdcircle_osx.png", 5, 5, true},
    {u"ptr_qdvline_osx.png", 1, 8, true},
    {u"ptr_qdhline_osx.png", 8, 1, true},
    {u"ptr_qddrawpitch_osx.png", 0, 0, true},
    {u"ptr_qdeditunpitched_osx.png", 0, 0, true},
    {u"ptr_qdcutter_osx.png", 0, 0, true},
    {u"ptr_qdjoiner_osx.png", 10, 3, true},
    {u"ptr_qddrawsample_osx.png", 0, 0, true},
    {u"ptr_qdreplacesound_osx.png", 0, 0, true},
    {u"ptr_qdclone_osx.png", 0, 0, true},
    {u"ptr_qdpattern_osx.png", 0, 0, true},
    {u"ptr_qdremovesound_osx.png", 0, 0, true},
    {u"ptr_qdsmooth_osx.png", 0, 0, true},
};

GuiCursorTables GuiCursors = {};

namespace {

constexpr int32_t kPointingHandRow = 10;
constexpr int32_t kIBeamRow = 11;

// The rows whose cursors the system's own stand in for when they are set.
struct StandInRow {
    int32_t row;
    CursorStandIn standIn;
};
constexpr StandInRow kStandIns[] = {
    {4, CursorStandIn::kResizeLeftRight},  // west-east arrows
    {8, CursorStandIn::kResizeLeftRight},  // line west-east
    {9, CursorStandIn::kResizeRight},      // line east
    {5, CursorStandIn::kResizeUpDown},     // north-south arrows
    {kIBeamRow, CursorStandIn::kText},
    {kPointingHandRow, CursorStandIn::kHand},
};

}  // namespace

// A second start-up makes a new set and leaves the first to SDL, which frees every cursor when its video
// ends (the first set may already be gone with an earlier video session).
bool LoadCursors() {
    LoadPlatformCursors();
    for (int32_t row = 0; row < kGuiCursorCount; ++row) {
        const GuiCursorRow& entry = GuiCursorRows[row];
        SDL_Cursor* cursor = nullptr;
        if (row == kPointingHandRow) {
            cursor = PointingHandCursor();
        } else if (row == kIBeamRow) {
            cursor = IBeamCursor();
        } else {
            cursor = LoadCursorImage(entry.image, entry.hotSpotX, entry.hotSpotY);
        }
        GuiCursors.normal[row] = cursor;
        GuiCursors.highResolution[row] = entry.both ? cursor : nullptr;
    }
    for (const StandInRow& entry : kStandIns) SetCursorStandIn(GuiCursors.normal[entry.row], entry.standIn);
    return true;
}
