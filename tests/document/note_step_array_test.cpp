// The per-frame step array of a note body: reset fills it with the body's step (making it when
// missing), and it is dropped only while every entry still equals that step.
#include <gtest/gtest.h>

#include "body_fixture.h"
#include "document/notes/note_step_array.h"

TEST(NoteStepArray, ResetFillsAndDropReleasesOnlyUniformArrays) {
    BodyPtr body = MakeBody(5, {1}, false, 0.02f);
    ASSERT_EQ(NoteDataResetStepArray(body.get()), 1);
    ASSERT_NE(body->stepArray, nullptr) << "reset did not make the array";
    for (int32_t t = 0; t < 5; ++t) EXPECT_EQ(body->stepArray[t], 0.02f);
    body->stepArray[3] = 0.025f;
    NoteDataDropUniformStepArray(body.get());
    ASSERT_NE(body->stepArray, nullptr) << "an array with one differing frame was dropped";
    float* array = body->stepArray;
    ASSERT_EQ(NoteDataResetStepArray(body.get()), 1);
    EXPECT_EQ(body->stepArray, array) << "reset made a second array";
    EXPECT_EQ(body->stepArray[3], 0.02f) << "reset did not overwrite an existing entry";
    NoteDataDropUniformStepArray(body.get());
    EXPECT_EQ(body->stepArray, nullptr) << "a uniform array was kept";
    NoteDataDropUniformStepArray(body.get());
    EXPECT_EQ(NoteDataResetStepArray(nullptr), 0);
}

TEST(NoteStepArray, EmptyRangeCountsAsUniform) {
    BodyPtr body = MakeBody(0, {1});
    ASSERT_EQ(NoteDataResetStepArray(body.get()), 1);
    NoteDataDropUniformStepArray(body.get());
    EXPECT_EQ(body->stepArray, nullptr) << "an empty range should count as uniform";
}
