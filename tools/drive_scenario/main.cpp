// kv_drive_scenario: drives a car headless on the generated test track from a script of timed
// inputs and writes its trajectory as CSV and a top-down plot of its path as PNG.
//
//   kv_drive_scenario SCRIPT [--out FOLDER] [--vehicle NAME]
//
// SCRIPT is a drive script (drive_script.h); FOLDER (default "drive_scenario_out") receives
// <script name>.csv and <script name>.png; --vehicle replaces the script's vehicle record. Prints
// where both files were written and a short summary. Exit code 0 on success, 1 on a bad script or
// a car that could not be built, 2 on a usage error.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "engine/core/command_line.h"
#include "engine/core/escaped_text.h"
#include "engine/core/log.h"
#include "engine/data/files.h"
#include "tools/drive_scenario/drive_script.h"
#include "tools/drive_scenario/path_plot.h"
#include "tools/drive_scenario/scenario_runner.h"

namespace {

std::string Stem(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name = name.substr(0, dot);
  return name.empty() ? std::string("scenario") : name;
}

void PrintSummary(const game::ScenarioResult& r) {
  float topSpeed = 0, maxDA = 0, driftTime = 0;
  int drifts = 0;
  bool wasDrifting = false;
  for (const game::TrajectorySample& s : r.samples) {
    topSpeed = std::max(topSpeed, s.speed);
    const bool drifting = s.mode >= 1;
    if (drifting) {
      maxDA = std::max(maxDA, std::fabs(s.driftAngle));
      driftTime += 0.02f;
      if (!wasDrifting) ++drifts;
    }
    wasDrifting = drifting;
  }
  const game::TrajectorySample* last = r.samples.empty() ? nullptr : &r.samples.back();
  std::printf("%s: %.1f s, top speed %.1f km/h, %d drift(s) for %.1f s in all, largest drift angle %.1f deg",
              r.vehicle.c_str(), last ? double(last->time) : 0.0, double(topSpeed), drifts, double(driftTime),
              double(maxDA));
  if (last)
    std::printf(", ends at (%.1f, %.1f) at %.1f km/h in gear %s", double(last->position.x), double(last->position.z),
                double(last->speed), last->gear.c_str());
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  std::string scriptPath, outFolder = "drive_scenario_out", vehicle;
  bool vehicleGiven = false;
  eng::CommandLine cl("kv_drive_scenario", "Drives a car headless from a drive script; writes CSV and PNG.");
  cl.Positional("SCRIPT", &scriptPath)
      .Text("--out", "FOLDER", &outFolder, "folder of the CSV and PNG (default drive_scenario_out)")
      .Text("--vehicle", "NAME", &vehicle, "vehicle record instead of the script's");
  if (!cl.Parse(argc, argv, std::cout, std::cerr)) return cl.exitCode();
  vehicleGiven = !vehicle.empty();

  eng::Outcome<std::string> text = eng::Files::ReadText(scriptPath, game::DriveScript::kMaxScriptBytes + 1);
  if (!text) {
    eng::Log::Error("Could not read " + scriptPath + ": " + text.error());
    return 1;
  }
  eng::Outcome<game::DriveScript> script = game::ParseDriveScript(*text);
  if (!script) {
    eng::Log::Error(scriptPath + ": " + script.error());
    return 1;
  }
  if (vehicleGiven) {
    // The same rule as the script's own vehicle line: a plain record name, never a path.
    if (!game::IsValidVehicleName(vehicle)) {
      eng::Log::Error("--vehicle: '" + eng::EscapedText(vehicle) + "' must be 1 to 64 letters, digits, '_' or '-'");
      return 1;
    }
    script->vehicle = vehicle;
  }

  eng::Outcome<game::ScenarioResult> result = game::RunDriveScenario(*script);
  if (!result) {
    eng::Log::Error(scriptPath + ": " + result.error());
    return 1;
  }
  if (eng::Status s = eng::Files::CreateDirectory(outFolder); !s) {
    eng::Log::Error("Could not create " + outFolder + ": " + s.error());
    return 1;
  }
  const std::string stem = Stem(scriptPath);
  const std::string csvPath = eng::Files::Join(outFolder, stem + ".csv");
  const std::string pngPath = eng::Files::Join(outFolder, stem + ".png");
  if (eng::Status s = eng::Files::WriteText(csvPath, game::TrajectoryCsv(*result)); !s) {
    eng::Log::Error("Could not write " + csvPath + ": " + s.error());
    return 1;
  }
  const std::vector<std::uint8_t> png = game::RenderPathPlot(*result)->EncodeToPNG();
  if (png.empty()) {
    eng::Log::Error("Could not encode the plot");
    return 1;
  }
  if (eng::Status s = eng::Files::WriteBytes(pngPath, png); !s) {
    eng::Log::Error("Could not write " + pngPath + ": " + s.error());
    return 1;
  }
  PrintSummary(*result);
  std::printf("Trajectory written to %s\nPlot written to %s\n", csvPath.c_str(), pngPath.c_str());
  return 0;
}
