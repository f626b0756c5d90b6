// Whether two partials lie on compatible sides of a stereo source: the boundary at 28672 apart, both
// directions, and the full width of the pan range.
#include <gtest/gtest.h>

#include "document/tracks/pan_compatibility.h"

namespace {

TEST(PanCompatibility, PansUpTo28672ApartAreCompatible) {
    struct Row { int32_t a, b; bool compatible; };
    const Row rows[] = {{0, 28672, true},  {0, 28673, false},         {28672, 0, true},
                        {28673, 0, false}, {-32767, 32767, false},    {-14336, 14336, true},
                        {5, 5, true},      {-32767, -32767 + 28673, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "pans " << r.a << " and " << r.b);
        EXPECT_EQ(DLValuesWithin28672(r.a, r.b), r.compatible) << "compatibility of the two sides";
    }
}

}  // namespace
