// The files that the compiler writes. The same input always gives the same bytes.
#pragma once

#include "audition.h"
#include "compiler.h"

namespace kitc {

// A ZIP archive of the engine's buffer and the application's values.
std::string kitFile(const Kit& kit);

// 32-bit floats.
std::string waveFile(const Recording& recording);

std::string bytesAsText(const Bytes& bytes);
void writeFile(const std::filesystem::path& path, const std::string& bytes);

}  // namespace kitc
