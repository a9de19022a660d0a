#pragma once
// ZIP packing and unpacking for packages and tools. Failures throw
// std::runtime_error; the callers (the worker, tools) catch and log them.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace skiff::shell {

class Zip {
 public:
  // Unpacks an archive held in memory into `unZipDirecotyPath`, keeping the
  // entries' relative paths. Stops at the first file entry whose compressed
  // size is 0 (the packer's end mark). Entries that would land outside the
  // folder (or into its ".partial" scratch folder) are skipped with a
  // warning. Each file appears under its name only whole and checked; of
  // entries naming the same file, the last one is written. `action` gets the
  // progress after every entry, in archive order, on the calling thread.
  static void UnZipDirectory(std::string_view archiveBytes, const std::string& unZipDirecotyPath,
                             std::function<void(float)> action, int buffSize);
  // The same for an archive file.
  static void UnZipDirectory(const std::string& zipDirectoryPath, const std::string& unZipDirecotyPath,
                             std::function<void(float)> action, int buffSize);
  // Flat unpacking: every file entry goes to the folder under its bare name.
  static void UnZipFile(const std::string& zipFilePath, const std::string& unZipFilePatah, int buffSize);
  // An archive holding the one file under its bare name. Level 0 stores,
  // 1-9 deflate at that level.
  static void ZipFile(const std::string& fileToZip, const std::string& zipedFile, int compressionLevel, int buffSize);
  // An archive of a folder tree; every entry name begins with the folder's
  // own name. Files whose extension (with its dot) occurs in `filter` are
  // left out.
  static void ZipDerctory(const std::string& directoryToZip, const std::string& zipedDirectory,
                          const std::string& filter, int compressionLevel, int buffSize);

 private:
  // The folder's files, then each sub-folder's list; an empty folder is
  // listed as its path + "/". Sorted within each folder.
  static std::vector<std::string> GetFileList(const std::string& directory);
};

}  // namespace skiff::shell
