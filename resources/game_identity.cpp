/*
 * One GameIdentity, made on first use and shared by every caller.
 */
#include "resources/game_identity.h"

namespace vendrel::resources {

GameIdentity& Identity() {
  static GameIdentity identity;
  return identity;
}

}  // namespace vendrel::resources
