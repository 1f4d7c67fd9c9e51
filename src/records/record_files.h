// The record files under log/ and the usage text Readme.md, written only when
// `record` is true. Appends are serialised between threads.
#pragma once

#include <string>

#include "run/run_context.h"

namespace morvane::records {

enum class WriteMode { Append, Replace };

// Append: the text and a line break to pwd + "log/" + filename. Replace: the
// text as the whole content of pwd + filename. A failure prints its
// description.
void outfile(run::RunContext& context, const std::string& filename, const std::string& text, WriteMode mode);

// Saves the usage text as Readme.md in the working folder.
void saveUsageText(run::RunContext& context);

}  // namespace morvane::records
