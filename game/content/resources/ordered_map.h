#pragma once
// A text-keyed map that keeps the order in which keys were first added (replacing a value keeps
// its place), as the manifests' tables are walked. Keys compare exactly.
#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace game::resources {

template <class V>
class OrderedMap {
 public:
  using Entry = std::pair<std::string, V>;

  bool Contains(const std::string& key) const { return index_.count(key) > 0; }
  /// The value or nullptr.
  const V* Find(const std::string& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }
  /// Adds the key at the end, or replaces its value in place.
  void Set(const std::string& key, V value) {
    auto [it, added] = index_.try_emplace(key, entries_.size());
    if (added) entries_.emplace_back(key, std::move(value));
    else entries_[it->second].second = std::move(value);
  }
  bool Remove(const std::string& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return false;
    entries_.erase(entries_.begin() + std::ptrdiff_t(it->second));
    index_.clear();
    for (std::size_t i = 0; i < entries_.size(); ++i) index_[entries_[i].first] = i;
    return true;
  }
  void Clear() {
    entries_.clear();
    index_.clear();
  }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

 private:
  std::vector<Entry> entries_;
  std::unordered_map<std::string, std::size_t> index_;
};

}  // namespace game::resources
