#pragma once
// The attribution service's event tokens, set on one scene object. The tokens are per-project
// values of the attribution service and are never part of the repository: they come from a
// configuration file (LoadTokens), a record with the seven members named as the fields below:
//   {"_purchaseEventToken":"...","_rewardedVideoToken":"...", ...}
// A file that is missing leaves the tokens empty (logged once); one larger than 64 KiB or that is
// not such a record is refused (logged) and changes nothing. The static properties read the
// instance's tokens when an event is sent; with no instance they are empty. Main thread only.
#include <string>

#include "engine/core/component.h"

namespace game {

struct AttributionTokens {
  std::string _purchaseEventToken;
  std::string _rewardedVideoToken;
  std::string _interstitialOpenedToken;
  std::string _rewardedVideo_1_Token;
  std::string _rewardedVideo_5_Token;
  std::string _rewardedVideo_25_Token;
  std::string _rewardedVideo_50_Token;
  template <class V>
  static void Fields(V& v) {
    v("_purchaseEventToken", &AttributionTokens::_purchaseEventToken);
    v("_rewardedVideoToken", &AttributionTokens::_rewardedVideoToken);
    v("_interstitialOpenedToken", &AttributionTokens::_interstitialOpenedToken);
    v("_rewardedVideo_1_Token", &AttributionTokens::_rewardedVideo_1_Token);
    v("_rewardedVideo_5_Token", &AttributionTokens::_rewardedVideo_5_Token);
    v("_rewardedVideo_25_Token", &AttributionTokens::_rewardedVideo_25_Token);
    v("_rewardedVideo_50_Token", &AttributionTokens::_rewardedVideo_50_Token);
  }
};

class AttributionHelper : public eng::Component {
 public:
  /// Largest configuration file read, bytes.
  static constexpr std::size_t kMaxTokensFileBytes = 64 * 1024;
  /// Default configuration file name in the persistent data folder.
  static constexpr const char* kTokensFileName = "attribution_tokens.json";

  void Awake() override { instance = this; }
  void OnDestroy() override {
    if (instance == this) instance = nullptr;
  }

  /// Reads the tokens from the file; false (logged) when it is missing, too large or unreadable.
  bool LoadTokens(const std::string& path);

  static std::string PurchaseEventToken() { return instance ? instance->tokens._purchaseEventToken : std::string(); }
  static std::string RewardedVideoToken() { return instance ? instance->tokens._rewardedVideoToken : std::string(); }
  static std::string InterstitialOpenedToken() {
    return instance ? instance->tokens._interstitialOpenedToken : std::string();
  }
  static std::string RV_1_Token() { return instance ? instance->tokens._rewardedVideo_1_Token : std::string(); }
  static std::string RV_5_Token() { return instance ? instance->tokens._rewardedVideo_5_Token : std::string(); }
  static std::string RV_25_Token() { return instance ? instance->tokens._rewardedVideo_25_Token : std::string(); }
  static std::string RV_50_Token() { return instance ? instance->tokens._rewardedVideo_50_Token : std::string(); }

  AttributionTokens tokens;
  static inline AttributionHelper* instance = nullptr;
};

}  // namespace game
