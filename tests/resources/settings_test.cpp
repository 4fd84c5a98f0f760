/*
 * Tests how GameSettings reads and writes its stored record through a CStream. StoredSettings
 * writes one record field by field, in stored order, with values that differ from the defaults. It
 * then adds a marker integer after the record, so each test can check that Read used exactly the
 * record's bytes. The tests check Reset's defaults, each field after Read, and the bar images that
 * are present only with the bar flag. They also check that every version but 600 fails, that
 * damaged constant counts are handled, and that Write gives back the same bytes.
 */
#include "resources/settings.h"

#include <gtest/gtest.h>

namespace vendrel::resources {
namespace {

using runner::CStream;
using runner::StreamError;

// The settings record written field by field in stored order, with values
// that differ from every default.
struct StoredSettings {
  // Only 600 is accepted: the versions test shows 599, 601, 0 and -600 each failing.
  int32_t version = 600;
  bool show_progress_bar = true;
  // The bitmaps are opaque bytes, and Read keeps them exactly as stored.
  std::vector<uint8_t> back_bmp = {'B', 'M', 1};
  std::vector<uint8_t> front_bmp = {'B', 'M', 2};
  std::vector<uint8_t> loading_bmp = {'B', 'M', 3};
  // This is the stored count word. The loop at Bytes writes at most two name/value pairs, so a
  // larger count leaves the stream short of pairs and a negative count gets none.
  int32_t constant_count = 2;

