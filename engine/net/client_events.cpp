/*
 * Formats a logged-in user as a single line of log text.
 */
#include "engine/net/client_events.h"

namespace eng::net {

std::string ServerUser::ToString() const { return "User(id=" + std::to_string(id) + ", name=" + name + ")"; }

}  // namespace eng::net
