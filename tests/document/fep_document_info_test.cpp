// A project file's headers stored into the FepList entry: a Fep keeps its name, video file name and
// tempo copies unless it has none (or the header's tempo is 0), a FepCut takes a non-empty name, its
// tags and its extra value, both split a 32-bit key set into the entry's two 16-bit fields, and a
// cut index past the FepCuts changes nothing.
#include <gtest/gtest.h>

#include <string>

#include "document/feps/fep_document_info.h"
#include "fep_owned_track_fixture.h"
#include "platform/wide_string.h"

namespace {

// Fixture with one Fep on track 0 and one FepCut on track 1, both already named and with tempos of
// their own, so that a header value that must not be taken would show.
class FepDocumentInfo : public FepOwnedTrackFixture {
protected:
    void SetUp() override {
        FepOwnedTrackFixture::SetUp();
        for (int32_t i = 0; i < 2; ++i) ASSERT_EQ(AddTrack(FixtureTrack{}), i);
        ASSERT_TRUE(MakeFepList(0, {1}));
        FepListEntry& entry = FepListEntries[0];
        WideCopy(entry.name, kFepNameCapacity, u"Song");
        entry.tempo = entry.tempoCopy = 100.0f;
        WideCopy(entry.cuts[0].name, kFepCutNameCapacity, u"Cut");
        entry.cuts[0].tempo = 90.0f;
    }
};

TEST_F(FepDocumentInfo, HeadersFillTheEntryAndItsFepCuts) {
    const FepListEntry& entry = FepListEntries[0];
    const FepCutEntry& cut = entry.cuts[0];

    // A cut index of -1 addresses the Fep itself. The start key set 0x00020001 splits into 1 (low
    // half) and 2 (high half), the end set into 4 and 8. The last two arguments are the two
    // tempos, judged separately: 0 keeps the first, 120 replaces the second.
    FepStoreDocumentInfo(0, -1, 0x00020001u, 0x00080004u, u"Other", 5, u"clip.mp4", 77, 61.5f, 0.0f, 120.0f);
    EXPECT_EQ(entry.duration, 61.5f);
    EXPECT_EQ(entry.startKey[0], 1) << "the low half of the start key set went to the wrong field";
    EXPECT_EQ(entry.startKey[1], 2) << "the high half of the start key set went to the wrong field";
    EXPECT_EQ(entry.endKey[0], 4);
    EXPECT_EQ(entry.endKey[1], 8);
    EXPECT_EQ(std::u16string(entry.name), u"Song") << "a header renamed a named Fep";
    EXPECT_EQ(entry.tempo, 100.0f) << "a header tempo of 0 replaced the Fep's tempo";
    EXPECT_EQ(entry.tempoCopy, 120.0f) << "the second tempo copy was not taken";
    EXPECT_EQ(std::u16string(entry.sourceCopyName), u"clip.mp4") << "a Fep without a video did not take its name";
    // The video name was empty before the first header and is set now, so this second one must
    // leave it alone.
    FepStoreDocumentInfo(0, -1, 0, 0, u"Other", 0, u"other.mp4", 0, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(std::u16string(entry.sourceCopyName), u"clip.mp4") << "a header replaced the Fep's video";

    // A terminator in the first place is what counts as having no name, and lets the next header
    // supply one. Its 200 characters are cut to 127.
    FepListEntries[0].name[0] = 0;
    const std::u16string longName(200, u'x');
    FepStoreDocumentInfo(0, -1, 0, 0, longName.c_str(), 0, nullptr, 0, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(std::u16string(entry.name), longName.substr(0, 127)) << "an unnamed Fep did not take 127 characters";

    // Cut index 0 sends the header to the FepCut. The extra value 0x123456789 needs 33 bits, so a
    // field or parameter of 32 bits would lose its top digit.
    FepStoreDocumentInfo(0, 0, 0x00400010u, 0xFFFFFFFFu, u"", 6, nullptr, 0x123456789LL, 3.5f, 0.0f, 0.0f);
    EXPECT_EQ(cut.duration, 3.5f);
    EXPECT_EQ(cut.startKey[0], 0x10);
    EXPECT_EQ(cut.startKey[1], 0x40);
    EXPECT_EQ(std::u16string(cut.name), u"Cut") << "an empty header name cleared the FepCut's name";
    EXPECT_EQ(cut.tags, 6u) << "the FepCut's tags were not taken";
    EXPECT_EQ(cut.fingerprint, 0x123456789LL) << "the FepCut's extra value was not taken";
    EXPECT_EQ(cut.tempo, 90.0f) << "a header tempo of 0 replaced the FepCut's tempo";
    // Unlike a Fep, a FepCut that already has a name takes the header's, provided it is not empty.
    // The same goes for a tempo other than 0.
    FepStoreDocumentInfo(0, 0, 0, 0, u"Chorus", 0, nullptr, 0, 3.5f, 128.0f, 0.0f);
    EXPECT_EQ(std::u16string(cut.name), u"Chorus") << "a FepCut did not take the header's name";
    EXPECT_EQ(cut.tempo, 128.0f);

    // Index 1 equals the number of FepCuts, the first value out of range. Entry 3 in the next call
    // lies past the single list entry.
    FepStoreDocumentInfo(0, 1, 0, 0, u"Past", 1, nullptr, 1, 9.0f, 1.0f, 1.0f);
    FepStoreDocumentInfo(3, -1, 0, 0, u"Past", 1, nullptr, 1, 9.0f, 1.0f, 1.0f);
    // The 1.0 comes from the last header stored for the Fep itself, so this also shows that the
    // FepCut's 3.5 never reached the Fep.
    EXPECT_EQ(entry.duration, 1.0f) << "a header for a FepCut past the count or a bad entry changed the Fep";
    EXPECT_EQ(std::u16string(cut.name), u"Chorus") << "a header for a FepCut past the count changed a FepCut";
}

}  // namespace
