#include "SqliteFileLayer.h"

#include <algorithm>
#include <cstring>
#include <sqlite3.h>

namespace wexo::db {

namespace {

// The largest record of a journal: a page of the largest size the library
// allows, with its number and checksum.
constexpr int MaxRecord = 65536 + 8;

// The first parts of a journal's record, held until its last part arrives,
// so that the whole record goes down in one call.
struct Record
{
    sqlite3_int64 start = 0;
    int size = 0;
    int parts = 0;
    char bytes[MaxRecord];
};

// A file of this layer: the file of the layer underneath lives right behind
// it.
struct LayerFile
{
    sqlite3_file file;
    Record* record; // journals only
    int recordParts;
};

// A record starts with the number of its page, in four bytes.
constexpr int PageNumberSize = 4;

// The layer underneath.
sqlite3_vfs* base = nullptr;

LayerFile* layerFile(sqlite3_file* file)
{
    return reinterpret_cast<LayerFile*>(file);
}

sqlite3_file* baseFile(sqlite3_file* file)
{
    return reinterpret_cast<sqlite3_file*>(layerFile(file) + 1);
}

const sqlite3_io_methods* baseMethods(sqlite3_file* file)
{
    return baseFile(file)->pMethods;
}

int writeDown(sqlite3_file* file, const char* bytes, int amount, sqlite3_int64 offset)
{
    while (amount > 0) {
        const int piece = std::min(amount, SqliteFileLayer::MaxPiece);
        const int rc = baseMethods(file)->xWrite(baseFile(file), bytes, piece, offset);
        if (rc != SQLITE_OK)
            return rc;
        bytes += piece;
        amount -= piece;
        offset += piece;
    }
    return SQLITE_OK;
}

// Hands the held parts down and lets go of them, whether they were written
// or not. A record's parts go down with its last part, whose write reports
// a failure; the library counts a record only once that write succeeded,
// so a record that failed is one it knows is missing: it neither reads it
// back nor restores a page from it, and its rollback works from the file
// as it stands. Parts held when the file is used otherwise (the library
// writes nothing else so) go down first.
int flush(sqlite3_file* file)
{
    Record* record = layerFile(file)->record;
    if (!record || record->size == 0)
        return SQLITE_OK;
    const int rc = writeDown(file, record->bytes, record->size, record->start);
    record->size = 0;
    record->parts = 0;
    return rc;
}

bool continues(const Record& record, int amount, sqlite3_int64 offset)
{
    return record.parts > 0 && offset == record.start + record.size &&
           record.size + amount <= MaxRecord;
}

void hold(Record& record, const void* data, int amount)
{
    std::memcpy(record.bytes + record.size, data, std::size_t(amount));
    record.size += amount;
    ++record.parts;
}

// A page number starts a record; the writes that follow it join it until
// it has all its parts.
int write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset)
{
    LayerFile* layer = layerFile(file);
    Record* record = layer->record;
    if (record && continues(*record, amount, offset)) {
        hold(*record, data, amount);
        return record->parts < layer->recordParts ? SQLITE_OK : flush(file);
    }
    if (const int rc = flush(file); rc != SQLITE_OK)
        return rc;
    if (record && amount == PageNumberSize) {
        record->start = offset;
        hold(*record, data, amount);
        return SQLITE_OK;
    }
    return writeDown(file, static_cast<const char*>(data), amount, offset);
}

int close(sqlite3_file* file)
{
    const int flushed = flush(file);
    const int closed = baseMethods(file)->xClose(baseFile(file));
    delete layerFile(file)->record;
    layerFile(file)->record = nullptr;
    return flushed != SQLITE_OK ? flushed : closed;
}
int read(sqlite3_file* file, void* data, int amount, sqlite3_int64 offset)
{
    const int rc = flush(file);
    return rc != SQLITE_OK ? rc : baseMethods(file)->xRead(baseFile(file), data, amount, offset);
}
int truncate(sqlite3_file* file, sqlite3_int64 size)
{
    const int rc = flush(file);
    return rc != SQLITE_OK ? rc : baseMethods(file)->xTruncate(baseFile(file), size);
}
int sync(sqlite3_file* file, int flags)
{
    const int rc = flush(file);
    return rc != SQLITE_OK ? rc : baseMethods(file)->xSync(baseFile(file), flags);
}
int fileSize(sqlite3_file* file, sqlite3_int64* size)
{
    const int rc = flush(file);
    return rc != SQLITE_OK ? rc : baseMethods(file)->xFileSize(baseFile(file), size);
}
int fileControl(sqlite3_file* file, int op, void* argument)
{
    return baseMethods(file)->xFileControl(baseFile(file), op, argument);
}
int lock(sqlite3_file* file, int level)
{
    return baseMethods(file)->xLock(baseFile(file), level);
}
int unlock(sqlite3_file* file, int level)
{
    return baseMethods(file)->xUnlock(baseFile(file), level);
}
int checkReservedLock(sqlite3_file* file, int* result)
{
    return baseMethods(file)->xCheckReservedLock(baseFile(file), result);
}
int sectorSize(sqlite3_file* file)
{
    return baseMethods(file)->xSectorSize(baseFile(file));
}
int deviceCharacteristics(sqlite3_file* file)
{
    return baseMethods(file)->xDeviceCharacteristics(baseFile(file));
}
int shmMap(sqlite3_file* file, int page, int pageSize, int extend, void volatile** region)
{
    return baseMethods(file)->xShmMap(baseFile(file), page, pageSize, extend, region);
}
int shmLock(sqlite3_file* file, int offset, int n, int flags)
{
    return baseMethods(file)->xShmLock(baseFile(file), offset, n, flags);
}
void shmBarrier(sqlite3_file* file)
{
    baseMethods(file)->xShmBarrier(baseFile(file));
}
int shmUnmap(sqlite3_file* file, int deleteFlag)
{
    return baseMethods(file)->xShmUnmap(baseFile(file), deleteFlag);
}
int fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** pointer)
{
    return baseMethods(file)->xFetch(baseFile(file), offset, amount, pointer);
}
int unfetch(sqlite3_file* file, sqlite3_int64 offset, void* pointer)
{
    return baseMethods(file)->xUnfetch(baseFile(file), offset, pointer);
}

