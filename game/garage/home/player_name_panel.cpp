/*
 * Lets the player change name and avatar, leaving the account itself to be updated elsewhere.
 * Typing runs through `OnNameFieldChanged`, which cleans the text, writes it back and colours it
 * by `ValidateUserName`; saving sends a request whose answer sets the field and its colour. The
 * `changing_` flag is raised around the panel's own writes to the field so that they are not
 * handled as typing. The avatar chooser builds its cells on enabling, moves a mark on taps and
 * sends the result once, on disabling.
 */
#include "game/garage/home/player_name_panel.h"

#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/log.h"
#include "game/gui/framework/gui_manager.h"
#include "game/content/db.h"
#include "game/content/loader_helper.h"
#include "game/online/connection/server_manager.h"
#include "game/progress/gd_manager.h"
#include "game/progress/user_data_controller.h"

namespace game {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Text made of nothing but spaces moves `b` up to `e` and gives an empty string. For " Bob" and a
// tab, `b` is 1 and `e` is 4, which leaves "Bob".
std::string Trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && IsSpace(s[b])) ++b;
  while (e > b && IsSpace(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

eng::HandlerKey Key(std::string_view name, const void* self) {
  eng::HandlerKey k = eng::HandlerKey::Of(name);
  k.target = self;
  return k;
}

void LoadOpaque(const std::string& path, eng::RawImage* image) {
  if (!image) return;
  LoaderHelper::LoadTextureToImageAsync(path, image, [](const std::string&, eng::IImageTarget* target) {
    if (auto* raw = dynamic_cast<eng::RawImage*>(target)) raw->SetColor(eng::Color(1, 1, 1, 1));
  });
}

}  // namespace

void PlayerNamePanel::Start() {
  if (started_) return;
  started_ = true;
  InjectDependencies();
  // Must be filled before names are checked against it; `ValidateUserName` builds the same set
  // itself while this is still empty.
  enabledChars = std::string(kLetters) + std::string(kOtherChars);
  GDManager* gd = m_gdManager.get();
  if (userNameInputField && gd) {
    changing_ = true;
    userNameInputField->SetText(gd->userDataController()->name());
    changing_ = false;
  }
}

// The length is taken after trimming, so " ab " counts as 2 and fails. A space inside the name
// fails as well, as it is not in the allowed set: "Bob Lee" is refused.
bool PlayerNamePanel::ValidateUserName(std::string_view name) const {
  const std::string trimmed = Trim(name);
  if (trimmed.size() < kMinNameLength) return false;
  const std::string allowed = enabledChars.empty() ? std::string(kLetters) + std::string(kOtherChars) : enabledChars;
  for (char c : trimmed)
    if (allowed.find(c) == std::string::npos) return false;
  return true;
}

void PlayerNamePanel::SetColor(const eng::Color& color) {
  if (inputText) inputText->SetColor(color);
}

void PlayerNamePanel::OnNameFieldChanged(std::string text) {
  // Stops a change reported by the panel's own `SetText` from being processed a second time.
  if (changing_) return;
  std::string name = Trim(text);
  if (name.size() > kMaxNameLength) name.resize(kMaxNameLength);
  // Writing back just when the text differs leaves the field alone during ordinary typing.
  // Eighteen letters become the first 15 here.
  if (userNameInputField && userNameInputField->text() != name) {
    changing_ = true;
    userNameInputField->SetText(name);
    changing_ = false;
  }
  if (name.empty()) return;
  GDManager* gd = m_gdManager.get();
  // Tested before validity, so the player's present name shows white even if it would not pass the
  // rules for a new one.
  if (gd && name == gd->userDataController()->name()) {
    SetColor(kSameColor);
    return;
  }
  const bool valid = ValidateUserName(name);
  SetColor(valid ? kValidColor : kInvalidColor);
  if (saveButton) saveButton->SetInteractable(valid);
}

void PlayerNamePanel::OnChangeNameButtonClick() {
  ServerManager* server = m_serverManager.get();
  GDManager* gd = m_gdManager.get();
  // The server manager's connection is preferred and the account's is the fallback; with neither,
  // the press ends in an error line.
  Protocol* protocol = server ? &server->protocol() : gd ? &gd->protocol() : nullptr;
  if (!protocol || !userNameInputField) {
    eng::Log::Error("PlayerNamePanel: no connection");
    return;
  }
  // The answer may come after the screen is gone, so both handlers go through this reference and
  // do nothing when it is empty.
  eng::Ref<PlayerNamePanel> self(this);
  protocol->changeNameRequest().Request(
      std::make_shared<Protocol::StringProxy>(userNameInputField->text()),
      {Key("change name answer", this),
       [self](std::shared_ptr<Protocol::NewNameProxy> answer) {
         PlayerNamePanel* p = self.get();
         if (!p) return;
         // A missing answer is treated like a refusal. On success the server's form of the name
         // replaces the typed one, and a success without a name clears the field.
         if (answer && answer->success) {
           if (p->userNameInputField) {
             p->changing_ = true;
             p->userNameInputField->SetText(answer->newName.value_or(std::string()));
             p->changing_ = false;
           }
           p->SetColor(kSameColor);
         } else {
           p->SetColor(kInvalidColor);
         }
       },
       this},
      {Key("change name failure", this),
       [self] {
         if (PlayerNamePanel* p = self.get()) p->SetColor(kInvalidColor);
       },
       this});
}

void UserIconGUIItem::SetupItem(const UserIcon& icon) {
  ListableGUIItem<UserIcon>::SetupItem(icon);
  // Fully transparent until the picture arrives, when the callback in `LoadOpaque` makes it
  // visible. This has to precede the load, or a load that finished at once would be hidden again.
  if (userIconImage) userIconImage->SetColor(eng::Color(0, 0, 0, 0));
  if (selectedBorderGO) selectedBorderGO->SetActive(false);
  LoadOpaque(icon.path, userIconImage.get());
}

void UserIconGUIItem::SetSelected(bool selected) {
  if (selectedBorderGO) selectedBorderGO->SetActive(selected);
}

void UserIconGUIItem::OnSelectButtonClick() {
  if (selectButtonCallback) selectButtonCallback(this);
}

// Rebuilds the cells at each enabling, so the mark starts from the account's current avatar. If no
// cell has that id, nothing is marked until a tap.
void AvatarsSubpanel::OnEnable() {
  DI::DependencyInjector::InjectObjectsInto(this);
  DB* db = m_dbManager.get();
  GDManager* gd = m_gdManager.get();
  const std::vector<UserIcon>* icons = db ? db->GetAllUserIcons() : nullptr;
  selectedUserIcon = nullptr;
  userIconsGUIList.Initialize(cellTemplate.get(), cellsParent.get(), icons ? *icons : std::vector<UserIcon>{}, true);
  const int current = gd ? gd->userDataController()->iconDictId() : -1;
  for (auto& item : userIconsGUIList.items) {
    auto* cell = dynamic_cast<UserIconGUIItem*>(item.get());
    if (!cell) continue;
    cell->selectButtonCallback = [this](UserIconGUIItem* tapped) { OnSelectUserIconButtonClick(tapped); };
    if (cell->dataItem().id == current) {
      cell->SetSelected(true);
      selectedUserIcon = cell;
    }
  }
}

// The old mark goes first, so tapping the marked cell again switches it off and on and leaves it
// marked. Nothing is sent from here.
void AvatarsSubpanel::OnSelectUserIconButtonClick(UserIconGUIItem* cell) {
  if (selectedUserIcon) selectedUserIcon->SetSelected(false);
  selectedUserIcon = cell;
  if (cell) cell->SetSelected(true);
}

void AvatarsSubpanel::OnDisable() {
  GDManager* gd = m_gdManager.get();
  // Compares with the account, not with the taps: with avatar 4 set, tapping 9 and then 4 sends
  // nothing, while leaving on 9 sends one request. The id is read from the cell, so this must run
  // before the list is cleared.
  if (UserIconGUIItem* cell = selectedUserIcon.get(); cell && gd && cell->dataItem().id != gd->userDataController()->iconDictId())
    gd->userDataController()->SetUserAvatarOnServer(cell->dataItem().id);
  selectedUserIcon = nullptr;
  userIconsGUIList.ClearAllItems();
}

void PlayerNamePanel::InjectDependencies() { DI::DependencyInjector::InjectObjectsInto(this); }

}  // namespace game

KV_COMPONENT(game::PlayerNamePanel, "PlayerNamePanel");
KV_COMPONENT(game::UserIconGUIItem, "UserIconGUIItem");
KV_COMPONENT(game::AvatarsSubpanel, "AvatarsSubpanel");
