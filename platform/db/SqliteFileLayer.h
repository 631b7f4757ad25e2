#pragma once

namespace wexo::db {

// SQLite's file layer: the platform's own, with the writes handed to it in
// pieces of at most MaxPiece bytes.
//
// A larger write is split. The Unix layer of the SQLite releases we run on
// writes at most 128 KiB less one byte in a call: a larger write comes back
// short, and the library reports that as a full disk. The library writes
// pages, which are smaller, except when a savepoint's journal outgrows the
// memory it may hold: then all of it goes to a temporary file in one write
// as large as that limit.
//
// A journal's record goes down in one call. The library writes each page
// it journals in parts (its number, the page and, in a rollback journal, a
// checksum), and a recalculation journals hundreds of thousands of pages:
// one call of the platform costs more than copying a page. The first parts
// are held until the last arrives, and the write of the last part reports
// whether the record was written. The library counts a record only once
// that write succeeded, so whatever the sync setting every record it counts
// is in the file before it changes the database, and a failed record fails
// its transaction at once, as a failed write does without this layer.
// Other files, the database's among them, are written as the library writes
// them.
class SqliteFileLayer
{
public:
    static constexpr int MaxPiece = 64 * 1024;

    // Makes the layer the library's default, over the default it had, for
    // every connection opened afterwards. Installing it again does nothing.
    // Returns false when the library refused it.
    static bool install();
};

} // namespace wexo::db
