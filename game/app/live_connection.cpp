#include "game/app/live_connection.h"

#include <charconv>

#include "engine/core/game_object.h"
#include "engine/core/escaped_text.h"
#include "engine/core/log.h"
#include "engine/web/icmp_pinger.h"
#include "game/app/load_scene_state.h"
#include "game/content/db.h"
#include "game/core/dependency_injector.h"
#include "game/analytics/analytics_helper.h"
#include "game/identity/identity_neighbours.h"
#include "game/identity/user_id_helper.h"
#include "game/online/connection/hosts_controller.h"
#include "game/progress/gd_manager.h"

namespace game {

bool ParseServerAddress(const std::string& text, ServerHostParams& host) {
  // The last colon separates the port, so "::1:9933" gives host "::1" and port 9933. A missing
  // host or port is refused.
  const auto colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return false;
  unsigned port = 0;
  const char* first = text.data() + colon + 1;
  const char* last = text.data() + text.size();
  auto [end, ec] = std::from_chars(first, last, port);
  // The whole tail must be a number from 1 to 65535: "99x" stops before the end, "70000" is out of
  // range, and a value too big for unsigned sets the error code. The host is written only after
  // this check, so a failure leaves it unchanged.
  if (ec != std::errc() || end != last || port == 0 || port > 65535) return false;
  // Only the address and the two ports are set; the other fields keep what the caller put there.
  host.serverUrl = text.substr(0, colon);
  host.tcpPort = host.udpPort = static_cast<std::uint16_t>(port);
  return true;
}

bool ParseHostType(std::string_view text, HostType& type) {
  static constexpr std::pair<std::string_view, HostType> kNames[] = {
      {"DEV", HostType::DEV}, {"DEV_EU", HostType::DEV_EU}, {"RC", HostType::RC}, {"PROD", HostType::PROD}};
  // Whole names are compared, with case, so "DEV" does not match "DEV_EU" and "dev" is refused;
  // type is then left as it was.
  for (const auto& [name, value] : kNames)
    if (text == name) {
      type = value;
      return true;
    }
  return false;
}

// The fatal popups of the host choice, as error lines until the popup screens exist.
struct LoggedFatalPopup final : IFatalPopup {
  void ShowFatal(const std::string& messageKey) override { eng::Log::Error("Fatal error popup: " + messageKey); }
};

// The player identity (UserIDHelper's provider), the game director (GDManager, found when asked),
// analytics (AnalyticsHelper, the failures also as log lines), the dictionary service, and the one host.
struct LiveConnection::Neighbours final : IConnectionDirector, IUserIdentity, IConnectionAnalytics, IHostChooser {
  // The dictionary service must already be resolvable, because the result is dereferenced here.
  // Track subscribes to an identity provider that exists by now; a later one is picked up by the
  // getters.
  explicit Neighbours(ServerHostParams h) : host(std::move(h)), dictionary(*DI::DependencyInjector::Resolve<DB>()) {
    Track();
  }
  ~Neighbours() override {
    // The comparison comes before the call, so a provider that has been replaced is never
    // dereferenced. A current one must lose the handler, which captures this object.
    if (provider_ && provider_ == UserIDHelper::GetUserIDProvider())
      provider_->onInitializationFinished().Remove(eng::HandlerKey::Of(1, this));
  }

  // ---- director ----
  static GDManager* Director() { return DI::DependencyInjector::Resolve<GDManager>(); }
  bool NeedToUpdateClient() override {
    GDManager* gd = Director();
    if (!gd) return false;
    // The director keeps the hosts file's minimum for the screens (the login-failed screen's buttons).
    gd->SetMinClientBuildVersion(hostsController ? hostsController->MinClientBuildVersion() : -1);
    return gd->NeedToUpdateClient();
  }
  void SetupInitialUserState(std::shared_ptr<Protocol::UserStateProxy> state) override {
    eng::Log::Info("Logged in; account state received");
    if (GDManager* gd = Director()) gd->SetupInitialUserState(std::move(state));
    else eng::Log::Error("No game director for the account state");
  }
  void SetupInitialUserStateOnReconnect(std::shared_ptr<Protocol::UserStateProxy> state) override {
    if (GDManager* gd = Director()) gd->SetupInitialUserStateOnReconnect(std::move(state));
    else eng::Log::Error("No game director for the account state");
  }
  void SetPause(bool paused) override {
    if (GDManager* gd = Director()) gd->SetPause(paused);
  }
  bool IsRiding() const override {
    GDManager* gd = Director();
    return gd && gd->IsRiding();
  }
  void ForcedGoToGarageOrReload() override {
    if (GDManager* gd = Director()) gd->ForcedGoToGarageOrReload();
  }
  bool useLocalDBFileInEditor() const override {
    GDManager* gd = Director();
    return gd && gd->useLocalDBFileInEditor();
  }

