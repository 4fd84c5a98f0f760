// 3D models: recording, drawing, and their text files written and read
// back, damaged and hostile files included.
#include "graphics/model_3d.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "graphics/function_families.h"
#include "graphics/shapes_3d.h"
#include "graphics/three_d.h"
#include "tests/builtin_call.h"
#include "tests/graphics/recording_fixture.h"
#include "tests/temp_path.h"

namespace vendrel::graphics {
namespace {

using interp::RValue;
using platform::RecordedDraw;
using testing::CallBuiltin;

// Builtins take their arguments as RValues; this wraps each double so a call can list its numbers
// inline.
std::vector<RValue> Reals(std::initializer_list<double> values) {
  std::vector<RValue> out;
  for (double v : values) out.emplace_back(v);
  return out;
}

// Each test gets the recording device from the base fixture, the model builtins registered, and a
// temporary file path. Every model made through Create is destroyed in TearDown, and the file is
// removed before the base fixture takes the device down.
class ModelTest : public testing::RecordingDeviceTest {
 protected:
  void SetUp() override {
    testing::RecordingDeviceTest::SetUp();
    RegisterModelFunctions();
    path_ = testing::TestTempPath(".d3d");
  }
  void TearDown() override {
    // made_ lists every id from Create, so a test that destroys a model itself must clear it, or
    // that id would be destroyed twice.
    for (int id : made_) ModelDestroy(id);
    std::remove(path_.c_str());
    testing::RecordingDeviceTest::TearDown();
  }

  int Create() {
    // The builtin returns the new id as a real, which is truncated back to an int here.
    int id = int(CallBuiltin("d3d_model_create", {}).real);
    made_.push_back(id);
    return id;
  }

  // A model with one entry of every kind, its values as the functions
  // take them.
  int EveryKind() {
    int m = Create();
    // The id is passed as the first real of every model call below.
    double id = m;
    CallBuiltin("d3d_model_primitive_begin", Reals({id, double(kPrTriangleFan)}));
    CallBuiltin("d3d_model_vertex", Reals({id, 1, 2, 3}));
    CallBuiltin("d3d_model_vertex_color", Reals({id, 4, 5, 6, 255, 0.5}));
    CallBuiltin("d3d_model_vertex_texture", Reals({id, 7, 8, 9, 0.25, 0.75}));
    CallBuiltin("d3d_model_vertex_texture_color", Reals({id, 1, 2, 3, 0.5, 1, 65280, 1}));
    CallBuiltin("d3d_model_vertex_normal", Reals({id, 1, 2, 3, 0, 0, 1}));
    CallBuiltin("d3d_model_vertex_normal_color", Reals({id, 1, 2, 3, 0, 1, 0, 16711680, 0.25}));
    CallBuiltin("d3d_model_vertex_normal_texture", Reals({id, 1, 2, 3, 1, 0, 0, 0.125, 2}));
    CallBuiltin("d3d_model_vertex_normal_texture_color",
                Reals({id, 1, 2, 3, 0, 0, -1, 3, 4, 255, 1}));
    CallBuiltin("d3d_model_primitive_end", Reals({id}));
    CallBuiltin("d3d_model_block", Reals({id, 0, 0, 0, 10, 10, 10, 1, 1}));
    CallBuiltin("d3d_model_cylinder", Reals({id, 0, 0, 0, 10, 10, 10, 2, 1, 1, 8}));
    CallBuiltin("d3d_model_cone", Reals({id, 0, 0, 0, 10, 10, 10, 1, 2, 0, 5}));
    CallBuiltin("d3d_model_ellipsoid", Reals({id, 0, 0, 0, 10, 10, 10, 1, 1, 6}));
    CallBuiltin("d3d_model_wall", Reals({id, 0, 0, 0, 10, 5, 10, 1, 1}));
    CallBuiltin("d3d_model_floor", Reals({id, 0, 0, 0, 10, 5, 2, 3, 1}));
    return m;
  }

  void WriteFile(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }

