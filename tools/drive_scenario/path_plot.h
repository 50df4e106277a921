#pragma once
// The top-down plot of a drive: the track's walls, a 10 m grid, the car's path coloured by the
// size of its drift angle (blue straight through green and yellow to red at 60 degrees and more),
// drawn thick while the car is in drift mode and thin while racing, a dot and the number of seconds
// every 5 s, a ring at the start and a square at the end; below it the speed over time in the same
// colours with the drift mode shaded; beside both the colour key and the scale. Below 2 km/h the
// colour is that of going straight (a standing car has no meaningful drift angle).
// +x points right and +z up, so a right-hand turn runs clockwise.
#include <memory>

#include "engine/image/texture2d.h"
#include "tools/drive_scenario/scenario_runner.h"

namespace game {

struct PathPlotOptions {
  int mapSize = 900;            ///< px, the square map
  int keyWidth = 170;           ///< px, the colour key and scale on the right
  int speedStripHeight = 240;   ///< px, the speed over time below the map
  float maxDriftAngle = 60;     ///< degrees at the red end of the colours
  float minSpan = 80;           ///< m, smallest side of the view
  float margin = 15;            ///< m around the path
  float wallReach = 30;         ///< m: walls this close to the path are shown (the part within this reach)
};

/// The plot as a texture (write it with EncodeToPNG).
std::unique_ptr<eng::Texture2D> RenderPathPlot(const ScenarioResult& result, const PathPlotOptions& options = {});

}  // namespace game