  // ---- identity ----
  bool isInitialized() const override { return Current() && provider_->initialized(); }
  std::string typeName() const override { return Current() ? provider_->typeName() : "none"; }
  std::string userId() const override { return Current() ? provider_->GetUserID() : std::string(); }
  std::string password() const override { return Current() ? provider_->GetUserPassword() : std::string(); }
  // Hands out this object's own event and not the provider's, so listeners stay subscribed when
  // the provider is made late or replaced.
  eng::Event<>& onInitializationFinished() override {
    Track();
    return ready_;
  }

  // ---- analytics ----
  void SendLoginError(const std::string& reason) override {
    // The log gets an escaped copy of the reason; analytics gets it unchanged.
    eng::Log::Warning("Login error: " + eng::LogSafeText(reason));
    AnalyticsHelper::SendLoginError(reason);
  }
  void SendConnectionLost(const std::string& reason) override {
    eng::Log::Warning("Connection lost: " + eng::LogSafeText(reason));
    AnalyticsHelper::SendConnectionLost(reason);
  }
  void SendReconnectSuccess(bool canContinueBattle) override { AnalyticsHelper::SendReconnectSuccess(canContinueBattle); }

  // ---- hosts ----
  void GetHostAsync(HostType, const std::optional<ServerHostParams>&,
                    std::function<void(const ServerHostParams&)> callback) override {
    // The callback runs before this call returns, so the caller must be ready for it. A reconnect
    // host takes precedence over the configured one, and the requested type is ignored.
    callback(reconnectHost ? *reconnectHost : host);
  }
  std::optional<int> selectedClusterHostCount() const override { return 1; }
  void SetLastSuccessLoginedHostId(const std::string&) override {}
  void SetHostToReconnect(std::optional<ServerHostParams> h) override { reconnectHost = std::move(h); }
  // With one host the next one is the same host again, so a retry stays on it.
  ServerHostParams NextHostAfter(const ServerHostParams& h) const override { return h; }

  ServerHostParams host;
  std::optional<ServerHostParams> reconnectHost;
  DBDictionarySource dictionary;
  // The hosts file's choice, when the settings name a hosts address.
  LoggedFatalPopup fatalPopup;
  eng::IcmpPinger pinger;
  // Declared after the popup and the pinger it is constructed with, so it is destroyed before
  // them.
  std::unique_ptr<HostsController> hostsController;
  std::shared_ptr<Protocol::UserStateProxy> userState;

