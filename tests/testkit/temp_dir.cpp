/*
 * Gives a test its own new folder and removes it with everything inside on destruction. The
 * constructor either creates the folder or throws, so the file helpers have a real path to work
 * under. They take names relative to it and handle bytes unchanged, without newline translation.
 */
#include "testkit/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace morvane::testkit {

TempDir::TempDir() {
#ifdef _WIN32
  // No mkdtemp: a random name, created only when it is not taken.
  std::random_device seed;
  for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
    const auto candidate = std::filesystem::temp_directory_path() / ("morvane-test-" + std::to_string(seed()));
    // False means the name is taken, so the loop draws another.
    if (std::filesystem::create_directory(candidate)) path_ = std::filesystem::canonical(candidate);
  }
  if (path_.empty()) throw std::runtime_error("no temporary folder could be created");
#else
  std::string pattern = (std::filesystem::temp_directory_path() / "morvane-test-XXXXXX").string();
  // mkdtemp fills in the X's in place, so pattern then holds the real name.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = std::filesystem::canonical(pattern);
#endif
}

TempDir::~TempDir() {
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void TempDir::write(const std::string& name, const std::string& bytes) const {
  std::filesystem::create_directories((path_ / name).parent_path());
  std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string TempDir::read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

bool TempDir::exists(const std::string& name) const { return std::filesystem::exists(path_ / name); }

}  // namespace morvane::testkit
