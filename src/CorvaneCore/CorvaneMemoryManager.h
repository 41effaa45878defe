// The process-wide allocator front. Raw buffers that the core hands out come
// from here and are given back with MemoryManager::Free.
#pragma once

#include <cstddef>

namespace Corvane {

class Allocator;

class MemoryManager {
 public:
  // Created on first use (core start-up does the first allocation on the main
  // thread) and kept until the process ends, so that a block freed by a
  // static destructor after CoreShutdown still finds the allocator it came
  // from.
  static MemoryManager* Instance();

  size_t GetCurMemorySize() const;
  size_t GetMaxMemorySize() const;
  Allocator* GetAllocator() const { return m_Allocator; }

  // Raw buffers: null on exhaustion, never an exception. Malloc(0) gives a
  // one-byte block; Realloc(p, 0) frees p and returns null.
  static void* Malloc(size_t size);
  static void* Realloc(void* block, size_t size);
  static void Free(void* block);

  // The process's policy for the system heap behind the large blocks, set
  // once by the entry point: blocks up to 4 MB stay on the heap and up to
  // 8 MB of freed heap is kept. The GL driver copies client-side vertex
  // arrays into staging buffers of about a megabyte, made and freed as a
  // frame's batches go by; with glibc's defaults each is handed back to the
  // kernel and faulted in afresh on the next frame, which costs more than
  // drawing a full vertex array.
  static void ConfigureSystemHeap();

  // Called by CoreShutdown; releases nothing that a late free could still need.
  void Shrink();

 private:
  MemoryManager();
  ~MemoryManager() = delete;

  Allocator* m_Allocator;
};

}  // namespace Corvane
