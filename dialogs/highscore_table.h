// The high-score table: ten places of (name, score), rank 1 the highest,
// its display settings, the encoding each place is stored in and the store
// itself, the registry key "Software\Vendrel\Scores\<game id>" of the
// current user (values "Rank1" to "Rank10"), kept in the registry file
// store so that every write is atomic.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vendrel::dialogs {

inline constexpr int kHighscorePlaces = 10;

struct HighscoreEntry {
  std::string name;
  int32_t score = 0;
};

// What the table looks like when it is shown.
struct HighscoreSettings {
  int32_t background = -1;  // background resource, -1 none
  int32_t back_color = 15793151;
  int32_t new_color = 255;
  int32_t other_color = 0;
  std::string font_name = "Times New Roman";
  int32_t font_size = 12;
  int32_t font_style = 0;  // 1 bold, 2 italic, 3 both
  bool border = true;
  std::string caption = "Top Ten Players";
  std::string empty_name = "<nobody>";
  std::string closing_hint = "press <Escape> to close";
};

HighscoreSettings& Highscore();

// The stored text of one place: two capitals "A".."P" per byte of the
// scrambled record (16 bytes of score, then the name), scrambled with the
// place's position and the game identifier.
std::string EncodeHighscore(int32_t score, std::string_view name, int32_t game_id);
// The place a stored text holds. Any text decodes to something: odd or
// foreign letters give whatever the arithmetic yields, as stored tables
// of other runners do.
HighscoreEntry DecodeHighscore(std::string_view text, int32_t game_id);

// Whether [text] is a stored place as EncodeHighscore writes them (an even
// number, 32 to 2048, of letters "A".."P"); anything else is a damaged
// value and reads as an empty place.
bool IsHighscoreEncoding(std::string_view text);

using HighscoreTable = std::array<HighscoreEntry, kHighscorePlaces>;

// The first place (0-based) whose score is smaller than [score], or -1.
int HighscorePlaceFor(const HighscoreTable& table, int32_t score);
// Inserts at [place] (0-based), moving the places below down one; the
// last place is lost.
void InsertHighscore(HighscoreTable& table, int place, const HighscoreEntry& entry);

// The table of the running game: absent or damaged places (or a store
// that cannot be read) are (empty-place name, 0).
HighscoreTable LoadHighscores();
// Writes every place in one atomic change of the store (replacing damaged
// values); false when the store cannot be written.
bool SaveHighscores(const HighscoreTable& table);
// The registry key of the running game's table.
std::string HighscoreKey();

}  // namespace vendrel::dialogs
