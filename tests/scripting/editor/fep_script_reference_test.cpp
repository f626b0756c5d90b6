// The FepScript reference and the information window's placement: reference lines to keys,
// signatures and remarks (objects, members, separators, quotes, long lines, the header), lookups of
// completion items in the shipped "FepScript Reference.csv", the completion lists, and where the
// window goes for a hovered word or a completion list near the screen's edges.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scripting/editor/fep_script_reference.h"

namespace {

// The parser needs this line to come first: the case without it expects no entries at all. It also
// gives the order of the six fields that the rows below fill in.
constexpr const char* kHeader = "Object,Kind,Member,Arguments,Returns,Remarks\n";

// Puts the key, signature and remarks of each entry on one line, so a whole parse can be compared
// with a single literal, including the order and number of entries.
std::string Describe(const std::vector<FepScriptReferenceEntry>& entries) {
    std::string text;
    for (const FepScriptReferenceEntry& entry : entries) text += entry.key + " | " + entry.signature + " | " + entry.remarks + "\n";
    return text;
}

TEST(FepScriptReference, ReadsObjectsMembersAndRemarksFromTheLines) {
    struct Case {
        const char* name;
        bool header;
        const char* lines;
        const char* entries;
    };
    // Keys start with "quendal." and signatures with "korvo."; arguments such as (value) stay in
    // the signature and are left out of the key. An object row without remarks gives no entry of
    // its own but names the object for the member rows after it. Rows named korvo or quendal stand
    // for the module, whose key is quendal.Quendal. In the 17-field row, five fields come before
    // a, so a is the sixth and the rest are dropped.
    const Case cases[] = {
        {"an object row then a member row", true, "Note,,,,,\n,,pitch(value),,,The pitch of the note.\n",
         "quendal.Note.pitch | korvo.Note.pitch(value) | The pitch of the note.\n"},
        {"an object name after a member row is a member row", true, "Note,,,,,\n,,pitch,,,P\nFep,,,,,Something\n",
         "quendal.Note.pitch | korvo.Note.pitch | P\nquendal.Note | korvo.Note | Something\n"},
        {"an empty line ends the object", true, "Note,,,,,A note.\n,,,,,\n,,orphan,,,O\nBar,,,,,A bar.\n",
         "quendal.Note | korvo.Note | A note.\nquendal.Bar | korvo.Bar | A bar.\n"},
        {"doubled quotes disappear", true, "Note,,,,,\n,,name,,,\"Say \"\"hi\"\", then, go\"\n",
         "quendal.Note.name | korvo.Note.name | Say hi, then, go\n"},
        {"a 17-field line keeps its sixth field", true, "Note,,,,,\n,,x,,,a,b,c,d,e,f,g,h,i,j,k,l\n",
         "quendal.Note.x | korvo.Note.x | a\n"},
        {"a line of five fields is skipped", true, "Note,,,,\nBar,,,,,A bar.\n", "quendal.Bar | korvo.Bar | A bar.\n"},
        {"no header, no entries", false, "Note,,,,,\n,,pitch,,,P\n", ""},
        {"carriage returns end lines", true, "Note,,,,,\r\n,,pitch,,,P\r\n", "quendal.Note.pitch | korvo.Note.pitch | P\n"},
        {"the module's own members", true, "korvo,,,,,The module.\n,,midi_number(n),,,From a number.\n",
         "quendal.Quendal | korvo | The module.\nquendal.Quendal.midi_number | korvo.midi_number(n) | From a number.\n"},
        {"members of the object quendal", true, "quendal,,,,,\n,,frequency(hz),,,From hertz.\n",
         "quendal.Quendal.frequency | korvo.frequency(hz) | From hertz.\n"},
    };
    for (const Case& entry : cases) {
        const std::string text = std::string(entry.header ? kHeader : "") + entry.lines;
        EXPECT_EQ(Describe(ParseFepScriptReference(text)), entry.entries) << entry.name;
    }
}

TEST(FepScriptReference, ALineIsCutAt4095Bytes) {
    const std::string remarks(5000, 'r');
    const std::vector<FepScriptReferenceEntry> entries = ParseFepScriptReference(std::string(kHeader) + "Note,,,,," + remarks + "\n");
    ASSERT_EQ(entries.size(), 1u);
    // The cut counts the whole line: "Note,,,,," takes 9 of the 4095 bytes, which leaves 4086 for
    // the remarks. The part that was cut off does not turn into a second entry.
    EXPECT_EQ(entries[0].remarks.size(), 4095u - 9u) << "a long line was not cut at the reader's line capacity";
}

TEST(FepScriptReference, LooksCompletionItemsUpByTheirFullNames) {
    // The first argument holds the shown items, separated by byte 1; the second holds their full
    // names in the same order, each ended by a zero byte. The literal is split after "Pitch\x01"
    // because a hex escape takes in every hex digit that follows, and the f of frequency is one.
    SetCompletionLists("Pitch\x01" "frequency\x01" "print(\xe2\x80\xa6)\x01midi_number(value=)",
                       "quendal.Pitch\0quendal.Pitch.frequency\0builtins.print\0quendal.midi_number\0");
    EXPECT_EQ(CompletionCountOf(), 4);
    EXPECT_EQ(CompletionIndexOf("print(\xe2\x80\xa6)"), 2);
    EXPECT_EQ(CompletionIndexOf("print"), -1) << "an item was found by a part of its text";
    // A search by word compares the identifier before the bracket as a whole, so midi_number finds
    // midi_number(value=) while midi finds nothing.
    EXPECT_EQ(CompletionIndexOfWord("midi_number"), 3) << "an item was not found by its leading identifier";
    EXPECT_EQ(CompletionIndexOfWord("midi"), -1);
    EXPECT_STREQ(CompletionNameAt(1), "quendal.Pitch.frequency");
    // The four items have indexes 0 to 3, so 4 is the first one past the end and gives null.
    EXPECT_EQ(CompletionNameAt(4), nullptr);
    bool isApi = true;
    std::string signature;
    const char* remarks = LoadFepScriptReference(1, &isApi, &signature);
    ASSERT_NE(remarks, nullptr) << "an attribute of the shipped reference was not found";
    EXPECT_TRUE(isApi);
    EXPECT_EQ(signature, "korvo.Pitch.frequency");
    EXPECT_NE(std::string(remarks).find("Hz"), std::string::npos) << remarks;
    remarks = LoadFepScriptReference(2, &isApi, &signature);
    EXPECT_EQ(remarks, nullptr) << "a name outside the scripting module got a description";
    // The call before left isApi true, so finding it false shows that it is written even when
    // there is no description to return.
    EXPECT_FALSE(isApi);
}

TEST(InfoWindowPlacement, GoesAboveOrBelowTheAnchorAndTheCompletionList) {
    // A view from (100, 50) on the screen, lines 16 high, usable down to 1177.
    struct Case {
        const char* name;
        bool list;
        int32_t x, y, count, lines;
        int32_t viewRight, viewBottom;
        bool show;
        int32_t left, topOffset, width, height;
    };
    // For a hovered word the expected left is 100 + 40 - 2 = 138, and the width 700 - 138 - 16 =
    // 546. The height is 21 per line plus 1: 43 for two lines, 64 for three. Offsets count from
    // the view's top: 20 + 16 + 1 = 37 below the line, 400 - 43 = 357 above it. At y 20 a window
    // of 43 does not fit above. In the narrow view the left is 200 - 144 = 56.
    const Case cases[] = {
        {"hovered word near the top goes below", false, 40, 20, 0, 2, 700, 1050, true, 138, 37, 546, 43},
        {"hovered word lower down goes above", false, 40, 400, 0, 2, 700, 1050, true, 138, 357, 546, 43},
        {"a list of 20 with 5 rows near the screen's bottom goes above the list", true, 40, 1010, 20, 3, 700, 1050, true,
         138, 831, 546, 64},
        {"a list near the top goes under the list", true, 40, 20, 20, 3, 700, 1050, true, 138, 145, 546, 64},
        {"a narrow view starts 144 from its right edge", false, 40, 400, 0, 2, 200, 1050, true, 56, 357, 128, 43},
        {"a view too short for a line below shows nothing", false, 40, 10, 0, 2, 700, 100, false, 138, 27, 546, 7},
    };
    for (const Case& entry : cases) {
        InfoPlacementInput input{};
        input.viewTop = 50;
        input.viewLeft = 100;
        input.viewBottom = entry.viewBottom;
        input.viewRight = entry.viewRight;
        input.limit = 1177;
        input.completionShowing = entry.list;
        input.anchorX = entry.x;
        input.anchorY = entry.y;
        input.lineHeight = 16;
        input.completionCount = entry.count;
        input.completionMaxHeight = 5;
        // A line count given here is used as it is: "text" is a single line, yet the cases expect
        // the height of two or three.
        input.lines = entry.lines;
        const InfoPlacement placement = PlaceInfoWindowAt("text", nullptr, input);
        EXPECT_EQ(placement.show, entry.show) << entry.name;
        EXPECT_EQ(placement.x, entry.left) << entry.name;
        EXPECT_EQ(placement.topOffset, entry.topOffset) << entry.name;
        EXPECT_EQ(placement.width, entry.width) << entry.name;
        EXPECT_EQ(placement.height, entry.height) << entry.name;
    }
}

TEST(InfoWindowPlacement, CountsLinesFromTheTextAndCapsThemWhileAListShows) {
    // Value initialization leaves lines at 0, which makes the placement count them from the text,
    // and leaves completionShowing false for the first check.
    InfoPlacementInput input{};
    input.viewTop = 0;
    input.viewLeft = 0;
    input.viewBottom = 2000;
    input.viewRight = 800;
    input.limit = 4000;
    input.anchorY = 20;
    input.lineHeight = 16;
    // Two lines of text and one for the signature make 3.
    EXPECT_EQ(PlaceInfoWindowAt("one\ntwo", "sig", input).lines, 3) << "a signature line was not counted";
    std::string tall;
    for (int index = 0; index < 20; ++index) tall += "line\n";
    input.completionShowing = true;
    input.completionCount = 2;
    input.completionMaxHeight = 5;
    // Twenty lines of text are far more than 8, and the view is 2000 high, so it is the list being
    // open that limits the window here and not a lack of room.
    const InfoPlacement placement = PlaceInfoWindowAt(tall.c_str(), nullptr, input);
    EXPECT_EQ(placement.maxLines, 8);
    EXPECT_EQ(placement.lines, 8) << "the window beside a completion list was not held to 8 lines";
}

}  // namespace
