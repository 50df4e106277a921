#pragma once
// A player avatar of the game dictionary (member "userIcons").
#include <string>

namespace game {

struct UserIcon {
  int id = 0;
  std::string path;  ///< resource path of the avatar picture

  template <class V>
  static void Fields(V& v) {
    v("id", &UserIcon::id);
    v("path", &UserIcon::path);
  }
};

}  // namespace game
