#pragma once
// Loads the media libraries at run time, from the "LibAV" folder beside the
// executable first and then from the system search path, and checks that every
// function the engine, the probe and the player call is there. The program links
// the libraries normally; the loader is what reports a missing or incomplete
// library with the loader's texts, and what the engine and the player ask before
// they touch the libraries.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace quadrel {

// Kinds, in table (and load) order.
enum TLibraryKind : int {
  lkAVCodec = 0,
  lkAVDevice = 1,
  lkAVFilter = 2,
  lkAVFormat = 3,
  lkAVUtil = 4,
  lkSWScale = 5,
  lkSWResample = 6,  // the engine and the player resample sound through it
  lkSDL = 7,
};
inline constexpr int kLibraryCount = 8;

using TLibrarySet = uint32_t;  // bit (1 << kind)
inline constexpr TLibrarySet LibraryBit(TLibraryKind kind) { return 1u << kind; }

// What the engine and the probe need.
inline constexpr TLibrarySet kEngineLibraries = LibraryBit(lkAVCodec) | LibraryBit(lkAVFilter) |
                                                LibraryBit(lkAVFormat) | LibraryBit(lkAVUtil) |
                                                LibraryBit(lkSWScale) | LibraryBit(lkSWResample);
// What the player needs: every media library and SDL.
inline constexpr TLibrarySet kPlayerLibraries = kEngineLibraries | LibraryBit(lkAVDevice) | LibraryBit(lkSDL);

struct LibraryEntry {
  TLibraryKind kind;
  std::string baseName;  // "avcodec"
  int version = -1;      // soname version; -1 = none
  std::string fileName;  // explicit file name; "" = "lib" + base + ".so." + version
  std::vector<std::string> functions;  // every function the program calls from it
  std::vector<std::string> variables;  // every variable the program reads from it

  // The file name that is loaded.
  std::string FileName() const;
};

// "<executable's folder>/LibAV": where the program looks first.
std::string DefaultLibraryFolder();

// The table of the media libraries with the functions the program checks for at load time.
std::vector<LibraryEntry> DefaultLibraryTable();

class TFFmpegLoader {
 public:
  explicit TFFmpegLoader(std::vector<LibraryEntry> table = DefaultLibraryTable());
  ~TFFmpegLoader();
  TFFmpegLoader(const TFFmpegLoader&) = delete;
  TFFmpegLoader& operator=(const TFFmpegLoader&) = delete;

  // The process's loader (made on first use).
  static TFFmpegLoader& Instance();

  void SetFolder(const std::string& folder);
  std::string Folder() const;
  // Loads and checks every library of the set in table order; on the first failure
  // every library of the set is unloaded again and false is returned.
  bool Load(TLibrarySet set);
  bool Loaded(TLibrarySet set) const;
  void Unload(TLibrarySet set);
  std::string LastErrorText() const;

 private:
  struct Slot {
    LibraryEntry entry;
    void* module = nullptr;
    bool bound = false;
  };
  bool LoadOne(Slot& slot);
  void UnloadOne(Slot& slot);

  mutable std::mutex lock_;  // guards everything below
  std::string folder_;
  std::string lastError_;
  std::vector<Slot> slots_;
};

}  // namespace quadrel
