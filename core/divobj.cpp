#include "divobj.h"

#include <sys/mman.h>

#include <new>
#include <vector>

#ifndef QUIBELO_ENGINE_PER_THREAD
#include <mutex>
#endif

namespace divobj {

const SLOTBLOCK CLEAREDBLOCK{};

namespace {

// The blocks of one engine: every block it has made and those now free. A
// free block is cleared; blocks are never shared between engines.
struct POOL {
  std::vector<SLOTBLOCK*> FREE;
  std::vector<SLOTBLOCK*> MADE;

  POOL() = default;
  POOL(const POOL&) = delete;
  POOL& operator=(const POOL&) = delete;
  ~POOL() {
    for (SLOTBLOCK* b : MADE) munmap(b, sizeof(SLOTBLOCK));
  }

  SLOTBLOCK* TAKE() {
    if (!FREE.empty()) {
      SLOTBLOCK* b = FREE.back();
      FREE.pop_back();
      return b;
    }
    // Fresh pages from the system read as zero and cost nothing until
    // written: a block's memory is the slots its series writes.
    void* p = mmap(nullptr, sizeof(SLOTBLOCK), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                   -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    MADE.reserve(MADE.size() + 1);
    FREE.reserve(MADE.size() + 1);  // handing a block back never allocates
    MADE.push_back(static_cast<SLOTBLOCK*>(p));
    return MADE.back();
  }
  void GIVE(SLOTBLOCK* b) { FREE.push_back(b); }
};

#ifdef QUIBELO_ENGINE_PER_THREAD
// Each thread runs an engine of its own: its blocks go when the thread ends.
thread_local POOL pool;
POOL& THEPOOL() { return pool; }
struct NOLOCK {};
NOLOCK LOCKPOOL() { return {}; }
#else
// One engine for the program. Its pool lives as long as the program (a
// series may be read until the very end), and a lock keeps it whole should
// two threads ever reach it.
POOL& THEPOOL() {
  static POOL* pool = new POOL;
  return *pool;
}
std::unique_lock<std::mutex> LOCKPOOL() {
  static std::mutex lock;
  return std::unique_lock(lock);
}
#endif

}  // namespace

SLOTBLOCK* TAKEBLOCK() {
  [[maybe_unused]] const auto lock = LOCKPOOL();
  return THEPOOL().TAKE();
}

void GIVEBLOCK(SLOTBLOCK* block) {
  [[maybe_unused]] const auto lock = LOCKPOOL();
  THEPOOL().GIVE(block);
}

}  // namespace divobj