// The methods of a file take the version of the file underneath, so that
// the library asks ours only for what that file can do.
constexpr sqlite3_io_methods methodsOfVersion(int version)
{
    return {version,
            close,
            read,
            write,
            truncate,
            sync,
            fileSize,
            lock,
            unlock,
            checkReservedLock,
            fileControl,
            sectorSize,
            deviceCharacteristics,
            shmMap,
            shmLock,
            shmBarrier,
            shmUnmap,
            fetch,
            unfetch};
}
constexpr sqlite3_io_methods Methods[] = {methodsOfVersion(1), methodsOfVersion(2),
                                          methodsOfVersion(3)};

// The parts of a record of a journal the file is: a rollback journal's
// page number, page and checksum; a savepoint's page number and page; none
// in other files (a write-ahead log's frames go down as they come).
int recordParts(int flags)
{
    if (flags & SQLITE_OPEN_MAIN_JOURNAL)
        return 3;
    return (flags & SQLITE_OPEN_SUBJOURNAL) ? 2 : 0;
}

int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    LayerFile* layer = layerFile(file);
    layer->file.pMethods = nullptr;
    layer->record = nullptr;
    layer->recordParts = recordParts(flags);
    const int rc = base->xOpen(base, name, baseFile(file), flags, outFlags);
    // The library closes a file whose methods are set, even when the open
    // failed, as the layer underneath asks.
    if (const sqlite3_io_methods* methods = baseFile(file)->pMethods)
        layer->file.pMethods = &Methods[std::clamp(methods->iVersion, 1, 3) - 1];
    if (rc == SQLITE_OK && layer->recordParts > 0)
        layer->record = new Record;
    return rc;
}

// The layer's other calls are the layer underneath's.
int deleteFile(sqlite3_vfs*, const char* name, int syncFolder)
{
    return base->xDelete(base, name, syncFolder);
}
int accessFile(sqlite3_vfs*, const char* name, int flags, int* result)
{
    return base->xAccess(base, name, flags, result);
}
int fullPathname(sqlite3_vfs*, const char* name, int size, char* out)
{
    return base->xFullPathname(base, name, size, out);
}
void* dlOpen(sqlite3_vfs*, const char* name)
{
    return base->xDlOpen(base, name);
}
void dlError(sqlite3_vfs*, int size, char* message)
{
    base->xDlError(base, size, message);
}
void (*dlSym(sqlite3_vfs*, void* library, const char* symbol))()
{
    return base->xDlSym(base, library, symbol);
}
void dlClose(sqlite3_vfs*, void* library)
{
    base->xDlClose(base, library);
}
int randomness(sqlite3_vfs*, int size, char* out)
{
    return base->xRandomness(base, size, out);
}
int sleepFor(sqlite3_vfs*, int microseconds)
{
    return base->xSleep(base, microseconds);
}
int currentTime(sqlite3_vfs*, double* now)
{
    return base->xCurrentTime(base, now);
}
int lastError(sqlite3_vfs*, int size, char* message)
{
    return base->xGetLastError(base, size, message);
}
int currentTimeInt64(sqlite3_vfs*, sqlite3_int64* now)
{
    return base->xCurrentTimeInt64(base, now);
}
int setSystemCall(sqlite3_vfs*, const char* name, sqlite3_syscall_ptr call)
{
    return base->xSetSystemCall(base, name, call);
}
sqlite3_syscall_ptr systemCall(sqlite3_vfs*, const char* name)
{
    return base->xGetSystemCall(base, name);
}
const char* nextSystemCall(sqlite3_vfs*, const char* name)
{
    return base->xNextSystemCall(base, name);
}

// Of the calls of later versions, those the layer underneath has.
template <typename Call> Call ifPresent(Call present, Call ours)
{
    return present ? ours : nullptr;
}

} // namespace

bool SqliteFileLayer::install()
{
    static sqlite3_vfs vfs;
    if (base)
        return true;
    sqlite3_vfs* const current = sqlite3_vfs_find(nullptr);
    if (!current)
        return false;
    base = current;
    const bool v2 = current->iVersion >= 2;
    const bool v3 = current->iVersion >= 3;
    vfs = {std::min(current->iVersion, 3),
           int(sizeof(LayerFile)) + current->szOsFile,
           current->mxPathname,
           nullptr,
           "wexo-file-layer",
           nullptr,
           open,
           deleteFile,
           accessFile,
           fullPathname,
           dlOpen,
           dlError,
           dlSym,
           dlClose,
           randomness,
           sleepFor,
           currentTime,
           lastError,
           v2 ? ifPresent(current->xCurrentTimeInt64, currentTimeInt64) : nullptr,
           v3 ? ifPresent(current->xSetSystemCall, setSystemCall) : nullptr,
           v3 ? ifPresent(current->xGetSystemCall, systemCall) : nullptr,
           v3 ? ifPresent(current->xNextSystemCall, nextSystemCall) : nullptr};
    if (sqlite3_vfs_register(&vfs, 1) != SQLITE_OK) {
        base = nullptr;
        return false;
    }
    return true;
}

} // namespace wexo::db