  std::string path_;
  std::vector<int> made_;
};

TEST_F(ModelTest, RecordingAppendsOneEntryPerCallWithItsValues) {
  int m = EveryKind();
  const std::vector<ModelEntry>& entries = ModelEntries(m);
  // Kinds follow the call order of EveryKind: begin is 0 and end is 1, the eight vertex forms are
  // 2 to 9, and block through floor are 10 to 15.
  const int32_t kinds[] = {0, 2, 3, 4, 5, 6, 7, 8, 9, 1, 10, 11, 12, 13, 14, 15};
  ASSERT_EQ(entries.size(), std::size(kinds));
  for (size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i].kind, kinds[i]);
  EXPECT_EQ(entries[0].values[0], kPrTriangleFan);
  // The model id is not stored, so values start at x. For the vertex with texture and colour,
  // {1,2,3,0.5,1,65280,1} puts the colour at index 5.
  EXPECT_EQ(entries[4].values[5], 65280);  // vertex, texture, colour
  EXPECT_EQ(entries[8].values[9], 1);      // the last value of the fullest vertex
  EXPECT_EQ(entries[11].values[9], 8);     // cylinder steps
  EXPECT_EQ(entries[13].values[8], 6);     // ellipsoid steps
  // The ellipsoid takes nine values after its id; the tenth slot holds 0.
  EXPECT_EQ(entries[13].values[9], 0);     // unused
  CallBuiltin("d3d_model_clear", Reals({double(m)}));
  EXPECT_TRUE(ModelEntries(m).empty());
}

TEST_F(ModelTest, FilesHoldFourDecimalsInCrLfLines) {
  ModelEntry entry;
  entry.kind = 10;
  // 1/3 prints as 0.3333 and 2.00006 rounds to 2.0001, as the expected text shows.
  entry.values = {12.5, -0.25, 1.0 / 3, 100000, 0, 0, 0, 0, 0, 2.00006};
  EXPECT_EQ(FormatModelFile({entry}),
            "100\r\n1\r\n10 12.5000 -0.2500 0.3333 100000.0000 0.0000 0.0000 0.0000 0.0000 "
            "0.0000 2.0001\r\n");
  // An empty model still writes the version line and a count of 0.
  EXPECT_EQ(FormatModelFile({}), "100\r\n0\r\n");
}

TEST_F(ModelTest, ASavedModelLoadsAndDrawsAsTheOriginal) {
  int original = EveryKind();
  EXPECT_EQ(CallBuiltin("d3d_model_save", {RValue(double(original)), RValue(path_)}).real, 1);
  int copy = Create();
  // This block must not survive the load: equal sizes below show that loading replaces the entries
  // rather than appending to them.
  CallBuiltin("d3d_model_block", Reals({double(copy), 1, 1, 1, 2, 2, 2, 1, 1}));  // replaced
  EXPECT_EQ(CallBuiltin("d3d_model_load", {RValue(double(copy)), RValue(path_)}).real, 1);
  const std::vector<ModelEntry>& a = ModelEntries(original);
  const std::vector<ModelEntry>& b = ModelEntries(copy);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].kind, b[i].kind);
    // Every value in EveryKind has at most four decimals, so the text round trip gives back the
    // same doubles.
    EXPECT_EQ(a[i].values, b[i].values) << i;  // all exact at four decimals
  }
  auto draws = [this](int model) {
    // The record is cleared first, so each call returns only the draws of its own model.
    device_->ClearRecord();
    CallBuiltin("d3d_model_draw", Reals({double(model), 100, 200, 300, -1}));
    return device_->draws;
  };
  std::vector<RecordedDraw> first = draws(original), second = draws(copy);
  ASSERT_EQ(first.size(), second.size());
  ASSERT_EQ(first.size(), 1u + 6 + 3 + 1 + 3 + 1 + 1);  // primitive, block, ..., floor
  for (size_t i = 0; i < first.size(); ++i) {
    // The memcmp compares raw bytes, so the loaded model must give vertices identical bit for bit,
    // not just close.
    ASSERT_EQ(first[i].vertices_3d.size(), second[i].vertices_3d.size());
    EXPECT_EQ(0, std::memcmp(first[i].vertices_3d.data(), second[i].vertices_3d.data(),
                             first[i].vertices_3d.size() * sizeof(platform::DeviceVertex3D)));
  }
  // The draw moves everything by its position and colours the vertices.
  const platform::DeviceVertex3D* v = first[0].vertices_3d.data();
  EXPECT_EQ(first[0].type, platform::PrimitiveType::TriangleFan);
  // The first vertex (1, 2, 3) moved by the draw position (100, 200, 300) gives x 101 and z 303.
  EXPECT_FLOAT_EQ(v[0].x, 101);
  EXPECT_FLOAT_EQ(v[0].z, 303);
  // The second vertex was recorded with colour 255 and alpha 0.5. On the device, red sits in bits
  // 16 to 23 and alpha 0.5 becomes 0x80 in the top byte.
  EXPECT_EQ(v[1].color, 0x80FF0000u);
  EXPECT_FLOAT_EQ(v[7].nz, -1);
  EXPECT_FLOAT_EQ(v[7].u, 3);
  // The block starts at x 0, so its first corner lands exactly at the draw's x of 100.
  EXPECT_FLOAT_EQ(first[1].vertices_3d[0].x, 100);  // the block's corner
}

