// Steps around a Fep of the mix (see road_fep_steps.h).
#include "roads/road_fep_steps.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "support/wait_until.h"

namespace fs = std::filesystem;

bool ConfirmFepOptions(const KorvoSession& korvo) {
    const RoadWindow options = korvo.WaitForWindow("Fep Options", 60.0);
    if (options == 0) return false;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    if (!RoadWindowFrame(options, &x, &y, &width, &height)) return false;
    RoadPointTo(options, width / 2, height / 2);
    if (!WaitUntil(10.0, [&] { return RoadHasKeyboard(options); })) return false;
    RoadKey("Return");
    return WaitUntil(30.0, [&] { return !korvo.Shows("Fep Options"); });
}

NotesArea NotesAreaOf(const RoadPicture& picture) {
    // In the 960 x 685 frame the keyboard strip ends near x 270 and the right-hand panels start near 750;
    // the notes run from below the transport strip (y 45) to above the ruler (y 625).
    return NotesArea{picture.width * 285 / 960, picture.height * 45 / 685, picture.width * 720 / 960,
                     picture.height * 620 / 685};
}

bool IsNoteColour(uint32_t pixel) {
    const int r = static_cast<int>(pixel >> 16 & 0xFF);
    const int g = static_cast<int>(pixel >> 8 & 0xFF);
    const int b = static_cast<int>(pixel & 0xFF);
    const int high = std::max({r, g, b});
    const int low = std::min({r, g, b});
    return high > 90 && high - low > 40;
}

int ColouredNotePixels(const RoadPicture& picture) {
    if (picture.width == 0) return 0;
    const NotesArea area = NotesAreaOf(picture);
    int coloured = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            coloured += IsNoteColour(picture.At(x, y));
        }
    }
    return coloured;
}

namespace {

// Coloured pixels of the notes area outside the rectangle where an empty view shows its images.
int ColouredPixelsAwayFromEmptyViewImages(const RoadPicture& picture) {
    if (picture.width == 0) return 0;
    const NotesArea area = NotesAreaOf(picture);
    const int imagesLeft = picture.width * 400 / 960;
    const int imagesRight = picture.width * 625 / 960;
    const int imagesTop = picture.height * 290 / 685;
    const int imagesBottom = picture.height * 385 / 685;
    int coloured = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        const bool besideImages = y >= imagesTop && y < imagesBottom;
        for (int x = area.left; x < area.right; ++x) {
            if (besideImages && x >= imagesLeft && x < imagesRight) continue;
            coloured += IsNoteColour(picture.At(x, y));
        }
    }
    return coloured;
}

}  // namespace

bool WaitForNotesShown(const KorvoSession& korvo, double seconds) {
    // A few hundred pixels: more than a stray cursor or marker, fewer than one short note ribbon.
    return WaitUntil(seconds,
                     [&] { return ColouredPixelsAwayFromEmptyViewImages(GrabRoadWindow(korvo.MainWindow())) > 300; });
}

fs::path FepFileFor(const KorvoSession& korvo, const fs::path& source) {
    return korvo.Documents() / "Korvo/Feps" / (source.stem().string() + ".fep");
}

std::string WhatIsWrongWithTheFep(const SavedProject& saved, const FixtureMix& mix) {
    std::ostringstream wrong;
    if (!saved.isRead) return "the saved Fep could not be read back";
    if (saved.notes.empty()) return "the saved Fep holds no notes";
    for (const SavedNote& note : saved.notes) {
        if (std::find(saved.layerIds.begin(), saved.layerIds.end(), note.layerId) == saved.layerIds.end()) {
            wrong << "a note at " << note.startSeconds << " s sits on layer " << note.layerId
                  << ", which the Fep does not list; ";
            break;
        }
    }
    // The analysis splits, merges and sometimes flags notes as percussion, so not every written note
    // comes back whole; at least half must be heard near their time and pitch.
    int found = 0;
    for (const MixNote& written : mix.notes) {
        const bool heard = std::any_of(saved.notes.begin(), saved.notes.end(), [&](const SavedNote& note) {
            return !note.isPercussion && std::fabs(note.startSeconds - written.startSeconds) < 0.15 &&
                   std::fabs(note.pitch - static_cast<float>(written.pitch)) < 0.6f;
        });
        found += heard;
    }
    if (found * 2 < static_cast<int>(mix.notes.size())) {
        wrong << "only " << found << " of the mix's " << mix.notes.size() << " notes were found at their pitch; ";
    }
    const long inside = std::count_if(saved.barLineSeconds.begin(), saved.barLineSeconds.end(),
                                      [&](float at) { return at > 0.0f && at < mix.seconds; });
    // Four bars of 4/4: at least three bar lines fall inside the recording whatever tempo is detected.
    if (inside < 3) wrong << "only " << inside << " bar lines lie inside the Fep; ";
    // The mix's bars last 2 s (four beats at 120 a minute): the lines inside it fall on its downbeats.
    constexpr double kMixBarSeconds = 2.0;
    for (const float at : saved.barLineSeconds) {
        if (!(at > 0.0f && at < mix.seconds)) continue;
        const double off = std::fabs(at - kMixBarSeconds * std::round(at / kMixBarSeconds));
        if (off > 0.08) {
            wrong << "a bar line at " << at << " s lies " << off << " s off the mix's downbeats; ";
            break;
        }
    }
    return wrong.str();
}
