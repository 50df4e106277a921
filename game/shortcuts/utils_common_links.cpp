// The common-settings links of UtilsCommon (declared in game/core/utils_common.h).
#include "engine/core/log.h"
#include "engine/core/escaped_text.h"
#include "engine/platform/address_opener.h"
#include "engine/platform/platform.h"
#include "game/content/db.h"
#include "game/core/extensions_common.h"
#include "game/core/utils_common.h"

namespace game {
namespace {

// Addresses come from the downloaded dictionary: only an absolute http(s) address is opened.
void OpenCommonLink(const char* what, std::string CommonSettings::*member) {
  DB* db = ExtensionsCommon::dbManager();
  const JSONDataHolder* data = db ? db->dataHolder() : nullptr;
  if (!data || !data->commonSettings) {
    eng::Log::Error(std::string(what) + ": no game dictionary loaded");
    return;
  }
  const std::string& address = (*data->commonSettings).*member;
  if (!eng::IsWebAddress(address)) {
    eng::Log::Error(std::string(what) + ": refused link \"" + eng::EscapedText(address) + "\"");
    return;
  }
  eng::Platform::addresses().Open(address);
}

/// The game's page in the platform store as the build was configured (KV_STORE_PAGE_URL).
std::string StorePageAddress() {
#ifdef KV_STORE_PAGE_URL
  return KV_STORE_PAGE_URL;
#else
  return {};
#endif
}

}  // namespace

void UtilsCommon::OpenUpdateClientLink() {
  // An out-of-date client stops its login before the dictionary is loaded: the build's own store
  // page stands in for the dictionary's address then.
  DB* db = ExtensionsCommon::dbManager();
  const JSONDataHolder* data = db ? db->dataHolder() : nullptr;
  if (!data || !data->commonSettings) {
    const std::string address = StorePageAddress();
    if (!eng::IsWebAddress(address)) {
      eng::Log::Error("OpenUpdateClientLink: refused link \"" + eng::EscapedText(address) + "\"");
      return;
    }
    eng::Platform::addresses().Open(address);
    return;
  }
  OpenCommonLink("OpenUpdateClientLink", &CommonSettings::openApplicationInStoreAndroidURL);
}

void UtilsCommon::OpenFBLink() { OpenCommonLink("OpenFBLink", &CommonSettings::openFBLinkURL); }

}  // namespace game