  // Builds the record from the fields above. Only the version, the bar flag, the three bitmaps and
  // the constant count vary; every other field is a fixed non-default value.
  std::vector<uint8_t> Bytes() const {
    CStream out;
    out.WriteInteger(version);
    out.WriteInteger(1);      // FullScreen
    out.WriteInteger(1);      // Interpolate
    out.WriteInteger(1);      // NoBorder
    out.WriteInteger(0);      // ShowCursor
    // -1 sets Scaling apart from its default of 100.
    out.WriteInteger(-1);     // Scaling
    out.WriteInteger(1);      // AllowResize
    out.WriteInteger(1);      // StayOnTop
    out.WriteInteger(0x123456);  // WindowColor
    out.WriteInteger(1);      // SetResolution
    out.WriteInteger(2);      // ColorDepth
    out.WriteInteger(3);      // Resolution
    out.WriteInteger(4);      // Frequency
    out.WriteInteger(1);      // NoButtons
    out.WriteInteger(1);      // VSync
    out.WriteInteger(0);      // KeyFullScreen
    out.WriteInteger(0);      // KeyGameInfo
    out.WriteInteger(0);      // KeyEndGame
    out.WriteInteger(0);      // KeySaveLoad
    out.WriteInteger(2);      // Priority
    out.WriteInteger(1);      // FreezeOnLoseFocus
    out.WriteInteger(show_progress_bar ? 1 : 0);
    // The two bar images are written only when the bar flag is set. With the flag clear, the
    // loading image follows the flag directly, and Read has to skip the bar images to stay
    // aligned.
    if (show_progress_bar) {
      out.WriteBitmap(back_bmp);
      out.WriteBitmap(front_bmp);
    }
    out.WriteBitmap(loading_bmp);
    out.WriteInteger(1);      // LoadingImageTransparent
    out.WriteInteger(128);    // LoadingImageAlpha
    out.WriteInteger(0);      // ScaleProgressBar
    out.WriteInteger(0);      // ShowErrors
    out.WriteInteger(1);      // WriteErrorLog
    out.WriteInteger(1);      // AbortOnError
    out.WriteInteger(1);      // UninitializedIsZero
    out.WriteInteger(constant_count);
    // The min caps the pairs at two, so a damaged count such as 0x7FFFFFFF writes two pairs and
    // not billions. The reader then runs into the marker and the end of the stream.
    for (int i = 0; i < std::min(constant_count, 2); ++i) {
      // The second pair has outer spaces and embedded quotes. These show that names and values are
      // neither trimmed nor unquoted.
      out.WriteString(i == 0 ? "MAX_LIVES" : " spaced ");
      out.WriteString(i == 0 ? "3" : " \"text\" ");
    }
    // Each test reads this marker back after Read. Getting 0x5EED proves Read stopped exactly at
    // the end of the record.
    out.WriteInteger(0x5EED);  // what follows the record
    return out.Bytes();
  }
};

// Changed fields, an added constant and a loading image are set before Reset. This shows that
// Reset restores the defaults and also clears the vectors.
TEST(GameSettings, DefaultsBeforeAnythingIsRead) {
  GameSettings settings;
  settings.FullScreen = true;
  settings.Constants.push_back({"A", "1"});
  settings.LoadingImage = {1};
  settings.Reset();
  EXPECT_FALSE(settings.FullScreen);
  EXPECT_FALSE(settings.Interpolate);
  EXPECT_FALSE(settings.NoBorder);
  EXPECT_TRUE(settings.ShowCursor);
  EXPECT_EQ(settings.Scaling, 100);
  EXPECT_EQ(settings.WindowColor, 0xFFFFFF);
  EXPECT_EQ(settings.ColorDepth, 0);
  EXPECT_EQ(settings.Resolution, 0);
  EXPECT_EQ(settings.Frequency, 0);
  EXPECT_TRUE(settings.KeyFullScreen);
  EXPECT_TRUE(settings.KeyGameInfo);
  EXPECT_TRUE(settings.KeyEndGame);
  EXPECT_TRUE(settings.KeySaveLoad);
  EXPECT_EQ(settings.Priority, 0);
  EXPECT_TRUE(settings.ShowProgressBar);
  EXPECT_TRUE(settings.LoadingImage.empty());
  EXPECT_EQ(settings.LoadingImageAlpha, 255);
  EXPECT_TRUE(settings.ScaleProgressBar);
  EXPECT_TRUE(settings.ShowErrors);
  EXPECT_FALSE(settings.WriteErrorLog);
  EXPECT_FALSE(settings.AbortOnError);
  EXPECT_FALSE(settings.UninitializedIsZero);
  EXPECT_TRUE(settings.Constants.empty());
}

TEST(GameSettings, ReadsEveryFieldInStoredOrder) {
  CStream in(StoredSettings().Bytes());
  GameSettings settings;
  ASSERT_TRUE(settings.Read(in));
  EXPECT_TRUE(settings.FullScreen);
  EXPECT_TRUE(settings.Interpolate);
  EXPECT_TRUE(settings.NoBorder);
  EXPECT_FALSE(settings.ShowCursor);
  EXPECT_EQ(settings.Scaling, -1);
  EXPECT_TRUE(settings.AllowResize);
  EXPECT_TRUE(settings.StayOnTop);
  EXPECT_EQ(settings.WindowColor, 0x123456);
  EXPECT_TRUE(settings.SetResolution);
  EXPECT_EQ(settings.ColorDepth, 2);
  EXPECT_EQ(settings.Resolution, 3);
  EXPECT_EQ(settings.Frequency, 4);
  EXPECT_TRUE(settings.NoButtons);
  EXPECT_TRUE(settings.VSync);
  EXPECT_FALSE(settings.KeyFullScreen);
  EXPECT_FALSE(settings.KeyGameInfo);
  EXPECT_FALSE(settings.KeyEndGame);
  EXPECT_FALSE(settings.KeySaveLoad);
  EXPECT_EQ(settings.Priority, 2);
  EXPECT_TRUE(settings.FreezeOnLoseFocus);
  EXPECT_TRUE(settings.ShowProgressBar);
  EXPECT_EQ(settings.ProgressBackImage, (std::vector<uint8_t>{'B', 'M', 1}));
  EXPECT_EQ(settings.ProgressFrontImage, (std::vector<uint8_t>{'B', 'M', 2}));
  EXPECT_EQ(settings.LoadingImage, (std::vector<uint8_t>{'B', 'M', 3}));
  EXPECT_TRUE(settings.LoadingImageTransparent);
  EXPECT_EQ(settings.LoadingImageAlpha, 128);
  EXPECT_FALSE(settings.ScaleProgressBar);
  EXPECT_FALSE(settings.ShowErrors);
  EXPECT_TRUE(settings.WriteErrorLog);
  EXPECT_TRUE(settings.AbortOnError);
  EXPECT_TRUE(settings.UninitializedIsZero);
  ASSERT_EQ(settings.Constants.size(), 2u);
  // Names and values are kept exactly as stored.
  EXPECT_EQ(settings.Constants[0].name, "MAX_LIVES");
  EXPECT_EQ(settings.Constants[0].value, "3");
  EXPECT_EQ(settings.Constants[1].name, " spaced ");
  EXPECT_EQ(settings.Constants[1].value, " \"text\" ");
  // This marker proves Read used all the bytes written by Bytes and no more.
  EXPECT_EQ(in.ReadInteger(), 0x5EED);
}

TEST(GameSettings, WithoutProgressBarTheBarImagesAreNotStored) {
  StoredSettings stored;
  stored.show_progress_bar = false;
  CStream in(stored.Bytes());
  GameSettings settings;
  ASSERT_TRUE(settings.Read(in));
  EXPECT_FALSE(settings.ShowProgressBar);
  EXPECT_TRUE(settings.ProgressBackImage.empty());
  EXPECT_TRUE(settings.ProgressFrontImage.empty());
  // The loading image's present flag followed the bar flag directly.
  EXPECT_EQ(settings.LoadingImage, (std::vector<uint8_t>{'B', 'M', 3}));
  EXPECT_EQ(settings.LoadingImageAlpha, 128);
  EXPECT_EQ(in.ReadInteger(), 0x5EED);
}

// Every version but 600 fails. FullScreen, set true beforehand, reads false afterwards, so a
// failed Read still leaves default values.
TEST(GameSettings, OtherVersionsFailAndLeaveDefaults) {
  for (int32_t version : {599, 601, 0, -600}) {
    StoredSettings stored;
    stored.version = version;
    CStream in(stored.Bytes());
    GameSettings settings;
    settings.FullScreen = true;
    EXPECT_FALSE(settings.Read(in)) << version;
    EXPECT_FALSE(settings.FullScreen) << version;
  }
}

// Only two pairs follow the count 0x7FFFFFFF, so Read must throw StreamError when the bytes run
// out, without first making room for the full count.
TEST(GameSettings, DamagedConstantCountIsAnErrorNotAnAllocation) {
  StoredSettings stored;
  stored.constant_count = 0x7FFFFFFF;
  CStream in(stored.Bytes());
  GameSettings settings;
  EXPECT_THROW(settings.Read(in), StreamError);
  // A negative count holds no constants.
  stored.constant_count = -4;
  CStream negative(stored.Bytes());
  // Read succeeds, and Constants ends empty even though this same object went through the failed
  // read above.
  ASSERT_TRUE(settings.Read(negative));
  EXPECT_TRUE(settings.Constants.empty());
}

// Write, followed by the marker, must give the exact input bytes with the bar flag both set and
// clear. This means Write keeps Read's field order and writes the bar images only when the flag is
// set.
TEST(GameSettings, WriteIsTheInverseOfRead) {
  for (bool bar : {true, false}) {
    StoredSettings stored;
    stored.show_progress_bar = bar;
    std::vector<uint8_t> bytes = stored.Bytes();
    CStream in(bytes);
    GameSettings settings;
    ASSERT_TRUE(settings.Read(in));
    CStream out;
    settings.Write(out);
    out.WriteInteger(0x5EED);
    EXPECT_EQ(out.Bytes(), bytes) << "bar " << bar;
  }
}

}  // namespace
}  // namespace vendrel::resources
