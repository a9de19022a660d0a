// Unpacking. The stream form plans every entry on the calling thread, then
// writes the files on a few threads of the work queue (each with its own
// archive handle over the same bytes) while progress and warnings are
// reported on the calling thread in archive order, so the outcome matches a
// one-by-one run.
//
// No file under a real name is ever partial: each entry is written to a
// scratch file in the target's ".partial/<pid>-<job>/" folder and renamed
// into place only once its data is complete and its checksum matched. Names
// that resolve into ".partial" are refused; the job's scratch folder goes
// when the job ends, and folders left by processes that no longer run go at
// the next unpack into the same target.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/Console.h"
#include "engine/core/Cpus.h"
#include "engine/core/Files.h"
#include "engine/thread/WorkQueue.h"
#include "shell/update/ManifestName.h"
#include "shell/update/Zip.h"

namespace skiff::shell {
namespace fs = std::filesystem;

namespace {

// Small copy buffers would mean a system call per chunk; writes are
// gathered up to this size.
constexpr size_t WRITE_CHUNK = size_t{256} * 1024;
constexpr unsigned MAX_WORKERS = 8;
// Below these, threads cost more than they save.
constexpr size_t PARALLEL_MIN_FILES = 16;
constexpr uint64_t PARALLEL_MIN_BYTES = 4ull << 20;

struct ArchiveCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct EntryCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

struct FdCloser {
  int fd = -1;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

// The archive is read in place: libzip keeps a pointer, not a copy.
Archive OpenBuffer(std::string_view bytes) {
  if (bytes.empty()) throw std::runtime_error("Cannot open zip archive: no data");
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &err);
  zip_t* z = src ? zip_open_from_source(src, ZIP_RDONLY, &err) : nullptr;
  if (!z) {
    if (src) zip_source_free(src);
    std::string msg = zip_error_strerror(&err);
    zip_error_fini(&err);
    throw std::runtime_error("Cannot open zip archive: " + msg);
  }
  zip_error_fini(&err);
  return Archive(z);
}

// "C:/x" is relative here but absolute where the package was made.
bool HasDriveLetter(const std::string& name) {
  return name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':';
}

std::string ErrnoText() { return std::error_code(errno, std::generic_category()).message(); }

std::string Slashed(const char* raw) {
  std::string name = raw ? raw : "";
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

// Folders made so far; each is created once however many files it holds.
class FolderCache {
 public:
  void Ensure(const fs::path& dir) {
    std::lock_guard guard(mLock);
    if (dir.empty() || mMade.count(dir.native())) return;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec && !fs::is_directory(dir))
      throw std::runtime_error("Cannot create folder " + dir.string() + ": " + ec.message());
    mMade.insert(dir.native());
  }

 private:
  std::mutex mLock;
  std::unordered_set<std::string> mMade;
};

void WriteAll(int fd, const char* data, size_t size, const fs::path& target) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("Cannot write " + target.string() + ": " + ErrnoText());
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
}

// Per-thread scratch. The data is read in pieces of the caller's buffer
// size, gathered into a larger buffer so that small pieces do not cost a
// system call each.
struct Scratch {
  explicit Scratch(int buffSize)
      : piece(static_cast<size_t>(std::max(buffSize, 1))), buffer(std::max(WRITE_CHUNK, piece)) {}
  size_t piece;
  std::vector<char> buffer;
};

constexpr const char* PARTIAL_DIR = ManifestName::PARTIAL_DIR;

// FNV-1a: scratch names need only be short and distinct, not secret.
std::string Digest(const std::string& s) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  static const char* hex = "0123456789abcdef";
  std::string out(16, '0');
  for (int i = 15; i >= 0; --i, h >>= 4) out[static_cast<size_t>(i)] = hex[h & 15];
  return out;
}

