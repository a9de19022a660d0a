// bench_unzip ARCHIVE OUTDIR: unpacks an archive the way the update's worker
// unpacks the shipped package (whole archive in memory, stream form).
#include <cstdio>
#include <exception>
#include <string>

#include "engine/core/Files.h"
#include "shell/update/Zip.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bench_unzip ARCHIVE OUTDIR\n");
    return 2;
  }
  auto bytes = skiff::files::ReadAll(argv[1]);
  if (!bytes) {
    std::fprintf(stderr, "bench_unzip: cannot read %s\n", argv[1]);
    return 1;
  }
  try {
    skiff::shell::Zip::UnZipDirectory(
        std::string_view(*bytes), argv[2], [](float) {}, 2048);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_unzip: %s\n", e.what());
    return 1;
  }
  return 0;
}
