// MorvaneConfig.ini and the environment: the bytes up to the first NUL are
// the file (read through the byte-order-mark rewrite and the GBK fallback);
// the lines after it are the environment variables, in the order start-up
// examines them.
#include <array>
#include <fstream>
#include <optional>

#include "fuzz_world.h"
#include "settings/config_file.h"
#include "settings/environment.h"
#include "settings/ini_reader.h"
#include "settings/keys.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace morvane;
  fuzz::World& world = fuzz::world();
  world.reset();
  const std::string_view bytes = fuzz::bytesOf(data, size);
  const std::size_t split = bytes.find('\0');
  const std::string_view file = bytes.substr(0, split);
  const std::string_view environment = split == std::string_view::npos ? "" : bytes.substr(split + 1);

  settings::parseIni(file);
  const std::string path = world.values.pwd + "MorvaneConfig.ini";
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(file.data(), static_cast<std::streamsize>(file.size()));
  settings::Settings settings;
  settings::readConfigFile(path, settings);

  const auto& variables = settings::kEnvironmentOrder;
  std::array<std::optional<std::string>, settings::kEnvironmentOrder.size()> values;
  std::size_t start = 0;
  for (std::size_t i = 0; i < values.size() && start <= environment.size(); ++i) {
    const std::size_t end = std::min(environment.find('\n', start), environment.size());
    values[i] = std::string(environment.substr(start, end - start));
    start = end + 1;
  }
  const auto lookup = [&](const std::string& name) -> std::optional<std::string> {
    for (std::size_t i = 0; i < variables.size(); ++i) {
      if (name == variables[i]) return values[i];
    }
    return std::nullopt;
  };
  settings::applyEnvironment(settings, lookup, world.console);
  return 0;
}
