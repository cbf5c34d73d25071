#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "engine/framework/Heap.h"
#include "engine/framework/Status.h"

// A fixed array of plain values in the engine heap: delay lines, tables and
// sample buffers of the effects. It is sized once; when the heap cannot
// supply it, it stays empty (lastStatus −2) and whoever owns it must not
// touch it.

namespace snv {

template <typename T>
class HeapArray {
  static_assert(std::is_trivially_copyable_v<T> && alignof(T) <= 4, "heap blocks are 4-byte aligned");

 public:
  HeapArray() = default;
  ~HeapArray() { Free(data_); }
  HeapArray(const HeapArray&) = delete;
  HeapArray& operator=(const HeapArray&) = delete;

  // Replaces the contents by `count` zero values; false when there is no
  // memory for them (the array is then empty).
  bool Allocate(size_t count) {
    Free(data_);
    data_ = nullptr;
    size_ = 0;
    if (count == 0) return true;
    if (count > Heap::MaxPayload / sizeof(T)) {
      lastStatus = StatusNoMemory;
      return false;
    }
    data_ = static_cast<T*>(AllocateZeroed(count * sizeof(T)));
    if (data_ == nullptr) {
      lastStatus = StatusNoMemory;
      return false;
    }
    size_ = count;
    return true;
  }

  void Zero() {
    if (data_ != nullptr) std::memset(static_cast<void*>(data_), 0, size_ * sizeof(T));
  }

  T* Data() { return data_; }
  const T* Data() const { return data_; }
  size_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }
  T& operator[](size_t i) { return data_[i]; }
  const T& operator[](size_t i) const { return data_[i]; }

 private:
  static void Free(T* block) {
    if (block != nullptr) snv::Free(block);
  }

  T* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace snv
