// Road 3: editing notes as a user does. On the mix's Fep opened from the command line, a click selects a note,
// a drag of its ribbon then moves it later in time and Up moves it a semitone higher; a click selects another
// note and Delete removes it; Ctrl+Z brings it back and Ctrl+Y removes it again; Ctrl+S saves. The saved
// project, read back with the program's own reader and set against the Fep as first saved, must show
// exactly those changes: one note fewer, one note a semitone up and later by the same amount at both
// ends, every other note as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "roads/road_fep_steps.h"
#include "roads/road_fepped_mix.h"
#include "roads/road_fixture_mix.h"
#include "roads/road_korvo.h"
#include "roads/road_saved_project.h"
#include "support/wait_until.h"

namespace fs = std::filesystem;

namespace {

// SDL counts a press as a second click when it comes within 500 ms and 32 pixels of the last one.
constexpr int kDoubleClickRadius = 32;
constexpr std::chrono::milliseconds kDoubleClickTime{600};

// A point in window coordinates.
struct Spot {
    int x = -1;
    int y = -1;
};

// The middle of the longest run of note colour on the rows of the notes area between top and bottom
// (a note ribbon), at the middle of the ribbon's height there; x -1 when there is none.
Spot RibbonBetween(const RoadPicture& picture, int top, int bottom) {
    const NotesArea area = NotesAreaOf(picture);
    Spot best;
    int bestLength = 0;
    for (int y = std::max(top, area.top); y < std::min(bottom, area.bottom); ++y) {
        for (int x = area.left; x < area.right;) {
            if (!IsNoteColour(picture.At(x, y))) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < area.right && IsNoteColour(picture.At(x, y))) ++x;
            if (x - start > bestLength) {
                bestLength = x - start;
                best = Spot{(start + x) / 2, y};
            }
        }
    }
    if (best.x < 0) return best;
    int low = best.y;
    int high = best.y;
    while (low > area.top && IsNoteColour(picture.At(best.x, low - 1))) --low;
    while (high + 1 < area.bottom && IsNoteColour(picture.At(best.x, high + 1))) ++high;
    return Spot{best.x, (low + high) / 2};
}

// Whether a note ribbon shows at the spot: a bright colour over most of the row around it, where the
// notes area is dark (a selected note is drawn pale, and a play line crossing the ribbon covers a
// column or two of it).
bool RibbonShownAt(const RoadPicture& picture, Spot spot) {
    int bright = 0;
    int looked = 0;
    for (int x = std::max(0, spot.x - 6); x <= std::min(picture.width - 1, spot.x + 6); ++x) {
        const uint32_t pixel = picture.At(x, spot.y);
        ++looked;
        bright += std::max({pixel >> 16 & 0xFF, pixel >> 8 & 0xFF, pixel & 0xFF}) > 90;
    }
    return bright * 2 > looked;
}

// Waits until the spot shows a note ribbon (shown) or none: on a loaded machine an edit can take
// several frames far apart, and the notes area may stand still for a while between them.
bool WaitForRibbonAt(RoadWindow main, Spot spot, bool shown) {
    return WaitUntil(30.0, [&] { return RibbonShownAt(GrabRoadWindow(main), spot) == shown; });
}

// Waits until the main window's notes area looks different from before and then stays as it is (a
// clicked note plays, and its play line crosses it for a while); answers what it shows then.
RoadPicture WaitForChange(const KorvoSession& korvo, const RoadPicture& before, bool* changed) {
    RoadPicture now;
    const NotesArea area = NotesAreaOf(before);
    const auto differ = [&](const RoadPicture& a, const RoadPicture& b) {
        return a.width != b.width || a.height != b.height ||
               a.DifferingPixels(b, area.left, area.top, area.right, area.bottom) > 0;
    };
    *changed = WaitUntil(10.0, [&] { return differ(now = GrabRoadWindow(korvo.MainWindow()), before); });
    // Settled: the notes area has not changed for a fifth of a second (two equal pictures in a row can
    // fall between the frames of one edit).
    RoadPicture previous = now;
    auto stillSince = std::chrono::steady_clock::now();
    *changed = *changed && WaitUntil(10.0, [&] {
        now = GrabRoadWindow(korvo.MainWindow());
        if (differ(now, previous)) stillSince = std::chrono::steady_clock::now();
        previous = now;
        return std::chrono::steady_clock::now() - stillSince >= std::chrono::milliseconds(200);
    }) && differ(now, before);
    return now;
}

