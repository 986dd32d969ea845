/*
 * Wraps the city VFS in a pass-through SQLite VFS that counts writes that make a file longer and,
 * past a limit, fails them with SQLITE_FULL. The constructor finds the inner VFS, fills gLayer
 * with forwarding v* functions and registers it as the default under the inner one's name. vOpen
 * then gives each opened file the kMethods table, whose f* functions forward to the inner file,
 * all except fWrite. The counters live at file scope, so every instance shares them and the
 * constructor resets them; the destructor makes the inner VFS the default again.
 */
#include "support/FailingFileLayer.h"

#include <cstring>

#include "core/SQLiteExtensions.h"

namespace testsupport {

namespace {

sqlite3_vfs* gInner = nullptr;
sqlite3_vfs gLayer;
// gAllowed below zero means no limit; gWrites counts the extending writes asked for, and gFailed
// counts those refused.
long gAllowed = -1;
long gWrites = 0;
long gFailed = 0;

// base must come first so that SQLite's sqlite3_file* can be cast to File*; inner points to the
// wrapped file, which is stored right after it in the same block.
struct File {
  sqlite3_file base;
  sqlite3_file* inner;
};

sqlite3_file* inner(sqlite3_file* f) { return reinterpret_cast<File*>(f)->inner; }

int fClose(sqlite3_file* f) { return inner(f)->pMethods->xClose(inner(f)); }
int fRead(sqlite3_file* f, void* p, int n, sqlite3_int64 off) { return inner(f)->pMethods->xRead(inner(f), p, n, off); }
int fWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 off) {
  // Only a write that makes a file longer needs room: pages written over in place (a rollback
  // restoring them, say) still go through on a full disk.
  sqlite3_int64 size = 0;
  // If the size cannot be read, the write is treated as one that makes the file longer.
  if (inner(f)->pMethods->xFileSize(inner(f), &size) != SQLITE_OK || off + n > size) {
    ++gWrites;
    // With gAllowed 2, the first and second extending writes go through, and the third and every
    // later one return SQLITE_FULL, each raising gFailed.
    if (gAllowed >= 0 && gWrites > gAllowed) {
      ++gFailed;
      return SQLITE_FULL;
    }
  }
  return inner(f)->pMethods->xWrite(inner(f), p, n, off);
}
int fTruncate(sqlite3_file* f, sqlite3_int64 size) { return inner(f)->pMethods->xTruncate(inner(f), size); }
int fSync(sqlite3_file* f, int flags) { return inner(f)->pMethods->xSync(inner(f), flags); }
int fFileSize(sqlite3_file* f, sqlite3_int64* size) { return inner(f)->pMethods->xFileSize(inner(f), size); }
int fLock(sqlite3_file* f, int l) { return inner(f)->pMethods->xLock(inner(f), l); }
int fUnlock(sqlite3_file* f, int l) { return inner(f)->pMethods->xUnlock(inner(f), l); }
int fCheckReservedLock(sqlite3_file* f, int* out) { return inner(f)->pMethods->xCheckReservedLock(inner(f), out); }
int fFileControl(sqlite3_file* f, int op, void* arg) { return inner(f)->pMethods->xFileControl(inner(f), op, arg); }
int fSectorSize(sqlite3_file* f) { return inner(f)->pMethods->xSectorSize(inner(f)); }
int fDeviceCharacteristics(sqlite3_file* f) { return inner(f)->pMethods->xDeviceCharacteristics(inner(f)); }

// SQLite reads only the slots up to xDeviceCharacteristics from a version-1 table; the nulls fill
// the rest.
const sqlite3_io_methods kMethods = {1,     fClose,      fRead,        fWrite,        fTruncate,
                                     fSync, fFileSize,   fLock,        fUnlock,       fCheckReservedLock,
                                     fFileControl, fSectorSize, fDeviceCharacteristics, nullptr, nullptr,
                                     nullptr, nullptr, nullptr, nullptr};

int vOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  auto* file = reinterpret_cast<File*>(f);
  // szOsFile reserves sizeof(File) plus the inner VFS's size, so the inner file lives just past
  // this header.
  file->inner = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + sizeof(File));
  file->base.pMethods = nullptr;
  int rc = gInner->xOpen(gInner, name, file->inner, flags, outFlags);
  // base.pMethods stays null unless the inner open succeeded and set its own methods; with null
  // methods SQLite does not call xClose on this file.
  if (rc == SQLITE_OK && file->inner->pMethods) file->base.pMethods = &kMethods;
  return rc;
}
int vDelete(sqlite3_vfs*, const char* name, int sync) { return gInner->xDelete(gInner, name, sync); }
int vAccess(sqlite3_vfs*, const char* name, int flags, int* out) { return gInner->xAccess(gInner, name, flags, out); }
int vFullPathname(sqlite3_vfs*, const char* name, int n, char* out) { return gInner->xFullPathname(gInner, name, n, out); }
void* vDlOpen(sqlite3_vfs*, const char* name) { return gInner->xDlOpen(gInner, name); }
void vDlError(sqlite3_vfs*, int n, char* out) { gInner->xDlError(gInner, n, out); }
void (*vDlSym(sqlite3_vfs*, void* h, const char* sym))(void) { return gInner->xDlSym(gInner, h, sym); }
void vDlClose(sqlite3_vfs*, void* h) { gInner->xDlClose(gInner, h); }
int vRandomness(sqlite3_vfs*, int n, char* out) { return gInner->xRandomness(gInner, n, out); }
int vSleep(sqlite3_vfs*, int us) { return gInner->xSleep(gInner, us); }
int vCurrentTime(sqlite3_vfs*, double* out) { return gInner->xCurrentTime(gInner, out); }
int vGetLastError(sqlite3_vfs*, int n, char* out) { return gInner->xGetLastError(gInner, n, out); }
int vCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return gInner->xCurrentTimeInt64(gInner, out); }

}  // namespace

