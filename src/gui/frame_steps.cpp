// The frame's step table (see frame_steps.h) and the built-in steps that are neither readouts
// (gui/frame_readouts.h) nor another part's drawing: the viewport, the guides, the edit-lock tries, the
// strips the frame fills itself, the keyboard strip's background and frequency labels, the panel and
// FepList locks, the upload and the end of the frame. Main thread, inside a frame.
#include "gui/frame_steps.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>

#include "editor/view/key_assignment_overlay.h"
#include "audio_io/input_layers/midi_learn.h"
#include "audio_io/playback/transport.h"
#include "document/selection/edit_lock.h"
#include "document/notes/note_access.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/selection/selection.h"
#include "document/tracks/track_table.h"
#include "editor/drag/drag_action.h"
#include "editor/view/chord_track.h"
#include "editor/display_peak_levels.h"
#include "editor/effects/effect_lanes.h"
#include "editor/edit_modes.h"
#include "editor/effects/effect_label_queue.h"
#include "gui/toolkit/guide_view_flags.h"
#include "document/analysis/midi_learn_state.h"
#include "editor/notes/note_image_cache.h"
#include "editor/notes/note_waveform_editor.h"
#include "editor/notes/note_group_frames.h"
#include "editor/notes/notes_pass.h"
#include "editor/view/pitch_axis_layout.h"
#include "editor/pointer_hover.h"
#include "editor/range_overlays.h"
#include "editor/drag/rubber_band.h"
#include "editor/view/rulers.h"
#include "editor/side_panels.h"
#include "editor/effects/temporal_effect_drawing.h"
#include "editor/view/smooth_view_motion.h"
#include "editor/view/time_grid.h"
#include "editor/view/view_options.h"
#include "editor/view/view_pointer_state.h"
#include "document/view_ranges.h"
#include "editor/view/view_time_axis.h"
#include "document/analysis/frame_time_conversions.h"
#include "document/timing/musical_scales.h"
#include "notation/scale_segments.h"
#include "gui/frame_drawing.h"
#include "gui/frame_guides.h"
#include "gui/frame_images.h"
#include "gui/frame_readouts.h"
#include "gui/gl_context.h"
#include "gui/toolkit/gl_draw_text.h"
#include "gui/toolkit/gui_fonts.h"
#include "gui/toolkit/gui_context.h"
#include "gui/gui_gl_startup.h"
#include "gui/toolkit/gui_vertex_batch.h"
#include "gui/toolkit/panel_area.h"
#include "editor/view/particle_effect.h"
#include "gui/popup_menu_drawing.h"
#include "gui/side_panel_drawing.h"
#include "gui/textured_quad.h"
#include "gui/hover_help.h"
#include "gui/keyboard_strip.h"
#include "gui/menu_bar_drawing.h"
#include "gui/menu_bar_layout.h"
#include "gui/toolkit/view_rects.h"
#include "scripting/events/script_windows.h"
#include "platform/rgb_color.h"
#include "document/render_cache_lock.h"
#include "storage/fep_list_locks.h"
#include "audio_io/playback/fep_time_range.h"

const char* const FrameStepNames[kFrameStepCount] = {
    "SelectContextSet", "Relayout", "Viewport", "LayoutKeyboardStrip", "MenuPanelLock", "MenuDropDown",
    "PopupBackground", "MenuDropDownTexts", "PopupItems", "PitchAxis", "SmoothSteps", "UpdateParticles",
    "FollowPlayback", "Guides", "EditLock", "RulerStripFill", "NoteLayers", "LiveInputHighlights",
    "LoopDropArea", "ReleaseEditLock", "KeyboardBackground", "LiveInputShapes", "ProgressBand", "KeyboardStrip",
    "TopStrips", "PanelLocks", "TimeSelectionShapes", "SidePanelShapes", "MenuBarStates", "TimeSelectionUnder",
    "ScrollBars", "MenuBarShapes", "Upload", "Clear", "DrawVertices", "DrawParticles", "BackgroundImage",
    "OpenOrDropImages", "GridOverlay", "CreditsImage", "WindowBorderHint", "TemporalOverlay", "FrequencyLabels",
    "Ruler", "HoverHelp", "KeyboardLabels", "StatusReadout", "LiveInputOverlay", "ProgressText", "CreditsText",
    "ReleasePanelLocks", "DiscardGLErrors",
};

