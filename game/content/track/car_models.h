#pragma once
// Low-poly car and motorcycle models generated in code, one per shipped tuning record, and the
// wheel and rim variants. A body mesh has the sub-meshes paint ("car_paint", the car-paint shader;
// its second texture coordinates are the decal layout: left side in u 0..0.5 and v 0..0.5, right
// side u 0.5..1 and v 0..0.5, bonnet and roof u 0..1 and v 0.5..1, seen from above with the nose
// up), glass, front lights, tail lights, trim and the decal layer (the flanks and bonnet again, a
// few millimetres out, drawn transparent until decals are baked onto it). Units: metres, the
// body's axes (x right, y up, z forward), origin at the physics body's origin.
//
// Main thread. Meshes are built on first use and shared; the cache joins the one reset.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/color.h"

namespace eng {
class GameObject;
class Mesh;
}  // namespace eng

namespace game {

struct CarModelDesc {
  std::string name;              ///< the tuning record's name ("kestrel_s13")
  float length = 4.3f, width = 1.75f;
  float bodyBottom = -0.18f;     ///< y of the sills
  float bodyTop = 0.48f;         ///< y of the waist line
  float cabinHeight = 0.5f;      ///< roof above the waist line
  float cabinFront = 0.55f;      ///< z where the windscreen meets the bonnet
  float cabinRear = -1.2f;       ///< z where the rear glass meets the boot
  float roofFront = -0.1f, roofRear = -0.85f;
  float spoiler = 0;             ///< height of a rear wing (0: none)
  eng::Color paint{0.8f, 0.12f, 0.1f, 1};
  bool motorcycle = false;
};

class CarModels {
 public:
  CarModels() = delete;

  /// The model of every shipped record (cars and the motorcycle), in table order.
  static const std::vector<CarModelDesc>& all();
  /// The model of that record; null when there is none.
  static const CarModelDesc* Find(std::string_view name);

  /// The body mesh of a model (sub-meshes as above; a motorcycle: paint, trim, lights, rider).
  static std::shared_ptr<eng::Mesh> BodyMesh(const CarModelDesc& model);
  /// The materials of the body mesh's sub-meshes, in order, joined with commas.
  static std::string BodyMaterials(const CarModelDesc& model);
  /// A rolling wheel: tyre and rim sub-meshes, axle along x. Variants "rim_17" (five spokes),
  /// "rim_18" (six thin spokes), "moto_17" (a narrow motorcycle wheel), and the rim items' styles.
  static std::shared_ptr<eng::Mesh> WheelMesh(std::string_view rim, float radius);

  /// Gives a vehicle body object its visual: "Body" (tag "body_colored") drawing the model, on a
  /// car under the pivot "BodyRoll" (tag "car_body_to_rotate", at the origin: the part the game car
  /// rolls into drifts), on a motorcycle a direct child; and the markers "DriverPoint",
  /// "LightsFront", "LightsRear" and "DecalPivot". False when the record has no model.
  static bool AttachBody(eng::GameObject* root, std::string_view recordName);
  /// Names of rim models start with it; a wheel visual has exactly one such child.
  static constexpr std::string_view kRimPrefix = "rims_";
  /// Gives a wheel's rolling visual its tyre and, as the child "rims_" + rimName, its rim.
  static void AttachWheel(eng::GameObject* visual, std::string_view rimName, float radius);
  /// Gives a rim model its parts: "rim" (hub and disc), "spokes" and the hidden motion-blurred disc
  /// "cap". Styles: "rim_17", "rim_18", "moto_17" and the rim items "rim_1" (five spokes), "rim_2"
  /// (six thin), "rim_3" (ten fine), "rim_4" (three wide); another name looks like "rim_17".
  static void AttachRim(eng::GameObject* root, std::string_view rimName, float radius);
  /// The styles of the rim items (templates "Rims/" + name).
  static const std::vector<std::string>& rimItems();
};

}  // namespace game
