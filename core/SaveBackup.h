#pragma once
// Save-game backup: once per game start, a background thread copies the game's save folder into a new
// timestamped folder under the user's Saved Games folder when anything in it changed since the last backup,
// and keeps the ten newest backups.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kelvane {

// The fingerprint of an empty listing, and the start of every other.
constexpr uint64_t kSaveFingerprintBasis = 0x14650FB0739D0383ull;
constexpr uint64_t kUnreadableFileSize = 0xFFFFFFFFFFFFFFFFull;
constexpr uint64_t kUnreadableWriteTime = 0x8000000000000000ull;
constexpr size_t kBackupsKept = 10;

struct SaveFileRecord {
    std::wstring relativePath;  // below the save folder, "\" separators; empty when it could not be resolved
    uint64_t size;
    uint64_t lastWriteTime;  // FILETIME ticks
};

// Orders paths element by element (folder names, then the file name), each element by UTF-16 code units,
// so "a\z" comes before "a-b\c". Negative, zero or positive like wcscmp.
int ComparePathElements(const std::wstring& a, const std::wstring& b);
// FNV-1a over the records in the given order: path as UTF-16LE, then size and write time as 8 bytes each.
uint64_t FingerprintRecords(const std::vector<SaveFileRecord>& records);
// Every regular file below the save folder, in ComparePathElements order. A save folder that cannot be opened
// gives an empty list; false (and a log line) when a folder below it could not be listed.
bool ListSaveFiles(const std::wstring& saveFolder, std::vector<SaveFileRecord>& records);
// The fingerprint of the save folder's files; *failed (when given) tells that the listing was abandoned.
uint64_t ComputeSaveFingerprint(const std::wstring& saveFolder, bool* failed = nullptr);

// "YYYY-MM-DD hh.mm.ss" of the given local time.
std::wstring FormatBackupName(const SYSTEMTIME& time);
// True only for names of exactly that shape, the only folders pruning may touch.
bool IsBackupName(const std::wstring& name);
// From the names found in the backup root: the backups to remove, oldest first, so that at most `keep`
// backups remain. Names that are no backup names are neither counted nor removed, and `newest` never is.
std::vector<std::wstring> SelectBackupsToPrune(std::vector<std::wstring> names, const std::wstring& newest,
                                               size_t keep = kBackupsKept);

// The folder holding the executable's folder, joined with "Save"; empty when the executable's folder is not
// absolute or is a root, so that no relative or unrelated folder is taken for the saves.
std::wstring SaveFolderFor(const std::wstring& baseFolder);
// Saved Games \ "Quellor" \ "Backups"; empty when the system names no Saved Games folder.
std::wstring GetBackupRoot();

enum class SaveBackupOutcome {
    NoSaveFolder,
    EmptySaveFolder,
    NoBackupRoot,
    Unchanged,
    BackedUp,
    CopyFailed,
    Abandoned,
};

// One backup attempt on explicit folders. The clock, the pause between two attempts at a free name and the
// file copy can be replaced (tests); empty functions use the system's (GetBackupRoot for the root).
struct SaveBackupJob {
    std::wstring saveFolder;
    std::function<std::wstring()> backupRoot;  // asked only once the save folder is known to hold something
    std::function<SYSTEMTIME()> localTime;
    std::function<void(DWORD milliseconds)> sleep;
    std::function<bool(const std::wstring& from, const std::wstring& to)> copyFile;  // sets the last error
};

// What the attempt did, with the folder of a new backup in *backupFolder.
SaveBackupOutcome RunSaveBackup(const SaveBackupJob& job, std::wstring* backupFolder = nullptr);

DWORD WINAPI SaveBackupThreadProc(void* parameter);

}  // namespace kelvane