TEST_F(ModelTest, DamagedFilesAreRefusedAndLeaveTheModelEmpty) {
  struct Case {
    const char* name;
    std::string text;
    bool loads;
    size_t entries;
  };
  // A vertex entry, kind 2, with its ten values.
  const std::string line = "2 1.0 2.0 3.0 0 0 0 0 0 0 0\r\n";
  // Numbers are read as words separated by any white space. An entry may therefore span lines, and
  // text after the version number or after the last value is passed over.
  const Case cases[] = {
      {"valid", "100\r\n2\r\n" + line + line, true, 2},
      {"lines may split and end oddly", "100 junk\n1\n2 1 2\n3 0 0 0 0 0 0 0 rest\n", true, 1},
      {"exponents", "100\n1\n2 1e2 -2.5E-1 .5 0 0 0 0 0 0 0\n", true, 1},
      {"another version", "101\r\n0\r\n", false, 0},
      {"empty", "", false, 0},
      {"no count", "100\r\n", false, 0},
      {"fewer entries than counted", "100\r\n3\r\n" + line + line, false, 0},
      {"a count far beyond the text", "100\r\n2000000000000\r\n" + line, false, 0},
      {"a word for a number", "100\r\n1\r\n2 1.0 two 3 0 0 0 0 0 0 0\r\n", false, 0},
      {"a real for the kind", "100\r\n1\r\n2.5 1 2 3 0 0 0 0 0 0 0\r\n", false, 0},
      {"a kind beyond 32 bits", "100\r\n1\r\n99999999999 0 0 0 0 0 0 0 0 0 0\r\n", false, 0},
      {"not a number", "100\r\n1\r\n2 NAN 0 0 0 0 0 0 0 0 0\r\n", false, 0},
      {"too large", "100\r\n1\r\n2 1e999 0 0 0 0 0 0 0 0 0\r\n", false, 0},
      {"hex", "100\r\n1\r\n2 0x10 0 0 0 0 0 0 0 0 0\r\n", false, 0},
      {"a negative count reads nothing", "100\r\n-5\r\n", true, 0},
  };
  // One model serves every case. A floor is added before each load, so an entry count of 0 shows
  // the load emptied the model even when it failed.
  int m = Create();
  for (const Case& c : cases) {
    CallBuiltin("d3d_model_floor", Reals({double(m), 0, 0, 0, 1, 1, 0, 1, 1}));
    WriteFile(c.text);
    EXPECT_EQ(ModelLoad(m, path_), c.loads) << c.name;
    EXPECT_EQ(ModelEntries(m).size(), c.entries) << c.name;
  }
  // Kinds no function records load, and drawing passes over them.
  WriteFile("100\r\n1\r\n77 0 0 0 0 0 0 0 0 0 0\r\n");
  ASSERT_TRUE(ModelLoad(m, path_));
  device_->ClearRecord();
  // With position 0 and no texture, the only entry has an unknown kind, so nothing reaches the
  // device.
  ModelDraw(m, 0, 0, 0, -1);
  EXPECT_TRUE(device_->draws.empty());
}

TEST_F(ModelTest, IdsThatNameNoModelDoNothing) {
  int m = Create();
  ModelDestroy(m);
  // m is already destroyed, so TearDown must not destroy it again.
  made_.clear();
  // The ids are a freed one, a negative one and one far beyond any slot.
  for (double id : {double(m), -1.0, 1e12}) {
    CallBuiltin("d3d_model_block", Reals({id, 0, 0, 0, 1, 1, 1, 1, 1}));
    CallBuiltin("d3d_model_draw", Reals({id, 0, 0, 0, -1}));
    EXPECT_EQ(CallBuiltin("d3d_model_save", {RValue(id), RValue(path_)}).real, 0);
    EXPECT_EQ(CallBuiltin("d3d_model_load", {RValue(id), RValue(path_)}).real, 0);
  }
  EXPECT_TRUE(device_->draws.empty());
  // The freed slot is reused first.
  EXPECT_EQ(Create(), m);
  int other = Create();
  EXPECT_EQ(CallBuiltin("d3d_model_load", {RValue(double(other)), RValue(path_ + ".none")}).real, 0);
  // The path puts a directory under a file name, so the file cannot be created and save returns 0.
  EXPECT_EQ(CallBuiltin("d3d_model_save", {RValue(double(other)), RValue(path_ + "/no/dir")}).real, 0);
}

}  // namespace
}  // namespace vendrel::graphics
