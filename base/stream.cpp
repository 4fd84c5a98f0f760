#include "base/stream.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <span>

#include "platform/file_system.h"
#include "platform/files.h"

namespace vendrel::runner {

namespace {

// A block that inflates beyond this is hostile rather than a game's data.
constexpr size_t kMaxInflatedBlock = size_t(1) << 30;
// Deflate expands data at most about 1032 times.
constexpr size_t kMaxExpansion = 1040;

static_assert(std::endian::native == std::endian::little,
              "the stream readers assume a little-endian machine");

// Inflates a whole block of unknown size into one buffer of a quarter more
// than the compressed size (game data is mostly pictures and sounds that
// were packed already); a buffer that proves too small doubles, so no more
// than the result is filled in vain.
std::vector<uint8_t> InflateBlock(const uint8_t* data, size_t size) {
  constexpr size_t kMinBuffer = 256;
  const size_t capacity =
      std::clamp(size + size / 4, kMinBuffer, std::min(size * kMaxExpansion, kMaxInflatedBlock));
  std::vector<uint8_t> out(capacity);
  z_stream z{};
  if (inflateInit(&z) != Z_OK) throw StreamError("zlib initialisation failed");
  z.next_in = const_cast<uint8_t*>(data);
  z.avail_in = static_cast<uInt>(size);
  for (;;) {
    z.next_out = out.data() + z.total_out;
    z.avail_out = static_cast<uInt>(out.size() - z.total_out);
    int status = inflate(&z, Z_FINISH);
    if (status == Z_STREAM_END) break;
    // Out of room: grow; anything else (input used up included) is a bad
    // block.
    bool full = (status == Z_OK || status == Z_BUF_ERROR) && z.avail_out == 0;
    if (!full || out.size() >= kMaxInflatedBlock) {
      inflateEnd(&z);
      throw StreamError("compressed block does not inflate");
    }
    out.resize(std::min(out.size() * 2, kMaxInflatedBlock));
  }
  out.resize(z.total_out);
  inflateEnd(&z);
  return out;
}

// Inflates a whole block, its first [capacity] bytes into [out] and the
// rest, if any, only checked; returns how many bytes the block holds.
// Pictures inflate straight into their pixels this way.
size_t InflateInto(const uint8_t* data, size_t size, uint8_t* out, size_t capacity) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) throw StreamError("zlib initialisation failed");
  z.next_in = const_cast<uint8_t*>(data);
  z.avail_in = static_cast<uInt>(size);
  z.next_out = out;
  z.avail_out = static_cast<uInt>(capacity);
  uint8_t overflow[4096];
  for (;;) {
    const int status = inflate(&z, Z_FINISH);
    if (status == Z_STREAM_END) break;
    // Out of room: the rest goes through the scratch buffer; anything else
    // (input used up included) is a bad block.
    if (!((status == Z_OK || status == Z_BUF_ERROR) && z.avail_out == 0)) {
      inflateEnd(&z);
      throw StreamError("compressed block does not inflate");
    }
    z.next_out = overflow;
    z.avail_out = sizeof overflow;
  }
  const size_t total = z.total_out;
  inflateEnd(&z);
  return total;
}

// The compressed block at the stream's position (its length, then its
// bytes); the stream moves past it.
std::span<const uint8_t> TakeCompressedBlock(CStream& stream) {
  const int32_t length = stream.ReadInteger();
  if (length <= 0) throw StreamError("compressed block with a length of 0 or less");
  if (size_t(length) > stream.Remaining()) throw StreamError("unexpected end of the data");
  std::span<const uint8_t> block(stream.Bytes().data() + stream.Position(), size_t(length));
  stream.Seek(stream.Position() + size_t(length));
  return block;
}

std::vector<uint8_t> ReadCompressedBlock(CStream& stream) {
  std::span<const uint8_t> block = TakeCompressedBlock(stream);
  return InflateBlock(block.data(), block.size());
}

}  // namespace