namespace {

// EditorBackgroundColour (6, 20, 30), opaque.
constexpr uint32_t kEditorBackgroundArgb = 0xFF06141E;
constexpr int32_t kViewBottomMargin = 40;
constexpr int32_t kEditLockWaitMs = 100;
constexpr int32_t kEditLockBudgetMs = 1000;
constexpr int32_t kFepListWaitMs = 500;
constexpr int32_t kSidePanelWaitMs = 5000;
constexpr int32_t kMenuSidePanelWaitMs = 50;
constexpr int32_t kMaxGuideLines = 256;
constexpr int32_t kKeyboardTopInset = 34;

// The pitch axis of the current frame (kFramePitchAxis).
PitchAxis frameAxis{};

void NothingDrawn(FrameState& /*frame*/) {}

void SelectContextSet(FrameState& frame) { SelectGuiContext(frame.windowType); }

void Relayout(FrameState& /*frame*/) { ReinitGuiGL(); }

void Viewport(FrameState& frame) {
    GLSetupViewport(frame.windowType == 3 ? &MainViewRect : &MenuWindowRect, frame.windowType);
}

void PitchAxisStep(FrameState& /*frame*/) { frameAxis = PitchAxisLayout(); }

// The y (points) of a frequency on the frame's axis.
float GuideY(float frequency) { return static_cast<float>(FreqToY(frameAxis, frequency)); }

// The pitch classes of one key segment's scale, bit c for class c.
uint32_t SegmentPitchClasses(const ScaleSegment& segment) {
    uint8_t mask[12] = {};
    ScaleMaskForScale(mask, ScaleIndexOrChromatic(segment.scale), KeyIndexOrC(segment.key));
    uint32_t bits = 0;
    for (uint32_t c = 0; c < 12; ++c) {
        if (mask[c] != 0) bits |= 1u << c;
    }
    return bits;
}

// The layer id of the current note when a pitched (not percussion) note is current; -1 otherwise.
int32_t CurrentPitchedNoteLayer(const DLTrack& track) {
    if (CurrentNoteIndex < 0 || static_cast<uint32_t>(CurrentNoteIndex) >= track.noteLists[0].count) return -1;
    const DLNoteData* body = track.noteLists[0].notes[CurrentNoteIndex].part.body;
    if (body == nullptr || NoteDataIsPercussion(body)) return -1;
    return body->layerBlock[0].layerId;
}

// Whether a key segment counts for the guides: it applies to the track's layers and, while a pitched
// note is current (noteLayer >= 0), has no layer list or names that note's layer.
bool SegmentAppliesToGuides(const ScaleSegment& segment, int32_t noteLayer) {
    if (!ScaleSegmentHasLayer(&segment, DLCurrentTrack)) return false;
    if (noteLayer < 0 || segment.layers == nullptr || segment.layerCount == 0) return true;
    for (uint16_t i = 0; i < segment.layerCount; ++i) {
        if (segment.layers[i] == noteLayer) return true;
    }
    return false;
}

// The semitone guides of the pitch classes in mask from x = left to x = right. With markPointer the
// drawn line nearest to the pitch under the pointer (the lower one on a tie) is drawn once more, strong.
void SemitoneGuideRun(FrameState& frame, uint32_t mask, float left, float right, bool semitoneGuides,
                      bool octaveGuides, bool markPointer) {
    if (!(right > left)) return;
    std::array<GuideLine, kMaxGuideLines> lines{};
    const int32_t n = SemitoneGuideLines(mask, ViewPitchRange[0], ViewPitchRange[1], semitoneGuides, octaveGuides,
                                         lines.data(), kMaxGuideLines);
    int32_t nearest = -1;
    for (int32_t i = 0; i < n; ++i) {
        const float y = GuideY(SemitoneGuideFrequency(static_cast<int32_t>(lines[i].value)));
        const uint32_t argb = (lines[i].alpha << 24) | kGuideColour;
        GLAddLine(&frame.vertexCount, argb, argb, left, y, right, y);
        if (nearest < 0 || std::fabs(lines[i].value - PointerPitch) < std::fabs(lines[nearest].value - PointerPitch)) {
            nearest = i;
        }
    }
    if (!markPointer || nearest < 0) return;
    const float y = GuideY(SemitoneGuideFrequency(static_cast<int32_t>(lines[nearest].value)));
    const uint32_t argb = (kGuideAlphaStrong << 24) | kGuideColour;
    GLAddLine(&frame.vertexCount, argb, argb, left, y, right, y);
}

void Guides(FrameState& frame) {
    const bool octaveGuides = ShowOctaveGuides != 0;
    const bool semitoneGuides = ShowSemitoneGuides != 0;
    if (!frame.validTrack || !(semitoneGuides || octaveGuides)) return;
    const float right = static_cast<float>(frame.editRect.right);
    if (EditMode == kEditModeUnpitched) {
        std::array<GuideLine, kMaxGuideLines> lines{};
        const float step = FrequencyGuideStep(semitoneGuides, ViewFreqRange[1] - ViewFreqRange[0]);
        const int32_t n =
            FrequencyGuideLines(step, ViewFreqRange[0], ViewFreqRange[1], octaveGuides, lines.data(), kMaxGuideLines);
        for (int32_t i = 0; i < n; ++i) {
            const float y = GuideY(lines[i].value);
            const uint32_t argb = (lines[i].alpha << 24) | kGuideColour;
            GLAddLine(&frame.vertexCount, argb, argb, static_cast<float>(frame.editRect.left), y, right, y);
        }
        return;
    }
    // The key segments in runs: segments starting at one bar form a run, whose pitch classes hold from
    // the bar's x to the next run's; left of the first run every pitch class holds.
    const DLTrack* track = DLTrackRecord(-1);
    const uint32_t count = track != nullptr && track->tables != nullptr ? track->scaleSegmentCount : 0;
    const int32_t noteLayer = track != nullptr ? CurrentPitchedNoteLayer(*track) : -1;
    const bool markPointer = EditMode == kEditModeDrawPitch && semitoneGuides && noteLayer >= 0;
    const float pixelsPerSecond = ViewZoomX * 32.0f;
    const float originX = static_cast<float>(MainAreaLeft(true));
    uint32_t mask = 0xFFF;
    float runLeft = 0.0f;
    bool runOpen = false;  // a run has been started and not yet drawn
    int32_t runBar = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const ScaleSegment& segment = track->tables->scaleSegments[i];
        // A segment at or past the bar count has no bar line of its own and never comes into force.
        if (segment.startBarLine >= 0 && static_cast<uint32_t>(segment.startBarLine) >= track->barCount) break;
        if (!SegmentAppliesToGuides(segment, noteLayer)) continue;
        if (!runOpen || segment.startBarLine != runBar) {
            const float barTime =
                segment.startBarLine < 0 ? track->startTime : track->tables->barLineTimes[segment.startBarLine];
            const float x = originX + barTime * pixelsPerSecond;
            SemitoneGuideRun(frame, mask, runLeft, x, semitoneGuides, octaveGuides, markPointer);
            runLeft = x;
            runBar = segment.startBarLine;
            runOpen = true;
            mask = 0;
        }
        mask |= SegmentPitchClasses(segment);
    }
    SemitoneGuideRun(frame, mask, runLeft, right, semitoneGuides, octaveGuides, markPointer);
}

