// kv_car_report: the feel of each tuning record in figures (0-100 km/h, top speed, braking from
// 100 km/h, a handbrake turn's drift angle), one line per record.
//
//   kv_car_report                      every record under assets/Settings/Vehicle
//   kv_car_report kestrel_s13 ...      the named records
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "engine/data/files.h"
#include "tools/car_report/car_report.h"

int main(int argc, char** argv) {
  std::vector<std::string> records;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help") {
      std::cout << "usage: kv_car_report [RECORD...]\n";
      return 0;
    }
    if (a.empty() || a[0] == '-' || a.find('/') != std::string::npos || a.find("..") != std::string::npos) {
      std::cerr << "kv_car_report: not a record name: " << a << "\n";
      return 2;
    }
    records.push_back(a);
  }
  if (records.empty()) {
    const std::string folder = eng::Files::Join(eng::Files::dataPath(), "Settings/Vehicle");
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
      if (e.path().extension() == ".txt") records.push_back(e.path().stem().string());
    std::sort(records.begin(), records.end());
  }
  std::printf("%-14s %10s %10s %12s %10s\n", "record", "0-100 s", "top km/h", "brake100 m", "drift deg");
  int status = 0;
  for (const std::string& r : records) {
    game::CarFigures f;
    if (!game::MeasureCar(r, f)) {
      std::fprintf(stderr, "kv_car_report: cannot build %s\n", r.c_str());
      status = 1;
      continue;
    }
    std::printf("%-14s %10.2f %10.1f %12.1f %10.1f\n", r.c_str(), double(f.zeroTo100), double(f.topSpeed),
                double(f.brakingFrom100), double(f.handbrakeDriftAngle));
  }
  return status;
}
