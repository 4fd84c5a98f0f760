/*
 * Tests highscore handling in three parts. First, the text encoding of one entry, keyed by a game
 * identifier, and the check that recognises damaged texts. Second, placing and inserting scores in
 * a ten-place table. Third, loading and saving that table through the registry store, whose file
 * lives under XDG_CONFIG_HOME. The store fixture points that variable at a temporary folder and
 * sets the game id to 77, and it restores both afterwards.
 */
#include "dialogs/highscore_table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/registry_store.h"
#include "resources/game_identity.h"
#include "tests/temp_path.h"

namespace vendrel::testing {
namespace {

using dialogs::DecodeHighscore;
using dialogs::EncodeHighscore;
using dialogs::HighscoreTable;

TEST(HighscoreEncoding, RoundTrips) {
  struct Case {
    int32_t score;
    std::string name;
    int32_t game_id;
  };
  const Case cases[] = {
      {0, "", 0},           {1250, "Ann", 42},         {-7, "minus", 1421748432},
      {INT32_MAX, "\xE9t\xE9", -5}, {INT32_MIN, std::string(40, 'z'), 255},
  };
  for (const Case& c : cases) {
    const std::string text = EncodeHighscore(c.score, c.name, c.game_id);
    // Each entry is 16 bytes plus one per name character, each written as two letters: for "Ann",
    // 2 × 19 = 38 characters.
    EXPECT_EQ(text.size(), 2 * (16 + c.name.size()));
    EXPECT_TRUE(dialogs::IsHighscoreEncoding(text)) << text;
    // Decoding needs the same game id that was used to encode.
    const dialogs::HighscoreEntry entry = DecodeHighscore(text, c.game_id);
    EXPECT_EQ(entry.score, c.score);
    EXPECT_EQ(entry.name, c.name);
  }
}

TEST(HighscoreEncoding, KnownText) {
  // Score 1, no name, game 0: byte i+1 is (b + i + 1) mod 256, so the
  // first byte is 2 ("AC"), then 2, 3, 4, ... for the zero bytes.
  const std::string text = EncodeHighscore(1, "", 0);
  EXPECT_EQ(text, "ACACADAEAFAGAHAIAJAKALAMANAOAPBA");
  EXPECT_EQ(text.size(), 32u);  // a name of 0 characters: 16 letter pairs
  // Another game identifier reads something else.
  EXPECT_NE(DecodeHighscore(text, 1).score, 1);
}

TEST(HighscoreEncoding, DamagedTextsAreRecognised) {
  // These are empty, too short, non-letter and odd-length (31) texts, and a last one that differs
  // from the known text only in its final letter.
  const char* damaged[] = {"", "AB", "damaged!", "ACACADAEAFAGAHAIAJAKALAMANAOAPB",
                           "ACACADAEAFAGAHAIAJAKALAMANAOAPBQ"};
  for (const char* text : damaged) EXPECT_FALSE(dialogs::IsHighscoreEncoding(text)) << text;
}

TEST(HighscoreTable, InsertsBelowEqualScores) {
  HighscoreTable table;
  // All ten places start equal at score 0, so every added score ranks above them.
  table.fill({"-", 0});
  const std::pair<const char*, int32_t> added[] = {{"Bob", 100}, {"Cy", 300}, {"Al", 200},
                                                   {"Eq", 100}};
  for (const auto& [name, score] : added)
    dialogs::InsertHighscore(table, dialogs::HighscorePlaceFor(table, score), {name, score});
  const char* order[] = {"Cy", "Al", "Bob", "Eq", "-"};
  for (size_t i = 0; i < std::size(order); ++i) EXPECT_EQ(table[i].name, order[i]) << i;
  // Equal to the last place: no place.
  for (int i = 0; i < 10; ++i) table[size_t(i)] = {"x", 50 - i};
  EXPECT_EQ(dialogs::HighscorePlaceFor(table, 41), -1);
  EXPECT_EQ(dialogs::HighscorePlaceFor(table, 42), 9);
  // Inserting at 0 shifts every entry down one place and drops the last, so table[9] now holds 42,
  // formerly at place 8.
  dialogs::InsertHighscore(table, 0, {"top", 99});
  EXPECT_EQ(table[0].name, "top");
  EXPECT_EQ(table[9].score, 42);  // the old last place is lost
  // Place -1 means no place and leaves the table unchanged.
  dialogs::InsertHighscore(table, -1, {"none", 1});
  EXPECT_EQ(table[0].name, "top");
}

class HighscoreStore : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_ = TestTempPath("_config");
    std::filesystem::create_directories(directory_);
    // The previous value is kept so TearDown can restore it; when it was unset, TearDown unsets it
    // again.
    const char* old = std::getenv("XDG_CONFIG_HOME");
    if (old != nullptr) saved_ = old;
    setenv("XDG_CONFIG_HOME", directory_.c_str(), 1);
    // Game id 77 chooses the key Software\Vendrel\Scores\77 that SavedTableReadsBack reads
    // directly.
    resources::Identity().GameId = 77;
  }
  void TearDown() override {
    if (saved_.empty()) unsetenv("XDG_CONFIG_HOME");
    else setenv("XDG_CONFIG_HOME", saved_.c_str(), 1);
    std::filesystem::remove_all(directory_);
    resources::Identity().GameId = 0;
  }
  std::string directory_;
  std::string saved_;
};

