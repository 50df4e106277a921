// The descriptions of the shipped tracks.
#include "tools/track_builder/track_description.h"

namespace game::trackbuilder {
namespace {

/// Every configuration the sample dictionary names, laid on the track's bends `bends`.
std::vector<ConfigDesc> Configurations(const std::vector<int>& bends, int altStart, int battleStart) {
  auto zones = [&](std::size_t count) {
    std::vector<ZoneDesc> z;
    for (std::size_t i = 0; i < bends.size() && i < count; ++i) z.push_back({bends[i], 45});
    return z;
  };
  const std::size_t all = bends.size();
  return {
      {"cfg_tutorial", 0, false, 1, 150, zones(2), {}, {}},
      {"cfg_time_attack", 0, false, 1, 120, {}, {}, {}},
      {"cfg_drift", altStart, false, 1, 150, zones(all), {}, {}},
      {"cfg_drift_king", 0, true, 1, 150, zones(all), {}, {}},
      {"cfg_mission", 0, false, 1, 150, zones(all), {120, 320, 520}, {}},
      {"cfg_battle", battleStart, false, 4, 150, zones(all), {}, {}},
      {"cfg_freeroam", 0, false, 8, 200, zones(all), {100, 300, 500, 700}, {}},
      {"cfg_grind", altStart, true, 1, 150, zones(all), {}, {}},
      {"cfg_knockout", 0, true, 4, 150, zones(all), {}, {}},
  };
}

TrackDesc Port() {
  TrackDesc t;
  t.name = "track_port";
  // A harbour circuit round the container yard: a long quay straight, two wide hairpins and a
  // chicane along the far side.
  const float w = 14;
  t.knots = {
      {0, -150, 0, w, 0},   {0, -50, 0, w, 0},    {0, 50, 0, w, 0},     {12, 118, 0, w, 2},
      {52, 150, 0, w, 3},   {110, 150, 0, w, 3},  {150, 118, 0, w, 2},  {160, 62, 0, w, 0},
      {132, 20, 0, w, -2},  {152, -30, 0, w, 0},  {162, -100, 0, w, 2}, {140, -150, 0, w, 3},
      {90, -178, 0, w, 2},  {40, -186, 0, w, 2},
  };
  t.vergeWidth = 7;
  t.vergeMaterial = "concrete";
  t.vergeTag = "surface_default";
  t.groundMaterial = "concrete";
  t.groundTag = "surface_default";
  t.barrierMaterial = "barrier";
  t.surfaces = {{7, 10, "concrete", "surface_asphalt"}};
  // The container yard inside the circuit, a crane and the quay's stacks outside.
  const char* colours[] = {"container_red", "container_blue", "container_green"};
  int n = 0;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 5; ++col) {
      const float height = 2.6f * float(1 + (row + col) % 3);
      t.props.push_back({50.0f + 14.0f * float(col % 3), -110.0f + 45.0f * float(row) + 9.0f * float(col / 3), 0, 12,
                         height, 2.5f, 0, colours[n++ % 3]});
    }
  t.props.push_back({98, -20, 0, 2, 30, 2, 0, "crane_yellow"});
  t.props.push_back({98, 20, 0, 2, 30, 2, 0, "crane_yellow"});
  t.props.push_back({98, 0, 28, 3, 2, 52, 0, "crane_yellow"});
  for (int i = 0; i < 8; ++i)
    t.props.push_back({-38, -160.0f + 40.0f * float(i), 0, 2.5f, 2.6f * float(1 + i % 2), 12, 0, colours[i % 3]});
  t.props.push_back({-110, 0, -0.5f, 60, 0.55f, 600, 0, "water"});
  t.skyZenith = eng::Color(0.22f, 0.42f, 0.78f, 1);
  t.skyHorizon = eng::Color(0.78f, 0.86f, 0.94f, 1);
  t.configs = Configurations({3, 5, 8, 11, 13}, 4, 7);
  // The tutorial's points: before the first bend, and before the far side's chicane where the
  // tutorial's clipping zones begin.
  for (ConfigDesc& c : t.configs)
    if (c.name == "cfg_tutorial")
      c.tutorialPoints = {{"tutorial_point_first_bend", 3, -60}, {"tutorial_point_zones", 8, -70}};
  return t;
}

TrackDesc Canyon() {
  TrackDesc t;
  t.name = "track_canyon";
  // A flowing desert course between rock walls: sweepers, a long hairpin and an S on the way back.
  const float w = 13;
  t.knots = {
      {0, 0, 0, w, 0},          {0, 90, 0, w, 0},          {-30, 170, 0, w, 3},     {-100, 210, 0, w, 3},
      {-180, 190, 0, w, 3},     {-222, 120, 0, w, 2},      {-200, 42, 0, w, 0},     {-140, 10, 0, w, -2},
      {-122, -60, 0, w, 0},     {-160, -130, 0, w, 2},     {-122, -200, 0, w, 3},   {-40, -212, 0, w, 3},
      {20, -160, 0, w, 2},      {30, -80, 0, w, 0},
  };
  t.vergeWidth = 6;
  t.vergeMaterial = "sand";
  t.vergeTag = "surface_grass";
  t.groundMaterial = "sand";
  t.groundTag = "surface_grass";
  t.barrierMaterial = "rock";
  t.barrierHeight = 3.5f;
  t.roadMaterial = "asphalt";
  const float rocks[][4] = {{60, 40, 30, 18}, {50, 180, 40, 25}, {-90, 120, 35, 14}, {-260, 200, 40, 30},
                            {-70, -120, 30, 20}, {80, -220, 40, 22}, {-230, -60, 30, 16}, {-60, 60, 20, 10}};
  for (const auto& r : rocks) t.props.push_back({r[0], r[1], 0, r[2], r[3], r[2] * 0.8f, r[0] * 0.7f, "rock"});
  t.skyZenith = eng::Color(0.3f, 0.5f, 0.86f, 1);
  t.skyHorizon = eng::Color(0.93f, 0.84f, 0.7f, 1);
  t.ambient = eng::Color(0.46f, 0.42f, 0.4f, 1);
  t.sunPitch = 40;
  t.sunYaw = 60;
  t.configs = Configurations({3, 5, 9, 11, 7}, 6, 1);
  return t;
}

}  // namespace

std::vector<TrackDesc> ShippedTracks() { return {Port(), Canyon()}; }

}  // namespace game::trackbuilder
