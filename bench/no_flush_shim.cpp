// Preloaded into record_bench for its second figure: fsync and fdatasync
// return at once, so the same code path is timed without the flush to disk.
#include <unistd.h>

extern "C" int fsync(int) { return 0; }
extern "C" int fdatasync(int) { return 0; }
