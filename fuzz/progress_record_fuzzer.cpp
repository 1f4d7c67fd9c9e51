// log/memory.json: the bytes as the progress record that the resume
// decision reads.
#include <fstream>

#include "fuzz_world.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace morvane;
  fuzz::World& world = fuzz::world();
  world.reset();
  const std::string path = records::memoryPath(world.values);
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  world.record.isMemory(world.clock, 0, 5, 5, 10, {"jd_a", "jd_b"});
  return 0;
}