// Scratch folders are named "<pid>-<job>"; the pid tells whether the owner
// still runs.
bool OwnerGone(const std::string& folder) {
  const size_t dash = folder.find('-');
  if (dash == 0 || dash == std::string::npos) return true;
  long pid = 0;
  for (size_t i = 0; i < dash; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(folder[i])) || pid > 1000000000L) return true;
    pid = pid * 10 + (folder[i] - '0');
  }
  if (pid == static_cast<long>(::getpid())) return false;  // a job of ours still running
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// One unpacking's scratch folder, removed with it.
class ScratchFolder {
 public:
  explicit ScratchFolder(const fs::path& base) : mRoot(base / PARTIAL_DIR) {
    static std::atomic<uint64_t> jobs{0};
    std::error_code ec;
    for (fs::directory_iterator it(mRoot, ec), end; !ec && it != end; it.increment(ec))
      if (OwnerGone(it->path().filename().string())) fs::remove_all(it->path(), ec);
    mDir = mRoot / (std::to_string(::getpid()) + "-" + std::to_string(jobs.fetch_add(1)));
  }
  ~ScratchFolder() {
    std::error_code ec;
    fs::remove_all(mDir, ec);
    fs::remove(mRoot, ec);  // only when no other job uses it
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const fs::path& dir() const { return mDir; }
  fs::path FileFor(const fs::path& target, zip_uint64_t index) const {
    return mDir / (Digest(target.native()) + "-" + std::to_string(index));
  }

 private:
  fs::path mRoot, mDir;
};

// True when `target` lies in the scratch folder of `base`.
bool InScratch(const fs::path& base, const fs::path& target) {
  const fs::path rel = target.lexically_relative(base);
  return !rel.empty() && *rel.begin() == PARTIAL_DIR;
}

struct Unlinker {
  fs::path path;
  ~Unlinker() {
    if (!path.empty()) ::unlink(path.c_str());
  }
};

void ExtractEntry(zip_t* z, zip_uint64_t index, const std::string& name, const fs::path& target, Scratch& s,
                  FolderCache& folders, const ScratchFolder& scratch) {
  folders.Ensure(target.parent_path());
  try {
    folders.Ensure(scratch.dir());
  } catch (const std::exception& e) {
    throw std::runtime_error("Cannot write " + target.string() + ": " + e.what());
  }
  std::unique_ptr<zip_file_t, EntryCloser> f(zip_fopen_index(z, index, 0));
  if (!f) throw std::runtime_error("Cannot read entry " + name + " of zip archive: " + zip_strerror(z));
  const fs::path temp = scratch.FileFor(target, index);
  FdCloser fd{::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)};
  if (fd.fd < 0) throw std::runtime_error("Cannot write " + target.string() + ": " + ErrnoText());
  Unlinker cleanup{temp};
  size_t used = 0;
  for (;;) {
    if (s.buffer.size() - used < s.piece) {
      WriteAll(fd.fd, s.buffer.data(), used, target);
      used = 0;
    }
    // Reading to the end checks the entry's CRC: a mismatch fails here.
    const zip_int64_t n = zip_fread(f.get(), s.buffer.data() + used, s.piece);
    if (n < 0) throw std::runtime_error("Cannot read entry " + name + " of zip archive: " + zip_file_strerror(f.get()));
    if (n == 0) break;
    used += static_cast<size_t>(n);
  }
  WriteAll(fd.fd, s.buffer.data(), used, target);
  const int fdNum = fd.fd;
  fd.fd = -1;
  if (::close(fdNum) != 0) throw std::runtime_error("Cannot write " + target.string() + ": " + ErrnoText());
  if (::rename(temp.c_str(), target.c_str()) != 0)
    throw std::runtime_error("Cannot write " + target.string() + ": " + ErrnoText());
  cleanup.path.clear();
}

// Superseded: a later entry writes the same file, so this one is skipped
// (whatever the number of threads, the later entry's bytes win whole).
enum class Kind { Folder, File, Unsafe, Superseded };

struct PlannedEntry {
  zip_uint64_t index = 0;
  std::string name;
  Kind kind = Kind::Folder;
  fs::path target;
  uint64_t end = 0;  // archive position after this entry, estimated
};

struct Plan {
  std::vector<PlannedEntry> entries;  // up to the end mark
  uint64_t length = 1;                // estimated archive length
  size_t files = 0;
  uint64_t bytes = 0;
};

Plan MakePlan(zip_t* z, const fs::path& base) {
  Plan plan;
  const zip_int64_t count = zip_get_num_entries(z, 0);
  uint64_t pos = 0;
  bool ended = false;
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st) != 0)
      throw std::runtime_error("Cannot read entry #" + std::to_string(i) + " of zip archive: " + zip_strerror(z));
    PlannedEntry e;
    e.index = static_cast<zip_uint64_t>(i);
    e.name = Slashed(st.name);
    // Local header plus data: a close stand-in for the stream position.
    pos += 30 + e.name.size() + st.comp_size;
    e.end = pos;
    if (ended) continue;
    const bool isFile = !e.name.empty() && e.name.back() != '/';
    if (isFile) {
      if (st.comp_size == 0) {
        ended = true;
        continue;
      }
      std::optional<fs::path> target;
      if (!HasDriveLetter(e.name)) target = files::ResolveInside(base, e.name);
      if (target && !InScratch(base, *target)) {
        e.kind = Kind::File;
        e.target = std::move(*target);
        ++plan.files;
        plan.bytes += st.size;
      } else {
        e.kind = Kind::Unsafe;
      }
    }
    plan.entries.push_back(std::move(e));
  }
  plan.length = std::max<uint64_t>(pos, 1);
  std::unordered_map<std::string, size_t> last;
  for (size_t i = 0; i < plan.entries.size(); ++i) {
    PlannedEntry& e = plan.entries[i];
    if (e.kind != Kind::File) continue;
    auto [it, fresh] = last.try_emplace(e.target.native(), i);
    if (!fresh) {
      PlannedEntry& earlier = plan.entries[it->second];
      earlier.kind = Kind::Superseded;
      --plan.files;
      it->second = i;
    }
  }
  return plan;
}