void LayoutKeyboardStripStep(FrameState& /*frame*/) { LayoutKeyboardStrip(); }

// The scroll glide and a pending zoom move one frame on, under the image cache's mutex (the image
// builders read zoom and scroll).
void SmoothSteps(FrameState& /*frame*/) {
    MutexGuard images(&NoteImageCacheMutex);
    SmoothScrollStep(false);
    SmoothZoomStep(false);
}

// The editor's drawing under the note image cache's mutex: the cache's begin-of-frame step, a pending
// deferred clear, the notes pass (preparation, the display peak levels, drawing), the note waveform editor and the purge of the images not drawn.
void NoteLayers(FrameState& frame) {
    MutexGuard images(&NoteImageCacheMutex);
    ClearEffectLabels();
    NoteImageCacheBeginFrame();
    const double pixelsPerSecond = static_cast<double>(ViewZoomX) * 32.0;
    DrawTimeGrid(&frame.vertexCount, MainViewRect.bottom - MainViewRect.top, MainViewRect, frameAxis.height, false,
                 false, pixelsPerSecond);
    NotesPassArgs pass{};
    pass.vertexCount = &frame.vertexCount;
    pass.viewRect = MainViewRect;
    pass.panelLeft = frame.editRect.right;
    pass.axis = frameAxis;
    pass.firstPass = true;
    pass.originX = MainAreaLeft(false);
    pass.pixelsPerSecond = static_cast<double>(ViewZoomX) * 32.0;
    pass.viewStart = (ViewScrollX - (pass.originX - MainViewRect.left)) / pass.pixelsPerSecond;
    pass.viewEnd = pass.viewStart + (MainViewRect.right - MainViewRect.left) / pass.pixelsPerSecond;
    pass.t100 = frame.clock100ths;
    pass.preview = frame.preview;
    pass.currentTrackPlaying = frame.currentPlaying;
    pass.playbackTime = frame.playbackTime;
    pass.keyTable = PitchHighlightTable;
    int32_t firstIndex[2];
    int32_t lastIndex[2];
    DrawNotes(pass, firstIndex, lastIndex);
    // The levels look 16 analysis frames past each side of the view.
    const int32_t frames = static_cast<int32_t>(std::min<uint32_t>(DLTrackFrameCount(DLCurrentTrack), INT32_MAX));
    const int32_t firstFrame = std::clamp(DLTimeToFrame(DLCurrentTrack, pass.viewStart) - 16, 0, frames);
    const int32_t lastFrame = std::clamp(DLTimeToFrame(DLCurrentTrack, pass.viewEnd) + 16, 0, frames);
    UpdateDisplayPeakLevels(firstFrame, lastFrame);
    pass.firstPass = false;
    const int32_t viewHeight = MainViewRect.bottom - MainViewRect.top;
    const int32_t now = static_cast<int32_t>(frame.clock100ths);
    DrawNotes(pass, firstIndex, lastIndex);
    DrawNoteGroupFrames(&frame.vertexCount, 3, viewHeight, frameAxis.height, MainViewRect, now, pixelsPerSecond);
    DrawNoteGroupFrames(&frame.vertexCount, 4, viewHeight, frameAxis.height, MainViewRect, now, pixelsPerSecond);
    frame.selectionCopied = NoteSelectionSet != nullptr;
    if (frame.selectionCopied) frame.selectionCopy = *NoteSelectionSet;
    DrawNoteWaveform(&frame.vertexCount, MainViewRect, MainAreaLeft(false), static_cast<double>(ViewZoomX) * 32.0);
    NoteImageCachePurge(frame.currentPlaying, frame.preview);
}

