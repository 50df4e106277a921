#pragma once
// Base of the vehicle components that carry a tuning record (body, engine, transmission, wheels).
// The record is shared: it lives inside the vehicle's loaded record, which the pointer keeps alive.
#include <memory>

#include "engine/core/component.h"

namespace game {

template <class T>
class BaseMotorcyclePart : public eng::Component {
 public:
  T* settings() const { return m_settings.get(); }
  const std::shared_ptr<T>& sharedSettings() const { return m_settings; }
  void SetSettings(std::shared_ptr<T> settings) { m_settings = std::move(settings); }

 protected:
  BaseMotorcyclePart() = default;

 private:
  std::shared_ptr<T> m_settings;
};

}  // namespace game
