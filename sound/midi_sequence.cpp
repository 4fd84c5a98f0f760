/*
 * Parses a standard MIDI file into a single tick-sorted list of events plus a byte pool for
 * system-exclusive data, and derives from that list the presets its notes use. A private Reader
 * walks a byte span with bounds-checked reads; Parse uses one Reader for the chunk layout and a
 * fresh one for each track body, so most damage inside a track just ends that track. Parse clears
 * the events, the pool and the end tick before reading, and PresetsPlayed only reads what Parse
 * left.
 */
#include "sound/midi_sequence.h"

#include <algorithm>
#include <array>

namespace vendrel::sound {

namespace {

// A cursor over a byte span: each read returns false rather than pass the end, except Take, which
// returns fewer bytes instead.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  bool AtEnd() const { return pos_ >= bytes_.size(); }
  size_t Remaining() const { return bytes_.size() - pos_; }
  bool Byte(uint8_t& out) {
    if (AtEnd()) return false;
    out = bytes_[pos_++];
    return true;
  }
  bool Peek(uint8_t& out) const {
    if (AtEnd()) return false;
    out = bytes_[pos_];
    return true;
  }
  // Builds an unsigned number from [count] bytes, most significant first: with count 4, bytes 00
  // 00 01 E0 give 480.
  bool BigEndian(int count, uint32_t& out) {
    out = 0;
    for (int i = 0; i < count; ++i) {
      uint8_t b;
      if (!Byte(b)) return false;
      out = out << 8 | b;
    }
    return true;
  }
  // A variable-length quantity: at most four bytes of seven bits.
  bool VarLen(uint32_t& out) {
    // Seven bits per byte, high bit set meaning more follow: bytes 0x81 0x00 give 1 << 7 | 0 =
    // 128.
    out = 0;
    for (int i = 0; i < 4; ++i) {
      uint8_t b;
      if (!Byte(b)) return false;
      out = out << 7 | (b & 0x7F);
      if (!(b & 0x80)) return true;
    }
    // A fourth byte with its high bit still set is damage, which caps values at 0x0FFFFFFF.
    return false;
  }
  bool Skip(size_t count) {
    if (count > Remaining()) return false;
    pos_ += count;
    return true;
  }
  // A chunk claiming more bytes than remain yields a short span instead of failing; callers see
  // the shortfall only in its size.
  std::span<const uint8_t> Take(size_t count) {
    auto part = bytes_.subspan(pos_, std::min(count, Remaining()));
    pos_ += part.size();
    return part;
  }
  // The cursor moves four bytes even on a mismatch, so the chunk length that follows is read from
  // the right place; Parse relies on this to skip unknown chunks.
  bool Tag(const char* tag) {
    if (Remaining() < 4) return false;
    bool match = std::equal(tag, tag + 4, bytes_.begin() + std::ptrdiff_t(pos_));
    pos_ += 4;
    return match;
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
};

bool Fail(std::string* error, const char* reason) {
  if (error) *error = reason;
  return false;
}

}  // namespace

// Reader failures inside a track end only that track; a header fault or a data byte without any
// status byte fails the whole parse.
bool MidiSequence::Parse(std::span<const uint8_t> bytes, std::string* error) {
  events_.clear();
  sysex_.clear();
  end_tick_ = 0;
  Reader file(bytes);
  uint32_t header_length = 0, format = 0, track_count = 0, division = 0;
  // The header must hold at least the six bytes read below; any longer header has its extra bytes
  // skipped.
  if (!file.Tag("MThd") || !file.BigEndian(4, header_length) || header_length < 6)
    return Fail(error, "not a standard MIDI file");
  if (!file.BigEndian(2, format) || !file.BigEndian(2, track_count) || !file.BigEndian(2, division) ||
      !file.Skip(header_length - 6))
    return Fail(error, "damaged MIDI header");
  if (format > 2) return Fail(error, "unknown MIDI file format");
  // The high byte is the frame rate, negative in two's complement: division 0xE728 gives 256 -
  // 0xE7 = 25 frames of 0x28 = 40 ticks, so 1000 ticks per second.
  if (division & 0x8000) {
    int frames = 256 - int(division >> 8);  // the negative SMPTE frame rate
    int per_frame = int(division & 0xFF);
    if (frames <= 0 || per_frame <= 0) return Fail(error, "damaged MIDI time division");
    // A zero here is what tells AdvanceMidi in the mixer to use ticks_per_second_ instead.
    ticks_per_quarter_ = 0;
    // -29 stands for 29.97 frames per second.
    ticks_per_second_ = (frames == 29 ? 29.97 : double(frames)) * per_frame;
  } else {
    if (division == 0) return Fail(error, "damaged MIDI time division");
    ticks_per_quarter_ = int(division);
  }

  // Format 2 tracks are independent patterns played one after the other.
  uint32_t track_offset = 0;
  // A file that ends before all declared tracks is not an error; parsing keeps what it has.
  for (uint32_t t = 0; t < track_count && !file.AtEnd(); ++t) {
    uint32_t length = 0;
    bool is_track = file.Tag("MTrk");
    if (!file.BigEndian(4, length)) break;
    std::span<const uint8_t> body = file.Take(length);
    if (!is_track) continue;  // unknown chunks are skipped
    Reader track(body);
    // Tracks of formats 0 and 1 start at tick 0 and overlay each other; format 2 tracks start
    // where the previous one ended.
    uint32_t tick = track_offset;
    // 0 means no running status yet; it is cleared again after system-exclusive messages.
    uint8_t running = 0;
    while (!track.AtEnd()) {
      uint32_t delta;
      if (!track.VarLen(delta)) break;
      tick += delta;
      uint8_t status;
      if (!track.Peek(status)) break;
      // A status byte is consumed here; otherwise the peeked byte is data1 of a running-status
      // message and stays for the read below.
      if (status & 0x80) {
        track.Byte(status);
      } else {
        if (running == 0) return Fail(error, "MIDI data without a status byte");
        status = running;
      }
      // Meta events leave running status as it is; only a three-byte tempo is kept, and a zero
      // tempo is dropped since AdvanceMidi divides by it.
      if (status == 0xFF) {
        uint8_t type;
        uint32_t size;
        if (!track.Byte(type) || !track.VarLen(size)) break;
        std::span<const uint8_t> data = track.Take(size);
        if (type == 0x51 && data.size() == 3) {
          MidiEvent e;
          e.tick = tick;
          e.kind = MidiEvent::Kind::Tempo;
          e.value = uint32_t(data[0]) << 16 | uint32_t(data[1]) << 8 | data[2];
          if (e.value > 0) events_.push_back(e);
        }
        // Reading stops at end of track even if bytes remain, so the tick reached here is the
        // track's end.
        if (type == 0x2F) break;  // end of track
        continue;
      }
      // Only 0xF0 messages are stored, minus any closing 0xF7; value is the offset of their bytes
      // in the sysex_ pool. 0xF7 escape packets are skipped.
      if (status == 0xF0 || status == 0xF7) {
        uint32_t size;
        if (!track.VarLen(size)) break;
        std::span<const uint8_t> data = track.Take(size);
        if (status == 0xF0) {
          size_t n = data.size();
          if (n > 0 && data[n - 1] == 0xF7) --n;
          MidiEvent e;
          e.tick = tick;
          e.kind = MidiEvent::Kind::SysEx;
          e.value = uint32_t(sysex_.size());
          e.length = uint32_t(n);
          sysex_.insert(sysex_.end(), data.begin(), data.begin() + std::ptrdiff_t(n));
          events_.push_back(e);
        }
        running = 0;
        continue;
      }
      // Any other system byte ends the track, as it does not occur in files.
      if (status >= 0xF0) break;  // system messages do not belong in files
      running = status;
      MidiEvent e;
      e.tick = tick;
      e.status = status;
      if (!track.Byte(e.data1)) break;
      // Program change (0xC0) and channel pressure (0xD0) carry one data byte; every other channel
      // message carries two.
      uint8_t type = status & 0xF0;
      if (type != 0xC0 && type != 0xD0 && !track.Byte(e.data2)) break;
      // Masking keeps both data bytes in 0..127; data2 stays 0 for one-byte messages.
      e.data1 &= 0x7F;
      e.data2 &= 0x7F;
      events_.push_back(e);
    }
    end_tick_ = std::max(end_tick_, tick);
    if (format == 2) track_offset = tick;
  }
  // Empty tracks alone fail, but a file whose events all sit at tick 0 passes.
  if (events_.empty() && end_tick_ == 0) return Fail(error, "the MIDI file holds no events");
  // Stable, so that events of one tick keep their order within a track and
  // tracks their order.
  std::stable_sort(events_.begin(), events_.end(),
                   [](const MidiEvent& a, const MidiEvent& b) { return a.tick < b.tick; });
  return true;
}

// Replays bank select and program change per channel in tick order, recording the preset in force
// at each note-on with non-zero velocity; only controller 0 (the bank MSB) is followed. For
// example controller 0 value 1, program 5, then a note on channel 0, gives {1, 5}.
std::vector<MidiPreset> MidiSequence::PresetsPlayed() const {
  constexpr int kPercussionChannel = 9;
  constexpr int kPercussionBank = 128;
  std::array<int, 16> bank{}, program{};
  // The two reset presets are always in the list, whatever the piece plays.
  std::vector<MidiPreset> presets = {{0, 0}, {kPercussionBank, 0}};
  for (const MidiEvent& event : events_) {
    if (event.kind != MidiEvent::Kind::Channel) continue;
    const int channel = event.status & 0x0F;
    switch (event.status & 0xF0) {
      case 0xB0:
        if (event.data1 == 0) bank[size_t(channel)] = event.data2;  // bank select (MSB)
        break;
      case 0xC0:
        program[size_t(channel)] = event.data1;
        break;
      case 0x90:
        if (event.data2 > 0)
          presets.push_back({channel == kPercussionChannel ? kPercussionBank : bank[size_t(channel)],
                             program[size_t(channel)]});
        break;
      default:
        break;
    }
  }
  std::sort(presets.begin(), presets.end());
  // Sorting first lets unique drop every duplicate, since it only removes adjacent equal ones.
  presets.erase(std::unique(presets.begin(), presets.end()), presets.end());
  return presets;
}

}  // namespace vendrel::sound
