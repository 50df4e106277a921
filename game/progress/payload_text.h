#pragma once
// The debug text of a payload for the account controllers' log lines: "none" for none, and a short
// marker instead of an exception for a payload that cannot be written.
#include <exception>
#include <string>

#include "game/online/protocol/protocol.h"

namespace game {

inline std::string PayloadText(const Protocol::BaseProxy* payload) {
  if (!payload) return "none";
  try {
    return payload->ToString();
  } catch (const std::exception& e) {
    return std::string("<unprintable: ") + e.what() + ">";
  }
}

}  // namespace game