// The keyboard strip's inputs for this frame: alpha 0xff with a current track, else 0x80, or opaque
// while MIDI learn has a pitch.
KeyboardDrawInputs KeyboardInputs(FrameState& frame) {
    // The strip keeps the editing rectangle 34 points below the docked-window strip.
    frame.editRect.top = std::max(frame.editRect.top, MainViewRect.top + PanelsTop() +
                                                          static_cast<int32_t>(DockAreaHeight) + kKeyboardTopInset);
    KeyboardDrawInputs in{};
    in.axis = frameAxis;
    in.viewHeight = MainViewRect.bottom - MainViewRect.top;
    in.editRect = frame.editRect;
    in.highlights = PitchHighlightTable;
    in.alpha = frame.validTrack || (MidiLearnMode != 0 && MidiLearnPitch >= 0) ? 0xFFu : 0x80u;
    in.dragOrPlaying = DragAction != 0 || frame.currentPlaying;
    in.clock100ths = frame.clock100ths;
    return in;
}

// In the frequency display with the keyboard shown: the strip's background from the pitch area's top to
// the bottom strip, ending 16 points before the main area; alpha 0xff with a current track, else 0x80.
void KeyboardBackground(FrameState& frame) {
    if (ShowKeyboard == 0 || EditMode != kEditModeUnpitched) return;
    const uint32_t alpha = frame.validTrack ? 0xFFu : 0x80u;
    const Rect32 strip{ViewTopMargin, KeyboardStripRect.left, BottomStripRect.top, frame.mainAreaLeft - 16};
    if (strip.bottom <= strip.top || strip.right <= strip.left) return;
    GLFillRect(&frame.vertexCount, &strip, (alpha << 24) | (kEditorBackgroundArgb & 0x00FFFFFFu));
}

