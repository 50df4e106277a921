#pragma once
// A typed stored value with a default and a change notification, on the plain preferences.
//
// Construction reads the store once; later reads return the value in memory and never read the
// store again (two objects for the same key do not see each other's changes). SetValue compares
// with the kind's AreEquals: an equal value does nothing at all; a different one is written and
// saved at once, then announced through onValueChangedAction (a handler's exception is logged,
// not passed on; a failed write is passed to the caller as PrefsWriteError).
//
// Kinds: PrefsSavedDataBool (stored as the int 1 or 0), PrefsSavedDataInt, PrefsSavedDataFloat
// (values closer than 0.0001 count as equal), PrefsSavedDataString, and the enumerations stored as
// ints: PrefsSavedDataGraphicsQaulitySettings, PrefsSavedDataSystemLanguage,
// PrefsSavedDataRuntimePlatform.
#include <cmath>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/core/event.h"
#include "engine/core/log.h"
#include "game/core/graphics_quality_settings.h"
#include "game/core/platform_codes.h"
#include "game/core/try_catch_prefs.h"

namespace game {

template <class T>
class PrefsSavedData {
 public:
  virtual ~PrefsSavedData() = default;
  PrefsSavedData(const PrefsSavedData&) = delete;
  PrefsSavedData& operator=(const PrefsSavedData&) = delete;

  /// The value in memory (read from the store once); calls onValueInitAction when given.
  T GetValue() {
    InitValueIfNeeded();
    if (onValueInitAction) {
      try {
        onValueInitAction();
      } catch (const std::exception& e) {
        eng::Log::Exception(e);
      } catch (...) {
        eng::Log::Exception(std::current_exception());
      }
    }
    return currentValue;
  }

  /// Stores and announces a different value; an equal one does nothing.
  void SetValue(T value) {
    if (AreEquals(currentValue, value)) return;
    currentValue = std::move(value);
    SaveCurrentValue();
    valueChanged_.SafeInvoke(currentValue);
  }

  const std::string& PREF_NAME() const { return prefName_; }
  /// Raised with the new value after a different value was stored.
  eng::Event<T>& onValueChangedAction() { return valueChanged_; }
  bool initialized() const { return initialized_; }

  T defaultValue;
  T currentValue{};

 protected:
  PrefsSavedData(std::string prefName, T defaultValue, std::function<void()> onValueInitAction,
                 std::function<void(T)> onValueChanged)
      : defaultValue(defaultValue), onValueInitAction(std::move(onValueInitAction)), prefName_(std::move(prefName)) {
    if (onValueChanged) valueChanged_.Add(eng::HandlerKey::Of(1, this), std::move(onValueChanged));
  }

  /// Reads the stored value (with the default) once.
  virtual void InitValueIfNeeded() {
    if (initialized_) return;
    currentValue = ReadStored();
    initialized_ = true;
  }
  virtual bool AreEquals(const T& current, const T& value) const = 0;
  /// Writes currentValue under the key and saves at once, without error handling.
  virtual void SaveCurrentValue() = 0;
  virtual T ReadStored() const = 0;

  std::function<void()> onValueInitAction;
  eng::Event<T> valueChanged_;

 private:
  std::string prefName_;
  bool initialized_ = false;
};

// Each kind is final and reads its stored value at the end of its own construction (a base
// constructor cannot reach the kind's reader).

class PrefsSavedDataBool final : public PrefsSavedData<bool> {
 public:
  PrefsSavedDataBool(std::string prefName, bool defaultValue, std::function<void()> onValueInitAction = {},
                     std::function<void(bool)> onValueChanged = {})
      : PrefsSavedData(std::move(prefName), defaultValue, std::move(onValueInitAction), std::move(onValueChanged)) {
    InitValueIfNeeded();
  }

