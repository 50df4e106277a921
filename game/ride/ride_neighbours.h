#pragma once
// What the ride calls of services built elsewhere, as small interfaces, each with a stand-in until
// the real service takes its place (the car factory is the real one):
//   - the screens: the panel registry's Show / Hide / IsActive of the ride panels by type name, the
//     one-button message popup and the earned-reward popup (IRideScreens; none by default: each call
//     logs the warning "No ride screens for <Panel>" and does nothing, and no panel is active; the
//     game's start-up installs GuiRideScreens, game/gui/ride);
//   - the track configurations of the loaded track scenes (TrackConfigHolder components, or a finder);
//   - the game car factory (IRideVehicleFactory; GDVehicleFactory with the game's car hooks);
//   - the customisation of every car that factory builds (ICarCustomizer; none: the car keeps the
//     dictionary look; the game's start-up installs the customisation's, game/customisation);
//   - the tutorial, ads, the battle concede request and the one-shot sounds (IRideServices;
//     RecordingRideServices; the game's start-up installs GameRideServices, game/app).
// Whatever was set here is dropped by the one services reset. Main thread only.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "game/online/protocol/battle_payloads.h"

namespace eng {
class AudioClip;
class GameObject;
class Transform;
}  // namespace eng

namespace game {

class BaseVehicle;
class MainVehicleScript;
class TrackConfigHolder;
struct VehicleMeta;

/// The rewards shown one after another by the earned-reward popup.
struct EarnedRewardArgs {
  int softCurrency = 0;
  int hardCurrency = 0;
  int carId = -1;
  int bpExp = 0;
  bool isBlueprint = false;
  bool showMembership = false;
  bool leagueUnlocked = false;
  bool seasonReward = false;
  bool showBPPremium = false;
};

/// The panel registry and the popups, as far as the ride calls them. Panels are named by type.
class IRideScreens {
 public:
  virtual ~IRideScreens() = default;
  /// Shows the panel (found or made), moved to the front.
  virtual void Show(std::string_view panel) = 0;
  virtual void Hide(std::string_view panel) = 0;
  /// A panel of that type is registered and active.
  virtual bool IsActive(std::string_view panel) const = 0;
  /// The one-button message popup (header and message are localisation keys); `onClose` runs when
  /// its button closes it.
  virtual void ShowMessage(const std::string& header, const std::string& message, std::function<void()> onClose) = 0;
  /// The earned-reward popup; its close button runs `onClose` and then hides the popup.
  virtual void ShowRewardPanel(const EarnedRewardArgs& reward, std::function<void()> onClose) = 0;
};

/// Builds the game cars (the physics car with the ride's car component on its object).
class IRideVehicleFactory {
 public:
  virtual ~IRideVehicleFactory() = default;
  /// A single-player car from its dictionary record and the owned-car record (none for a car the
  /// player does not own); null (logged) when it cannot be built.
  virtual BaseVehicle* CreateVehicle(const VehicleMeta& vehicle, const eng::Vector3& position,
                                     const eng::Quaternion& rotation, bool controlledByPlayer,
                                     std::shared_ptr<ProtocolPayloads::CarProxy> carRecord) = 0;
  /// A battle participant's car.
  virtual BaseVehicle* CreateVehicle(const std::shared_ptr<ProtocolPayloads::PlayerInfoProxy>& player,
                                     const eng::Vector3& position, const eng::Quaternion& rotation) = 0;
};

/// Gives a game car its owner's look and level bonus, right after the car component is set up.
class ICarCustomizer {
 public:
  virtual ~ICarCustomizer() = default;
  /// The car, its dictionary record, its car component, the owned-car record (none for a car the
  /// player does not own) and the owner's user id.
  virtual void Customize(BaseVehicle& car, const VehicleMeta& meta, MainVehicleScript& script,
                         const std::shared_ptr<ProtocolPayloads::CarProxy>& carRecord, std::int64_t userId) = 0;
};

/// The other services the ride calls.
class IRideServices {
 public:
  virtual ~IRideServices() = default;
  /// TutorialManager.IsTutorialModeActive.
  virtual bool IsTutorialModeActive() const = 0;
  /// AdsManager.TryLoadInterstitial.
  virtual void TryLoadInterstitial(bool forced) = 0;
  /// Sends "battleConcedeRequest" with the empty payload.
  virtual void SendBattleConcedeRequest() = 0;
  /// SoundManager.PlayOneShot: the clip once at the point.
  virtual void PlayOneShot(std::shared_ptr<eng::AudioClip> clip, const eng::Vector3& position, float volume) = 0;
};

class RecordingRideServices;
class GDVehicleFactory;

class RideNeighbours {
 public:
  /// The services in use: those set, else the defaults.
  static IRideScreens& screens();
  static IRideVehicleFactory& vehicleFactory();
  static IRideServices& services();
  /// The customisation of the game cars; null while none is set.
  static ICarCustomizer* carCustomizer();
  /// Every active track configuration of the loaded scenes, in the order found.
  static std::vector<TrackConfigHolder*> trackConfigs();

  /// Replace a service (not owned); none goes back to the default.
  static void SetScreens(IRideScreens* screens);
  static void SetVehicleFactory(IRideVehicleFactory* factory);
  static void SetServices(IRideServices* services);
  static void SetCarCustomizer(ICarCustomizer* customizer);
  /// Replaces the finder of track configurations; empty goes back to the scenes' components.
  static void SetTrackConfigFinder(std::function<std::vector<TrackConfigHolder*>()> finder);

  /// The services' stand-in itself.
  static RecordingRideServices& recordingServices();
  /// The ride's own car factory, its hooks set by InstallGameCarHooks (used unless replaced).
  static GDVehicleFactory& gameVehicleFactory();
  static void Reset();
};

}  // namespace game
