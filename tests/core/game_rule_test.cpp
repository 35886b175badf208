// The rule set: fixed sets, user slots in the stored preferences, validation, the configuration.
#include "core/game_rule.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/memory_preferences.hpp"

namespace skyrace::core {
namespace {

// The set is taken by value, so the caller's copy keeps its own index. The result is what an
// unsaved user slot should load: the fields of a fixed set under the slot's number.
RuleParameter WithIndex(RuleParameter r, int index) {
    r.ruleIndex = index;
    return r;
}

// The two sets differ in seven of the eleven fields and agree on isTrackedMove,
// isTrackedMoveAtStart, isCanNotFlyThenJump and isOnePlayerFinishEngGame. Other tests here use
// them as expected values, so a changed value reaches further than this test.
TEST(RuleParameter, FixedSetsHoldTheirValues) {
    const RuleParameter a = RuleParameter::SetA();
    EXPECT_EQ(a.startNumber, 0);
    EXPECT_EQ(a.triple6, 0);
    EXPECT_TRUE(a.isTrackedMove);
    EXPECT_FALSE(a.isTrackedMoveAtStart);
    EXPECT_TRUE(a.canInterceptMoreChess);
    EXPECT_TRUE(a.canPassThrough);
    EXPECT_FALSE(a.isCannotPassThroughRebound);
    EXPECT_TRUE(a.canJumpThrough);
    EXPECT_TRUE(a.canFlyThrough);
    EXPECT_FALSE(a.isCanNotFlyThenJump);
    EXPECT_FALSE(a.isOnePlayerFinishEngGame);
    const RuleParameter b = RuleParameter::SetB();
    EXPECT_EQ(b.startNumber, 1);
    EXPECT_EQ(b.triple6, 1);
    EXPECT_TRUE(b.isTrackedMove);
    EXPECT_FALSE(b.isTrackedMoveAtStart);
    EXPECT_FALSE(b.canInterceptMoreChess);
    EXPECT_FALSE(b.canPassThrough);
    EXPECT_TRUE(b.isCannotPassThroughRebound);
    EXPECT_FALSE(b.canJumpThrough);
    EXPECT_FALSE(b.canFlyThrough);
    EXPECT_FALSE(b.isCanNotFlyThenJump);
    EXPECT_FALSE(b.isOnePlayerFinishEngGame);
}

TEST(RuleParameter, FreshInstallLoadsTheFallbackSetsIntoTheUserSlots) {
    platform::MemoryPreferences prefs;
    RuleParameter r;
    r.LoadRule(2, prefs);
    EXPECT_EQ(r, WithIndex(RuleParameter::SetA(), 2));
    r.LoadRule(3, prefs);
    EXPECT_EQ(r, WithIndex(RuleParameter::SetB(), 3));
    // The same object is loaded again and again, so each load has to replace every field and the
    // index that the previous slot left behind.
    r.LoadRule(1, prefs);
    EXPECT_EQ(r, RuleParameter::SetB());
    r.LoadRule(0, prefs);
    EXPECT_EQ(r, RuleParameter::SetA());
    // Falling back must not store anything, or an untouched slot would count as saved afterwards.
    EXPECT_TRUE(prefs.entries().empty());
}

TEST(RuleParameter, SavingAUserSlotWritesElevenKeysAndFlushesOnce) {
    platform::MemoryPreferences prefs;
    RuleParameter r;
    // The load also sets ruleIndex to 3, and SaveRule takes its target slot from there, so it has
    // to come first.
    r.LoadRule(3, prefs);  // set B in slot 3
    r.SaveRule(prefs);
    EXPECT_EQ(prefs.flushCount(), 1);
    ASSERT_EQ(prefs.entries().size(), 11u);
    for (int k = 0; k < RuleParameter::kFields; ++k) {
        // The middle number of a key is the slot number minus one: slot 3 writes CustomerRule-2-0
        // to CustomerRule-2-10.
        const std::string key = "CustomerRule-2-" + std::to_string(k);
        ASSERT_TRUE(prefs.FindInt(key).has_value()) << key;
        EXPECT_EQ(*prefs.FindInt(key), r.Field(k)) << key;
    }
    // Literal keys and values pin the field order of the stored format. The loop above compares
    // with Field(k) and would miss a reordering made on both sides.
    EXPECT_EQ(*prefs.FindInt("CustomerRule-2-0"), 1);  // startNumber of set B
    EXPECT_EQ(*prefs.FindInt("CustomerRule-2-6"), 1);  // isCannotPassThroughRebound
    EXPECT_EQ(*prefs.FindInt("CustomerRule-2-4"), 0);  // canInterceptMoreChess

    RuleParameter slot2;
    slot2.LoadRule(2, prefs);
    slot2.SaveRule(prefs);
    // Slot 2 adds eleven keys of its own to those of slot 3, 11 + 11 = 22, so neither slot
    // overwrites the other.
    EXPECT_EQ(prefs.entries().size(), 22u);
    EXPECT_TRUE(prefs.HasKey("CustomerRule-1-10"));
    EXPECT_EQ(RuleParameter::Key(3, 4), "CustomerRule-2-4");
}

TEST(RuleParameter, SavedUserSlotLoadsBackEveryField) {
    platform::MemoryPreferences prefs;
    RuleParameter r;
    r.LoadRule(2, prefs);
    // Each value set here differs from set A, the fallback of slot 2, so a load that ignored the
    // stored keys would not compare equal.
    r.startNumber = 2;
    r.triple6 = 3;
    r.isTrackedMove = false;
    r.isTrackedMoveAtStart = true;
    r.canPassThrough = false;
    r.isCanNotFlyThenJump = true;
    r.isOnePlayerFinishEngGame = true;
    r.SaveRule(prefs);
    RuleParameter back;
    back.LoadRule(2, prefs);
    EXPECT_EQ(back, r);
    RuleParameter other;
    other.LoadRule(3, prefs);  // slot 3 is still unsaved
    EXPECT_EQ(other, WithIndex(RuleParameter::SetB(), 3));
}

TEST(RuleParameter, SaveRuleOnAFixedSlotWritesNothing) {
    platform::MemoryPreferences prefs;
    for (int slot : {0, 1}) {
        RuleParameter r;
        r.LoadRule(slot, prefs);
        // Gives the fixed slot a changed value, so there is something that a wrong save would
        // write.
        r.startNumber = 2;
        r.SaveRule(prefs);
    }
    EXPECT_TRUE(prefs.entries().empty());
    EXPECT_EQ(prefs.flushCount(), 0);
}

// A bad number becomes 0 and is not clamped: 7 for triple6 loads as 0, not 3. A partly stored slot
// is not filled up from set A either: canJumpThrough is true there, but without its key it loads
// as false.
TEST(RuleParameter, StoredValuesOutOfRangeLoadAsZeroOrFalse) {
    platform::MemoryPreferences prefs;
    prefs.SetInt("CustomerRule-1-0", -1);      // startNumber
    prefs.SetInt("CustomerRule-1-1", 7);       // triple6
    prefs.SetInt("CustomerRule-1-2", 2);       // isTrackedMove: only 1 is true
    prefs.SetInt("CustomerRule-1-3", 1);       // isTrackedMoveAtStart
    prefs.SetInt("CustomerRule-1-4", -1);      // canInterceptMoreChess
    prefs.SetFloat("CustomerRule-1-5", 1.0f);  // of another type: absent
    // Keys 6..10 absent: false.
    RuleParameter r;
    r.LoadRule(2, prefs);
    EXPECT_EQ(r.ruleIndex, 2);
    EXPECT_EQ(r.startNumber, 0);
    EXPECT_EQ(r.triple6, 0);
    EXPECT_FALSE(r.isTrackedMove);
    EXPECT_TRUE(r.isTrackedMoveAtStart);
    EXPECT_FALSE(r.canInterceptMoreChess);
    EXPECT_FALSE(r.canPassThrough);
    EXPECT_FALSE(r.isCannotPassThroughRebound);
    EXPECT_FALSE(r.canJumpThrough);
    EXPECT_FALSE(r.canFlyThrough);
    EXPECT_FALSE(r.isCanNotFlyThenJump);
    EXPECT_FALSE(r.isOnePlayerFinishEngGame);

    prefs.SetInt("CustomerRule-1-0", 3);  // in range: kept (it takes off like 0)
    prefs.SetInt("CustomerRule-1-1", 3);
    r.LoadRule(2, prefs);
    EXPECT_EQ(r.startNumber, 3);
    EXPECT_EQ(r.triple6, 3);
}

TEST(RuleParameter, SlotNumbersOutOfRangeLoadSlotZero) {
    platform::MemoryPreferences prefs;
    for (int slot : {-1, 5, 99}) {
        // Starts from set B, so a load that merely returned on a bad slot number would leave index
        // 1 and B's values and fail.
        RuleParameter r = RuleParameter::SetB();
        r.LoadRule(slot, prefs);
        EXPECT_EQ(r, RuleParameter::SetA()) << slot;
        EXPECT_EQ(r.ruleIndex, 0);
    }
}

TEST(RuleParameter, FieldsByNameAndNumber) {
    EXPECT_EQ(RuleParameter::FieldIndex("startNumber"), 0);
    EXPECT_EQ(RuleParameter::FieldIndex("isCannotPassThroughRebound"), 6);
    EXPECT_EQ(RuleParameter::FieldIndex("isOnePlayerFinishEngGame"), 10);
    // The slot number and the confirmation setting are not among the numbered fields 0 to 10, so
    // they are never stored with a rule.
    EXPECT_EQ(RuleParameter::FieldIndex("ruleIndex"), -1);
    EXPECT_EQ(RuleParameter::FieldIndex("isNeedConfirm"), -1);
    RuleParameter r = RuleParameter::SetA();
    r.SetField(8, 0);
    EXPECT_FALSE(r.canFlyThrough);
    // The flag is false at this point, so a test for non-zero instead of 1 would turn it on and
    // show up here.
    r.SetField(8, 2);  // a flag is true only for 1
    EXPECT_FALSE(r.canFlyThrough);
    r.SetField(8, 1);
    EXPECT_TRUE(r.canFlyThrough);
    EXPECT_EQ(r.Field(8), 1);
    // One past the last field reads as 0.
    EXPECT_EQ(r.Field(11), 0);
}

TEST(GameRule, CurrentRuleIsOneSharedInstanceUntilDestory) {
    // Drops an instance that an earlier test in the same process may have left, so the defaults
    // checked below are real ones.
    GameRule::Destory();
    GameRule& first = GameRule::CurrentRule();
    EXPECT_EQ(&GameRule::CurrentRule(), &first);
    EXPECT_EQ(&GameRule::CurrentRule().rule(), &first.rule());
    EXPECT_EQ(first.player[0], PlayerType::Human);
    EXPECT_EQ(first.AILevel[3], AILevelType::Low);
    first.isAutoRoll = true;
    first.SetPlayer(2, PlayerType::None);
    first.rule() = RuleParameter::SetB();
    GameRule::Destory();
    // The next call builds a new instance with default values. It needs a new reference, because
    // the one in first belongs to the instance just dropped.
    const GameRule& fresh = GameRule::CurrentRule();
    EXPECT_FALSE(fresh.isAutoRoll);
    EXPECT_EQ(fresh.player[2], PlayerType::Human);
    EXPECT_EQ(fresh.rule(), RuleParameter::SetA());
    GameRule::Destory();
}

TEST(GameRule, SettersIgnoreColoursOutOfRange) {
    // A local configuration, separate from the shared instance, so no Destory is needed around
    // this test.
    GameRule config;
    config.SetPlayer(4, PlayerType::AI);
    config.SetPlayer(-1, PlayerType::AI);
    config.SetAILevel(7, AILevelType::High);
    config.SetPlayer(1, PlayerType::AI);
    config.SetAILevel(1, AILevelType::High);
    // Comparing the whole array shows that a bad colour is not redirected to a valid one: 4
    // wrapped round, or -1 clamped, would have made colour 0 an AI.
    EXPECT_EQ(config.player, (std::array<PlayerType, 4>{PlayerType::Human, PlayerType::AI,
                                                        PlayerType::Human, PlayerType::Human}));
    EXPECT_EQ(config.AILevel[1], AILevelType::High);
    EXPECT_EQ(config.AILevel[0], AILevelType::Low);
}

}  // namespace
}  // namespace skyrace::core
