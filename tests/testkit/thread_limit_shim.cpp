// Preloaded into the real program by end-to-end tests: lets the first
// MORVANE_TEST_THREADS thread starts through and fails every later one with
// EAGAIN, as a system that has run out of threads would.
#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                              void* argument) {
  using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const auto real = reinterpret_cast<Create>(::dlsym(RTLD_NEXT, "pthread_create"));
  static const long allowed = [] {
    const char* value = std::getenv("MORVANE_TEST_THREADS");
    return value != nullptr ? std::atol(value) : -1L;
  }();
  static std::atomic<long> started{0};
  if (allowed >= 0 && started.fetch_add(1) >= allowed) return EAGAIN;
  return real(thread, attributes, start, argument);
}