bool SameNote(const SavedNote& a, const SavedNote& b) {
    return std::fabs(a.startSeconds - b.startSeconds) < 1e-3f && std::fabs(a.endSeconds - b.endSeconds) < 1e-3f &&
           std::fabs(a.pitch - b.pitch) < 1e-3f && a.layerId == b.layerId;
}

// The notes of from that have no equal in to (each note of to answers for one of from at most).
std::vector<SavedNote> NotesNotIn(const std::vector<SavedNote>& from, const std::vector<SavedNote>& to) {
    std::vector<bool> used(to.size(), false);
    std::vector<SavedNote> missing;
    for (const SavedNote& note : from) {
        bool found = false;
        for (size_t i = 0; i < to.size() && !found; ++i) {
            if (!used[i] && SameNote(note, to[i])) found = used[i] = true;
        }
        if (!found) missing.push_back(note);
    }
    return missing;
}

std::string Describe(const std::vector<SavedNote>& notes) {
    std::string text;
    for (const SavedNote& note : notes) {
        text += " [" + std::to_string(note.startSeconds) + " .. " + std::to_string(note.endSeconds) + " s, pitch " +
                std::to_string(note.pitch) + ", layer " + std::to_string(note.layerId) + "]";
    }
    return text;
}

TEST(EditRoad, TheSavedProjectShowsExactlyTheEdits) {
    std::string why;
    if (!RoadDisplayReady(&why)) GTEST_SKIP() << why;
    const FixtureMix& mix = RoadFixtureMix(&why);
    ASSERT_FALSE(mix.wave.empty()) << why;

    const std::unique_ptr<KorvoSession> session = StartOnTheMixFepped("road_edit", mix, &why);
    ASSERT_NE(session, nullptr) << why;
    KorvoSession& korvo = *session;
    const fs::path fep = FepFileFor(korvo, mix.wave);
    SavedProject original;
    ASSERT_TRUE(WaitUntil(60.0, [&] { return (original = ReadSavedProject(fep)).isRead; }))
        << "no readable Fep file was saved: " << fep;
    const fs::file_time_type firstSaved = fs::last_write_time(fep);
    const RoadWindow main = korvo.MainWindow();
    bool changed = false;

    // The pointer rests on the upper half's longest ribbon until the help tells how to move the note;
    // a drag of it to the right selects the note and moves it later in time, and Up then moves it a
    // semitone higher.
    RoadPicture shown = GrabRoadWindow(main);
    const NotesArea area = NotesAreaOf(shown);
    const int middle = (area.top + area.bottom) / 2;
    const Spot first = RibbonBetween(shown, area.top, middle);
    ASSERT_GE(first.x, 0) << "no note ribbon in the upper half of the notes";
    const auto helpDiffers = [](const RoadPicture& now, const RoadPicture& before) {
        return now.DifferingPixels(before, 0, now.height * 470 / 685, now.width * 205 / 960, now.height * 600 / 685) > 0;
    };
    RoadPointTo(main, first.x - 100, first.y - 40);
    // Where this road fepped the mix itself, the pointer rests on a note already (where the Fep options
    // were confirmed) and the help tells how to move it: the help away from the notes is read once the
    // view has followed the pointer off that note.
    WaitUntil(1.0, [&] { return helpDiffers(GrabRoadWindow(main), shown); });
    const RoadPicture away = GrabRoadWindow(main);
    RoadPointTo(main, first.x, first.y);
    ASSERT_TRUE(WaitUntil(10.0, [&] { return helpDiffers(GrabRoadWindow(main), away); }))
        << "the help did not change with the pointer on a note";
    // A click selects the note first (and plays it); the drag then moves the selected note. A press
    // near the click and soon after it is a double click, so the hand presses for the drag on the
    // ribbon's other half, or waits out the double-click time when the ribbon is short.
    int left = first.x;
    while (left > 0 && IsNoteColour(shown.At(left - 1, first.y))) --left;
    const int reach = std::min(40, first.x - left - 4);
    const auto clicked = std::chrono::steady_clock::now();
    RoadClick(main, first.x - reach, first.y);
    shown = WaitForChange(korvo, shown, &changed);
    ASSERT_TRUE(changed) << "clicking the first note did not mark it selected";
    if (2 * reach <= kDoubleClickRadius) {
        WaitUntil(10.0, [&] { return std::chrono::steady_clock::now() - clicked > kDoubleClickTime; });
    }
    RoadDrag(main, first.x + reach, first.y, first.x + reach + 60, first.y, 80);
    shown = WaitForChange(korvo, shown, &changed);
    ASSERT_TRUE(changed) << "dragging the note did not move it";
    ASSERT_TRUE(korvo.KeyInMain("Up"));
    shown = WaitForChange(korvo, shown, &changed);
    ASSERT_TRUE(changed) << "Up did not move the selected note";

    // A click on the lower half's longest ribbon selects another note; Delete removes it, Ctrl+Z brings
    // it back, Ctrl+Y removes it again.
    const Spot second = RibbonBetween(shown, middle, area.bottom);
    ASSERT_GE(second.x, 0) << "no note ribbon in the lower half of the notes";
    RoadClick(main, second.x, second.y);
    shown = WaitForChange(korvo, shown, &changed);
    ASSERT_TRUE(changed) << "clicking the second note did not mark it selected";
    ASSERT_TRUE(RibbonShownAt(shown, second)) << "the clicked note is not where the road looks for it";
    // Each key's result is waited for where the user sees it, the note's place, before the picture is
    // taken as settled: a picture that stood still between two frames of the deletion would look like
    // the note brought back.
    ASSERT_TRUE(korvo.KeyInMain("Delete"));
    ASSERT_TRUE(WaitForRibbonAt(main, second, false)) << "Delete did not remove the note";
    shown = WaitForChange(korvo, shown, &changed);
    ASSERT_TRUE(changed) << "Delete did not remove the note";
    ASSERT_TRUE(korvo.KeyInMain("z", kRoadCtrl));
    ASSERT_TRUE(WaitForRibbonAt(main, second, true)) << "Ctrl+Z did not bring the deleted note back";
    shown = WaitForChange(korvo, shown, &changed);
    ASSERT_TRUE(changed) << "Ctrl+Z did not bring the deleted note back";
    ASSERT_TRUE(korvo.KeyInMain("y", kRoadCtrl));
    ASSERT_TRUE(WaitForRibbonAt(main, second, false)) << "Ctrl+Y did not remove the note again";
    shown = WaitForChange(korvo, shown, &changed);
    ASSERT_TRUE(changed) << "Ctrl+Y did not remove the note again";

    ASSERT_TRUE(korvo.KeyInMain("s", kRoadCtrl));
    SavedProject edited;
    ASSERT_TRUE(WaitUntil(60.0, [&] {
        std::error_code ignored;
        return fs::last_write_time(fep, ignored) != firstSaved && (edited = ReadSavedProject(fep)).isRead;
    })) << "Ctrl+S did not save the Fep again: " << korvo.Errors();

    const std::vector<SavedNote> gone = NotesNotIn(original.notes, edited.notes);
    const std::vector<SavedNote> added = NotesNotIn(edited.notes, original.notes);
    EXPECT_EQ(edited.notes.size() + 1, original.notes.size()) << "not exactly one note fewer was saved";
    ASSERT_EQ(gone.size(), 2u) << "the edits should change two notes; changed:" << Describe(gone);
    ASSERT_EQ(added.size(), 1u) << "the edits should leave one changed note; found:" << Describe(added);
    const SavedNote& moved = added[0];
    const bool movedFromOne = std::any_of(gone.begin(), gone.end(), [&](const SavedNote& was) {
        const float later = moved.startSeconds - was.startSeconds;
        return std::fabs(moved.pitch - (was.pitch + 1.0f)) < 1e-3f && later > 0.05f &&
               std::fabs((moved.endSeconds - was.endSeconds) - later) < 1e-3f && moved.layerId == was.layerId;
    });
    EXPECT_TRUE(movedFromOne) << "no note came out a semitone up and later by the same amount at both ends; gone:"
                              << Describe(gone) << " added:" << Describe(added);

    EXPECT_TRUE(korvo.Close()) << "closing the main window did not end the program";
    EXPECT_EQ(korvo.ExitCode(), 0) << "the program did not end cleanly: " << korvo.Errors();
}

}  // namespace
