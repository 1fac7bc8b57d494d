#pragma once
// The simulator's threads. Each plays on its own engine, whose per-thread
// state the C library places in the thread's stack area.
#include <cstddef>
#include <functional>
#include <memory>
#include <system_error>

#include <pthread.h>

namespace sim {

// A worker thread with a stack of its own choosing. Each worker carries the
// engine's per-thread state, some tens of kilobytes of thread-local storage
// that the C library places in the thread's stack area and clears when the
// thread starts (the engine's slot arrays are not among them: they are taken
// when first written). A thread created with a stack size set by someone
// else (a sanitizer's thread start does that) must still have room for that
// and for the sanitizers' own deep frames: 8 MB of address space, the usual
// default, costs memory only for the pages used.
class Worker {
 public:
  explicit Worker(std::function<void()> body) {
    auto owned = std::make_unique<std::function<void()>>(std::move(body));
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, size_t{8} << 20);
    const int error = pthread_create(&id_, &attr, &Worker::start, owned.get());
    pthread_attr_destroy(&attr);
    if (error != 0) throw std::system_error(error, std::generic_category(), "pthread_create");
    owned.release();
  }
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;
  ~Worker() { join(); }
  // Waits for the thread's end (once; later calls return at once).
  void join() {
    if (joined_) return;
    pthread_join(id_, nullptr);
    joined_ = true;
  }

 private:
  static void* start(void* body) {
    std::unique_ptr<std::function<void()>> owned(static_cast<std::function<void()>*>(body));
    (*owned)();
    return nullptr;
  }
  pthread_t id_{};
  bool joined_ = false;
};

}  // namespace sim
