#pragma once
// A vector that keeps its first `N` elements inside itself and moves to the heap only past them.
//
// Typed objects hold their entries in one: most objects on the wire have a handful of keys, so
// building or decoding one allocates nothing for its entries. Not thread-safe (a plain value).
// Only what typed objects need: appends, erase of one element, reserve, clear, and indexed and
// iterator access. `T` must be nothrow move constructible (growth moves the elements).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace eng::net::detail {

template <class T, std::size_t N>
class SmallVector {
  static_assert(N > 0);
  static_assert(std::is_nothrow_move_constructible_v<T>);

 public:
  using value_type = T;
  using size_type = std::size_t;
  using iterator = T*;
  using const_iterator = const T*;
  using reference = T&;
  using const_reference = const T&;

  // User-provided, so that value-initialisation leaves the inline storage alone.
  SmallVector() noexcept {}
  SmallVector(const SmallVector& other) {
    reserve(other.size_);
    try {
      std::uninitialized_copy(other.begin(), other.end(), data_);
    } catch (...) {
      if (OnHeap()) std::allocator<T>().deallocate(data_, capacity_);
      throw;
    }
    size_ = other.size_;
  }
  SmallVector(SmallVector&& other) noexcept { TakeFrom(other); }
  SmallVector& operator=(const SmallVector& other) {
    if (this != &other) {
      SmallVector copy(other);
      *this = std::move(copy);
    }
    return *this;
  }
  SmallVector& operator=(SmallVector&& other) noexcept {
    if (this != &other) {
      Release();
      TakeFrom(other);
    }
    return *this;
  }
  ~SmallVector() {
    std::destroy(begin(), end());
    if (OnHeap()) std::allocator<T>().deallocate(data_, capacity_);
  }

  size_type size() const { return size_; }
  size_type capacity() const { return capacity_; }
  bool empty() const { return size_ == 0; }

  T* data() { return data_; }
  const T* data() const { return data_; }
  T& operator[](size_type i) { return data_[i]; }
  const T& operator[](size_type i) const { return data_[i]; }
  T& front() { return data_[0]; }
  const T& front() const { return data_[0]; }
  T& back() { return data_[size_ - 1]; }
  const T& back() const { return data_[size_ - 1]; }

  iterator begin() { return data_; }
  iterator end() { return data_ + size_; }
  const_iterator begin() const { return data_; }
  const_iterator end() const { return data_ + size_; }

  /// Room for `count` elements; never shrinks.
  void reserve(size_type count) {
    if (count > capacity_) Grow(count);
  }

  template <class... Args>
  T& emplace_back(Args&&... args) {
    if (size_ == capacity_) return GrowAndEmplace(std::forward<Args>(args)...);
    T* at = ::new (static_cast<void*>(data_ + size_)) T(std::forward<Args>(args)...);
    ++size_;
    return *at;
  }

  /// Removes the element at `at`, shifting the later ones down.
  iterator erase(const_iterator at) {
    T* p = data_ + (at - data_);
    std::move(p + 1, end(), p);
    --size_;
    std::destroy_at(data_ + size_);
    return p;
  }

  void clear() {
    std::destroy(begin(), end());
    size_ = 0;
  }

 private:
  T* Inline() { return std::launder(reinterpret_cast<T*>(inline_)); }
  bool OnHeap() const { return data_ != reinterpret_cast<const T*>(inline_); }

  void Grow(size_type count) {
    T* fresh = std::allocator<T>().allocate(count);
    std::uninitialized_move(begin(), end(), fresh);
    std::destroy(begin(), end());
    if (OnHeap()) std::allocator<T>().deallocate(data_, capacity_);
    data_ = fresh;
    capacity_ = count;
  }

  // The new element is made in the new block before the old ones move, so `args` may refer to them.
  template <class... Args>
  T& GrowAndEmplace(Args&&... args) {
    const size_type count = capacity_ * 2;
    T* fresh = std::allocator<T>().allocate(count);
    T* at;
    try {
      at = ::new (static_cast<void*>(fresh + size_)) T(std::forward<Args>(args)...);
    } catch (...) {
      std::allocator<T>().deallocate(fresh, count);
      throw;
    }
    std::uninitialized_move(begin(), end(), fresh);
    std::destroy(begin(), end());
    if (OnHeap()) std::allocator<T>().deallocate(data_, capacity_);
    data_ = fresh;
    capacity_ = count;
    ++size_;
    return *at;
  }

  // Leaves this empty and inline: destroys the elements and gives back the heap block.
  void Release() {
    std::destroy(begin(), end());
    if (OnHeap()) std::allocator<T>().deallocate(data_, capacity_);
    data_ = Inline();
    size_ = 0;
    capacity_ = N;
  }

  // Takes `other`'s elements into this (empty and inline), leaving `other` empty and inline.
  void TakeFrom(SmallVector& other) noexcept {
    if (other.OnHeap()) {
      data_ = other.data_;
      size_ = other.size_;
      capacity_ = other.capacity_;
      other.data_ = other.Inline();
      other.capacity_ = N;
    } else {
      std::uninitialized_move(other.begin(), other.end(), data_);
      size_ = other.size_;
      std::destroy(other.begin(), other.end());
    }
    other.size_ = 0;
  }

  T* data_ = Inline();
  size_type size_ = 0;
  size_type capacity_ = N;
  alignas(T) unsigned char inline_[N * sizeof(T)];
};

}  // namespace eng::net::detail
