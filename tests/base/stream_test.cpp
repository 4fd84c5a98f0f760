/*
 * Tests CStream's binary format: integers, reals, booleans, length-prefixed strings, compressed
 * blocks, images and bitmaps are written with one stream and read back from a second one built
 * over its bytes, and malformed input must throw StreamError. The scrambling tests check that each
 * seed's unscramble table is a repeatable byte permutation that keeps 0 in place, that it undoes a
 * forward permutation built in the test, that very negative seeds throw, and that Scramble and
 * Unscramble undo each other over a byte range.
 */
#include "base/stream.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vendrel::runner {
namespace {

// A new stream over the written bytes starts reading at position 0.
CStream Reopen(const CStream& written) {
  CStream stream(written.Bytes());
  return stream;
}

TEST(Stream, PrimitivesRoundTrip) {
  CStream out;
  out.WriteInteger(-123456);
  out.WriteReal(3.25);
  out.WriteBoolean(true);
  out.WriteString("hello\xE9");
  out.WriteString("");
  CStream in = Reopen(out);
  EXPECT_EQ(in.ReadInteger(), -123456);
  EXPECT_EQ(in.ReadReal(), 3.25);
  EXPECT_TRUE(in.ReadBoolean());
  EXPECT_EQ(in.ReadString(), "hello\xE9");
  EXPECT_EQ(in.ReadString(), "");
  EXPECT_EQ(in.Remaining(), 0u);
}

TEST(Stream, BooleanIsTrueOnlyAboveZero) {
  struct Case { int32_t stored; bool expected; };
  // Any stored value of zero or below, down to the most negative, reads as false.
  for (Case c : {Case{-1, false}, Case{0, false}, Case{1, true}, Case{2, true},
                 Case{INT32_MIN, false}}) {
    CStream out;
    out.WriteInteger(c.stored);
    CStream in = Reopen(out);
    EXPECT_EQ(in.ReadBoolean(), c.expected) << c.stored;
  }
}

TEST(Stream, NonPositiveStringLengthConsumesOnlyTheLength) {
  for (int32_t length : {0, -5}) {
    CStream out;
    out.WriteInteger(length);
    out.WriteInteger(77);
    CStream in = Reopen(out);
    EXPECT_EQ(in.ReadString(), "");
    // Position 4 shows that only the length integer was read, so the 77 after it is still the next
    // value.
    EXPECT_EQ(in.Position(), 4u);
    EXPECT_EQ(in.ReadInteger(), 77);
  }
}

TEST(Stream, TruncatedReadsThrowWithoutMoving) {
  CStream in(std::vector<uint8_t>{1, 2, 3});
  // Three bytes are too few for a four-byte integer, and the failed read leaves the position at 0.
  EXPECT_THROW(in.ReadInteger(), StreamError);
  EXPECT_EQ(in.Position(), 0u);
  CStream text;
  text.WriteInteger(1000);  // claims 1000 bytes, holds none
  CStream reopened = Reopen(text);
  EXPECT_THROW(reopened.ReadString(), StreamError);
  EXPECT_THROW(CStream().ReadReal(), StreamError);
}

TEST(Stream, CompressedBlockRoundTripLargerThanOneChunk) {
  std::vector<uint8_t> content(100000);
  for (size_t i = 0; i < content.size(); ++i) content[i] = uint8_t(i * 7 + i / 300);
  CStream out;
  out.WriteCompressed(content);
  out.WriteInteger(5);
  CStream in = Reopen(out);
  auto block = in.ReadCompressed();
  EXPECT_EQ(block->Bytes(), content);
  // The block comes back as its own stream, positioned at its start.
  EXPECT_EQ(block->Position(), 0u);
  EXPECT_EQ(in.ReadInteger(), 5);
}

TEST(Stream, CompressedBlocksInflateWholeWhateverTheirRatio) {
  struct Case {
    const char* name;
    std::vector<uint8_t> content;
  };
  std::vector<uint8_t> noise(300000);
  uint32_t state = 12345;
  // A fixed-seed linear congruential generator gives the same noise on every run.
  for (uint8_t& byte : noise) byte = uint8_t((state = state * 1103515245 + 12345) >> 23);
  const Case cases[] = {
      {"empty", {}},
      {"one byte", {42}},
      {"zeros, a thousand times smaller packed", std::vector<uint8_t>(4 << 20, 0)},
      {"noise, hardly smaller packed", noise},
  };
  for (const Case& c : cases) {
    CStream out;
    out.WriteCompressed(c.content);
    // Reading the 7 afterwards proves the reader used exactly the block, whatever its packed size.
    out.WriteInteger(7);
    CStream in = Reopen(out);
    EXPECT_EQ(in.ReadCompressed()->Bytes(), c.content) << c.name;
    EXPECT_EQ(in.ReadInteger(), 7) << c.name;
  }
}

TEST(Stream, DamagedCompressedBlocksAreErrors) {
  std::vector<uint8_t> content(5000, 'x');
  CStream good;
  good.WriteCompressed(content);
  const std::vector<uint8_t>& bytes = good.Bytes();

  // Length 0, negative, longer than the data, a truncated zlib stream, and
  // garbage that is not zlib at all.
  std::vector<std::vector<uint8_t>> damaged;
  // The first four bytes of a block hold its packed length; these copies set it to 0, to -1, and
  // to the whole buffer size, which is four more than the bytes that follow.
  for (int32_t length : {0, -1, int32_t(bytes.size())}) {
    std::vector<uint8_t> copy = bytes;
    std::memcpy(copy.data(), &length, 4);
    damaged.push_back(copy);
  }
  {
    // Drops the last three packed bytes and sets a matching length, so the length is consistent
    // but the zlib stream ends early.
    std::vector<uint8_t> copy(bytes.begin(), bytes.end() - 3);
    int32_t length = int32_t(copy.size() - 4);
    std::memcpy(copy.data(), &length, 4);
    damaged.push_back(copy);
  }
  // Length 4 over four bytes that are not a zlib stream.
  damaged.push_back({4, 0, 0, 0, 'a', 'b', 'c', 'd'});
  for (const auto& data : damaged) {
    CStream in(data);
    EXPECT_THROW(in.ReadCompressed(), StreamError);
  }
}

TEST(Stream, ImagesRoundTripAndOddVersionsReadEmpty) {
  CBitmap32 image{2, 3, {0xFF000000, 0x80FF0000, 0x0000FF00, 0x000000FF, 0, 0xFFFFFFFF}};
  CStream out;
  out.WriteImage(image);
  out.WriteImage(CBitmap32{});
  out.WriteInteger(541);  // an unknown version: the image is empty, nothing more is read
  out.WriteInteger(9);
  CStream in = Reopen(out);
  CBitmap32 back = in.ReadImage();
  EXPECT_EQ(back.width, 2);
  EXPECT_EQ(back.height, 3);
  EXPECT_EQ(back.pixels, image.pixels);
  EXPECT_TRUE(in.ReadImage().Empty());
  EXPECT_TRUE(in.ReadImage().Empty());
  EXPECT_EQ(in.ReadInteger(), 9);
}

TEST(Stream, ImageWithTooFewPixelsIsAnError) {
  CStream out;
  // A 100 by 100 image needs far more than the 16 bytes in the block.
  out.WriteInteger(kStoredImageVersion);
  out.WriteBoolean(true);
  out.WriteInteger(100);
  out.WriteInteger(100);
  out.WriteCompressed(std::vector<uint8_t>(16));
  CStream in = Reopen(out);
  EXPECT_THROW(in.ReadImage(), StreamError);
}

TEST(Stream, ImageSizesAreCheckedAgainstWhatTheBlockHolds) {
  struct Case {
    const char* name;
    int32_t width, height;
    size_t block_bytes;
    bool reads;
  };
  const Case cases[] = {
      {"exactly the pixels", 3, 2, 24, true},
      {"more bytes than pixels", 2, 2, 40, true},
      {"a huge size over a small block", 30000, 30000, 64, false},
      {"one byte short", 4, 4, 63, false},
  };
  // Each image needs width*height*4 bytes: 3x2 needs 24; 2x2 needs 16 of the 40 given; 4x4 needs
  // 64, so 63 fails; 30000x30000 would need 3.6 billion bytes from 64.
  for (const Case& c : cases) {
    std::vector<uint8_t> block(c.block_bytes);
    for (size_t i = 0; i < block.size(); ++i) block[i] = uint8_t(i * 13);
    CStream out;
    out.WriteInteger(kStoredImageVersion);
    out.WriteBoolean(true);
    out.WriteInteger(c.width);
    out.WriteInteger(c.height);
    out.WriteCompressed(block);
    CStream in = Reopen(out);
    if (!c.reads) {
      EXPECT_THROW(in.ReadImage(), StreamError) << c.name;
      continue;
    }
    CBitmap32 image = in.ReadImage();
    ASSERT_EQ(image.pixels.size(), size_t(c.width * c.height)) << c.name;
    // The pixels must match the start of the block byte for byte; surplus block bytes are ignored.
    EXPECT_EQ(std::memcmp(image.pixels.data(), block.data(), image.pixels.size() * 4), 0) << c.name;
  }
}

TEST(Stream, AbsentBitmapConsumesFourBytes) {
  CStream out;
  // An absent bitmap is stored as its four-byte length alone.
  out.WriteBitmap({});
  out.WriteBitmap({'B', 'M', 1, 2});
  CStream in = Reopen(out);
  EXPECT_TRUE(in.ReadBitmap().empty());
  EXPECT_EQ(in.Position(), 4u);
  EXPECT_EQ(in.ReadBitmap(), (std::vector<uint8_t>{'B', 'M', 1, 2}));
}

TEST(Scrambling, TableIsAPermutationFixingZeroAndDeterministic) {
  for (int32_t seed : {0, 1, 249, 250, 12345, 999999, INT32_MAX, -1, -249, -250}) {
    auto table = BuildUnscrambleTable(seed);
    EXPECT_EQ(table, BuildUnscrambleTable(seed));
    EXPECT_EQ(table[0], 0);
    std::array<bool, 256> seen{};
    // Marking each value seen and finding all 256 marked means no value repeats, so the table is a
    // permutation.
    for (uint8_t value : table) seen[value] = true;
    for (bool s : seen) EXPECT_TRUE(s) << "seed " << seed;
  }
}

TEST(Scrambling, KnownTableForSeedZero) {
  // Seed 0: a = 6, b = 0; swaps at j = (6 i mod 254) + 1. Computed by hand
  // for the first rounds, the table must undo the forward permutation.
  std::array<uint8_t, 256> forward;
  for (int i = 0; i < 256; ++i) forward[i] = uint8_t(i);
  for (int i = 1; i <= 10000; ++i) {
    int j = (i * 6) % 254 + 1;
    std::swap(forward[j], forward[j + 1]);
  }
  auto table = BuildUnscrambleTable(0);
  // table[forward[i]] == i for every nonzero i means the table maps each scrambled byte back to
  // where it came from.
  for (int i = 1; i < 256; ++i) EXPECT_EQ(table[forward[i]], i);
}

TEST(Scrambling, HostileSeedsAreRejected) {
  EXPECT_THROW(BuildUnscrambleTable(INT32_MIN), StreamError);
  EXPECT_THROW(BuildUnscrambleTable(-1000000), StreamError);
}

TEST(Scrambling, ScrambleIsTheInverseOverARange) {
  std::vector<uint8_t> data(600);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i);
  CStream stream(data);
  // Arguments read as seed, start and count: with start 10 and count 0 the first 10 bytes stay as
  // they were while later bytes change.
  stream.Scramble(4242, 10, 0);
  EXPECT_TRUE(std::equal(data.begin(), data.begin() + 10, stream.Bytes().begin()));
  EXPECT_NE(stream.Bytes(), data);
  stream.Unscramble(4242, 10, 0);
  EXPECT_EQ(stream.Bytes(), data);

  // A count runs exactly that far; a start at the end changes nothing.
  stream.Unscramble(4242, 100, 5);
  // Start 100 with count 5 reaches no further than byte 104, so every byte from 105 on must be
  // unchanged.
  EXPECT_TRUE(std::equal(data.begin() + 105, data.end(), stream.Bytes().begin() + 105));
  CStream untouched(data);
  untouched.Unscramble(4242, int64_t(data.size()), 0);
  EXPECT_EQ(untouched.Bytes(), data);
}

}  // namespace
}  // namespace vendrel::runner
