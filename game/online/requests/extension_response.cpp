/*
 * Runs the protocol's dispatch inside a catch-all, so a response that throws ends as one error
 * line naming its command.
 */
#include "game/online/requests/extension_response.h"

#include <exception>
#include <string>
#include <typeinfo>

#include "engine/core/escaped_text.h"
#include "engine/core/log.h"
#include "game/core/type_name.h"

namespace game {

void HandleExtensionResponse(Protocol& protocol, const eng::net::ExtensionResponseEvent& response) {
  const std::string where = " in Protocol.HandleExtResponse(\"" + eng::LogSafeText(response.command) + "\")";
  try {
    protocol.HandleExtResponse(response.command, response.params);
  } catch (const std::exception& e) {
    eng::Log::Error("Exception handling response: " + eng::LogSafeText(e.what()) + " >>> " + TypeFullName(typeid(e)) +
                    where);
  } catch (...) {
    // The leading space of `where` is dropped because the text before it already ends in one.
    eng::Log::Error("Exception handling response: unknown exception >>> " + where.substr(1));
  }
}

}  // namespace game
