// A list with shared storage and copy-on-write, the vertex and triangle lists
// of meshes. Copying a mesh costs two reference counts; transformed copies get
// their own vertex list and keep sharing the triangle list of their source,
// so triangle indices stay valid across shape changes.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace mesh {

// A std::vector-like list whose storage is shared between copies. Element
// access is read-only (also on a non-const list, so reading never copies);
// push_back, resize and friends, and mut() for in-place edits, first give this
// list its own storage when another list shares it. A reference obtained from
// mut() is valid until the list is next copied or changed.
template <class T>
class List {
 public:
  using value_type = T;
  using const_iterator = typename std::vector<T>::const_iterator;

  List() = default;
  List(std::vector<T> v) : p_(std::make_shared<std::vector<T>>(std::move(v))) {}
  List(std::initializer_list<T> v) : p_(std::make_shared<std::vector<T>>(v)) {}

  // Read access.
  size_t size() const { return p_ ? p_->size() : 0; }
  bool empty() const { return size() == 0; }
  const T& operator[](size_t i) const { return (*p_)[i]; }
  const T* data() const { return p_ ? p_->data() : nullptr; }
  const_iterator begin() const { return vec().begin(); }
  const_iterator end() const { return vec().end(); }
  const_iterator cbegin() const { return vec().begin(); }
  const_iterator cend() const { return vec().end(); }
  const T& front() const { return vec().front(); }
  const T& back() const { return vec().back(); }
  const std::vector<T>& vec() const {
    static const std::vector<T> none;
    return p_ ? *p_ : none;
  }
  operator const std::vector<T>&() const { return vec(); }

  // True when both lists use the very same storage.
  bool SharesWith(const List& o) const { return p_ != nullptr && p_ == o.p_; }

  // Write access (copies the storage first when it is shared).
  std::vector<T>& mut() {
    if (!p_) {
      p_ = std::make_shared<std::vector<T>>();
    } else if (p_.use_count() > 1) {
      p_ = std::make_shared<std::vector<T>>(*p_);
    }
    return *p_;
  }
  void push_back(const T& v) { mut().push_back(v); }
  template <class... A>
  T& emplace_back(A&&... a) {
    return mut().emplace_back(std::forward<A>(a)...);
  }
  void reserve(size_t n) { mut().reserve(n); }
  void resize(size_t n) { mut().resize(n); }
  void clear() { p_.reset(); }
  template <class It>
  void insert_end(It first, It last) {
    auto& v = mut();
    v.insert(v.end(), first, last);
  }

 private:
  std::shared_ptr<std::vector<T>> p_;
};

}  // namespace mesh
