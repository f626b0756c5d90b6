// The frame's label queue keeps at most 47 units of a label's text, and takes no label beyond the room
// the counting pass reserved.
#include <gtest/gtest.h>

#include <string>

#include "editor/effects/effect_label_queue.h"

TEST(EffectLabelQueueing, LongTextIsCutAndRoomIsKept) {
    ClearEffectLabels();
    EffectLabelQueue.count = 2;
    const std::u16string sixty(60, u'x');
    const std::u16string short_text = u"Level";
    QueueEffectLabel(nullptr, sixty.c_str(), Rect32{}, 5, 0xffffffffu);
    QueueEffectLabel(nullptr, short_text.c_str(), Rect32{}, 5, 0xffffffffu);
    QueueEffectLabel(nullptr, short_text.c_str(), Rect32{}, 5, 0xffffffffu);
    ASSERT_EQ(EffectLabelQueue.labels.size(), 2u) << "a label beyond the counted room was queued";
    EXPECT_EQ(std::u16string(EffectLabelQueue.labels[0].text), std::u16string(47, u'x'))
        << "a 60-unit label was not cut to 47 units";
    EXPECT_EQ(std::u16string(EffectLabelQueue.labels[1].text), short_text) << "a short label was changed";
    ClearEffectLabels();
}
