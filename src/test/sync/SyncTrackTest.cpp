// Keys of a track: the value lookup with its four interpolations, and key insertion,
// replacement and deletion keeping rows in order.
#include "sync/SyncTrack.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Collects the rows in stored order, so a comparison against a sorted list also checks that the
// keys are kept sorted.
std::vector<int32_t> rowsOf(const sync_track &track) {
    std::vector<int32_t> rows;
    for (const track_key &key : track.keys) {
        rows.push_back(key.row);
    }
    return rows;
}

// Keys at row 0 (value 0) and row 10 (value 1) make each expected value the interpolated fraction:
// smooth at 2.5 gives t = 0.25 and t²(3 − 2t) = 0.15625, and ramp at 5 gives t² = 0.25. Rows
// before the first key give its value (0), and rows at or past the last key give 1. Step holds 0
// up to row 10, and the unknown type 7 is expected to hold it too.
TEST(SyncTrackTest, ValueBetweenTwoKeysFollowsTheFirstKeysInterpolation) {
    struct Case {
        int32_t type;
        double row;
        double expected;
    };
    const Case cases[] = {
        {KEY_LINEAR, 5.0, 0.5},     {KEY_LINEAR, 2.5, 0.25},   {KEY_LINEAR, -3.0, 0.0}, {KEY_LINEAR, 10.0, 1.0},
        {KEY_LINEAR, 50.0, 1.0},    {KEY_SMOOTH, 2.5, 0.15625}, {KEY_SMOOTH, 5.0, 0.5},  {KEY_RAMP, 5.0, 0.25},
        {KEY_RAMP, 10.0, 1.0},      {KEY_STEP, 9.99, 0.0},     {KEY_STEP, 0.0, 0.0},    {7, 5.0, 0.0},
    };
    for (const Case &c : cases) {
        sync_track track("t");
        // Only the first key's type matters between the two keys; the last key's step type is
        // never used here.
        track.keys = {{0, 0.0f, c.type}, {10, 1.0f, KEY_STEP}};
        EXPECT_DOUBLE_EQ(sync_get_val(&track, c.row), c.expected) << "type " << c.type << " row " << c.row;
    }
}

// An empty track gives 0 everywhere, and a single key gives its value even for rows before its
// own.
TEST(SyncTrackTest, EmptyAndSingleKeyTracksAreConstant) {
    sync_track empty("empty");
    sync_track single("single");
    single.keys = {{4, 2.5f, KEY_LINEAR}};
    for (double row : {-100.0, 0.0, 4.0, 4.5, 1e12}) {
        EXPECT_EQ(sync_get_val(&empty, row), 0.0);
        EXPECT_EQ(sync_get_val(&single, row), 2.5);
    }
}

// Row 2.5 is a quarter of the way from 10 to 20, giving 12.5, and 3.75 gives 18.75. Row 5.9 stays
// at 20 because the key at row 4 is a step key. Row 1.999 lies before the first key and takes its
// value.
TEST(SyncTrackTest, FractionalRowsMoveSmoothlyBetweenWholeRows) {
    sync_track track("t");
    track.keys = {{2, 10.0f, KEY_LINEAR}, {4, 20.0f, KEY_STEP}, {6, 0.0f, KEY_STEP}};
    EXPECT_DOUBLE_EQ(sync_get_val(&track, 2.5), 12.5);
    EXPECT_DOUBLE_EQ(sync_get_val(&track, 3.75), 18.75);
    EXPECT_DOUBLE_EQ(sync_get_val(&track, 5.9), 20.0);
    EXPECT_DOUBLE_EQ(sync_get_val(&track, 1.999), 10.0);
}

// A found row gives its index, and a missing row gives −(insertion index) − 1. Row 4 would go at
// index 2, giving −3, and row 9 would go at the end (index 3), giving −4.
TEST(SyncTrackTest, FindKeyGivesTheInsertionPointAsComplement) {
    sync_track track("t");
    track.keys = {{1, 0, 0}, {3, 0, 0}, {5, 0, 0}};
    EXPECT_EQ(sync_find_key(&track, 3), 1);
    EXPECT_EQ(sync_find_key(&track, 0), -1);
    EXPECT_EQ(sync_find_key(&track, 4), -3);
    EXPECT_EQ(sync_find_key(&track, 9), -4);
}

TEST(SyncTrackTest, SetKeyKeepsRowsOrderedAndReplacesOnAnOccupiedRow) {
    sync_track track("t");
    // Rows are inserted out of order, so the result only comes out sorted if each key is placed at
    // its position rather than appended.
    for (int32_t row : {5, 1, 3}) {
        track_key key{row, static_cast<float>(row), KEY_LINEAR};
        ASSERT_EQ(sync_set_key(&track, &key), 0);
    }
    EXPECT_EQ(rowsOf(track), (std::vector<int32_t>{1, 3, 5}));

    track_key replacement{3, -7.0f, KEY_RAMP};
    ASSERT_EQ(sync_set_key(&track, &replacement), 0);
    ASSERT_EQ(track.keys.size(), 3u);
    EXPECT_EQ(track.keys[1].value, -7.0f);
    EXPECT_EQ(track.keys[1].type, KEY_RAMP);
}

