/*
 * Copies the game's save folder into a timestamped backup folder when its files have changed since
 * the last backup, then deletes the oldest backups beyond a limit. InstallSaveBackup starts a
 * background thread that derives the save folder from the base folder and hands it to
 * RunSaveBackup as a job. A run hashes the path, size and write time of the save files and
 * compares the result with the value stored in the backup root. On a difference it copies to a
 * partial name, renames the copy, stores the new hash and prunes, in that order, so that an
 * interrupted run never passes for a finished one. What one run leaves for the next lives on disk
 * in the backup root.
 */
#include "SaveBackup.h"

#include <shlobj.h>

#include <algorithm>
#include <cstdio>

#include "Installers.h"
#include "shared/Log.h"
#include "shared/Paths.h"

namespace kelvane {
namespace {

// FOLDERID_SavedGames.
constexpr GUID kSavedGamesFolder = {0x4C5C32FF, 0xBB9D, 0x43B0, {0xB5, 0xB4, 0x2D, 0x72, 0xE5, 0x4E, 0xAA, 0xA4}};
// Lies in the backup root beside the backups and holds the 8 bytes of the last successful backup's
// fingerprint.
constexpr const wchar_t* kFingerprintFile = L"last.fingerprint";
// Appended to a 19-character backup name, which makes it 27 characters long, so IsBackupName
// rejects it and pruning passes it over.
constexpr const wchar_t* kPartialSuffix = L".partial";
// A backup keeps its timestamp name only if no other folder has it; a start within the same second as the
// last backup waits for the clock to move on, a few times at most.
constexpr int kNameAttempts = 5;
// Deeper than any save folder; only a loop of folder links gets this far during a copy.
constexpr int kMaxCopyDepth = 64;

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Adds a separator only where one is missing: "C:\" and "Save" give "C:\Save", not "C:\\Save". An
// empty folder returns the name unchanged, still relative.
std::wstring Join(const std::wstring& folder, const std::wstring& name) {
    if (folder.empty() || IsSeparator(folder.back())) return folder + name;
    return folder + L"\\" + name;
}

// Every file call goes through this, so that a save folder deeper than MAX_PATH is still reachable.
std::wstring Api(const std::wstring& path) { return ExtendedLengthPath(path); }

// A path whose attributes cannot be read for some other reason, such as denied access, also counts
// as missing.
bool Exists(const std::wstring& path) { return GetFileAttributesW(Api(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

// Text for a Windows error code, fit for the end of a log line. System messages end in a line
// break, which is trimmed; a code without a message becomes, for example, "error 1234".
std::string SystemMessage(DWORD code) {
    char* text = nullptr;
    DWORD length =
        FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = length && text ? std::string(text, length) : std::string();
    // FormatMessageA allocated this buffer itself, so it has to go back through LocalFree once the
    // string holds a copy.
    if (text) LocalFree(text);
    while (!message.empty() && (message.back() == '\r' || message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    if (message.empty()) message = "error " + std::to_string(code);
    return message;
}

// Lists one folder. The callback gets every entry but "." and ".."; the result is the error that ended the
// listing early, or 0. A folder without entries is no error.
template <typename Callback>
DWORD ForEachEntry(const std::wstring& folder, Callback callback) {
    WIN32_FIND_DATAW data;
    HANDLE find =
        FindFirstFileExW(Api(Join(folder, L"*")).c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        // The root folder of a drive has no "." entry, so an empty one reports "file not found"
        // here instead of an empty listing.
        return error == ERROR_FILE_NOT_FOUND ? 0 : error;
    }
    DWORD error = 0;
    do {
        // In a do-while loop, continue jumps to the condition, so FindNextFileW still moves on to
        // the next entry.
        if (wcscmp(data.cFileName, L".") == 0 || wcscmp(data.cFileName, L"..") == 0) continue;
        callback(data);
    } while (FindNextFileW(find, &data));
    // Read before FindClose, which may overwrite the last error. The normal end of a listing is
    // ERROR_NO_MORE_FILES and becomes 0.
    error = GetLastError();
    FindClose(find);
    return error == ERROR_NO_MORE_FILES ? 0 : error;
}

// Tests for any reparse point, so it also matches kinds other than symbolic links and junctions.
bool IsLink(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }
bool IsFolder(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

// Removes a folder and everything in it. A link (symbolic link or junction) is removed itself and never
// followed, so nothing outside the folder can be touched. Failures are ignored.
void RemoveTree(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(Api(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    // Windows refuses to delete files and folders marked read-only, so the mark is cleared first.
    if (attributes & FILE_ATTRIBUTE_READONLY)
        SetFileAttributesW(Api(path).c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    if (!IsFolder(attributes)) {
        DeleteFileW(Api(path).c_str());
        return;
    }
    if (!IsLink(attributes)) {
        // The names are gathered first, so that the search handle on this folder is closed before
        // its entries and the folder itself are deleted.
        std::vector<std::wstring> names;
        ForEachEntry(path, [&](const WIN32_FIND_DATAW& data) { names.push_back(data.cFileName); });
        for (const std::wstring& name : names) RemoveTree(Join(path, name));
    }
    // Takes only an empty folder or a link. If something inside could not be deleted, this fails
    // and the folder stays with what is left.
    RemoveDirectoryW(Api(path).c_str());
}

// Creates each prefix of the path in turn: for "C:\A\B" it skips "C:" and creates "C:\A", then
// "C:\A\B". Single failures are ignored because most prefixes already exist; the check at the end
// decides whether the whole path is now a folder.
bool CreateFolderWithParents(const std::wstring& path) {
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || IsSeparator(path[i])) {
            std::wstring part = path.substr(0, i);
            if (part.empty() || part.back() == L':' || IsSeparator(part.back())) continue;
            CreateDirectoryW(Api(part).c_str(), nullptr);
        }
    }
    DWORD attributes = GetFileAttributesW(Api(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && IsFolder(attributes);
}

// Copies a folder into a new folder; sub-folders are followed. Returns the first error, or 0.
DWORD CopyTree(const std::wstring& from, const std::wstring& to, const SaveBackupJob& job, int depth) {
    // Depth is 0 for the save folder itself, so 64 levels below it are copied and the 65th ends
    // the copy with an error.
    if (depth > kMaxCopyDepth) return ERROR_CANT_RESOLVE_FILENAME;
    // Fails if the target already exists, so a copy is never merged into an older folder.
    if (!CreateDirectoryW(Api(to).c_str(), nullptr)) return GetLastError();
    // Collected before copying, so that the recursion does not keep one search handle open per
    // level.
    std::vector<std::pair<std::wstring, bool>> entries;
    DWORD error = ForEachEntry(from, [&](const WIN32_FIND_DATAW& data) {
        entries.emplace_back(data.cFileName, IsFolder(data.dwFileAttributes));
    });
    if (error) return error;
    for (const auto& [name, folder] : entries) {
        std::wstring source = Join(from, name);
        std::wstring target = Join(to, name);
        if (folder) {
            error = CopyTree(source, target, job, depth + 1);
        } else {
            // A job's own copyFile may fail without setting an error. Clearing the old value keeps
            // a stale code from being reported; such a failure becomes ERROR_GEN_FAILURE.
            SetLastError(0);
            bool copied = job.copyFile ? job.copyFile(source, target)
                                       : CopyFileW(Api(source).c_str(), Api(target).c_str(), TRUE) != 0;
            if (!copied) error = GetLastError() ? GetLastError() : ERROR_GEN_FAILURE;
        }
        // The first failure stops the copy and leaves the unfinished tree in place; RunSaveBackup
        // removes it.
        if (error) return error;
    }
    return 0;
}

// 0 when the file is missing, shorter than 8 bytes or unreadable.
uint64_t ReadStoredFingerprint(const std::wstring& root) {
    HANDLE file = CreateFileW(Api(Join(root, kFingerprintFile)).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    unsigned char bytes[8] = {};
    DWORD read = 0;
    BOOL ok = ReadFile(file, bytes, sizeof(bytes), &read, nullptr);
    CloseHandle(file);
    if (!ok || read != sizeof(bytes)) return 0;
    uint64_t value = 0;
    // The lowest byte comes first in the file, so the loop starts at the last one. This must
    // mirror WriteStoredFingerprint.
    for (int i = 7; i >= 0; --i) value = (value << 8) | bytes[i];
    return value;
}

// Replaces the stored value. Errors are not reported: without the new value on disk, the next run
// normally sees a difference and makes another backup.
void WriteStoredFingerprint(const std::wstring& root, uint64_t value) {
    HANDLE file = CreateFileW(Api(Join(root, kFingerprintFile)).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    unsigned char bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    DWORD written = 0;
    WriteFile(file, bytes, sizeof(bytes), &written, nullptr);
    CloseHandle(file);
}

// Length of the root of an absolute path ("C:\", "\\server\share\", "\\?\C:\", "\\?\UNC\server\share\"), or 0.
size_t AbsoluteRootLength(const std::wstring& path) {
    size_t start = 0;
    bool unc = false;
    // The longest prefix has to be tested first: "\\?\UNC\" also starts with "\\?\", and both
    // start with the two separators of a plain network path.
    if (path.compare(0, 8, L"\\\\?\\UNC\\") == 0) {
        start = 8;
        unc = true;
    } else if (path.compare(0, 4, L"\\\\?\\") == 0) {
        start = 4;
    } else if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        start = 2;
        unc = true;
    }
    if (!unc) {
        // The separator after the colon is required: "C:\Games" gives 3 and "\\?\C:\Games" gives
        // 7, but "C:Games", which depends on the drive's current folder, gives 0.
        bool drive = path.size() >= start + 3 && iswalpha(path[start]) && path[start + 1] == L':' &&
                     IsSeparator(path[start + 2]);
        return drive ? start + 3 : 0;
    }
    // For "\\srv\share\x" the server ends at index 5 and the share at 11, so the root is 12
    // characters long. An empty server or share name gives 0.
    size_t server = path.find_first_of(L"\\/", start);
    if (server == start || server == std::wstring::npos) return 0;
    size_t share = path.find_first_of(L"\\/", server + 1);
    if (share == server + 1) return 0;
    if (share == std::wstring::npos) return 0;  // "\\server\share" without a separator is the root itself
    return share + 1;
}

}  // namespace

// Orders paths element by element, case-sensitively, and returns -1, 0 or 1. Both separators count
// the same, and a shorter element sorts before a longer one it begins: "a\b" comes before "a b",
// although a plain string comparison would put the space first.
int ComparePathElements(const std::wstring& a, const std::wstring& b) {
    size_t i = 0;
    size_t j = 0;
    for (;;) {
        bool endA = i >= a.size();
        bool endB = j >= b.size();
        if (endA || endB) return endA == endB ? 0 : (endA ? -1 : 1);
        size_t nextA = a.find_first_of(L"\\/", i);
        size_t nextB = b.find_first_of(L"\\/", j);
        if (nextA == std::wstring::npos) nextA = a.size();
        if (nextB == std::wstring::npos) nextB = b.size();
        int order = a.compare(i, nextA - i, b, j, nextB - j);
        if (order != 0) return order < 0 ? -1 : 1;
        i = nextA + 1;
        j = nextB + 1;
        // "a" and "a\" are the same path; a trailing separator ends both at once.
        if (nextA == a.size()) i = a.size();
        if (nextB == b.size()) j = b.size();
    }
}

// Hashes byte by byte in the manner of FNV-1a, XOR first and then multiply, wrapping at 64 bits.
// The result depends on the order of the records, so they must arrive sorted. Changing what is fed
// in, or its order, makes stored fingerprints stop matching and causes one extra backup. No
// records at all give kSaveFingerprintBasis.
uint64_t FingerprintRecords(const std::vector<SaveFileRecord>& records) {
    constexpr uint64_t prime = 0x100000001B3ull;
    uint64_t hash = kSaveFingerprintBasis;
    auto byte = [&](unsigned char b) { hash = (hash ^ b) * prime; };
    auto word64 = [&](uint64_t value) {
        for (int i = 0; i < 8; ++i) byte(static_cast<unsigned char>(value >> (8 * i)));
    };
    for (const SaveFileRecord& record : records) {
        for (wchar_t c : record.relativePath) {
            byte(static_cast<unsigned char>(c & 0xFF));
            byte(static_cast<unsigned char>((c >> 8) & 0xFF));
        }
        word64(record.size);
        word64(record.lastWriteTime);
    }
    return hash;
}

// Walks the save folder with a stack instead of recursion and fills the records, sorted by
// relative path. It returns false, with no records, when a sub-folder cannot be listed.
bool ListSaveFiles(const std::wstring& saveFolder, std::vector<SaveFileRecord>& records) {
    records.clear();
    struct Found {
        std::wstring relative;
        bool link;
    };
    std::vector<Found> found;
    // Paths relative to the save folder that still have to be listed; the empty one is the save
    // folder itself.
    std::vector<std::wstring> pending = {L""};
    bool top = true;
    while (!pending.empty()) {
        std::wstring relative = pending.back();
        pending.pop_back();
        std::wstring folder = relative.empty() ? saveFolder : Join(saveFolder, relative);
        DWORD error = ForEachEntry(folder, [&](const WIN32_FIND_DATAW& data) {
            std::wstring child = relative.empty() ? std::wstring(data.cFileName) : Join(relative, data.cFileName);
            if (IsFolder(data.dwFileAttributes)) {
                // Linked folders are not descended into: they may lead anywhere, or back here.
                if (!IsLink(data.dwFileAttributes)) pending.push_back(child);
            } else {
                found.push_back({child, IsLink(data.dwFileAttributes)});
            }
        });
        if (error) {
            // A save folder that cannot be opened counts as empty; a folder below it that cannot be listed
            // leaves the listing incomplete, and a backup judged on it could miss a change.
            if (top) {
                found.clear();
                break;
            }
            Log("Save backup abandoned: cannot list %ls (%lu)", folder.c_str(), error);
            return false;
        }
        top = false;
    }
    // The order in which a file system lists entries is not fixed. Sorting gives unchanged files
    // the same fingerprint on every run.
    std::sort(found.begin(), found.end(),
              [](const Found& a, const Found& b) { return ComparePathElements(a.relative, b.relative) < 0; });
    for (const Found& entry : found) {
        std::wstring path = Join(saveFolder, entry.relative);
        if (entry.link) {
            // A link to a file counts with the size and time of its target; a broken one is no regular file.
            HANDLE file = CreateFileW(Api(path).c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
            if (file == INVALID_HANDLE_VALUE) continue;
            BY_HANDLE_FILE_INFORMATION info;
            BOOL ok = GetFileInformationByHandle(file, &info);
            CloseHandle(file);
            // The backup flag above also lets a link to a folder be opened, so a target that turns
            // out to be a folder is dropped here.
            if (!ok || IsFolder(info.dwFileAttributes)) continue;
            records.push_back(
                {entry.relative, (uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow,
                 (uint64_t(info.ftLastWriteTime.dwHighDateTime) << 32) | info.ftLastWriteTime.dwLowDateTime});
            continue;
        }
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (GetFileAttributesExW(Api(path).c_str(), GetFileExInfoStandard, &data)) {
            records.push_back(
                {entry.relative, (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow,
                 (uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime});
        } else {
            // Gone since it was listed: it still counts, with nothing of it readable.
            records.push_back({L"", kUnreadableFileSize, kUnreadableWriteTime});
        }
    }
    return true;
}

// When the listing fails, the value returned is that of an empty list and must not be used, so
// callers need to look at failed, which may be null.
uint64_t ComputeSaveFingerprint(const std::wstring& saveFolder, bool* failed) {
    std::vector<SaveFileRecord> records;
    bool ok = ListSaveFiles(saveFolder, records);
    if (failed) *failed = !ok;
    return FingerprintRecords(records);
}

// Fields run from year to second and are padded with zeros, so sorting the names sorts them by
// time. Dots separate the time because Windows does not allow colons in file names.
std::wstring FormatBackupName(const SYSTEMTIME& time) {
    wchar_t text[64];
    swprintf(text, 64, L"%04d-%02d-%02d %02d.%02d.%02d", time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute,
             time.wSecond);
    return text;
}

// Accepts only the shape FormatBackupName writes, so that folders with other names in the backup
// root are never pruned. The day is checked against 31 whatever the month.
bool IsBackupName(const std::wstring& name) {
    static const wchar_t shape[] = L"dddd-dd-dd dd.dd.dd";
    if (name.size() != 19) return false;
    for (size_t i = 0; i < 19; ++i) {
        if (shape[i] == L'd' ? !(name[i] >= L'0' && name[i] <= L'9') : name[i] != shape[i]) return false;
    }
    // Safe from exceptions in std::stoi, since the loop above has already made sure that these
    // positions hold digits.
    auto number = [&](size_t at, size_t count) { return std::stoi(name.substr(at, count)); };
    int month = number(5, 2), day = number(8, 2), hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
    return month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour <= 23 && minute <= 59 && second <= 59;
}

// Picks the oldest backups until keep are left. The newest counts towards the total but is never
// picked, even if the clock was set back and its name sorts first. With keep 2 and A, B, C, D in
// name order, newest D removes A and B, while newest A removes B and C.
std::vector<std::wstring> SelectBackupsToPrune(std::vector<std::wstring> names, const std::wstring& newest,
                                               size_t keep) {
    names.erase(std::remove_if(names.begin(), names.end(), [](const std::wstring& n) { return !IsBackupName(n); }),
                names.end());
    std::sort(names.begin(), names.end(),
              [](const std::wstring& a, const std::wstring& b) { return ComparePathElements(a, b) < 0; });
    std::vector<std::wstring> remove;
    size_t remaining = names.size();
    for (const std::wstring& name : names) {
        if (remaining <= keep) break;
        if (name == newest) continue;
        remove.push_back(name);
        --remaining;
    }
    return remove;
}

// Returns the "Save" folder next to the base folder: "D:\Games\Foo\bin" gives "D:\Games\Foo\Save".
// The result is empty when the base is not absolute or has no parent.
std::wstring SaveFolderFor(const std::wstring& baseFolder) {
    std::wstring folder = baseFolder;
    size_t root = AbsoluteRootLength(folder);
    if (root == 0) return {};
    while (folder.size() > root && IsSeparator(folder.back())) folder.pop_back();
    if (folder.size() <= root) return {};  // the executable sits in a root folder: it has no parent
    size_t cut = folder.find_last_of(L"\\/");
    // The root keeps its separator: for "C:\Bin" the cut is at 2, so the parent is "C:\" and not
    // "C:", which would mean the drive's current folder.
    std::wstring parent = cut + 1 <= root ? folder.substr(0, root) : folder.substr(0, cut);
    for (size_t i = root; i < folder.size();) {
        size_t next = folder.find_first_of(L"\\/", i);
        if (next == std::wstring::npos) next = folder.size();
        std::wstring element = folder.substr(i, next - i);
        // The parent is found by cutting text, which goes wrong with such elements: "C:\Games\.."
        // means "C:\", but the cut would give "C:\Games".
        if (element.empty() || element == L"." || element == L"..") return {};
        i = next + 1;
    }
    return Join(parent, L"Save");
}

std::wstring GetBackupRoot() {
    PWSTR path = nullptr;
    HRESULT result = SHGetKnownFolderPath(kSavedGamesFolder, KF_FLAG_CREATE, nullptr, &path);
    std::wstring folder = SUCCEEDED(result) && path ? std::wstring(path) : std::wstring();
    // The caller has to free the path whether or not the call succeeded; a null pointer is
    // allowed.
    CoTaskMemFree(path);
    if (folder.empty()) return {};
    return Join(Join(folder, L"Quellor"), L"Backups");
}

// Does one whole backup run on the calling thread. The job's backupRoot, copyFile, localTime and
// sleep replace the system's versions where set. backupFolder may be null and is written only once
// a backup is complete.
SaveBackupOutcome RunSaveBackup(const SaveBackupJob& job, std::wstring* backupFolder) {
    const std::wstring& save = job.saveFolder;
    DWORD attributes = GetFileAttributesW(Api(save).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        Log("Save backup skipped: no save folder at %ls", save.c_str());
        return SaveBackupOutcome::NoSaveFolder;
    }
    if (!IsFolder(attributes)) {
        WIN32_FILE_ATTRIBUTE_DATA data;
        // A zero-length file in place of the save folder is reported as an empty save folder,
        // other files as no save folder.
        bool empty = GetFileAttributesExW(Api(save).c_str(), GetFileExInfoStandard, &data) && data.nFileSizeHigh == 0 &&
                     data.nFileSizeLow == 0;
        Log(empty ? "Save backup skipped: the save folder %ls is empty"
                  : "Save backup skipped: %ls is a file, not a save folder",
            save.c_str());
        return empty ? SaveBackupOutcome::EmptySaveFolder : SaveBackupOutcome::NoSaveFolder;
    }
    bool hasEntries = false;
    DWORD listError = ForEachEntry(save, [&](const WIN32_FIND_DATAW&) { hasEntries = true; });
    // A listing error is not taken for emptiness; the run goes on and leaves it to the later
    // steps.
    if (!listError && !hasEntries) {
        Log("Save backup skipped: the save folder %ls is empty", save.c_str());
        return SaveBackupOutcome::EmptySaveFolder;
    }

    std::wstring root = job.backupRoot ? job.backupRoot() : GetBackupRoot();
    if (root.empty()) {
        Log("Save backup skipped: the system names no Saved Games folder");
        return SaveBackupOutcome::NoBackupRoot;
    }
    // The result is not checked: if the root could not be created, creating the partial folder
    // below fails and is logged.
    CreateFolderWithParents(root);

    bool failed = false;
    // Taken before the copy. If the game writes a save while the copy runs, the stored value
    // describes the older state, so the next run sees a difference and backs up again.
    uint64_t fingerprint = ComputeSaveFingerprint(save, &failed);
    if (failed) return SaveBackupOutcome::Abandoned;
    if (fingerprint == ReadStoredFingerprint(root)) return SaveBackupOutcome::Unchanged;

    // Left-overs of an attempt that was cut off (the game was killed mid-copy) are ours to clear.
    ForEachEntry(root, [&](const WIN32_FIND_DATAW& data) {
        std::wstring name = data.cFileName;
        size_t suffix = wcslen(kPartialSuffix);
        // Only folders named exactly like a backup plus the suffix are removed; anything else in
        // the root stays.
        if (name.size() == 19 + suffix && name.compare(19, suffix, kPartialSuffix) == 0 &&
            IsBackupName(name.substr(0, 19)) && IsFolder(data.dwFileAttributes)) {
            RemoveTree(Join(root, name));
        }
    });

    std::wstring name;
    std::wstring target;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        SYSTEMTIME now;
        if (job.localTime) {
            now = job.localTime();
        } else {
            GetLocalTime(&now);
        }
        name = FormatBackupName(now);
        target = Join(root, name);
        if (!Exists(target)) break;
        // Waits until 20 ms into the next second: at 250 ms this gives 1000 - 250 + 20 = 770 ms.
        DWORD wait = 1000 - std::min<DWORD>(now.wMilliseconds, 999) + 20;
        if (job.sleep) {
            job.sleep(wait);
        } else {
            Sleep(wait);
        }
        // An empty name after the loop means that every attempt hit an existing folder; target
        // keeps the last one for the log.
        name.clear();
    }
    if (name.empty()) {
        Log("Save backup failed: a backup named %ls already exists", target.c_str());
        return SaveBackupOutcome::CopyFailed;
    }

    // The copy is made under a name pruning never counts, and takes the backup's name only when complete.
    std::wstring partial = target + kPartialSuffix;
    DWORD error = CopyTree(save, partial, job, 0);
    // Without flags the move does not replace an existing target. Both names lie in the same
    // folder, so it is a rename, not a second copy.
    if (!error && !MoveFileExW(Api(partial).c_str(), Api(target).c_str(), 0)) error = GetLastError();
    if (error) {
        RemoveTree(partial);
        Log("Save backup failed: %s", SystemMessage(error).c_str());
        return SaveBackupOutcome::CopyFailed;
    }

    // Stored only after the rename. A failed run leaves the old value, so the next one tries
    // again; a stop between the two steps costs a duplicate backup, not a missed one.
    WriteStoredFingerprint(root, fingerprint);
    Log("Save games backed up to %ls", target.c_str());
    if (backupFolder) *backupFolder = target;

    std::vector<std::wstring> folders;
    std::vector<std::wstring> links;
    error = ForEachEntry(root, [&](const WIN32_FIND_DATAW& data) {
        if (!IsFolder(data.dwFileAttributes)) return;
        folders.push_back(data.cFileName);
        if (IsLink(data.dwFileAttributes)) links.push_back(data.cFileName);
    });
    if (error) {
        Log("Save backup kept all old backups: cannot list %ls (%lu)", root.c_str(), error);
        // The new backup is already in place, so failing to prune still counts as success.
        return SaveBackupOutcome::BackedUp;
    }
    for (const std::wstring& old : SelectBackupsToPrune(folders, name)) {
        std::wstring path = Join(root, old);
        if (std::find(links.begin(), links.end(), old) != links.end()) {
            RemoveDirectoryW(Api(path).c_str());  // the link itself, never what it points to
        } else {
            RemoveTree(path);
        }
    }
    return SaveBackupOutcome::BackedUp;
}

DWORD WINAPI SaveBackupThreadProc(void* parameter) {
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
    // An exception leaving a thread procedure would end the process. The block also destroys its
    // strings before FreeLibraryAndExitThread, which does not return and would skip their
    // destructors.
    try {
        const std::wstring& base = BaseFolder();
        std::wstring save = SaveFolderFor(base);
        if (save.empty()) {
            Log("Save backup skipped: the game folder %ls has no parent folder for a save folder", base.c_str());
        } else {
            SaveBackupJob job;
            job.saveFolder = save;
            RunSaveBackup(job);
        }
    } catch (...) {
        Log("Save backup abandoned: out of memory");
    }
    // The thread holds a reference on the core, so that an early unload cannot pull its code away.
    if (parameter) FreeLibraryAndExitThread(static_cast<HMODULE>(parameter), 0);
    return 0;
}

void InstallSaveBackup() {
    HMODULE self = nullptr;
    // Without the flag that leaves the count unchanged, this call adds a reference to the module
    // containing the given address. If it fails, self stays null and the thread simply returns at
    // its end.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&SaveBackupThreadProc), &self);
    HANDLE thread = CreateThread(nullptr, 0, SaveBackupThreadProc, self, 0, nullptr);
    if (!thread) {
        Log("Save backup thread could not start (%lu)", GetLastError());
        // With no thread to release the reference, it has to be given back here.
        if (self) FreeLibrary(self);
        return;
    }
    // Closing the handle does not stop the thread. Nothing waits for it, so the process may end in
    // the middle of a copy, which is how partial folders are left behind.
    CloseHandle(thread);
}

}  // namespace kelvane
