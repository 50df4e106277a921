#pragma once
// The player's profile screen and its avatar chooser.
//
// `PlayerNamePanel`: the name field and its save button. A typed name is trimmed and cut to 15
// characters; the player's own name shows white; a valid new name (3 to 15 characters, each a
// Latin letter, a digit or one of "()[]{}.|") shows yellow and can be saved, an invalid one red and
// cannot. Saving sends "change_name_request"; a successful answer puts the server's name in the
// field (white), a refusal or a failed request turns it red. The account applies a successful
// answer to the player's name; the screen never changes it.
//
// `AvatarsSubpanel`: one `UserIconGUIItem` cell per dictionary avatar, the player's marked; taps
// move the mark; when the chooser closes with a different avatar marked it sends
// "change_user_icon_request" (nothing when the mark did not change).
// Main thread only.
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/ui/input_field.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/content/user_icon.h"
#include "game/core/dependency_injector.h"
#include "game/gui/framework/base_gui_panel.h"
#include "game/gui/framework/gui_list.h"

namespace game {

class DB;
class GDManager;
class GUIManager;
class ServerManager;

class PlayerNamePanel : public BaseGUIPanel {
 public:
  static constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  static constexpr std::string_view kOtherChars = "1234567890()[]{}.|";
  static constexpr std::size_t kMinNameLength = 3;
  static constexpr std::size_t kMaxNameLength = 15;
  static inline const eng::Color kValidColor{1.0f, 0.92156863f, 0.015686275f, 1.0f};
  static inline const eng::Color kInvalidColor{1, 0, 0, 1};
  static inline const eng::Color kSameColor{1, 1, 1, 1};

  PlayerNamePanel() { canReceiveGlobalBackButtonClick = true; }

  eng::Ref<eng::InputField> userNameInputField;
  eng::Ref<eng::Text> inputText;
  eng::Ref<eng::Button> saveButton;
  std::string enabledChars;

  /// After trimming: 3 characters or more, each an allowed one.
  bool ValidateUserName(std::string_view name) const;
  void OnNameFieldChanged(std::string text);
  void OnChangeNameButtonClick();
  void OnCloseButtonClick() { Hide(); }

  void Start() override;

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<BaseGUIPanel>(v);
    v("userNameInputField", &PlayerNamePanel::userNameInputField);
    v("inputText", &PlayerNamePanel::inputText);
    v("saveButton", &PlayerNamePanel::saveButton);
    v("m_guiManager", &PlayerNamePanel::m_guiManager);
    v("m_gdManager", &PlayerNamePanel::m_gdManager);
    v("m_serverManager", &PlayerNamePanel::m_serverManager);
  }

 protected:
  void InjectDependencies() override;

 private:
  void SetColor(const eng::Color& color);

  DI::Dependency<GUIManager> m_guiManager;
  DI::Dependency<GDManager> m_gdManager;
  DI::Dependency<ServerManager> m_serverManager;
  bool started_ = false;
  bool changing_ = false;
};

class UserIconGUIItem : public ListableGUIItem<UserIcon> {
 public:
  eng::Ref<eng::RawImage> userIconImage;
  eng::Ref<eng::GameObject> selectedBorderGO;
  std::function<void(UserIconGUIItem*)> selectButtonCallback;

  void SetupItem(const UserIcon& icon) override;
  void SetSelected(bool selected);
  void OnSelectButtonClick();

  template <class V>
  static void Fields(V& v) {
    v("userIconImage", &UserIconGUIItem::userIconImage);
    v("selectedBorderGO", &UserIconGUIItem::selectedBorderGO);
  }
};

class AvatarsSubpanel : public eng::Component {
 public:
  eng::Ref<eng::GameObject> cellsParent;
  eng::Ref<eng::GameObject> cellTemplate;
  GUIList<UserIcon> userIconsGUIList;
  eng::Ref<UserIconGUIItem> selectedUserIcon;

  void OnSelectUserIconButtonClick(UserIconGUIItem* cell);
  void OnEnable() override;
  void OnDisable() override;

  template <class V>
  static void Fields(V& v) {
    v("cellsParent", &AvatarsSubpanel::cellsParent);
    v("cellTemplate", &AvatarsSubpanel::cellTemplate);
    v("m_gdManager", &AvatarsSubpanel::m_gdManager);
    v("m_dbManager", &AvatarsSubpanel::m_dbManager);
  }

 private:
  DI::Dependency<GDManager> m_gdManager;
  DI::Dependency<DB> m_dbManager;
};

}  // namespace game
