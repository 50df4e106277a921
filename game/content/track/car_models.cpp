/*
 * Generates vehicle and wheel meshes from a table of proportions and small style tables, and hangs
 * them with materials and named markers on game objects. Bodies and wheel parts go through one
 * shared cache, so a second request with the same key returns the same mesh. AttachBody finds the
 * record, takes its mesh and pairs it with a material list whose order must match the order in
 * which the build function first uses each material. AttachWheel puts the tyre on the given object
 * and leaves the rim, spokes and blur disc to AttachRim, which can also be called alone.
 */
#include "game/content/track/car_models.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/services.h"
#include "engine/core/transform.h"
#include "engine/image/texture2d.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/procedural_mesh.h"
#include "game/content/track/content_materials.h"
#include "game/content/track/mesh_builder.h"

namespace game {
namespace {

using eng::Matrix4x4;
using eng::Quaternion;
using eng::Vector2;
using eng::Vector3;

// One row per shipped record: proportions give each car its character.
const std::vector<CarModelDesc> kModels = {
    // name            length width bottom top  cabinH cabF  cabR   roofF  roofR  wing  paint
    {"drift_coupe",    4.30f, 1.75f, -0.28f, 0.46f, 0.50f, 0.55f, -1.20f, -0.10f, -0.85f, 0.00f, {0.80f, 0.12f, 0.10f, 1}},
    {"grip_sedan",     4.80f, 1.85f, -0.25f, 0.52f, 0.55f, 0.85f, -1.45f, 0.15f, -1.00f, 0.00f, {0.15f, 0.30f, 0.65f, 1}},
    {"kestrel_s13",    4.40f, 1.70f, -0.28f, 0.44f, 0.48f, 0.60f, -1.15f, -0.05f, -0.80f, 0.18f, {0.92f, 0.92f, 0.90f, 1}},
    {"vantor_gx",      4.75f, 1.82f, -0.25f, 0.52f, 0.56f, 0.80f, -1.50f, 0.10f, -1.05f, 0.00f, {0.30f, 0.32f, 0.36f, 1}},
    {"ridgeback_86",   4.20f, 1.72f, -0.30f, 0.42f, 0.46f, 0.45f, -1.05f, -0.15f, -0.75f, 0.10f, {0.95f, 0.55f, 0.08f, 1}},
    {"marlow_r34",     4.60f, 1.79f, -0.27f, 0.48f, 0.50f, 0.65f, -1.30f, 0.00f, -0.95f, 0.22f, {0.10f, 0.22f, 0.55f, 1}},
    {"saltire_rx",     4.30f, 1.76f, -0.30f, 0.40f, 0.46f, 0.35f, -1.10f, -0.25f, -0.85f, 0.16f, {0.75f, 0.08f, 0.12f, 1}},
    {"corvane_z",      4.55f, 1.95f, -0.32f, 0.36f, 0.40f, 0.25f, -1.25f, -0.35f, -1.00f, 0.25f, {0.95f, 0.80f, 0.10f, 1}},
    {"brakk_hauler",   5.00f, 1.95f, -0.22f, 0.62f, 0.52f, 0.55f, -1.30f, 0.05f, -0.95f, 0.00f, {0.12f, 0.35f, 0.18f, 1}},
    {"prototype",      4.50f, 1.90f, -0.32f, 0.34f, 0.38f, 0.20f, -1.10f, -0.40f, -0.90f, 0.30f, {0.20f, 0.20f, 0.22f, 1}},
    {"sport_bike",     2.05f, 0.70f, 0.35f, 0.90f, 0.00f, 0.00f, 0.00f, 0.00f, 0.00f, 0.00f, {0.85f, 0.15f, 0.10f, 1}, true},
};

// Body meshes are stored under the record name, wheel parts under keys with colons such as
// "wheel_rim:rim_1:340", so the two kinds cannot collide as long as record names contain no colon.
std::map<std::string, std::shared_ptr<eng::Mesh>, std::less<>>& Cache() {
  static std::map<std::string, std::shared_ptr<eng::Mesh>, std::less<>> cache;
  return cache;
}
KV_JOIN_RESET("car models", eng::ResetOrder::Game, [] { Cache().clear(); });

/// The decal layout of a point on the body (see the header).
Vector2 DecalUV(const CarModelDesc& m, const Vector3& p, const Vector3& n) {
  // Runs from 0 at the tail to 1 at the nose; points beyond the nominal length are clamped. With a
  // length of 4.30, z = 0 gives 0.5 and z = 2.15 gives 1.
  const float z01 = std::clamp(p.z / m.length + 0.5f, 0.0f, 1.0f);
  // The normal chooses the layout, not the position: a mostly sideways normal takes a flank, and
  // everything else, the front and rear ends included, takes the top view.
  if (std::fabs(n.x) > 0.6f) {
    // Height is measured from the sills to the roof, not to the waist. For "drift_coupe" that is
    // -0.28 to 0.96, so the waist at 0.46 gives about 0.6, and v about 0.3.
    const float y01 = std::clamp((p.y - m.bodyBottom) / (m.bodyTop + m.cabinHeight - m.bodyBottom), 0.0f, 1.0f);
    // The right side is mirrored, so both noses meet at u 0.5 while the left tail lies at 0 and
    // the right tail at 1.
    return n.x < 0 ? Vector2(z01 * 0.5f, y01 * 0.5f) : Vector2(0.5f + (1 - z01) * 0.5f, y01 * 0.5f);
  }
  const float x01 = std::clamp(p.x / m.width + 0.5f, 0.0f, 1.0f);
  return Vector2(x01, 0.5f + z01 * 0.5f);
}

// Scales one shared unit box to the wanted size. It also switches the builder's current material,
// so geometry added afterwards must choose its own material again.
void Box(MeshBuilder& b, const char* material, const Vector3& centre, const Vector3& size) {
  static const auto unit = eng::ProceduralMesh::Box(Vector3(1, 1, 1));
  b.UseMaterial(material);
  b.Append(*unit, Matrix4x4::TRS(centre, Quaternion::identity, size));
}

// Adds a cabin that narrows towards the roof. Its foot starts 2 cm below the waist line, so it
// sinks into the body and leaves no gap.
void Cabin(MeshBuilder& b, const CarModelDesc& m) {
  const float y0 = m.bodyTop - 0.02f, y1 = m.bodyTop + m.cabinHeight;
  // Half-widths at the waist and at the roof: a car 1.75 m wide gets 0.7525 and 0.63.
  const float w0 = m.width * 0.43f, w1 = m.width * 0.36f;
  // Bottom and top outlines, front and rear.
  const Vector3 bfl(-w0, y0, m.cabinFront), bfr(w0, y0, m.cabinFront), brl(-w0, y0, m.cabinRear), brr(w0, y0, m.cabinRear);
  const Vector3 tfl(-w1, y1, m.roofFront), tfr(w1, y1, m.roofFront), trl(-w1, y1, m.roofRear), trr(w1, y1, m.roofRear);
  b.UseMaterial("car_glass");
  b.Face(bfl, tfl, tfr, bfr, Vector3(0, 0.5f, 1));   // windscreen
  b.Face(brr, trr, trl, brl, Vector3(0, 0.5f, -1));  // rear glass
  b.Face(brl, trl, tfl, bfl, Vector3(-1, 0.2f, 0));  // side windows
  b.Face(bfr, tfr, trr, brr, Vector3(1, 0.2f, 0));
  // Back to the paint material, so the roof takes the car's colour along with the body.
  b.UseMaterial("car_paint");
  b.Face(tfl, trl, trr, tfr, Vector3::up);           // roof
}

// Assembles a car. The first use of each material must stay in the order paint, glass, light, tail
// light, trim, decal, as BodyMaterials lists them; a new part that brings in a material earlier
// would shift the list against the sub-meshes.
std::shared_ptr<eng::Mesh> BuildCar(const CarModelDesc& m) {
  MeshBuilder b;
  const float h = m.bodyTop - m.bodyBottom;
  // The sills and waist are not symmetric about the origin, so the box is moved to their middle:
  // -0.28 and 0.46 give a height of 0.74 centred at y 0.09.
  const Vector3 bodyCentre(0, (m.bodyTop + m.bodyBottom) * 0.5f, 0);
  // Paint first (sub-mesh 0), with the decal layout in the second coordinates.
  b.UseMaterial("car_paint");
  auto decal = [&m](const Vector3& p, const Vector3& n) { return DecalUV(m, p, n); };
  b.Append(*eng::ProceduralMesh::RoundedBox(Vector3(m.width, h, m.length), 0.14f, 3),
           Matrix4x4::Translate(bodyCentre), decal);
  // A lower bonnet: the front third sits a little lower than the waist.
  Cabin(b, m);
  b.UseMaterial("car_light");
  // The lamps are 6 cm deep and centred 2 cm inside the end of the body, so 1 cm stands out and
  // stays visible. The tail lamps do the same at the rear.
  for (float side : {-1.0f, 1.0f})
    Box(b, "car_light", {side * m.width * 0.32f, m.bodyTop - 0.12f, m.length * 0.5f - 0.02f}, {0.36f, 0.1f, 0.06f});
  for (float side : {-1.0f, 1.0f})
    Box(b, "car_tail_light", {side * m.width * 0.33f, m.bodyTop - 0.1f, -m.length * 0.5f + 0.02f}, {0.38f, 0.09f, 0.06f});
  // Both bumpers are 14 cm deep and centred 5 cm inside the ends, which leaves 2 cm standing out.
  Box(b, "car_trim", {0, m.bodyBottom + 0.08f, m.length * 0.5f - 0.05f}, {m.width * 0.96f, 0.14f, 0.14f});
  Box(b, "car_trim", {0, m.bodyBottom + 0.08f, -m.length * 0.5f + 0.05f}, {m.width * 0.96f, 0.14f, 0.14f});
  Box(b, "car_trim", {0, m.bodyBottom + 0.22f, m.length * 0.5f + 0.01f}, {m.width * 0.4f, 0.1f, 0.04f});  // grille
  // Two posts rise from the waist and carry a painted board. With a spoiler of 0.18 on a waist of
  // 0.44, the posts are centred at 0.53 and the board at 0.62.
  if (m.spoiler > 0) {
    Box(b, "car_trim", {-m.width * 0.35f, m.bodyTop + m.spoiler * 0.5f, -m.length * 0.5f + 0.25f}, {0.06f, m.spoiler, 0.12f});
    Box(b, "car_trim", {m.width * 0.35f, m.bodyTop + m.spoiler * 0.5f, -m.length * 0.5f + 0.25f}, {0.06f, m.spoiler, 0.12f});
    Box(b, "car_paint", {0, m.bodyTop + m.spoiler, -m.length * 0.5f + 0.25f}, {m.width * 0.92f, 0.04f, 0.3f});
  }
  // The decal layer: both flanks and the bonnet again, 4 mm out.
  b.UseMaterial("car_decal");
  // The flank panels stop 10 cm above the sills, 6 cm below the waist and 20 cm short of nose and
  // tail.
  const float x = m.width * 0.5f + 0.004f, yb = m.bodyBottom + 0.1f, yt = m.bodyTop - 0.06f;
  const float zf = m.length * 0.5f - 0.2f, zr = -m.length * 0.5f + 0.2f;
  auto flank = [&](float side) {
    const Vector3 a(side * x, yb, zr), bq(side * x, yt, zr), c(side * x, yt, zf), d(side * x, yb, zf);
    const Vector3 n(side, 0, 0);
    // Each vertex gets two coordinate pairs: the first spans the panel from 0 to 1, the second
    // comes from the same DecalUV as the paint below, so one baked decal image lines up on both.
    const std::uint32_t ia = b.Vertex(a, {0, 0}, DecalUV(m, a, n)), ib = b.Vertex(bq, {0, 1}, DecalUV(m, bq, n)),
                        ic = b.Vertex(c, {1, 1}, DecalUV(m, c, n)), id = b.Vertex(d, {1, 0}, DecalUV(m, d, n));
    // Mirroring x reverses the turning direction of the corners, so the left side lists them the
    // other way round; with one order for both, one flank would face inwards.
    if (side > 0) b.Quad(ia, ib, ic, id);
    else b.Quad(ia, id, ic, ib);
  };
  flank(-1);
  flank(1);
  {
    // The bonnet panel runs from 5 cm ahead of the windscreen's foot to 20 cm behind the nose, z
    // 0.60 to 1.95 for "drift_coupe". The upward normal passed below selects the top-view layout.
    const float y = m.bodyTop + 0.004f, hx = m.width * 0.45f;
    const Vector3 a(-hx, y, m.cabinFront + 0.05f), bq(-hx, y, zf), c(hx, y, zf), d(hx, y, m.cabinFront + 0.05f);
    const std::uint32_t ia = b.Vertex(a, {0, 0}, DecalUV(m, a, Vector3::up)), ib = b.Vertex(bq, {0, 1}, DecalUV(m, bq, Vector3::up)),
                        ic = b.Vertex(c, {1, 1}, DecalUV(m, c, Vector3::up)), id = b.Vertex(d, {1, 0}, DecalUV(m, d, Vector3::up));
    b.Quad(ia, ib, ic, id);
  }
  return b.Build(m.name);
}

// Assembles the motorcycle with its rider from fixed sizes. The record's proportions enter only
// through DecalUV, so changing its length or width moves the decal layout but does not resize the
// model. Materials must first appear in the order paint, trim, light, tail light, rider.
std::shared_ptr<eng::Mesh> BuildBike(const CarModelDesc& m) {
  MeshBuilder b;
  auto decal = [&m](const Vector3& p, const Vector3& n) { return DecalUV(m, p, n); };
  b.UseMaterial("car_paint");
  b.Append(*eng::ProceduralMesh::RoundedBox(Vector3(0.36f, 0.32f, 0.7f), 0.12f, 3), Matrix4x4::Translate({0, 0.78f, 0.18f}), decal);
  b.Append(*eng::ProceduralMesh::RoundedBox(Vector3(0.42f, 0.45f, 0.5f), 0.12f, 3), Matrix4x4::Translate({0, 0.72f, 0.62f}), decal);
  Box(b, "car_trim", {0, 0.5f, 0.0f}, {0.26f, 0.28f, 0.9f});     // engine and frame
  Box(b, "car_trim", {0, 0.8f, -0.42f}, {0.3f, 0.1f, 0.55f});    // seat
  Box(b, "car_light", {0, 0.78f, 0.88f}, {0.16f, 0.1f, 0.04f});
  Box(b, "car_tail_light", {0, 0.82f, -0.72f}, {0.12f, 0.06f, 0.04f});
  Box(b, "rider", {0, 1.12f, -0.2f}, {0.38f, 0.55f, 0.3f});      // rider's torso
  Box(b, "rider", {0, 1.5f, -0.05f}, {0.26f, 0.26f, 0.28f});     // helmet
  return b.Build(m.name);
}

}  // namespace

const std::vector<CarModelDesc>& CarModels::all() { return kModels; }

// Exact, case-sensitive match. The pointer refers to the constant table, so callers may keep it
// without owning it.
const CarModelDesc* CarModels::Find(std::string_view name) {
  for (const CarModelDesc& m : kModels)
    if (m.name == name) return &m;
  return nullptr;
}

// Only the name forms the key: two descriptions with the same name but different proportions would
// share whichever mesh was built first, so names must be unique.
std::shared_ptr<eng::Mesh> CarModels::BodyMesh(const CarModelDesc& model) {
  if (auto it = Cache().find(model.name); it != Cache().end()) return it->second;
  auto mesh = model.motorcycle ? BuildBike(model) : BuildCar(model);
  Cache().emplace(model.name, mesh);
  return mesh;
}

// The lists hold for every model of their kind: a car without a spoiler still has trim from its
// bumpers, so no sub-mesh drops out.
std::string CarModels::BodyMaterials(const CarModelDesc& model) {
  return model.motorcycle ? "car_paint,car_trim,car_light,car_tail_light,rider"
                          : "car_paint,car_glass,car_light,car_tail_light,car_trim,car_decal";
}

namespace {

// A rim style resolved for one wheel radius; the Append functions below take their sizes from it.
struct WheelShape {
  bool moto;
  float width, rimRadius;
  int spokes;
  float spokeLength;  ///< times the rim's radius
  float spokeWidth;   ///< m, around the wheel
};

/// The rim styles by name: the wheels' own and the rim items'. Unknown names look like "rim_17".
struct RimStyle {
  std::string_view name;
  int spokes;
  float spokeLength, spokeWidth;
};
// The first row doubles as the fallback for unknown names, so it must stay first.
constexpr RimStyle kRimStyles[] = {
    {"rim_17", 5, 1.8f, 0.07f}, {"rim_18", 6, 1.9f, 0.04f}, {"moto_17", 5, 1.8f, 0.07f},
    {"rim_1", 5, 1.8f, 0.07f},  {"rim_2", 6, 1.9f, 0.04f},  {"rim_3", 10, 1.92f, 0.025f},
    {"rim_4", 3, 1.7f, 0.12f},
};

// Starts from the fallback row and overwrites it on a match. The width depends on the name alone,
// while the rim grows with the radius: a car wheel of 0.34 m gets a rim of about 0.218 m and stays
// 0.24 m wide.
WheelShape ShapeOf(std::string_view rim, float radius) {
  const bool moto = rim == "moto_17";
  RimStyle style = kRimStyles[0];
  for (const RimStyle& s : kRimStyles)
    if (s.name == rim) style = s;
  return {moto, moto ? 0.14f : 0.24f, radius * (moto ? 0.7f : 0.64f), style.spokes, style.spokeLength, style.spokeWidth};
}

// Turns a cylinder's upright axis onto x, the wheel's axle.
const Quaternion kAxle = Quaternion::Euler(0, 0, 90);

/// The tyre.
void AppendTyre(MeshBuilder& b, const WheelShape& w, float radius) {
  b.UseMaterial("car_tyre");
  b.Append(*eng::ProceduralMesh::Cylinder(radius, w.width, 24), Matrix4x4::TRS({}, kAxle, {1, 1, 1}));
}

/// The hub and the rim's disc.
void AppendRimDisc(MeshBuilder& b, const WheelShape& w) {
  // The hub is 2 cm wider than the tyre and shows 1 cm on both sides. The disc sits towards +x: at
  // a width of 0.24 its face lies at 0.1224, just beyond the tyre's side at 0.12.
  b.UseMaterial("car_rim");
  b.Append(*eng::ProceduralMesh::Cylinder(w.rimRadius * 0.3f, w.width + 0.02f, 12), Matrix4x4::TRS({}, kAxle, {1, 1, 1}));
  b.Append(*eng::ProceduralMesh::Cylinder(w.rimRadius, w.width * 0.3f, 24),
           Matrix4x4::TRS({w.width * 0.36f, 0, 0}, kAxle, {1, 1, 1}));
}

// Adds the spokes in the builder's current material, so the caller must select one first. Each bar
// is centred on the axle, so a spokeLength of 1.8 reaches 0.9 of the rim's radius either way.
void AppendSpokes(MeshBuilder& b, const WheelShape& w) {
  for (int s = 0; s < w.spokes; ++s) {
    // Spreads the bars evenly over the full turn: five give 0, 72, 144, 216 and 288 degrees.
    const float angle = 360.0f * float(s) / float(w.spokes);
    b.Append(*eng::ProceduralMesh::Box({0.04f, w.rimRadius * w.spokeLength, w.spokeWidth}),
             Matrix4x4::TRS({w.width * 0.5f + 0.005f, 0, 0}, Quaternion::Euler(angle, 0, 0), {1, 1, 1}));
  }
}

// Runs build only on a miss and before returning, so callers can pass lambdas that capture locals
// by reference. The key must cover everything build depends on, or a different shape would get the
// stored mesh.
std::shared_ptr<eng::Mesh> Cached(const std::string& key, const std::function<void(MeshBuilder&)>& build) {
  if (auto it = Cache().find(key); it != Cache().end()) return it->second;
  MeshBuilder b;
  build(b);
  auto mesh = b.Build(key);
  Cache().emplace(key, mesh);
  return mesh;
}

// The radius enters in whole millimetres, 0.34 becoming "340", so float noise does not create
// extra meshes; radii that round to the same millimetre share one.
std::string WheelKey(const char* kind, std::string_view rim, float radius) {
  return std::string(kind) + ":" + std::string(rim) + ":" + std::to_string(int(std::lround(radius * 1000)));
}

/// Four frames side by side (u 0..0.25, 0.25..0.5, ...): the spokes ever more smeared into a disc.
std::shared_ptr<eng::Texture2D> RimBlurStrip() {
  // Only a weak reference is kept: the strip is shared while somebody holds it and is drawn again
  // after the last holder lets go.
  static std::weak_ptr<eng::Texture2D> cached;
  if (auto t = cached.lock()) return t;
  constexpr int kFrame = 32;
  auto t = std::make_shared<eng::Texture2D>(kFrame * 4, kFrame);
  for (int f = 0; f < 4; ++f)
    for (int y = 0; y < kFrame; ++y)
      for (int x = 0; x < kFrame; ++x) {
        // Maps pixel centres to -1..1 across one frame, so the wheel's centre falls between the
        // middle pixels; x = 0 gives -0.96875.
        const float dx = (float(x) + 0.5f) / kFrame * 2 - 1, dy = (float(y) + 0.5f) / kFrame * 2 - 1;
        const float r = std::sqrt(dx * dx + dy * dy);
        const float spokes = 0.5f + 0.5f * std::cos(5 * std::atan2(dy, dx));
        // The contrast falls through 1, 0.7, 0.4 and 0.1, so brightness swings by 0.175 around 0.5
        // in the first frame but by only 0.0175 in the last.
        const float smear = 1.0f - 0.3f * float(f);  // contrast of the spokes left in the blur
        // Beyond 0.95 of the radius a plain grey forms the edge and fills the corners of the
        // frame.
        const float v = r > 0.95f ? 0.55f : 0.5f + 0.35f * (spokes - 0.5f) * smear;
        const auto c = std::uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
        t->SetPixel(f * kFrame + x, y, eng::Color32(c, c, std::uint8_t(std::min(255, c + 6)), 255));
      }
  cached = t;
  return t;
}

}  // namespace

// Builds the whole wheel as one mesh, tyre first and rim second, under its own "wheel" key;
// AttachWheel uses separately cached parts instead.
std::shared_ptr<eng::Mesh> CarModels::WheelMesh(std::string_view rim, float radius) {
  const WheelShape w = ShapeOf(rim, radius);
  return Cached(WheelKey("wheel", rim, radius), [&](MeshBuilder& b) {
    AppendTyre(b, w, radius);
    AppendRimDisc(b, w);
    b.UseMaterial("car_rim");
    AppendSpokes(b, w);
  });
}

namespace {

// Looks up each comma-separated name. A name without a material is left out and the later ones
// move up, so the result matches a mesh's sub-meshes only when all names are known.
std::vector<std::shared_ptr<eng::Material>> Materials(const std::string& list) {
  std::vector<std::shared_ptr<eng::Material>> out;
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    if (auto mat = ContentMaterials::Get(list.substr(start, comma - start))) out.push_back(std::move(mat));
    // For the last name comma equals the list's size, so this step goes one past it and ends the
    // loop.
    start = comma + 1;
  }
  return out;
}

eng::GameObject* Marker(eng::GameObject* parent, const char* name, const Vector3& at) {
  eng::GameObject* go = eng::GameObject::Create(name, parent->transform());
  go->transform()->SetLocalPosition(at);
  return go;
}

/// The driver's seat and the places of the hands, feet and knees (a car's driver figure is seated
/// on them): "DriverPositionSlot" (the hips), "SteeringWheel" with "LeftHandTarget" and
/// "RightHandHolder"/"RightHandTarget", and "BodyTargets" with the foot holders and the knee hints.
void AttachDriverSlots(eng::GameObject* root, const CarModelDesc& m) {
  const float x = -m.width * 0.22f;
  const float z = m.roofRear + 0.3f;
  // The lower of 40 cm above the sills and 80 cm below the roof, which keeps headroom in low cars:
  // "drift_coupe" gets 0.12 from the sills, "corvane_z" gets -0.04 from its roof.
  const float hips = std::min(m.bodyBottom + 0.4f, m.bodyTop + m.cabinHeight - 0.8f);
  Marker(root, "DriverPositionSlot", {x, hips, z});
  eng::GameObject* wheel = Marker(root, "SteeringWheel", {x, hips + 0.36f, z + 0.42f});
  // The hand markers are children of the wheel, so they take on this tilt.
  wheel->transform()->SetLocalRotation(Quaternion::Euler(-20, 0, 0));
  Marker(wheel, "LeftHandTarget", {-0.17f, 0, 0});
  Marker(Marker(wheel, "RightHandHolder", {0.17f, 0, 0}), "RightHandTarget", {0, 0, 0});
  // Placed at height 0, so its children's y values are heights in the body's axes, while their x
  // and z count from the seat.
  eng::GameObject* targets = Marker(root, "BodyTargets", {x, 0, z});
  const float pedalY = m.bodyBottom + 0.06f;
  for (float side : {-1.0f, 1.0f}) {
    const bool left = side < 0;
    eng::GameObject* holder = Marker(targets, left ? "LeftFootHolder" : "RightFootHolder", {side * 0.11f, pedalY, 0.62f});
    Marker(holder, left ? "LeftFootTarget" : "RightFootTarget", {0, 0, 0});
    Marker(targets, left ? "LeftKneeHintTarget" : "RightKneeHintTarget", {side * 0.14f, hips + 0.4f, 0.4f});
  }
  // The left foot's way from its pedal out to the ground when the car stands ("StopAnimationSpline":
  // two knots with their handles) and the foot's turn at its end.
  eng::GameObject* stop = Marker(targets, "StopAnimationSpline", {0, 0, 0});
  const Vector3 from{-0.11f, pedalY, 0.62f}, to{-0.45f, pedalY - 0.25f, 0.5f};
  // A third of the way serves as the handle on both knots. On a cubic Bezier curve this gives a
  // straight path at an even pace, starting exactly at the left foot holder.
  const Vector3 step = (to - from) * (1.0f / 3.0f);
  for (const Vector3& knotAt : {from, to}) {
    eng::GameObject* knot = Marker(stop, "Knot", knotAt);
    Marker(knot, "back", step * -1.0f);
    Marker(knot, "fwd", step);
  }
  Marker(targets, "StopAnimationLastFrame", to)->transform()->SetLocalRotation(Quaternion::Euler(0, -30, 0));
}

}  // namespace