TEST_F(HighscoreStore, EmptyStoreReadsAsEmptyPlaces) {
  // With no store file yet, every place reads as "<nobody>" with score 0.
  const HighscoreTable table = dialogs::LoadHighscores();
  for (const dialogs::HighscoreEntry& entry : table) {
    EXPECT_EQ(entry.name, "<nobody>");
    EXPECT_EQ(entry.score, 0);
  }
}

TEST_F(HighscoreStore, SavedTableReadsBack) {
  HighscoreTable table;
  for (int i = 0; i < 10; ++i) table[size_t(i)] = {"p" + std::to_string(i), 1000 - i};
  ASSERT_TRUE(dialogs::SaveHighscores(table));
  const HighscoreTable read = dialogs::LoadHighscores();
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(read[size_t(i)].name, table[size_t(i)].name);
    EXPECT_EQ(read[size_t(i)].score, table[size_t(i)].score);
  }
  platform::RegistryValue value;
  // Each place is stored as "Rank<n>", counting from 1, holding an encoded string that decodes
  // with the same game id.
  ASSERT_TRUE(platform::RegistryReadValue(platform::RegistryRoot::CurrentUser,
                                          "Software\\Vendrel\\Scores\\77", "Rank1", value));
  EXPECT_EQ(DecodeHighscore(value.data, 77).name, "p0");
}

TEST_F(HighscoreStore, DamagedStoreReadsAsEmptyAndIsReplaced) {
  const std::string file = platform::RegistryStoreFile(platform::RegistryRoot::CurrentUser);
  std::filesystem::create_directories(std::filesystem::path(file).parent_path());
  {
    std::ofstream out(file, std::ios::binary);
    // The store gets stray bytes, an undecodable string, a value of the wrong type and a malformed
    // line.
    out << "\x01\x02[Software\\Vendrel\\Scores\\77]\nRank1=string:ZZZZ\nRank2=dword:5\n"
           "Rank3=garbage\n\xFF\xFE";
  }
  // Loading tolerates all of this and yields only empty places.
  for (const dialogs::HighscoreEntry& entry : dialogs::LoadHighscores()) {
    EXPECT_EQ(entry.name, "<nobody>");
    EXPECT_EQ(entry.score, 0);
  }
  HighscoreTable table = dialogs::LoadHighscores();
  dialogs::InsertHighscore(table, 0, {"new", 5});
  // Saving rewrites the damaged store, so the new entry reads back with the other places still
  // empty.
  ASSERT_TRUE(dialogs::SaveHighscores(table));
  const HighscoreTable read = dialogs::LoadHighscores();
  EXPECT_EQ(read[0].name, "new");
  EXPECT_EQ(read[0].score, 5);
  EXPECT_EQ(read[1].name, "<nobody>");
}

}  // namespace
}  // namespace vendrel::testing