// In the frequency display with the keyboard shown: each frequency guide's value in the strip beside
// its line ("%.0fHz", from 1000 Hz on "%.1fkH" of the kilohertz), brighter for the strong lines.
void FrequencyLabels(FrameState& frame) {
    if (ShowKeyboard == 0 || EditMode != kEditModeUnpitched) return;
    std::array<GuideLine, kMaxGuideLines> lines{};
    const float step = FrequencyGuideStep(ShowSemitoneGuides != 0, ViewFreqRange[1] - ViewFreqRange[0]);
    const int32_t n = FrequencyGuideLines(step, ViewFreqRange[0], ViewFreqRange[1], ShowOctaveGuides != 0,
                                          lines.data(), kMaxGuideLines);
    for (int32_t i = 0; i < n; ++i) {
        const float value = lines[i].value;
        char text[32];
        if (value >= 1000.0f) {
            std::snprintf(text, sizeof(text), "%.1fkH", static_cast<double>(value / 1000.0f));
        } else {
            std::snprintf(text, sizeof(text), "%.0fHz", static_cast<double>(value));
        }
        char16_t label[32] = {};
        for (size_t c = 0; c + 1 < std::size(label) && text[c] != '\0'; ++c) label[c] = static_cast<char16_t>(text[c]);
        const int32_t y = static_cast<int32_t>(GuideY(value));
        Rect32 rect{y - 8, KeyboardStripRect.left, y + 8, frame.mainAreaLeft - 18};
        const uint32_t alpha = lines[i].strong ? 0xA0u : 0x64u;
        GLDrawText(FontText10, label, &rect, 6, (alpha << 24) | 0x00FFFFFFu);
    }
}

void KeyboardStripShapes(FrameState& frame) {
    if (ShowKeyboard == 0 || EditMode == kEditModeUnpitched) return;
    DrawKeyboardStrip(KeyboardInputs(frame), &frame.vertexCount, 1);
}

// The lit keys' names, and while MIDI learn is on what each key places, beside the keyboard.
void KeyboardStripLabels(FrameState& frame) {
    if (EditMode == kEditModeUnpitched) return;
    const Rect32 beside{frame.editRect.top, MainAreaLeftX + 4, frame.editRect.bottom, frame.editRect.right};
    DrawKeyAssignmentLabels(frameAxis, beside);
    if (ShowKeyboard == 0) return;
    DrawKeyboardStrip(KeyboardInputs(frame), nullptr, 2);
}

void EditLockTries(FrameState& frame) {
    frame.editLockHeld = false;
    for (int32_t waited = 0; waited < kEditLockBudgetMs; waited += kEditLockWaitMs) {
        if (WaitForMutex(&EditMutex, kEditLockWaitMs) == 0) {
            if (RenderCacheMutex != nullptr) WaitForMutex(&RenderCacheMutex, kWaitForever);
            frame.editLockHeld = true;
            return;
        }
        frame.progress = TakeProgressSnapshot();
        if (frame.progress.percent >= 0) return;
    }
}

void ReleaseEditLock(FrameState& frame) {
    if (!frame.editLockHeld) return;
    EditUnlock();
    frame.editLockHeld = false;
}

// The ruler strip's rectangle: from the view's height minus the bottom margin down by the margin, from
// the editing rectangle's left to the main area's right edge.
Rect32 RulerStrip(const FrameState& frame) {
    const int32_t top = MainViewRect.bottom - kViewBottomMargin;
    return Rect32{top, frame.editRect.left, top + kViewBottomMargin, frame.editRect.right};
}

