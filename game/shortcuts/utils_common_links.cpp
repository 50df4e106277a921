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

}  // namespace

void UtilsCommon::OpenUpdateClientLink() {
  OpenCommonLink("OpenUpdateClientLink", &CommonSettings::openApplicationInStoreAndroidURL);
}

void UtilsCommon::OpenFBLink() { OpenCommonLink("OpenFBLink", &CommonSettings::openFBLinkURL); }

}  // namespace game
