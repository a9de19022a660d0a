/*
 * These tests drive the static helpers of Util and check what they return, throw or leave behind
 * in the test console. Most cases feed a value in and compare the result, while the logging, clock
 * and network cases set a piece of shared state first and then watch the helper follow it. Log
 * messages land in mConsole, on-screen debug text in UIDebug, and movie requests in Handheld, so a
 * test can also show that nothing was logged. The conversion cases mark out two failures:
 * std::invalid_argument for text that is no number and std::out_of_range for a number that doesn't
 * fit.
 */
#include "shell/util/Util.h"

#include <set>
#include <stdexcept>

#include "engine/device/Handheld.h"
#include "engine/device/Reachability.h"
#include "shell/core/AppConst.h"
#include "shell/util/UIDebug.h"
#include "tests/shell/util/UtilFixture.h"

namespace skiff::test {
namespace {
using shell::Util;

TEST_F(UtilTest, LogHonoursIsLoggerButWarningsAndErrorsAlwaysGetThrough) {
  shell::AppConst::IsLogger = false;
  Util::Log("quiet");
  Util::LogWarning("careful");
  Util::LogError("broken");
  shell::AppConst::IsLogger = true;
  Util::Log("loud");

  // Four calls leave three lines, as "quiet" was logged while the flag was off. ASSERT ends the
  // test here on a wrong count, so the indexing below can't run past the end.
  ASSERT_EQ(mConsole->lines().size(), 3u);
  EXPECT_FALSE(mConsole->Contains("quiet"));
  EXPECT_EQ(mConsole->lines()[0].level, LogLevel::Warning);
  EXPECT_EQ(mConsole->lines()[0].text, "careful");
  EXPECT_EQ(mConsole->lines()[1].level, LogLevel::Error);
  EXPECT_EQ(mConsole->lines()[1].text, "broken");
  EXPECT_EQ(mConsole->lines()[2].level, LogLevel::Info);
  EXPECT_EQ(mConsole->lines()[2].text, "loud");
}

TEST_F(UtilTest, LogUISplitsLinesAndKeepsTheNewestTwentyOne) {
  Util::LogUI("one\ntwo");
  EXPECT_EQ(shell::UIDebug::Lines(), (std::vector<std::string>{"one", "two"}));
  for (int i = 0; i < 40; ++i) Util::LogUI("line " + std::to_string(i));
  const auto lines = shell::UIDebug::Lines();
  ASSERT_EQ(lines.size(), 21u);
  EXPECT_EQ(lines.front(), "line 19");
  EXPECT_EQ(lines.back(), "line 39");
  EXPECT_TRUE(mConsole->lines().empty());
}

TEST_F(UtilTest, WholeNumberConversions) {
  struct Case {
    Util::Value in;
    int64_t want;
  };
  // Halves go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4, and the negative values
  // mirror this. Text may carry spaces around it and one sign.
  const Case cases[] = {
      {2.5, 2},     {3.5, 4},  {-2.5, -2}, {-3.5, -4}, {0.5, 0},     {1.5, 2},  {2.4, 2}, {2.6, 3},          {-2.6, -3},
      {nullptr, 0}, {true, 1}, {false, 0}, {"12", 12}, {" -7 ", -7}, {"+8", 8}, {42, 42}, {int64_t{-5}, -5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Util::Int(c.in), c.want) << "case " << c.want;
    EXPECT_EQ(Util::Long(c.in), c.want) << "case " << c.want;
  }
  EXPECT_EQ(Util::Long("9223372036854775807"), INT64_MAX);
  EXPECT_EQ(Util::Long(int64_t{5'000'000'000}), 5'000'000'000);
  EXPECT_EQ(Util::Int(2147483647.0), 2147483647);
}

TEST_F(UtilTest, ConversionsRejectBadAndOversizedValues) {
  // Whole-number text has to be digits throughout: "1e3" is refused here although Float accepts
  // "1e2".
  for (Util::Value bad : {Util::Value("abc"), Util::Value("12.5"), Util::Value(""), Util::Value("1e3"),
                          Util::Value("12abc"), Util::Value("+-3")}) {
    EXPECT_THROW(Util::Int(bad), std::invalid_argument);
    EXPECT_THROW(Util::Long(bad), std::invalid_argument);
  }
  EXPECT_THROW(Util::Float("abc"), std::invalid_argument);
  EXPECT_THROW(Util::Float("nan"), std::invalid_argument);

  // The last value is 2147483648.5, which a double holds exactly; it rounds to 2147483648, one
  // more than an int can hold.
  for (Util::Value big : {Util::Value(3e9), Util::Value("3000000000"), Util::Value(int64_t{-3'000'000'000}),
                          Util::Value(2147483647.5 + 1)})
    EXPECT_THROW(Util::Int(big), std::out_of_range);
  EXPECT_THROW(Util::Long("9223372036854775808"), std::out_of_range);
  EXPECT_THROW(Util::Long(1e19), std::out_of_range);
  EXPECT_THROW(Util::Float(1e39), std::out_of_range);
}

TEST_F(UtilTest, FloatRoundsTheSinglePrecisionValueToTwoDecimals) {
  struct Case {
    Util::Value in;
    float want;
  };
  // 0.125 and 0.375 are exact in binary, so they show the tie rule: 12.5 hundredths go to 12 and
  // 37.5 to 38.
  const Case cases[] = {
      {3.14159, 3.14f},
      {0.125, 0.12f},
      {0.375, 0.38f},
      {-0.125, -0.12f},
      // As a float 2.675 is 2.67499995..., so it rounds down.
      {2.675, 2.67f},
      {"2.675", 2.67f},
      {"1e2", 100.0f},
      {nullptr, 0.0f},
      {true, 1.0f},
      {7, 7.0f},
  };
  for (const auto& c : cases) EXPECT_EQ(Util::Float(c.in), c.want) << "want " << c.want;
}

TEST_F(UtilTest, RandomStaysInItsRange) {
  EXPECT_EQ(Util::RandomInt(5, 5), 5);
  std::set<int> seen;
  // The upper bound is exclusive, so RandomInt(0, 2) yields 0 or 1; equal bounds return that
  // bound. Comparing whole sets also demands that both values turn up within the 2000 draws.
  for (int i = 0; i < 2000; ++i) seen.insert(Util::RandomInt(0, 2));
  EXPECT_EQ(seen, (std::set<int>{0, 1}));

  EXPECT_EQ(Util::Random(3.0f, 3.0f), 3.0f);
  for (int i = 0; i < 2000; ++i) {
    const float r = Util::Random(-1.0f, 1.0f);
    ASSERT_GE(r, -1.0f);
    ASSERT_LE(r, 1.0f);
  }
}

TEST_F(UtilTest, StrInsertCountsCodePoints) {
  const std::string s = "h\xC3\xA9llo";  // "héllo": 5 characters, 6 bytes
  EXPECT_EQ(Util::StrInsert(0, s, "X"), "Xh\xC3\xA9llo");
  // Position 2 lies after the two-byte character, at byte 3. Position 5 equals the length and
  // appends, while 6 and -1 are out of range.
  EXPECT_EQ(Util::StrInsert(2, s, "X"), "h\xC3\xA9Xllo");
  EXPECT_EQ(Util::StrInsert(5, s, "X"), s + "X");
  EXPECT_EQ(Util::StrInsert(0, "", "ab"), "ab");
  EXPECT_THROW(Util::StrInsert(6, s, "X"), std::out_of_range);
  EXPECT_THROW(Util::StrInsert(-1, s, "X"), std::out_of_range);
}

TEST_F(UtilTest, TimeFollowsTheEngineClock) {
  mClock->Set(1'234'567'890'123);
  EXPECT_EQ(Util::GetTime(), 1'234'567'890'123);
  EXPECT_EQ(Util::GetTimestamp(), 1'234'567'890'123.0);
  mClock->Advance(250);
  EXPECT_EQ(Util::GetTime(), 1'234'567'890'373);
  EXPECT_EQ(Util::GetTimestamp(), static_cast<double>(Util::GetTime()));
}

// Without a script host the script helpers do nothing and give defaults.
TEST_F(UtilTest, ScriptHelpersWithoutAScriptHostDoNothing) {
  Util::CallLuaFunction("main");
  Util::CallLuaFunction("main", 1, "two", true);
  EXPECT_EQ(Util::InvokeLuaFunction<int>("main", 1), 0);
  EXPECT_EQ(Util::InvokeLuaFunction<std::string>("main", 1, 2), "");
  EXPECT_FALSE(Util::GetLuaFunction("main"));
  Util::CollectGarbage();
  Util::ClearMemory();
  EXPECT_TRUE(mConsole->lines().empty());
}

TEST_F(UtilTest, NetworkStateAndMovies) {
  EXPECT_TRUE(Util::NetAvailable());
  EXPECT_TRUE(Util::IsWifi());
  // A carrier connection counts as available but not as wifi, which keeps the two queries apart.
  Reachability::SetOverride(NetworkReachability::ViaCarrierDataNetwork);
  EXPECT_TRUE(Util::NetAvailable());
  EXPECT_FALSE(Util::IsWifi());
  Reachability::SetOverride(NetworkReachability::NotReachable);
  EXPECT_FALSE(Util::NetAvailable());
  EXPECT_FALSE(Util::IsWifi());
  // An empty override hands the answer back to the default state, which the first two checks
  // showed to be wifi.
  Reachability::SetOverride(std::nullopt);
  EXPECT_TRUE(Util::IsWifi());

  Util::PlayMovie("intro.mp4");
  ASSERT_EQ(Handheld::requests().size(), 1u);
  EXPECT_EQ(Handheld::requests()[0].path, "intro.mp4");
  EXPECT_EQ(Handheld::requests()[0].bgColor, Color(0, 0, 0, 1));
  EXPECT_EQ(Handheld::requests()[0].controlMode, FullScreenMovieControlMode::CancelOnInput);
  EXPECT_TRUE(mConsole->lines().empty());
}

}  // namespace
}  // namespace skiff::test