// The record is looked up before anything is created, so a false result leaves the root untouched.
bool CarModels::AttachBody(eng::GameObject* root, std::string_view recordName) {
  const CarModelDesc* m = Find(recordName);
  if (!m) return false;
  // A car's body hangs from a pivot at the body's origin that the game car rolls into drifts.
  eng::Transform* holder = root->transform();
  if (!m->motorcycle) {
    eng::GameObject* pivot = eng::GameObject::Create("BodyRoll", root->transform());
    pivot->SetTag("car_body_to_rotate");
    pivot->SetLayer(root->layer());
    holder = pivot->transform();
  }
  eng::GameObject* body = eng::GameObject::Create("Body", holder);
  body->SetTag("body_colored");
  body->SetLayer(root->layer());
  // A motorcycle's model stands on the ground; its body's origin is 0.62 m above it.
  const float lift = m->motorcycle ? -0.62f : 0.0f;
  body->transform()->SetLocalPosition({0, lift, 0});
  body->AddComponent<eng::MeshFilter>()->mesh = BodyMesh(*m);
  auto* renderer = body->AddComponent<eng::MeshRenderer>();
  renderer->SetSharedMaterials(Materials(BodyMaterials(*m)));
  // Each car its own paint: the paint material is copied and coloured for the model.
  if (eng::Material* paint = renderer->material()) paint->SetColor(m->paint);
  // The marker hangs from the root and not from "Body", so the motorcycle's shift is added by
  // hand: 0.9 - 0.62 = 0.28.
  const float seatY = m->motorcycle ? 0.9f + lift : m->bodyTop + 0.05f;
  Marker(root, "DriverPoint", {m->motorcycle ? 0.0f : -m->width * 0.22f, seatY, m->motorcycle ? -0.25f : m->roofRear + 0.3f});
  Marker(root, "LightsFront", {0, m->bodyTop - 0.12f, m->length * 0.5f});
  Marker(root, "LightsRear", {0, m->bodyTop - 0.1f, -m->length * 0.5f});
  Marker(root, "DecalPivot", {0, (m->bodyTop + m->bodyBottom) * 0.5f, 0});
  if (!m->motorcycle) AttachDriverSlots(root, *m);  // the motorcycle's rider is part of its model
  // Marker sets no layer, so the root's direct children receive it here; this includes children
  // the root had before the call.
  for (int i = 0; i < root->transform()->childCount(); ++i) root->transform()->GetChild(i)->gameObject()->SetLayer(root->layer());
  return true;
}

