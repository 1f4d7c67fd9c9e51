/*
 * Compresses a whole buffer in one zlib call; the two public functions differ only in the window
 * bits they pass, which choose the wrapper around the data.
 */
#include "sandbox/compression.h"

#include <zlib.h>

#include <stdexcept>

namespace morvane::sandbox {
namespace {

std::string compress(std::string_view data, int windowBits) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2 failed");
  }
  // deflateBound gives the worst-case size, so a single Z_FINISH call has room for everything;
  // total_out then trims the excess.
  std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

}  // namespace

// 31 is 15 + 16: a 32 KB window, with 16 added to ask for a gzip header and trailer. Plain 15
// gives the zlib wrapper.
std::string gzipCompress(std::string_view data) { return compress(data, 31); }

std::string deflateCompress(std::string_view data) { return compress(data, 15); }

}  // namespace morvane::sandbox
