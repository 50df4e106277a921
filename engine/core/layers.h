#pragma once
// The 32 named layers of scene objects and masks built from their names.
#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

namespace eng {

class Layers {
 public:
  static constexpr int kCount = 32;
  /// The layer index of a name, or -1.
  static int NameToLayer(std::string_view name);
  /// The name of a layer, empty for an unnamed or invalid index.
  static std::string LayerToName(int layer);
  /// A mask with the bits of the named layers set; unknown names are ignored.
  static int GetMask(std::initializer_list<std::string_view> names);
  /// Renames a layer (the default table is in layers.cpp).
  static void SetName(int layer, std::string name);
  static constexpr int Bit(int layer) { return layer >= 0 && layer < kCount ? int(1u << layer) : 0; }
  static constexpr int kAll = -1;
};

}  // namespace eng
