/*
 * Pairs a dense vector of pointers with a map from each pointer to its index, and keeps the two in
 * step. It does not own the components. Adding or removing can move elements, so neither may
 * happen during iteration.
 */
#pragma once
// An unordered set of registered components with O(1) add and remove, iterated as a vector.
#include <cstddef>
#include <unordered_map>
#include <vector>

namespace engine {

template <class T>
class ComponentSet {
public:
    void add(T* c) {
        if (!c || index_.count(c)) return;
        index_[c] = items_.size();
        items_.push_back(c);
    }
    void remove(T* c) {
        auto it = index_.find(c);
        if (it == index_.end()) return;
        const size_t i = it->second;
        index_.erase(it);
        // The last item fills the hole: removing A from [A, B, C] leaves [C, B] with C's index set
        // to 0. The last item itself needs only the pop.
        if (i + 1 != items_.size()) {
            items_[i] = items_.back();
            index_[items_[i]] = i;
        }
        items_.pop_back();
    }
    bool contains(const T* c) const { return index_.count(const_cast<T*>(c)) != 0; }
    const std::vector<T*>& items() const { return items_; }
    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    void clear() {
        items_.clear();
        index_.clear();
    }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<T*> items_;
    std::unordered_map<T*, size_t> index_;
};

}  // namespace engine