// Tyre and rim are built from the same name and radius so that they fit. The rim name is part of
// the tyre's key too, because it decides the tyre's width.
void CarModels::AttachWheel(eng::GameObject* visual, std::string_view rimName, float radius) {
  const WheelShape w = ShapeOf(rimName, radius);
  visual->AddComponent<eng::MeshFilter>()->mesh =
      Cached(WheelKey("wheel_tyre", rimName, radius), [&](MeshBuilder& b) { AppendTyre(b, w, radius); });
  visual->AddComponent<eng::MeshRenderer>()->SetSharedMaterials(Materials("car_tyre"));
  eng::GameObject* rim = eng::GameObject::Create(std::string(kRimPrefix) + std::string(rimName), visual->transform());
  rim->SetLayer(visual->layer());
  AttachRim(rim, rimName, radius);
}

// Hub and disc are one object and the spokes another, so the spokes can be hidden while the disc
// stays.
void CarModels::AttachRim(eng::GameObject* root, std::string_view rimName, float radius) {
  const WheelShape w = ShapeOf(rimName, radius);
  auto part = [&](const char* name, const std::shared_ptr<eng::Mesh>& mesh, std::shared_ptr<eng::Material> material) {
    eng::GameObject* object = eng::GameObject::Create(name, root->transform());
    object->AddComponent<eng::MeshFilter>()->mesh = mesh;
    object->AddComponent<eng::MeshRenderer>()->SetSharedMaterial(std::move(material));
    object->SetLayer(root->layer());
    return object;
  };
  part("rim", Cached(WheelKey("wheel_rim", rimName, radius), [&](MeshBuilder& b) { AppendRimDisc(b, w); }),
       Materials("car_rim")[0]);
  // The spokes, and the motion-blurred disc that stands in for them at speed (hidden at rest).
  part("spokes", Cached(WheelKey("wheel_spokes", rimName, radius), [&](MeshBuilder& b) {
         b.UseMaterial("car_rim");
         AppendSpokes(b, w);
       }),
       Materials("car_rim")[0]);
  // Each rim gets its own blur material, so its frame can be changed without affecting other
  // wheels; only the texture is shared.
  auto blur = std::make_shared<eng::Material>("Standard");
  blur->SetTexture("_MainTex", RimBlurStrip());
  // Shows a quarter of the strip, which is one frame. With no offset that is the sharpest one, and
  // each further 0.25 in x moves on by a frame.
  blur->SetTextureScale("_MainTex", {0.25f, 1});
  eng::GameObject* cap = part("cap", eng::ProceduralMesh::Cylinder(w.rimRadius * 0.98f, 0.01f, 24), blur);
  cap->transform()->SetLocalPosition({w.width * 0.5f + 0.01f, 0, 0});
  cap->transform()->SetLocalRotation(kAxle);
  cap->SetActive(false);
}

// Every name here needs a row in kRimStyles, otherwise it would be drawn in the fallback style.
const std::vector<std::string>& CarModels::rimItems() {
  static const std::vector<std::string> items = {"rim_1", "rim_2", "rim_3", "rim_4"};
  return items;
}

}  // namespace game