 private:
  /// The provider subscribed to, while it is still UserIDHelper's (the director makes it at its
  /// start, perhaps after this object).
  bool Current() const {
    // The const getters refresh the subscription too, since nothing announces a new provider; the
    // cast allows that.
    const_cast<Neighbours*>(this)->Track();
    return provider_ && provider_ == UserIDHelper::GetUserIDProvider();
  }
  /// Follows UserIDHelper's provider: a new one is subscribed to (a replaced one is gone with its
  /// subscription).
  void Track() {
    IUserIDProvider* current = UserIDHelper::GetUserIDProvider();
    // An unchanged provider returns early, so frequent calls do not subscribe again. When the
    // provider has gone, the pointer becomes null and the getters give their empty answers.
    if (current == provider_) return;
    provider_ = current;
    if (provider_)
      provider_->onInitializationFinished().Add(eng::HandlerKey::Of(1, this), [this](bool) { ready_.SafeInvoke(); });
  }
  IUserIDProvider* provider_ = nullptr;
  eng::Event<> ready_;
};

// Narrows the manager to the interface the start state logs in through. It holds a plain reference
// and shares the manager's own events, so it must not be used after the manager is destroyed.
class LiveConnection::Adapter final : public IConnectAndLogin {
 public:
  explicit Adapter(ServerManager& m) : m_(m) {}
  bool isConnected() const override { return m_.isConnected(); }
  void ConnectAndLogin(bool clearLastSavedError) override { m_.ConnectAndLogin(clearLastSavedError); }
  eng::Event<>& onConnectAndLoginSuccess() override { return m_.onConnectAndLoginSuccess(); }
  eng::Event<std::string, bool>& onConnectAndLoginFail() override { return m_.onConnectAndLoginFail(); }
  std::string lastSavedConnectErrorReason() const override { return m_.lastSavedConnectErrorReason(); }

 private:
  ServerManager& m_;
};

// Defined here, where Neighbours and Adapter are complete types, because the unique_ptr members
// need that to delete them.
LiveConnection::LiveConnection() = default;
LiveConnection::~LiveConnection() = default;

LiveConnection* LiveConnection::Spawn(const LiveConnectionSettings& settings) {
  eng::GameObject* go = eng::GameObject::Create("ServerManager");
  go->AddComponent<DontDestroy>();
  auto* live = go->AddComponent<LiveConnection>();
  // Stored in the component before the manager is configured, so the pointers passed to Configure
  // stay valid after Spawn returns.
  live->neighbours_ = std::make_unique<Neighbours>(settings.host);
  live->manager_ = go->AddComponent<ServerManager>();
  ServerManagerSettings s;
  Neighbours& n = *live->neighbours_;
  // Starts as the single-host chooser; only the branch with a hosts address replaces it with the
  // controller.
  IHostChooser* hosts = &n;
  if (settings.hostsBaseAddress.empty()) {
    s.connectToCustomHost = true;
    s.customHostToConnect = settings.host;
  } else {
    HostsControllerSettings hs;
    hs.hostsBaseAddress = settings.hostsBaseAddress;
    n.hostsController = std::make_unique<HostsController>(hs, n.fatalPopup, n.pinger);
    hosts = n.hostsController.get();
    s.hostType = settings.hostType;
  }
  s.connectTimeout = settings.connectTimeout;
  s.loginTimeout = settings.loginTimeout;
  s.loadDictionariesTimeout = settings.loadDictionariesTimeout;
  // One Neighbours object fills the first three places, the dictionary source the fourth and the
  // chosen host chooser the last.
  live->manager_->Configure(s, ConnectionNeighbours{&n, &n, &n, &n.dictionary, hosts});
  live->adapter_ = std::make_unique<Adapter>(*live->manager_);
  AppNeighbours::SetConnection(live->adapter_.get());
  // Dropping the connection for the identity: the next login asks for the user id again.
  eng::Ref<ServerManager> weak(live->manager_);
  // The stored function can outlive the manager, so it holds a checked reference and does nothing
  // once the manager is gone. Disconnecting comes first so that the login starts afresh; false
  // keeps the last saved error reason.
  IdentityNeighbours::SetConnectionDropper([weak] {
    if (ServerManager* m = weak.get()) {
      m->Disconnect();
      m->ConnectAndLogin(false);
    }
  });
  if (settings.hostsBaseAddress.empty())
    eng::Log::Info("Game server: " + settings.host.serverUrl + ":" + std::to_string(settings.host.tcpPort));
  else
    eng::Log::Info("Game servers from the hosts files at " + settings.hostsBaseAddress);
  return live;
}

void LiveConnection::OnDestroy() {
  // The adapter is null if Spawn never finished. The address check leaves a newer connection
  // registered, together with its identity dropper.
  if (adapter_ && &AppNeighbours::connection() == adapter_.get()) {
    AppNeighbours::SetConnection(nullptr);
    IdentityNeighbours::SetConnectionDropper({});
  }
}

}  // namespace game
