#pragma once
// A rectangular two-dimensional array stored row by row: element (i, j) with i over the first
// dimension (0..length0-1) and j over the second (0..length1-1).
#include <cstddef>
#include <stdexcept>
#include <vector>

namespace game {

template <class T>
class Array2D {
 public:
  Array2D() = default;
  /// length0 x length1 elements, each a copy of `fill`; negative lengths count as 0.
  Array2D(int length0, int length1, const T& fill = T{})
      : length0_(length0 > 0 ? length0 : 0),
        length1_(length1 > 0 ? length1 : 0),
        data_(std::size_t(length0_) * std::size_t(length1_), fill) {}

  /// Length of dimension 0 or 1.
  int GetLength(int dimension) const {
    if (dimension == 0) return length0_;
    if (dimension == 1) return length1_;
    throw std::out_of_range("Array2D has two dimensions");
  }
  int length0() const { return length0_; }
  int length1() const { return length1_; }
  /// Total number of elements.
  int size() const { return length0_ * length1_; }

  /// Bounds-checked element access (std::out_of_range outside the array).
  T& at(int i, int j) { return data_[Index(i, j)]; }
  const T& at(int i, int j) const { return data_[Index(i, j)]; }

 private:
  std::size_t Index(int i, int j) const {
    if (i < 0 || i >= length0_ || j < 0 || j >= length1_) throw std::out_of_range("Array2D index out of range");
    return std::size_t(i) * std::size_t(length1_) + std::size_t(j);
  }

  int length0_ = 0;
  int length1_ = 0;
  std::vector<T> data_;
};

}  // namespace game