// Deleting row 2, which has no key, still returns 0 and leaves the keys as they were.
TEST(SyncTrackTest, DeleteKeyRemovesOnlyAnExistingKey) {
    sync_track track("t");
    track.keys = {{1, 1.0f, 0}, {3, 3.0f, 0}};
    EXPECT_EQ(sync_del_key(&track, 2), 0);
    EXPECT_EQ(rowsOf(track), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(sync_del_key(&track, 1), 0);
    EXPECT_EQ(rowsOf(track), (std::vector<int32_t>{3}));
    EXPECT_EQ(sync_del_key(&track, 3), 0);
    EXPECT_TRUE(track.keys.empty());
    EXPECT_EQ(sync_get_val(&track, 3.0), 0.0);
}

// Keys are sorted by row and duplicates are dropped, keeping the one later in the input. Row 9
// keeps value 3.0 with type 1, and row 2 keeps value 4.0.
TEST(SyncTrackTest, SortingKeysKeepsTheLastKeyOfARow) {
    std::vector<track_key> keys = {{9, 1.0f, 0}, {2, 2.0f, 0}, {9, 3.0f, 1}, {2, 4.0f, 2}, {5, 5.0f, 0}};
    sync_sort_keys(keys);
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].row, 2);
    EXPECT_EQ(keys[0].value, 4.0f);
    EXPECT_EQ(keys[1].row, 5);
    EXPECT_EQ(keys[2].row, 9);
    EXPECT_EQ(keys[2].value, 3.0f);
    EXPECT_EQ(keys[2].type, 1);
}

}  // namespace

namespace {

// Edits of the editor applied together give the keys that applying them one by one in
// arrival order gives: a few (inserted in place) and many (merged), with rows repeated,
// set after delete and delete after set, rows in any order, and a descending flood.
TEST(SyncTrackTest, EditsAppliedTogetherEqualThemAppliedOneByOne) {
    std::vector<std::vector<sync_key_edit>> batches;
    // Row 5 is set and then deleted within the same batch.
    batches.push_back({{{5, 1.0f, KEY_LINEAR}, false}, {{5, 0.0f, KEY_STEP}, true}, {{1, 2.0f, KEY_RAMP}, false}});
    uint32_t seed = 12345;
    // A linear congruential generator with a fixed seed makes the batches the same on every run.
    // Rows fall in −8..55, and about a third of the edits are deletes.
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (size_t size : {7u, 9u, 500u}) {
        std::vector<sync_key_edit> edits;
        for (size_t i = 0; i < size; i++) {
            track_key key{static_cast<int32_t>(next() % 64) - 8, static_cast<float>(next() % 100), KEY_SMOOTH};
            edits.push_back({key, next() % 3 == 0});
        }
        batches.push_back(edits);
    }
    std::vector<sync_key_edit> descending;
    for (int32_t row = 3000; row > 0; row--) {
        descending.push_back({{row, static_cast<float>(row), KEY_LINEAR}, false});
    }
    batches.push_back(descending);

    for (const std::vector<sync_key_edit> &batch : batches) {
        sync_track together("together");
        sync_track oneByOne("oneByOne");
        // Both tracks start with the same keys, so the edits replace and delete existing rows as
        // well as add new ones.
        for (int32_t row : {-4, 5, 20, 70}) {
            track_key key{row, -1.0f, KEY_STEP};
            sync_set_key(&together, &key);
            sync_set_key(&oneByOne, &key);
        }
        // A copy is passed so that the replay below uses the batch in its arrival order, whatever
        // the call does with its argument.
        std::vector<sync_key_edit> edits = batch;
        ASSERT_EQ(sync_apply_key_edits(&together, edits), 0);
        for (const sync_key_edit &edit : batch) {
            if (edit.remove) {
                sync_del_key(&oneByOne, edit.key.row);
            } else {
                sync_set_key(&oneByOne, &edit.key);
            }
        }
        ASSERT_EQ(together.keys.size(), oneByOne.keys.size()) << batch.size();
        for (size_t i = 0; i < together.keys.size(); i++) {
            EXPECT_EQ(together.keys[i].row, oneByOne.keys[i].row) << batch.size() << " key " << i;
            EXPECT_EQ(together.keys[i].value, oneByOne.keys[i].value) << batch.size() << " key " << i;
            EXPECT_EQ(together.keys[i].type, oneByOne.keys[i].type) << batch.size() << " key " << i;
        }
    }
}

}  // namespace