// Reports entry `i` (warning first when it was skipped) to the caller.
void Report(const Plan& plan, size_t i, const std::function<void(float)>& action) {
  const PlannedEntry& e = plan.entries[i];
  if (e.kind == Kind::Unsafe) Console::Warning("Skipped unsafe entry: " + e.name);
  if (action) action(static_cast<float>(static_cast<double>(e.end) / static_cast<double>(plan.length)));
}

void RunSerial(zip_t* z, const Plan& plan, const std::function<void(float)>& action, int buffSize,
               const ScratchFolder& temp) {
  Scratch scratch(buffSize);
  FolderCache folders;
  for (size_t i = 0; i < plan.entries.size(); ++i) {
    const PlannedEntry& e = plan.entries[i];
    if (e.kind == Kind::File) ExtractEntry(z, e.index, e.name, e.target, scratch, folders, temp);
    Report(plan, i, action);
  }
}

// Entries are taken in archive order by the calling thread and the queue's
// workers, each with its own archive handle; the calling thread reports
// them in archive order. On a failure no new entries are taken; the entries
// before the first failed one are still reported, then its error is thrown.
void RunParallel(WorkQueue& queue, Archive first, std::string_view bytes, const Plan& plan,
                 const std::function<void(float)>& action, int buffSize, unsigned width, const ScratchFolder& temp) {
  // Opened here, one after another: opening reads the clock's time zone,
  // which is best not raced.
  std::vector<Archive> archives;
  archives.push_back(std::move(first));
  while (archives.size() < width) archives.push_back(OpenBuffer(bytes));
  std::vector<Scratch> scratch(width, Scratch(buffSize));
  FolderCache folders;
  queue.ParallelFor(
      plan.entries.size(), width,
      [&](size_t i, unsigned slot) {
        const PlannedEntry& e = plan.entries[i];
        if (e.kind == Kind::File)
          ExtractEntry(archives[slot].get(), e.index, e.name, e.target, scratch[slot], folders, temp);
      },
      [&](size_t i) { Report(plan, i, action); });
}

}  // namespace

void Zip::UnZipDirectory(std::string_view archiveBytes, const std::string& unZipDirecotyPath,
                         std::function<void(float)> action, int buffSize) {
  Archive z = OpenBuffer(archiveBytes);
  std::string base = unZipDirecotyPath;
  std::replace(base.begin(), base.end(), '\\', '/');
  if (base.empty() || base.back() != '/') base += '/';
  const Plan plan = MakePlan(z.get(), fs::path(base));
  const ScratchFolder temp{fs::path(base)};
  const unsigned width = static_cast<unsigned>(std::min<size_t>({MAX_WORKERS, UsableCpus(), plan.files / 4}));
  if (width >= 2 && plan.files >= PARALLEL_MIN_FILES && plan.bytes >= PARALLEL_MIN_BYTES) {
    // Inside a job, the pool that runs it; elsewhere (the main thread, tools
    // without an engine) a queue for this call.
    std::optional<WorkQueue> own;
    WorkQueue* queue = WorkQueue::Current();
    if (!queue) queue = &own.emplace(width - 1);
    RunParallel(*queue, std::move(z), archiveBytes, plan, action, buffSize, width, temp);
  } else {
    RunSerial(z.get(), plan, action, buffSize, temp);
  }
}

void Zip::UnZipDirectory(const std::string& zipDirectoryPath, const std::string& unZipDirecotyPath,
                         std::function<void(float)> action, int buffSize) {
  std::optional<std::string> bytes = files::ReadAll(zipDirectoryPath);
  if (!bytes) throw std::runtime_error("Cannot read zip archive " + zipDirectoryPath);
  UnZipDirectory(std::string_view(*bytes), unZipDirecotyPath, std::move(action), buffSize);
}

void Zip::UnZipFile(const std::string& zipFilePath, const std::string& unZipFilePatah, int buffSize) {
  std::optional<std::string> bytes = files::ReadAll(zipFilePath);
  if (!bytes) throw std::runtime_error("Cannot read zip archive " + zipFilePath);
  Archive z = OpenBuffer(*bytes);
  const fs::path base(unZipFilePatah);
  Scratch scratch(buffSize);
  FolderCache folders;
  const ScratchFolder temp{base};
  const zip_int64_t count = zip_get_num_entries(z.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z.get(), static_cast<zip_uint64_t>(i), 0, &st) != 0)
      throw std::runtime_error("Cannot read entry #" + std::to_string(i) + " of zip archive: " + zip_strerror(z.get()));
    const std::string name = Slashed(st.name);
    const std::string bare = name.substr(name.find_last_of('/') + 1);
    if (bare.empty()) continue;
    if (st.comp_size == 0) break;
    if (bare == "." || bare == ".." || bare == PARTIAL_DIR) {
      Console::Warning("Skipped unsafe entry: " + name);
      continue;
    }
    ExtractEntry(z.get(), static_cast<zip_uint64_t>(i), name, base / bare, scratch, folders, temp);
  }
}

}  // namespace skiff::shell
