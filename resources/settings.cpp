/*
 * Reads and writes the game settings record and provides the one settings object the running game
 * uses. Write emits the fields in exactly the order Read consumes them. Both write the
 * progress-bar images only when ShowProgressBar is set, so that flag must stay ahead of them in
 * the record.
 */
#include "resources/settings.h"

#include "resources/record_io.h"

namespace vendrel::resources {

GameSettings& Settings() {
  // A function-local static is built on the first call, and every later call returns that same
  // object.
  static GameSettings settings;
  return settings;
}

bool GameSettings::Read(CStream& stream) {
  // The reset comes before the version check, so a false result leaves every field at its default.
  Reset();
  if (stream.ReadInteger() != kRecordVersion) return false;
  FullScreen = stream.ReadBoolean();
  Interpolate = stream.ReadBoolean();
  NoBorder = stream.ReadBoolean();
  ShowCursor = stream.ReadBoolean();
  Scaling = stream.ReadInteger();
  AllowResize = stream.ReadBoolean();
  StayOnTop = stream.ReadBoolean();
  WindowColor = stream.ReadInteger();
  SetResolution = stream.ReadBoolean();
  ColorDepth = stream.ReadInteger();
  Resolution = stream.ReadInteger();
  Frequency = stream.ReadInteger();
  NoButtons = stream.ReadBoolean();
  VSync = stream.ReadBoolean();
  KeyFullScreen = stream.ReadBoolean();
  KeyGameInfo = stream.ReadBoolean();
  KeyEndGame = stream.ReadBoolean();
  KeySaveLoad = stream.ReadBoolean();
  Priority = stream.ReadInteger();
  FreezeOnLoseFocus = stream.ReadBoolean();
  ShowProgressBar = stream.ReadBoolean();
  // When the flag is false, the bar images stay empty from the Reset.
  if (ShowProgressBar) {
    ProgressBackImage = stream.ReadBitmap();
    ProgressFrontImage = stream.ReadBitmap();
  }
  LoadingImage = stream.ReadBitmap();
  LoadingImageTransparent = stream.ReadBoolean();
  LoadingImageAlpha = stream.ReadInteger();
  ScaleProgressBar = stream.ReadBoolean();
  ShowErrors = stream.ReadBoolean();
  WriteErrorLog = stream.ReadBoolean();
  AbortOnError = stream.ReadBoolean();
  UninitializedIsZero = stream.ReadBoolean();
  // Each constant is at least two string lengths.
  int32_t count = resources::ReadCount(stream, 8);
  // A negative or zero count gives no constants. Too large a count has already thrown in
  // ReadCount, before this allocation.
  Constants.resize(size_t(count));
  for (GameConstant& constant : Constants) {
    constant.name = stream.ReadString();
    constant.value = stream.ReadString();
  }
  // The record is accepted with any number of constants, including none.
  return true;
}

void GameSettings::Write(CStream& stream) const {
  stream.WriteInteger(kRecordVersion);
  stream.WriteBoolean(FullScreen);
  stream.WriteBoolean(Interpolate);
  stream.WriteBoolean(NoBorder);
  stream.WriteBoolean(ShowCursor);
  stream.WriteInteger(Scaling);
  stream.WriteBoolean(AllowResize);
  stream.WriteBoolean(StayOnTop);
  stream.WriteInteger(WindowColor);
  stream.WriteBoolean(SetResolution);
  stream.WriteInteger(ColorDepth);
  stream.WriteInteger(Resolution);
  stream.WriteInteger(Frequency);
  stream.WriteBoolean(NoButtons);
  stream.WriteBoolean(VSync);
  stream.WriteBoolean(KeyFullScreen);
  stream.WriteBoolean(KeyGameInfo);
  stream.WriteBoolean(KeyEndGame);
  stream.WriteBoolean(KeySaveLoad);
  stream.WriteInteger(Priority);
  stream.WriteBoolean(FreezeOnLoseFocus);
  stream.WriteBoolean(ShowProgressBar);
  if (ShowProgressBar) {
    stream.WriteBitmap(ProgressBackImage);
    stream.WriteBitmap(ProgressFrontImage);
  }
  stream.WriteBitmap(LoadingImage);
  stream.WriteBoolean(LoadingImageTransparent);
  stream.WriteInteger(LoadingImageAlpha);
  stream.WriteBoolean(ScaleProgressBar);
  stream.WriteBoolean(ShowErrors);
  stream.WriteBoolean(WriteErrorLog);
  stream.WriteBoolean(AbortOnError);
  stream.WriteBoolean(UninitializedIsZero);
  // The count is stored as a 32-bit integer, the form that ReadCount reads back.
  stream.WriteInteger(int32_t(Constants.size()));
  for (const GameConstant& constant : Constants) {
    stream.WriteString(constant.name);
    stream.WriteString(constant.value);
  }
}

}  // namespace vendrel::resources