 protected:
  bool AreEquals(const bool& a, const bool& b) const override { return a == b; }
  void SaveCurrentValue() override { TryCatchPrefs::SetInt(PREF_NAME(), currentValue ? 1 : 0); }
  bool ReadStored() const override { return TryCatchPrefs::GetBool(PREF_NAME(), defaultValue); }
};

class PrefsSavedDataInt final : public PrefsSavedData<int> {
 public:
  PrefsSavedDataInt(std::string prefName, int defaultValue, std::function<void()> onValueInitAction = {},
                    std::function<void(int)> onValueChanged = {})
      : PrefsSavedData(std::move(prefName), defaultValue, std::move(onValueInitAction), std::move(onValueChanged)) {
    InitValueIfNeeded();
  }

 protected:
  bool AreEquals(const int& a, const int& b) const override { return a == b; }
  void SaveCurrentValue() override { TryCatchPrefs::SetInt(PREF_NAME(), currentValue); }
  int ReadStored() const override { return TryCatchPrefs::GetInt(PREF_NAME(), defaultValue); }
};

class PrefsSavedDataFloat final : public PrefsSavedData<float> {
 public:
  /// Values closer than this count as equal (neither stored nor announced).
  static constexpr float kEqualityTolerance = 0.0001f;

  PrefsSavedDataFloat(std::string prefName, float defaultValue, std::function<void()> onValueInitAction = {},
                      std::function<void(float)> onValueChanged = {})
      : PrefsSavedData(std::move(prefName), defaultValue, std::move(onValueInitAction), std::move(onValueChanged)) {
    InitValueIfNeeded();
  }

 protected:
  bool AreEquals(const float& a, const float& b) const override { return std::fabs(a - b) < kEqualityTolerance; }
  void SaveCurrentValue() override { TryCatchPrefs::SetFloat(PREF_NAME(), currentValue); }
  float ReadStored() const override { return TryCatchPrefs::GetFloat(PREF_NAME(), defaultValue); }
};

class PrefsSavedDataString final : public PrefsSavedData<std::string> {
 public:
  PrefsSavedDataString(std::string prefName, std::string defaultValue, std::function<void()> onValueInitAction = {},
                       std::function<void(std::string)> onValueChanged = {})
      : PrefsSavedData(std::move(prefName), std::move(defaultValue), std::move(onValueInitAction),
                       std::move(onValueChanged)) {
    InitValueIfNeeded();
  }

 protected:
  bool AreEquals(const std::string& a, const std::string& b) const override { return a == b; }
  void SaveCurrentValue() override { TryCatchPrefs::SetString(PREF_NAME(), currentValue); }
  std::string ReadStored() const override { return TryCatchPrefs::GetString(PREF_NAME(), defaultValue); }
};

/// An enumeration stored as its int.
template <class E>
class PrefsSavedDataEnum final : public PrefsSavedData<E> {
  static_assert(std::is_enum_v<E>);

 public:
  PrefsSavedDataEnum(std::string prefName, E defaultValue, std::function<void()> onValueInitAction = {},
                     std::function<void(E)> onValueChanged = {})
      : PrefsSavedData<E>(std::move(prefName), defaultValue, std::move(onValueInitAction), std::move(onValueChanged)) {
    this->InitValueIfNeeded();
  }

 protected:
  bool AreEquals(const E& a, const E& b) const override { return a == b; }
  void SaveCurrentValue() override { TryCatchPrefs::SetInt(this->PREF_NAME(), static_cast<int>(this->currentValue)); }
  E ReadStored() const override {
    return static_cast<E>(TryCatchPrefs::GetInt(this->PREF_NAME(), static_cast<int>(this->defaultValue)));
  }
};

using PrefsSavedDataGraphicsQaulitySettings = PrefsSavedDataEnum<GraphicsQualitySettings>;
using PrefsSavedDataSystemLanguage = PrefsSavedDataEnum<SystemLanguage>;
using PrefsSavedDataRuntimePlatform = PrefsSavedDataEnum<RuntimePlatform>;

}  // namespace game
