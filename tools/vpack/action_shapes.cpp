/*
 * Keeps a fixed table of standard action shapes and finds one by the function it calls, using a
 * binary search. The search depends on the table staying in byte order of the names. An entry
 * added out of order can make lookups for it, or for its neighbours, return null. ArgumentKindCode
 * turns each character of a shape's argument_kinds into the number that is stored for that
 * argument. For example, "020" gives 0, 2, 0.
 */
#include "tools/vpack/action_shapes.h"

#include <algorithm>
#include <iterator>

namespace vendrel::vpack {

namespace {

// Sorted by name.
constexpr ActionShape kShapes[] = {
    {"action_another_room", false, false, "00"},
    {"action_bounce", false, false, "00"},
    {"action_cd_pause", false, false, ""},
    {"action_cd_play", false, false, "00"},
    {"action_cd_playing", true, false, ""},
    {"action_cd_present", true, false, ""},
    {"action_cd_resume", false, false, ""},
    {"action_cd_stop", false, false, ""},
    {"action_change_object", false, false, "00"},
    {"action_color", false, false, "0"},
    {"action_create_object", false, true, "000"},
    {"action_create_object_motion", false, true, "00000"},
    {"action_create_object_random", false, true, "000000"},
    {"action_current_room", false, false, "0"},
    {"action_draw_arrow", false, true, "00000"},
    {"action_draw_background", false, true, "0000"},
    {"action_draw_ellipse", false, true, "00000"},
    {"action_draw_ellipse_gradient", false, true, "000000"},
    {"action_draw_gradient_hor", false, true, "000000"},
    {"action_draw_gradient_vert", false, true, "000000"},
    {"action_draw_health", false, true, "000000"},
    {"action_draw_life", false, true, "002"},
    {"action_draw_life_images", false, true, "000"},
    {"action_draw_line", false, true, "0000"},
    {"action_draw_rectangle", false, true, "00000"},
    {"action_draw_score", false, true, "002"},
    {"action_draw_sprite", false, true, "0000"},
    {"action_draw_text", false, true, "200"},
    {"action_draw_text_transformed", false, true, "200000"},
    {"action_draw_variable", false, true, "000"},
    {"action_effect", false, true, "000000"},
    {"action_end_game", false, false, ""},
    {"action_end_sound", false, false, "0"},
    {"action_execute_script", false, false, "000000"},
    {"action_font", false, false, "00"},
    {"action_fullscreen", false, false, "0"},
    {"action_highscore_clear", false, false, ""},
    {"action_highscore_show", false, false, "0000F"},
    {"action_if", true, false, "0"},
    {"action_if_aligned", true, false, "00"},
    {"action_if_collision", true, true, "000"},
    {"action_if_dice", true, false, "0"},
    {"action_if_empty", true, true, "000"},
    {"action_if_health", true, false, "00"},
    {"action_if_life", true, false, "00"},
    {"action_if_mouse", true, false, "0"},
    {"action_if_next_room", true, false, ""},
    {"action_if_number", true, false, "000"},
    {"action_if_object", true, true, "000"},
    {"action_if_previous_room", true, false, ""},
    {"action_if_question", true, false, "2"},
    {"action_if_score", true, false, "00"},
    {"action_if_sound", true, false, "0"},
    {"action_if_variable", true, false, "000"},
    {"action_inherited", false, false, ""},
    {"action_kill_object", false, false, ""},
    {"action_kill_position", false, true, "00"},
    {"action_linear_step", false, true, "0000"},
    {"action_load_game", false, false, "2"},
    {"action_message", false, false, "2"},
    {"action_move", false, true, "10"},
    {"action_move_contact", false, false, "000"},
    {"action_move_point", false, true, "000"},
    {"action_move_random", false, false, "00"},
    {"action_move_start", false, false, ""},
    {"action_move_to", false, true, "00"},
    {"action_next_room", false, false, "0"},
    {"action_partemit_burst", false, false, "000"},
    {"action_partemit_create", false, false, "000000"},
    {"action_partemit_destroy", false, false, "0"},
    {"action_partemit_stream", false, false, "000"},
    {"action_partsyst_clear", false, false, ""},
    {"action_partsyst_create", false, false, "0"},
    {"action_partsyst_destroy", false, false, ""},
    {"action_parttype_color", false, false, "000000"},
    {"action_parttype_create", false, false, "000000"},
    {"action_parttype_create_old", false, false, "000000"},
    {"action_parttype_gravity", false, false, "000"},
    {"action_parttype_life", false, false, "000"},
    {"action_parttype_secondary", false, false, "00000"},
    {"action_parttype_speed", false, false, "000000"},
    {"action_path", false, false, "0000"},
    {"action_path_end", false, false, ""},
    {"action_path_position", false, true, "0"},
    {"action_path_speed", false, true, "0"},
    {"action_potential_step", false, true, "0000"},
    {"action_previous_room", false, false, "0"},
    {"action_replace_background", false, false, "02"},
    {"action_replace_sound", false, false, "02"},
    {"action_replace_sprite", false, false, "020"},
    {"action_restart_game", false, false, ""},
    {"action_reverse_xdir", false, false, ""},
    {"action_reverse_ydir", false, false, ""},
    {"action_save_game", false, false, "2"},
    {"action_set_alarm", false, true, "00"},
    {"action_set_caption", false, false, "020202"},
    {"action_set_cursor", false, false, "00"},
    {"action_set_friction", false, true, "0"},
    {"action_set_gravity", false, true, "00"},
    {"action_set_health", false, true, "0"},
    {"action_set_hspeed", false, true, "0"},
    {"action_set_life", false, true, "0"},
    {"action_set_motion", false, true, "00"},
    {"action_set_score", false, true, "0"},
    {"action_set_sprite", false, false, "00"},
    {"action_set_timeline", false, false, "00"},
    {"action_set_timeline_position", false, true, "0"},
    {"action_set_vspeed", false, true, "0"},
    {"action_show_info", false, false, ""},
    {"action_show_video", false, false, "200"},
    {"action_sleep", false, false, "00"},
    {"action_snap", false, false, "00"},
    {"action_snapshot", false, false, "2"},
    {"action_sound", false, false, "00"},
    {"action_sprite_color", false, false, "00"},
    {"action_sprite_set", false, false, "000"},
    {"action_sprite_transform", false, false, "0000"},
    {"action_webpage", false, false, "2"},
    {"action_wrap", false, false, "0"},
};

}  // namespace

// lower_bound gives the first entry whose name is not less than [function]. Only an exact match is
// returned. "action_if" finds its own entry, while "action_i" lands on "action_if", fails the
// equality test and gives null. An empty name or one past the last entry also gives null.
const ActionShape* FindActionShape(std::string_view function) {
  // A name sorts before any longer name it is a prefix of, so "action_cd_play" precedes
  // "action_cd_playing".
  auto found = std::lower_bound(std::begin(kShapes), std::end(kShapes), function,
                                [](const ActionShape& shape, std::string_view name) {
                                  // Both names are compared as string_view, so the contents are
                                  // compared and not the pointers.
                                  return std::string_view(shape.function) < name;
                                });
  // The const char* name converts to string_view for this comparison, so the test is on the
  // characters.
  return found != std::end(kShapes) && found->function == function ? found : nullptr;
}

// The table uses only '0', '1', '2' and 'F'. Given "0000F" (action_highscore_show), it returns 0,
// 0, 0, 0 and 15.
int ArgumentKindCode(char kind) {
  switch (kind) {
    case '1':
      return 1;
    case '2':
      return 2;
    case 'F':
      return 15;
    // '0' and every unlisted character give 0, the expression code.
    default:
      return 0;
  }
}

}  // namespace vendrel::vpack
