/*
 * Holds the shared high-score settings and stores the table in the current user's registry, one
 * string value per place, under a key named after the game id. Each entry is encoded as a record
 * of score and name bytes, each byte shifted by its position and the game id and written as
 * letters A to P. Loading checks that shape before decoding, and any missing or ill-formed place
 * loads as the empty name with score 0. The place search and insertion put a new score under every
 * score at least as high.
 */
#include "dialogs/highscore_table.h"

#include <algorithm>
#include <vector>

#include "platform/registry_store.h"
#include "resources/game_identity.h"

namespace vendrel::dialogs {

namespace {

constexpr int kRecordLength = 1024;
// The first 16 bytes hold the score: four little-endian bytes, then twelve sign bytes.
constexpr int kScoreBytes = 16;

// C++ % keeps the sign of a negative value, so 256 is added before a second %: -3 gives 253.
int Modulo256(int64_t value) { return int(((value % 256) + 256) % 256); }

std::string PlaceValueName(int place) { return "Rank" + std::to_string(place + 1); }

}  // namespace

HighscoreSettings& Highscore() {
  static HighscoreSettings settings;
  return settings;
}

std::string EncodeHighscore(int32_t score, std::string_view name, int32_t game_id) {
  // Only the first 16 + length bytes are written; the name is cut where the
  // record ends.
  const size_t used = std::min<size_t>(kScoreBytes + name.size(), kRecordLength);
  std::string text;
  text.reserve(used * 2);
  for (size_t i = 0; i < used; ++i) {
    int64_t byte = 0;
    if (i < 4) {
      byte = (uint32_t(score) >> (8 * i)) & 0xFF;
    } else if (i < size_t(kScoreBytes)) {
      // The sign bits of a 32-bit score shifted further.
      byte = score < 0 ? 0xFF : 0;
    } else {
      // Read as unsigned, so name bytes above 127 are encoded as their byte value.
      byte = static_cast<unsigned char>(name[i - kScoreBytes]);
    }
    // Each byte is offset by its 1-based position and the game id, modulo 256, then written as two
    // letters for its high and low halves. With game id 10, score byte 5 at position 1 gives 16,
    // which is written as BA.
    const int v = Modulo256(byte + int64_t(i + 1) + game_id);
    text += char('A' + v / 16);
    text += char('A' + v % 16);
  }
  return text;
}

HighscoreEntry DecodeHighscore(std::string_view text, int32_t game_id) {
  HighscoreEntry entry;
  // A single odd letter at the end is ignored.
  const size_t count = std::min<size_t>(text.size() / 2, kRecordLength);
  uint32_t score = 0;
  for (size_t i = 0; i < count; ++i) {
    // 1105 is 17 times the code of A, which undoes both letter offsets: BA gives 16 * 66 + 65 -
    // 1105 = 16, and with game id 10 at position 1 the byte is 5.
    const int v = 16 * static_cast<unsigned char>(text[2 * i]) +
                  static_cast<unsigned char>(text[2 * i + 1]) - 1105;
    const int byte = Modulo256(int64_t(v) - int64_t(i + 1) - game_id);
    // Only the first four bytes form the score; the sign bytes 4 to 15 are read and dropped.
    if (i < 4) score |= uint32_t(byte) << (8 * i);
    if (i >= size_t(kScoreBytes)) entry.name += char(byte);
  }
  entry.score = int32_t(score);
  return entry;
}

int HighscorePlaceFor(const HighscoreTable& table, int32_t score) {
  for (int i = 0; i < kHighscorePlaces; ++i)
    if (table[size_t(i)].score < score) return i;
  return -1;
}

void InsertHighscore(HighscoreTable& table, int place, const HighscoreEntry& entry) {
  if (place < 0 || place >= kHighscorePlaces) return;
  // Shifts the later places down by one, dropping the last, before writing the entry.
  for (int i = kHighscorePlaces - 1; i > place; --i) table[size_t(i)] = table[size_t(i - 1)];
  table[size_t(place)] = entry;
}

std::string HighscoreKey() {
  return "Software\\Vendrel\\Scores\\" + std::to_string(resources::Identity().GameId);
}

bool IsHighscoreEncoding(std::string_view text) {
  if (text.size() < 2 * kScoreBytes || text.size() % 2 != 0 || text.size() > 2 * kRecordLength)
    return false;
  // Accepts only even lengths from 32 to 2048 letters, each from A to P, so every letter pair
  // decodes to one byte.
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'P'; });
}

HighscoreTable LoadHighscores() {
  HighscoreTable table;
  const std::string key = HighscoreKey();
  const int32_t game_id = resources::Identity().GameId;
  for (int i = 0; i < kHighscorePlaces; ++i) {
    platform::RegistryValue value;
    if (platform::RegistryReadValue(platform::RegistryRoot::CurrentUser, key, PlaceValueName(i),
                                    value) &&
        value.type == platform::RegistryValue::Type::String && IsHighscoreEncoding(value.data)) {
      table[size_t(i)] = DecodeHighscore(value.data, game_id);
    } else {
      table[size_t(i)] = {Highscore().empty_name, 0};
    }
  }
  return table;
}

bool SaveHighscores(const HighscoreTable& table) {
  const int32_t game_id = resources::Identity().GameId;
  std::vector<std::pair<std::string, platform::RegistryValue>> values;
  for (int i = 0; i < kHighscorePlaces; ++i) {
    platform::RegistryValue value;
    value.data = EncodeHighscore(table[size_t(i)].score, table[size_t(i)].name, game_id);
    values.emplace_back(PlaceValueName(i), std::move(value));
  }
  return platform::RegistryWriteValues(platform::RegistryRoot::CurrentUser, HighscoreKey(),
                                       values);
}

}  // namespace vendrel::dialogs
