#pragma once
// The transmission component on the vehicle's body object: the gear and clutch between the engine
// and the driven axle. Once per fixed step the vehicle calls UpdateState with the engine's torque
// and rpm and the driven axle's brake torque and rpm. With the clutch fully engaged the wheels are
// locked to the engine; otherwise the clutch passes its capacity from the faster side to the
// slower one and both sides are pulled towards a common induced speed. The clutch closes at
// fixed step / gearShiftDelay per step while the engine is above the hold point (up to the hold
// point engagement 0.9) and snaps shut once the two sides turn within clutchRpmDiffToEngage.
//
// Speeds in rpm at every interface; torques in N·m; gear −1 is reverse, 1..n the forward gears
// (0 stands for neutral in a gear number only).
#include <optional>
#include <string>

#include "engine/core/event.h"
#include "game/physics/base_motorcycle_part.h"
#include "game/physics/settings/transmission_settings.h"

namespace game {

class Transmission : public BaseMotorcyclePart<TransmissionSettings> {
 public:
  /// Engagement the clutch drops to when the torque across it exceeds its capacity.
  static constexpr float ClutchEngagementOnOvertorque = 0.95f;
  /// Highest engagement of a slipping clutch; it reaches 1 only by matching the speeds.
  static constexpr float ClutchEngagementHoldPoint = 0.9f;

  /// Raised (through Extensions::SafeCall) when a gear shift begins.
  eng::Event<> onStartGearSwitch;

  /// Torque for the driven axle, N·m.
  float outputTorque() const { return m_outputTorque; }
  /// Torque the drivetrain puts back on the engine, N·m.
  float engineLoadBrakeTorque() const { return m_engineLoadBrakeTorque; }
  /// Common speed the slipping clutch pulls the engine towards, rpm; none in manual neutral.
  std::optional<float> inducedEngineRpm() const { return m_inducedEngineRpm; }
  /// The same speed on the wheel side, rpm.
  std::optional<float> inducedWheelRpm() const { return m_inducedWheelRpm; }

  /// Manual neutral, or switching gears, or the clutch open.
  bool isOnNeutral() const { return m_isOnManualNeutral || m_isSwitchingGears || m_clutchEngagement == 0; }
  bool isOnManualNeutral() const { return m_isOnManualNeutral; }
  bool isOnReverse() const { return m_currentGear == -1; }
  bool isSwitchingGears() const { return m_isSwitchingGears; }
  /// "N" on neutral (a shift in progress included), "R" in reverse, else the gear number.
  std::string currentGear() const;
  /// 0 on neutral, else the gear number (−1 in reverse).
  int currentGearNum() const { return isOnNeutral() ? 0 : m_currentGear; }
  /// The selected gear whatever the clutch does (−1 reverse, 1..n).
  int selectedGear() const { return m_currentGear; }
  bool areWheelsLockedToEngine() const { return !m_isOnManualNeutral && m_clutchEngagement == 1; }
  /// 0 open … 1 fully engaged.
  float clutchEngagement() const { return m_clutchEngagement; }
  const GearSettings* currentGearSettings() const;
  const GearSettings* lowerGearSettings() const;
  int gearCount() const;

  /// Manual neutral on.
  void SwitchToNeutral() { m_isOnManualNeutral = true; }
  /// Only in manual neutral: neutral off, clutch open, the given gear (default first).
  void CommenceMotionStart(std::optional<int> gear = std::nullopt);
  /// Only in manual neutral: neutral off, clutch open, reverse.
  void CommenceReverseStart();
  /// Shift to a forward gear (shifting into the current gear is a full shift too); neutral,
  /// reverse and gears outside the table are ignored.
  void GearTo(int gear) { ShiftGear(gear); }
  void GearUp() { ShiftGear(m_currentGear + 1); }
  void GearDown() { ShiftGear(m_currentGear - 1); }
  /// Engages a gear (−1..n; anything else is ignored) at once: neutral off, no shift in progress,
  /// clutch closed, no event. Gear 0 passes no torque.
  void ForceGear(int gear);

  /// Overall ratio of a gear (final drive included): 0 for neutral and gears outside the table,
  /// −reverseGearRatio × axleGearRatio for reverse.
  float GetGearRatio(int gear) const;
  /// ratio(current) × forWheelRpm.
  float GetEngineRpm(float forWheelRpm) const;
  /// forEngineRpm ÷ ratio(current).
  float GetWheelRpm(float forEngineRpm) const;
  /// forEngineRpm ÷ ratio(forGear).
  float GetWheelRpm(float forEngineRpm, int forGear) const;
  /// fromWheelsTorque ÷ ratio(current).
  float GetEngineTorque(float fromWheelsTorque) const;
  /// ratio(current) × fromEngineTorque.
  float GetWheelsTorque(float fromEngineTorque) const;
  /// The forward gear whose engine speed at wheelRpm lies nearest to targetEngineRpm (the first on
  /// a tie; 1 without gears).
  int GetBestGearForWheelsRpm(float wheelRpm, float targetEngineRpm) const;
  /// −1 for a negative speed, 0 for 0, else the first gear whose upShiftSpeed is at least the speed
  /// (km/h), or the top gear.
  int GetBestGearForSpeed(float speed) const;

  /// One fixed step: clutch engagement, end of a shift, over-torque slip, the induced speeds and
  /// the torques on both sides.
  void UpdateState(float engineTorque, float engineRpm, float wheelBrakeTorque, float wheelRpm);

 private:
  void ShiftGear(int to);

  float m_outputTorque = 0;
  float m_engineLoadBrakeTorque = 0;
  std::optional<float> m_inducedEngineRpm;
  std::optional<float> m_inducedWheelRpm;
  bool m_isOnManualNeutral = true;
  bool m_isSwitchingGears = false;
  float m_clutchEngagement = 1;
  int m_currentGear = 1;
};

}  // namespace game