FailingFileLayer::FailingFileLayer(long writesAllowed) {
  velkor::registerCityFileLayer();
  gInner = sqlite3_vfs_find(velkor::kCityVfsName);
  gAllowed = writesAllowed;
  gWrites = gFailed = 0;
  std::memset(&gLayer, 0, sizeof gLayer);
  gLayer.iVersion = 2;
  gLayer.szOsFile = static_cast<int>(sizeof(File)) + gInner->szOsFile;
  gLayer.mxPathname = gInner->mxPathname;
  // The same name, found first: the application's own opens come here without knowing.
  gLayer.zName = velkor::kCityVfsName;
  gLayer.xOpen = vOpen;
  gLayer.xDelete = vDelete;
  gLayer.xAccess = vAccess;
  gLayer.xFullPathname = vFullPathname;
  gLayer.xDlOpen = vDlOpen;
  gLayer.xDlError = vDlError;
  gLayer.xDlSym = vDlSym;
  gLayer.xDlClose = vDlClose;
  gLayer.xRandomness = vRandomness;
  gLayer.xSleep = vSleep;
  gLayer.xCurrentTime = vCurrentTime;
  gLayer.xGetLastError = vGetLastError;
  gLayer.xCurrentTimeInt64 = vCurrentTimeInt64;
  // It is registered as the default, so opens that name no VFS come here as well.
  sqlite3_vfs_register(&gLayer, 1);
}

FailingFileLayer::~FailingFileLayer() {
  sqlite3_vfs_unregister(&gLayer);
  // Unregistering this layer leaves the inner VFS to be found by name again, and registering it
  // with 1 makes it the default once more.
  sqlite3_vfs_register(gInner, 1);
}

long FailingFileLayer::writes() const { return gWrites; }
long FailingFileLayer::failedWrites() const { return gFailed; }

}  // namespace testsupport