void RulerStripFill(FrameState& frame) {
    const Rect32 strip = RulerStrip(frame);
    GLFillRect(&frame.vertexCount, &strip, kEditorBackgroundArgb);
}

// Above the panels the view's background across the whole width; under it the black strip of docked
// script windows to the main area's right edge and under that a black band of 42 points behind the
// rulers from the editing rectangle's left edge; and the ruler strip's part left of the main area.
void TopStrips(FrameState& frame) {
    const int32_t panelsTop = MainViewRect.top + PanelsTop();
    const Rect32 top{MainViewRect.top, MainViewRect.left, panelsTop, MainViewRect.right};
    GLFillRect(&frame.vertexCount, &top, kEditorBackgroundArgb);
    const Rect32 dock{panelsTop, MainViewRect.left, panelsTop + static_cast<int32_t>(DockAreaHeight), frame.editRect.right};
    if (dock.bottom > dock.top && dock.right > dock.left) GLFillRect(&frame.vertexCount, &dock, 0xFF000000);
    const Rect32 band{dock.bottom, frame.editRect.left - 1, dock.bottom + 42, frame.editRect.right};
    GLFillRect(&frame.vertexCount, &band, 0xFF000000);
    Rect32 rulerLeft = RulerStrip(frame);
    rulerLeft.right = frame.mainAreaLeft;
    if (rulerLeft.right > rulerLeft.left) GLFillRect(&frame.vertexCount, &rulerLeft, kEditorBackgroundArgb);
}

// The side-panel mutex ranks before the documents lock that a frame may hold: the frame's entry takes it
// first (DrawViewContents), so here it is taken once more; when the order forbids it (a caller holds a
// later lock) the panels are left out of this frame.
bool TakeSidePanels(int32_t timeoutMs) {
    return MutexOrderAllows(&SidePanelsMutex) && WaitForMutex(&SidePanelsMutex, timeoutMs) == 0;
}

void PanelLocks(FrameState& frame) {
    frame.sidePanelHeld = TakeSidePanels(kSidePanelWaitMs);
    frame.fepListHeld = WaitForMutex(&FepListMutex, kFepListWaitMs) == 0;
}

void MenuPanelLock(FrameState& frame) { frame.sidePanelHeld = TakeSidePanels(kMenuSidePanelWaitMs); }

void SidePanelShapes(FrameState& frame) { DrawSidePanels(frame, 1); }

// The textures over the uploaded shapes: the side panels' (with the side-panel mutex), then the menu
// bar's buttons.
void OverlayTextures(FrameState& frame) {
    if (frame.sidePanelHeld) DrawSidePanels(frame, 0);
    MenuBarTexturesStep(frame);
}

void SidePanelTexts(FrameState& frame) {
    MenuBarTextsStep(frame);
    if (frame.sidePanelHeld) DrawInteractiveHelp(frame.clock100ths);
    if (frame.sidePanelHeld) DrawSidePanels(frame, 2);
}

// The loop lines, the grid across the bar ruler band, the selection's marks and the loop section, over
// the notes; the loop drawings only while the frame holds the FepList mutex.
void TimeSelectionShapes(FrameState& frame) {
    if (frame.fepListHeld) CurrentFepTimeRange(&CutTimeRange[0], &CutTimeRange[1]);
    const int32_t viewHeight = MainViewRect.bottom - MainViewRect.top;
    const double pixelsPerSecond = static_cast<double>(ViewZoomX) * 32.0;
    const int32_t pitchHeight = frameAxis.height;
    if (frame.fepListHeld) {
        DrawLoopRange(&frame.vertexCount, pixelsPerSecond, viewHeight, MainViewRect, frame.editRect, pitchHeight, 1);
    }
    DrawTimeGrid(&frame.vertexCount, viewHeight, MainViewRect, pitchHeight, false, true, pixelsPerSecond);
    DrawSelectionOverlay(&frame.vertexCount, pixelsPerSecond, viewHeight, MainViewRect, pitchHeight,
                         frame.currentPlaying, frame.preview, frame.selectionCopied ? &frame.selectionCopy : nullptr,
                         RubberBandPercussionBand != 0);
    if (frame.fepListHeld) {
        DrawLoopRange(&frame.vertexCount, pixelsPerSecond, viewHeight, MainViewRect, frame.editRect, pitchHeight, 0);
    }
}

