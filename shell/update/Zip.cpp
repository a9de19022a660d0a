// Packing. Unpacking lives in ZipExtract.cpp.
#include "shell/update/Zip.h"

#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace skiff::shell {
namespace fs = std::filesystem;

namespace {

std::string Slashed(std::string s) {
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

// An archive already at the path starts out empty instead of being added to. The caller owns the
// returned handle and must end it through Finish or Fail.
zip_t* CreateArchive(const std::string& path) {
  int code = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!z) {
    zip_error_t err;
    zip_error_init_with_code(&err, code);
    std::string msg = zip_error_strerror(&err);
    zip_error_fini(&err);
    throw std::runtime_error("Cannot create zip archive " + path + ": " + msg);
  }
  return z;
}

// The message is built before zip_discard, which frees the handle that zip_strerror reads. Unsaved
// changes are dropped and z must not be used afterwards.
[[noreturn]] void Fail(zip_t* z, const std::string& what) {
  std::string msg = what + ": " + zip_strerror(z);
  zip_discard(z);
  throw std::runtime_error(msg);
}

// Level 0 stores; libzip reads a deflate level of 0 as "default".
void AddFile(zip_t* z, const std::string& name, const std::string& path, int level) {
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* src = zip_source_file_create(path.c_str(), 0, -1, &err);
  if (!src) {
    std::string msg = zip_error_strerror(&err);
    zip_error_fini(&err);
    zip_discard(z);
    throw std::runtime_error("Cannot read " + path + ": " + msg);
  }
  zip_error_fini(&err);
  // From a successful add on, the archive owns src; after a failed one it is still ours, hence the
  // free below. The file's data is read only when the archive is closed, so the file must stay in
  // place until Finish.
  const zip_int64_t index = zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    zip_source_free(src);
    Fail(z, "Cannot add " + name);
  }
  const bool store = level <= 0;
  // Out-of-range levels are clamped: 12 deflates at 9, and -1 stores.
  if (zip_set_file_compression(z, static_cast<zip_uint64_t>(index), store ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                               store ? 0 : static_cast<zip_uint32_t>(std::min(level, 9))) != 0)
    Fail(z, "Cannot set the compression of " + name);
}

// Closing is what compresses and writes the entries, so most I/O errors surface here. A failed
// zip_close leaves the handle open, which lets Fail read its error and discard it.
void Finish(zip_t* z, const std::string& path) {
  if (zip_close(z) != 0) Fail(z, "Cannot write zip archive " + path);
}

// Extension as the last dot of the bare name onward (".hidden" counts).
std::string ExtensionOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  // "a/b.tar.gz" gives ".gz". "a.b/c" gives nothing, since its dot belongs to a folder, and
  // neither does "name.", where nothing follows the dot.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot + 1 == path.size()) return {};
  return path.substr(dot);
}

}  // namespace

void Zip::ZipFile(const std::string& fileToZip, const std::string& zipedFile, int compressionLevel,
                  [[maybe_unused]] int buffSize) {
  // Tested before CreateArchive, so a wrong source path cannot cost an existing archive its
  // contents.
  if (!fs::is_regular_file(fileToZip))
    throw std::runtime_error("The specified file " + fileToZip + " could not be found.");
  zip_t* z = CreateArchive(zipedFile);
  AddFile(z, fs::path(Slashed(fileToZip)).filename().string(), fileToZip, compressionLevel);
  Finish(z, zipedFile);
}

void Zip::ZipDerctory(const std::string& directoryToZip, const std::string& zipedDirectory, const std::string& filter,
                      int compressionLevel, [[maybe_unused]] int buffSize) {
  if (!fs::is_directory(directoryToZip))
    throw std::runtime_error("The specified directory " + directoryToZip + " could not be found.");
  std::string root = Slashed(fs::absolute(directoryToZip).lexically_normal().string());
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  // Names start after the parent folder, so each begins with the folder's own name.
  const size_t slash = root.find_last_of('/');
  // For "/work/pkg" the last slash is at 5 and prefix is 6, so "/work/pkg/a.txt" is stored as
  // "pkg/a.txt".
  const size_t prefix = slash == std::string::npos ? 0 : slash + 1;
  // Listing throws on an unreadable folder, so it runs while no zip handle is open yet.
  const std::vector<std::string> list = GetFileList(root);
  zip_t* z = CreateArchive(zipedDirectory);
  for (const std::string& listed : list) {
    const std::string path = Slashed(listed);
    const std::string ext = ExtensionOf(path);
    // A case-sensitive substring test: the filter ".meta;.tmp" drops "a.tmp" but keeps "a.TMP".
    // Names without an extension stay, as do empty folders, whose closing slash comes after any
    // dot.
    if (!ext.empty() && filter.find(ext) != std::string::npos) continue;
    const std::string name = path.substr(std::min(prefix, path.size()));
    if (!path.empty() && path.back() == '/') {
      if (zip_dir_add(z, name.c_str(), ZIP_FL_ENC_UTF_8) < 0) Fail(z, "Cannot add " + name);
    } else {
      AddFile(z, name, path, compressionLevel);
    }
  }
  Finish(z, zipedDirectory);
}

std::vector<std::string> Zip::GetFileList(const std::string& directory) {
  std::vector<std::string> files, folders;
  for (const fs::directory_entry& e : fs::directory_iterator(directory)) {
    const std::string name = e.path().filename().string();
    if (e.is_symlink() && e.is_directory()) continue;  // would loop or leave the tree
    if (e.is_directory())
      folders.push_back(name);
    else if (e.is_regular_file())
      files.push_back(name);
  }
  // Directory iteration has no defined order; sorting gives the same tree the same entry order
  // each time.
  std::sort(files.begin(), files.end());
  std::sort(folders.begin(), folders.end());
  // A folder holding nothing but skipped items, such as links to folders, also counts as empty
  // here.
  if (files.empty() && folders.empty()) return {directory + "/"};
  const std::string prefix = directory + "/";
  std::vector<std::string> out;
  out.reserve(files.size());
  for (const std::string& f : files) out.push_back(prefix + f);
  for (const std::string& d : folders) {
    std::vector<std::string> sub = GetFileList(prefix + d);
    out.insert(out.end(), std::make_move_iterator(sub.begin()), std::make_move_iterator(sub.end()));
  }
  return out;
}

}  // namespace skiff::shell