// Memory-stream operations -------------------------------------------------

void CStream::LoadFromFile(const std::string& path) {
  std::string reason;
  if (!platform::ReadWholeFile(path, buffer_, &reason))
    throw StreamError("cannot read " + path + ": " + reason);
  position_ = 0;
}

void CStream::SaveToFile(const std::string& path) const {
  if (!platform::WriteFileAtomically(path, buffer_.data(), buffer_.size()))
    throw StreamError("cannot write " + path);
}

void CStream::Clear() {
  buffer_.clear();
  position_ = 0;
}

void CStream::Seek(size_t position) {
  if (position > buffer_.size()) throw StreamError("seek beyond the end of the data");
  position_ = position;
}

void CStream::CopyFrom(CStream& source, size_t count) {
  source.Require(count);
  WriteBytes(source.buffer_.data() + source.position_, count);
  source.position_ += count;
}

void CStream::Require(size_t count) const {
  if (count > buffer_.size() - position_) throw StreamError("unexpected end of the data");
}

// Readers -------------------------------------------------------------------

void CStream::ReadBytes(void* destination, size_t count) {
  Require(count);
  if (count > 0) std::memcpy(destination, buffer_.data() + position_, count);
  position_ += count;
}

int32_t CStream::ReadInteger() {
  int32_t value;
  ReadBytes(&value, sizeof value);
  return value;
}

double CStream::ReadReal() {
  double value;
  ReadBytes(&value, sizeof value);
  return value;
}

bool CStream::ReadBoolean() { return ReadInteger() > 0; }

std::string CStream::ReadString() {
  int32_t length = ReadInteger();
  if (length <= 0) return {};
  Require(static_cast<size_t>(length));
  std::string text(reinterpret_cast<const char*>(buffer_.data() + position_),
                   static_cast<size_t>(length));
  position_ += static_cast<size_t>(length);
  return text;
}

std::unique_ptr<CStream> CStream::ReadCompressed() {
  return std::make_unique<CStream>(ReadCompressedBlock(*this));
}

std::vector<uint8_t> CStream::ReadBitmap() {
  if (!ReadBoolean()) return {};
  return std::move(ReadCompressed()->buffer_);
}

CBitmap32 CStream::ReadImage() {
  CBitmap32 image;
  if (ReadInteger() != kStoredImageVersion) return image;
  if (!ReadBoolean()) return image;
  int32_t width = ReadInteger();
  int32_t height = ReadInteger();
  const bool sized = width > 0 && height > 0;
  if (!sized) {
    ReadCompressedBlock(*this);
    return image;
  }
  std::span<const uint8_t> block = TakeCompressedBlock(*this);
  // A size the block cannot hold (deflate expands at most about 1032 times)
  // is not allocated.
  const uint64_t bytes = uint64_t(width) * uint64_t(height) * 4;
  if (bytes > uint64_t(block.size()) * kMaxExpansion || bytes > kMaxInflatedBlock)
    throw StreamError("stored image holds fewer pixels than its size");
  image.pixels.resize(size_t(width) * size_t(height));
  const size_t held = InflateInto(block.data(), block.size(),
                                  reinterpret_cast<uint8_t*>(image.pixels.data()), bytes);
  if (held < bytes) throw StreamError("stored image holds fewer pixels than its size");
  image.width = width;
  image.height = height;
  return image;
}

// Writers -------------------------------------------------------------------

void CStream::WriteBytes(const void* source, size_t count) {
  if (count == 0) return;
  if (position_ + count > buffer_.size()) buffer_.resize(position_ + count);
  std::memcpy(buffer_.data() + position_, source, count);
  position_ += count;
}

void CStream::WriteInteger(int32_t value) { WriteBytes(&value, sizeof value); }
void CStream::WriteReal(double value) { WriteBytes(&value, sizeof value); }
void CStream::WriteBoolean(bool value) { WriteInteger(value ? 1 : 0); }