// The scroll bars with their overview marks, then the time-guide ticks over everything before.
void ScrollBarsAndTicks(FrameState& frame) {
    DrawScrollBars(frame);
    if (!frame.validTrack) return;
    DrawTimeGrid(&frame.vertexCount, MainViewRect.bottom - MainViewRect.top, MainViewRect, frameAxis.height, true,
                 false, static_cast<double>(ViewZoomX) * 32.0);
}

// The overlay pass of the temporal effects and the chord track: the labels the notes pass queued (effect
// boxes, lanes, note groups), then the chord names and box texts.
void TemporalOverlay(FrameState& frame) {
    if (!frame.validTrack) return;
    const double pixelsPerSecond = static_cast<double>(ViewZoomX) * 32.0;
    const double viewStart = ViewScrollX / pixelsPerSecond;
    const double viewEnd = viewStart + (MainViewRect.right - MainViewRect.left) / pixelsPerSecond;
    DrawTemporalEffects(&frame.vertexCount, 2, MainViewRect.bottom - MainViewRect.top, frameAxis.height, MainViewRect,
                        frame.editRect, 0, -1, pixelsPerSecond);
    ClearEffectLabels();
    DrawChordTrack(&frame.vertexCount, 2, MainViewRect.bottom - MainViewRect.top, frameAxis.height, MainViewRect,
                   frame.editRect, 0, -1, pixelsPerSecond, viewStart, viewEnd);
}

// The rulers' texts, over everything the shape phase drew.
void Rulers(FrameState& frame) {
    if (!frame.validTrack || frame.progress.currentUp()) return;
    DrawRulers(MainViewRect.bottom - MainViewRect.top, MainViewRect, frame.editRect, frameAxis.height,
               static_cast<double>(ViewZoomX) * 32.0, 1.0f);
}

void Upload(FrameState& frame) {
    frame.uploaded = GLUploadVertices(GuiVertexBatch.get(), frame.vertexCount);
}

void Clear(FrameState& /*frame*/) { GLClearFrame(); }

void DrawVertices(FrameState& frame) { GLDrawVertices(frame.vertexCount); }

// The particles live in the main view's own coordinates: its top-left corner at 0, 0.
Rect32 ParticleViewRect() {
    return Rect32{0, 0, MainViewRect.bottom - MainViewRect.top, MainViewRect.right - MainViewRect.left};
}

void AdvanceParticles(FrameState& /*frame*/) { UpdateParticles(ParticleViewRect()); }

// The view turns a page when the play cursor (a hundredth of a second on) leaves it, up to the end of
// what plays (the track's end when the playback has none). The frame decides when this runs.
void FollowPlayback(FrameState& /*frame*/) {
    const float end =
        PlaybackEndPosition == kPlaybackNoEnd ? -1.0f : static_cast<float>(PlaybackEndPosition) / 100.0f + 0.01f;
    ScrollToTime(1, 0, 1, static_cast<float>(PlayCursorTime) / 100.0f + 0.01f, end);
}

void DrawParticleSprites(FrameState& /*frame*/) {
    DrawParticles(static_cast<float>(ParticleViewRect().bottom));
}

void ReleasePanelLocks(FrameState& frame) {
    if (frame.fepListHeld) ReleaseMutex(&FepListMutex);
    if (frame.sidePanelHeld) ReleaseMutex(&SidePanelsMutex);
    frame.fepListHeld = false;
    frame.sidePanelHeld = false;
}

// MIDI learn's key overlay in the keyboard's colours.
void LiveInputHighlights(FrameState& /*frame*/) { DrawKeyAssignmentColours(PitchHighlightTable); }

