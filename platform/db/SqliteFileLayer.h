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
// A journal's small writes that follow one another are gathered. The
// library writes each page it journals in three calls (its number, the page
// and a checksum), and a recalculation journals hundreds of thousands of
// pages: one call of the platform costs more than copying a page. Gathered
// writes go down before the journal is read, synced, measured, truncated or
// closed, and before a write elsewhere in it; the library syncs a journal
// before it changes the database, so the database never holds a change
// whose journal is still gathered here. Other files, the database's among
// them, are written as the library writes them.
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
