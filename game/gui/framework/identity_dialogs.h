#pragma once
// The player identity's two questions on the reusable popup dialog: the save-on-cloud question and
// the local-or-cloud profile choice go to BasePopupPanel of the world's panel registry, which
// decides their texts, buttons and back-key rules. Without a panel registry (no screens scene
// yet) the questions go to the identity's recording stand-in, with a warning.
//
//   IdentityNeighbours::SetDialogs(&PopupIdentityDialogs::instance());   // at start-up
//
// Main thread only.
#include "game/identity/identity_neighbours.h"

namespace game {

class PopupIdentityDialogs final : public IIdentityDialogs {
 public:
  static PopupIdentityDialogs& instance();
  void ShowSaveOnCloudConfirmation(std::function<void()> onCancel, std::function<void()> onAccept) override;
  void SelectLocalOrCloudProfile(std::function<void()> onLocal, std::function<void()> onCloud) override;
};

}  // namespace game