void DiscardGLErrors(FrameState& /*frame*/) {
    for (int32_t i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

// The built-in step of each id. These draw nothing: the loop-drop area (it is collapsed, with no height),
// the time-selection layer's lower pass (kFrameTimeSelectionShapes draws the layer), live input's shapes
// and overlay (live input shows in the keyboard's highlights only) and the window-border hint (the
// window manager draws the window's frame).
constexpr std::array<FrameStep, kFrameStepCount> kBuiltInSteps = [] {
    std::array<FrameStep, kFrameStepCount> steps{};
    steps.fill(NothingDrawn);
    steps[kFrameSelectContextSet] = SelectContextSet;
    steps[kFrameRelayout] = Relayout;
    steps[kFrameViewport] = Viewport;
    steps[kFrameMenuPanelLock] = MenuPanelLock;
    steps[kFramePopupBackground] = PopupBackgroundStep;
    steps[kFramePopupItems] = PopupItemsStep;
    steps[kFrameMenuDropDown] = MenuDropDownStep;
    steps[kFrameMenuDropDownTexts] = MenuDropDownTextsStep;
    steps[kFrameMenuBarStates] = MenuBarStatesStep;
    steps[kFrameMenuBarShapes] = MenuBarShapesStep;
    steps[kFrameGridOverlay] = OverlayTextures;
    steps[kFrameLayoutKeyboardStrip] = LayoutKeyboardStripStep;
    steps[kFrameKeyboardStrip] = KeyboardStripShapes;
    steps[kFrameKeyboardLabels] = KeyboardStripLabels;
    steps[kFrameKeyboardBackground] = KeyboardBackground;
    steps[kFrameFrequencyLabels] = FrequencyLabels;
    steps[kFrameBackgroundImage] = DrawBackgroundImage;
    steps[kFrameOpenOrDropImages] = DrawOpenOrDropImages;
    steps[kFrameCreditsImage] = DrawCreditsImage;
    steps[kFramePitchAxis] = PitchAxisStep;
    steps[kFrameGuides] = Guides;
    steps[kFrameSmoothSteps] = SmoothSteps;
    steps[kFrameNoteLayers] = NoteLayers;
    steps[kFrameLiveInputHighlights] = LiveInputHighlights;
    steps[kFrameEditLock] = EditLockTries;
    steps[kFrameRulerStripFill] = RulerStripFill;
    steps[kFrameReleaseEditLock] = ReleaseEditLock;
    steps[kFrameProgressBand] = DrawProgressBand;
    steps[kFrameTopStrips] = TopStrips;
    steps[kFramePanelLocks] = PanelLocks;
    steps[kFrameTimeSelectionShapes] = TimeSelectionShapes;
    steps[kFrameSidePanelShapes] = SidePanelShapes;
    steps[kFrameHoverHelp] = SidePanelTexts;
    steps[kFrameScrollBars] = ScrollBarsAndTicks;
    steps[kFrameRuler] = Rulers;
    steps[kFrameTemporalOverlay] = TemporalOverlay;
    steps[kFrameUpload] = Upload;
    steps[kFrameClear] = Clear;
    steps[kFrameDrawVertices] = DrawVertices;
    steps[kFrameUpdateParticles] = AdvanceParticles;
    steps[kFrameFollowPlayback] = FollowPlayback;
    steps[kFrameDrawParticles] = DrawParticleSprites;
    steps[kFrameStatusReadout] = DrawStatusReadouts;
    steps[kFrameProgressText] = DrawProgressText;
    steps[kFrameCreditsText] = DrawCreditsText;
    steps[kFrameReleasePanelLocks] = ReleasePanelLocks;
    steps[kFrameDiscardGLErrors] = DiscardGLErrors;
    return steps;
}();

std::array<FrameStep, kFrameStepCount> installedSteps = kBuiltInSteps;

}  // namespace

FrameStep SetFrameStep(FrameStepId id, FrameStep step) {
    const FrameStep previous = installedSteps[id];
    installedSteps[id] = step != nullptr ? step : kBuiltInSteps[id];
    return previous;
}

void RunFrameStep(FrameStepId id, FrameState& frame) {
    frame.step = id;
    installedSteps[id](frame);
}