void CStream::WriteString(std::string_view value) {
  WriteInteger(static_cast<int32_t>(value.size()));
  WriteBytes(value.data(), value.size());
}

void CStream::WriteCompressed(const std::vector<uint8_t>& content) {
  std::vector<uint8_t> packed = Deflate(content);
  WriteInteger(static_cast<int32_t>(packed.size()));
  WriteBytes(packed.data(), packed.size());
}

void CStream::WriteBitmap(const std::vector<uint8_t>& bmp_file) {
  WriteBoolean(!bmp_file.empty());
  if (!bmp_file.empty()) WriteCompressed(bmp_file);
}

void CStream::WriteImage(const CBitmap32& image) {
  WriteInteger(kStoredImageVersion);
  WriteBoolean(!image.Empty());
  if (image.Empty()) return;
  WriteInteger(image.width);
  WriteInteger(image.height);
  std::vector<uint8_t> bytes(image.pixels.size() * 4);
  std::memcpy(bytes.data(), image.pixels.data(), bytes.size());
  WriteCompressed(bytes);
}

// Scrambling ----------------------------------------------------------------

std::array<uint8_t, 256> BuildUnscrambleTable(int32_t seed) {
  // Remainder and quotient truncate toward zero, as the writer computed them.
  int64_t a = int64_t(seed) % 250 + 6;
  if (a < 0) a += 256;
  int64_t b = int64_t(seed) / 250;
  if (b < 0) b += 256;
  std::array<uint8_t, 256> forward;
  for (int i = 0; i < 256; ++i) forward[i] = uint8_t(i);
  for (int64_t i = 1; i <= 10000; ++i) {
    int64_t j = (i * a + b) % 254 + 1;
    // Large negative seeds drive the index out of the table: such data
    // cannot have been written by a sound packer.
    if (j < 1 || j > 254) throw StreamError("invalid scrambling seed");
    std::swap(forward[j], forward[j + 1]);
  }
  std::array<uint8_t, 256> result;
  result[0] = 0;
  for (int i = 1; i < 256; ++i) result[forward[i]] = uint8_t(i);
  return result;
}

std::array<uint8_t, 256> BuildScrambleTable(int32_t seed) {
  std::array<uint8_t, 256> unscramble = BuildUnscrambleTable(seed);
  std::array<uint8_t, 256> scramble;
  for (int i = 0; i < 256; ++i) scramble[unscramble[i]] = uint8_t(i);
  return scramble;
}

void CStream::Substitute(const std::array<uint8_t, 256>& table, int64_t start,
                         int64_t count) {
  int64_t size = int64_t(buffer_.size());
  if (start < 0) start = 0;
  if (count <= 0) count = size - start;
  int64_t end = std::min(size, start + count);
  for (int64_t i = start; i < end; ++i) buffer_[size_t(i)] = table[buffer_[size_t(i)]];
}

void CStream::Unscramble(int32_t seed, int64_t start, int64_t count) {
  Substitute(BuildUnscrambleTable(seed), start, count);
}

void CStream::Scramble(int32_t seed, int64_t start, int64_t count) {
  Substitute(BuildScrambleTable(seed), start, count);
}

// zlib ------------------------------------------------------------------------

std::vector<uint8_t> Inflate(const uint8_t* data, size_t size) {
  return InflateBlock(data, size);
}

std::vector<uint8_t> Deflate(const std::vector<uint8_t>& data) {
  uLongf bound = compressBound(static_cast<uLong>(data.size()));
  std::vector<uint8_t> out(bound);
  if (compress2(out.data(), &bound, data.data(), static_cast<uLong>(data.size()),
                Z_DEFAULT_COMPRESSION) != Z_OK)
    throw StreamError("compression failed");
  out.resize(bound);
  return out;
}

}  // namespace vendrel::runner
