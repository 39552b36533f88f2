// The save backup through the real core, loaded by a stand-in game in a game folder layout (Save\ beside
// System\), backing up into the Saved Games folder of the test prefix. These tests share that one folder, so
// they never run side by side (see CMakeLists.txt), and each starts from an empty backup root.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <algorithm>
#include <map>
#include <random>

#include "TestSupport.h"

using namespace kelvane::test;

namespace {

// Known-folder id handed to SHGetKnownFolderPath below, so the tests look for backups where
// Windows places Saved Games and not at a fixed path.
constexpr GUID kSavedGames = {0x4C5C32FF, 0xBB9D, 0x43B0, {0xB5, 0xB4, 0x2D, 0x72, 0xE5, 0x4E, 0xAA, 0xA4}};

// Returns an empty string when the shell cannot name the folder, which SetUp asserts on before it
// clears anything. KF_FLAG_CREATE makes Saved Games itself; the two levels below it are only named
// here, and MakeRoot creates them for tests that need them before the first start.
std::wstring SavedGamesBackupRoot() {
    PWSTR path = nullptr;
    std::wstring folder;
    if (SUCCEEDED(SHGetKnownFolderPath(kSavedGames, KF_FLAG_CREATE, nullptr, &path)) && path) folder = path;
    CoTaskMemFree(path);
    return folder.empty() ? folder : folder + L"\\Quellor\\Backups";
}

// In the shape a d stands for one digit and every other character for itself. "2020-01-01
// 00.00.05" passes, while "2019-12-31 23.59.59 before reinstall" fails on its length. Ranges are
// not checked, so month 99 would pass too. The fixed width makes plain string order the same as
// time order.
bool LooksLikeBackupName(const std::wstring& name) {
    static const wchar_t shape[] = L"dddd-dd-dd dd.dd.dd";
    if (name.size() != 19) return false;
    for (size_t i = 0; i < 19; ++i) {
        if (shape[i] == L'd' ? !iswdigit(name[i]) : name[i] != shape[i]) return false;
    }
    return true;
}

// What one directory entry contributes to a comparison or a fingerprint. Content stays empty for a
// folder and also for a file that could not be opened; writeTime is a FILETIME joined into one
// number of 100-nanosecond units.
struct Entry {
    bool folder;
    std::string content;
    uint64_t size;
    uint64_t writeTime;
};

// Everything below a folder: relative path -> entry, links not followed.
void Walk(const std::wstring& folder, const std::wstring& relative, std::map<std::wstring, Entry>& out) {
    // Relative is empty only in the outermost call, so keys start without a backslash, as in
    // "Profiles\Player One\profile.ini". Recursive calls keep the same base folder and map and
    // lengthen only relative.
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + (relative.empty() ? L"" : L"\\" + relative) + L"\\*").c_str(), &data);
    // A folder that does not exist adds nothing, so its tree is empty just like that of an
    // existing empty folder. RootFolders therefore also works before the backup root has been
    // created.
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        std::wstring child = relative.empty() ? name : relative + L"\\" + name;
        bool isFolder = data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
        Entry entry{isFolder, "", (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow,
                    (uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime};
        if (!isFolder) {
            HANDLE file = CreateFileW((folder + L"\\" + child).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
            if (file != INVALID_HANDLE_VALUE) {
                char buffer[65536];
                DWORD read = 0;
                // At the end of a file ReadFile succeeds with zero bytes, so the count has to be
                // tested as well or the loop would not end.
                while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read)
                    entry.content.append(buffer, read);
                CloseHandle(file);
            }
        }
        // The entry is stored before the link test, so a folder link appears in the map as a
        // folder but nothing behind it does.
        out[child] = entry;
        if (isFolder && !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) Walk(folder, child, out);
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

// The map sorts by the whole relative path. RootFolders takes its order from that, while
// ReferenceFingerprint has to sort again because it orders by path element.
std::map<std::wstring, Entry> Tree(const std::wstring& folder) {
    std::map<std::wstring, Entry> tree;
    Walk(folder, L"", tree);
    return tree;
}

// The same tree: folders, files and contents (times are the copy's own).
void ExpectSameTree(const std::wstring& expected, const std::wstring& actual) {
    // Equal sizes plus every expected path being found rule out extra entries in the copy, so one
    // pass over the first tree is enough. An empty expected tree fails, since otherwise two
    // missing folders would count as equal.
    auto a = Tree(expected);
    auto b = Tree(actual);
    ASSERT_FALSE(a.empty());
    ASSERT_EQ(a.size(), b.size()) << Narrow(actual);
    for (const auto& [path, entry] : a) {
        auto it = b.find(path);
        ASSERT_NE(it, b.end()) << Narrow(path);
        EXPECT_EQ(it->second.folder, entry.folder) << Narrow(path);
        EXPECT_EQ(it->second.content, entry.content) << Narrow(path);
    }
}

// The fingerprint as the backup documents it, computed here on its own: FNV-1a (prime 0x100000001B3, basis
// 0x14650FB0739D0383) over the regular files in path-element order, each as UTF-16LE path, size, write time.
uint64_t ReferenceFingerprint(const std::wstring& saveFolder) {
    // The pairs point into the map declared next, which must stay alive and unchanged until the
    // hash is done. Folders are left out, so adding an empty folder does not alter the
    // fingerprint.
    std::vector<std::pair<std::vector<std::wstring>, const Entry*>> files;
    auto tree = Tree(saveFolder);
    for (const auto& [path, entry] : tree) {
        if (entry.folder) continue;
        std::vector<std::wstring> elements;
        size_t start = 0;
        for (size_t cut; (cut = path.find(L'\\', start)) != std::wstring::npos; start = cut + 1)
            elements.push_back(path.substr(start, cut - start));
        elements.push_back(path.substr(start));
        files.emplace_back(elements, &entry);
    }
    // Comparing element lists differs from comparing whole paths. For "A\y" and "A B\x" the whole
    // strings put "A B\x" first, because a space sorts before a backslash, but by elements "A"
    // comes before "A B", so "A\y" is hashed first.
    std::sort(files.begin(), files.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    uint64_t hash = 0x14650FB0739D0383ull;
    // FNV-1a order: xor the byte in first, then multiply. Unsigned arithmetic wraps modulo 2^64,
    // which the hash depends on.
    auto feed = [&](unsigned char b) { hash = (hash ^ b) * 0x100000001B3ull; };
    for (const auto& [elements, entry] : files) {
        std::wstring path;
        for (const std::wstring& e : elements) path += (path.empty() ? L"" : L"\\") + e;
        for (wchar_t c : path) {
            // Low byte before high byte gives UTF-16LE: the letter A goes in as 41 then 00. No
            // terminator or separator follows the path.
            feed(static_cast<unsigned char>(c & 0xFF));
            feed(static_cast<unsigned char>(c >> 8));
        }
        // Eight bytes, lowest first: a size of 5 goes in as 05 and seven zeros. The write time
        // follows in the same form.
        for (int i = 0; i < 8; ++i) feed(static_cast<unsigned char>(entry->size >> (8 * i)));
        for (int i = 0; i < 8; ++i) feed(static_cast<unsigned char>(entry->writeTime >> (8 * i)));
    }
    return hash;
}

// Starts at the highest byte and shifts it up, so bytes 11 22 33 44 55 66 77 88 become
// 0x8877665544332211. The string must hold at least eight bytes; any beyond those are ignored.
uint64_t LittleEndian(const std::string& bytes) {
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    return value;
}

// Declared early because the fixture calls it, while its definition needs the Unix helpers further
// down.
void RemoveLinksIn(const std::wstring& folder);

// Each test prepares saves and perhaps old backups, calls Start one or more times, then inspects
// the backup root and the returned log. The game folder carries the test's own name, but the
// backup root is shared, hence the clearing both before and after.
class CoreBackup : public testing::Test {
protected:
    void SetUp() override {
        root_ = SavedGamesBackupRoot();
        ASSERT_FALSE(root_.empty());
        RemoveLinksIn(root_);
        DeleteTree(root_);
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        game_ = std::make_unique<GameFolder>(std::string("SaveBackupCore/") + info->name());
        ASSERT_TRUE(game_->CopyIn(BACKUP_HOST, L"System\\Varn.exe"));
        // The host loads the core by the bare name dinput8.dll, so the copy must have that name
        // and lie beside Varn.exe, where the loader looks.
        ASSERT_TRUE(game_->CopyIn(KELVANE_CORE_DLL, L"System\\dinput8.dll"));
        // No raw-input thread: the host waits for every thread the core starts while loading.
        ASSERT_TRUE(game_->MakeFolder(L"System\\Kelvane"));
        ASSERT_TRUE(game_->WriteFile(L"System\\Kelvane\\VarnKelvane.ini", "[Input]\r\nRawMouse=0\r\n"));
    }
    void TearDown() override {
        RemoveLinksIn(root_);
        DeleteTree(root_);
    }

    // Path() is joined without a separator, so it has to end in a backslash.
    std::wstring Save() const { return game_->Path() + L"Save"; }
    void WriteSave(const std::wstring& relative, const std::string& bytes) {
        std::wstring full = L"Save\\" + relative;
        game_->MakeFolder(full.substr(0, full.find_last_of(L'\\')));
        ASSERT_TRUE(game_->WriteFile(full, bytes));
    }
    // CreateDirectoryW makes a single level, so MakeRoot must have run before. An existing folder
    // is accepted, and an empty marker leaves the folder without a file.
    void MakeRootFolder(const std::wstring& name, const std::string& marker = "") {
        std::wstring folder = root_ + L"\\" + name;
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
        if (!marker.empty()) WriteRootFile(name + L"\\marker.txt", marker);
    }
    void WriteRootFile(const std::wstring& relative, const std::string& bytes) {
        HANDLE file =
            CreateFileW((root_ + L"\\" + relative).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << Narrow(relative);
        DWORD written = 0;
        WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
        CloseHandle(file);
    }
    // Creates every level in turn. Starting at index 3 skips a drive prefix such as "C:\"; each
    // later backslash, and the end of the string, marks a prefix to create. Results are ignored
    // because the upper levels normally exist already; a real failure shows up in the helpers that
    // write below the root.
    void MakeRoot() {
        std::wstring path = root_;
        for (size_t i = 3; i <= path.size(); ++i) {
            if (i == path.size() || path[i] == L'\\') CreateDirectoryW(path.substr(0, i).c_str(), nullptr);
        }
    }
    // A missing file and an empty one both give an empty string, so comparing with "" does not
    // tell them apart.
    std::string ReadRootFile(const std::wstring& relative) const {
        std::wstring full = root_ + L"\\" + relative;
        HANDLE file = CreateFileW(full.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return {};
        char buffer[4096];
        DWORD read = 0;
        std::string bytes;
        while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read) bytes.append(buffer, read);
        CloseHandle(file);
        return bytes;
    }
    // Names of the folders in the backup root, sorted; all of them or only those shaped like backups.
    std::vector<std::wstring> RootFolders(bool backupsOnly = true) const {
        std::vector<std::wstring> names;
        for (const auto& [path, entry] : Tree(root_)) {
            // A key without a backslash lies directly in the root. Plain files are dropped even
            // when their name is shaped like a backup, but folder links are kept.
            if (entry.folder && path.find(L'\\') == std::wstring::npos && (!backupsOnly || LooksLikeBackupName(path)))
                names.push_back(path);
        }
        return names;
    }
    // Starts the game; the lines of its core log.
    std::vector<std::string> Start(const std::wstring& arguments = L"") {
        // The host returns only after waiting for the threads the core started, so with exit code
        // 0 the backup has finished and the folders can be inspected. EXPECT is used because
        // ASSERT cannot be used in a function that returns a value.
        int code = game_->Run(L"System\\Varn.exe", arguments, 90000);
        EXPECT_EQ(code, 0) << "the stand-in game did not end cleanly";
        // Tests that start the game twice count lines for the latest start alone, so they rely on
        // core.log not keeping lines from the start before.
        return SplitLines(game_->ReadFile(L"System\\Kelvane\\core.log"));
    }
    static int CountContaining(const std::vector<std::string>& lines, const std::string& text) {
        return int(std::count_if(lines.begin(), lines.end(),
                                 [&](const std::string& line) { return line.find(text) != std::string::npos; }));
    }

    std::wstring root_;
    std::unique_ptr<GameFolder> game_;
};

// A fixed seed yields the same bytes on every run, so a failure can be repeated.
std::string RandomBytes(unsigned seed, size_t count) {
    std::mt19937 random(seed);
    std::string bytes(count, '\0');
    for (char& c : bytes) c = char(random() & 0xFF);
    return bytes;
}

TEST_F(CoreBackup, FirstStartCopiesTheWholeSaveFolderAndRecordsItsFingerprint) {
    WriteSave(L"Slot1.usa", "alpha");
    // 70000 bytes is more than the 65536-byte buffer in Walk, so this file is compared across more
    // than one read.
    WriteSave(L"Slot2.usa", RandomBytes(7, 70000));
    WriteSave(L"Profiles\\Player One\\profile.ini", "[Player]\r\nName=One\r\n");
    ASSERT_TRUE(game_->MakeFolder(L"Save\\Empty"));

    std::vector<std::string> log = Start();
    std::vector<std::wstring> backups = RootFolders();
    ASSERT_EQ(backups.size(), 1u);
    ExpectSameTree(Save(), root_ + L"\\" + backups[0]);
    EXPECT_EQ(CountContaining(log, "Save games backed up to " + Narrow(root_ + L"\\" + backups[0])), 1);

    std::string stored = ReadRootFile(L"last.fingerprint");
    ASSERT_EQ(stored.size(), 8u);
    // The reference is computed from the save folder and not from the copy, because write times
    // are part of the hash.
    EXPECT_EQ(LittleEndian(stored), ReferenceFingerprint(Save()));
    // Six entries: Slot1.usa, Slot2.usa, Profiles, Profiles\Player One, its profile.ini, and
    // Empty.
    EXPECT_EQ(Tree(game_->Path() + L"Save").size(), 6u) << "the save folder itself is left as it was";
}

TEST_F(CoreBackup, ASecondStartWithoutChangesMakesNoneAndLogsNothing) {
    WriteSave(L"Slot1.usa", "alpha");
    Start();
    ASSERT_EQ(RootFolders().size(), 1u);
    std::vector<std::string> log = Start();
    EXPECT_EQ(RootFolders().size(), 1u);
    // The two texts cover the skipped and failed messages as well as the success line that other
    // tests look for.
    EXPECT_EQ(CountContaining(log, "Save backup"), 0);
    EXPECT_EQ(CountContaining(log, "Save games"), 0);
}

TEST_F(CoreBackup, TouchingOrChangingASaveMakesANewBackup) {
    WriteSave(L"Slot1.usa", "alpha");
    WriteSave(L"Slot2.usa", "beta");
    Start();
    ASSERT_EQ(RootFolders().size(), 1u);

    // Touched: the same bytes with another write time.
    HANDLE file =
        CreateFileW((Save() + L"\\Slot1.usa").c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    FILETIME time;
    GetFileTime(file, nullptr, nullptr, &time);
    time.dwLowDateTime += 5000000;  // half a second
    // Carries into the high half when the low half wrapped: 0xFFFFFFFF plus 5000000 leaves
    // 4999999, which is below the amount added.
    if (time.dwLowDateTime < 5000000) ++time.dwHighDateTime;
    ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &time));
    // The handle shares nothing, so it must be closed before the core tries to read the save.
    CloseHandle(file);
    Start();
    ASSERT_EQ(RootFolders().size(), 2u);

    WriteSave(L"Slot2.usa", "beta, changed");
    Start();
    std::vector<std::wstring> backups = RootFolders();
    ASSERT_EQ(backups.size(), 3u);
    EXPECT_EQ(ReadRootFile(backups[0] + L"\\Slot2.usa"), "beta");
    EXPECT_EQ(ReadRootFile(backups[2] + L"\\Slot2.usa"), "beta, changed");
    EXPECT_EQ(LittleEndian(ReadRootFile(L"last.fingerprint")), ReferenceFingerprint(Save()));
}

TEST_F(CoreBackup, ElevenBackupsBecomeTheTenNewestAndAPlayersOwnFilesSurvive) {
    MakeRoot();
    for (int i = 0; i < 10; ++i) MakeRootFolder(L"2020-01-01 00.00.0" + std::to_wstring(i), "old " + std::to_string(i));
    // A player's own things in the backup root, some sorting after every timestamp.
    for (int i = 0; i < 11; ++i) MakeRootFolder(L"zz mine " + std::to_wstring(i), "mine " + std::to_string(i));
    // The first 19 characters are a valid backup name older than the 2020 ones, so pruning that
    // checked only the beginning would delete this folder.
    MakeRootFolder(L"2019-12-31 23.59.59 before reinstall", "mine");
    MakeRootFolder(L"0000 first", "mine");
    WriteRootFile(L"notes.txt", "my notes");
    // Has the exact shape and the oldest date but is a file; it must neither be deleted nor take
    // one of the ten places.
    WriteRootFile(L"2019-01-01 00.00.00", "a file with a backup name");
    WriteSave(L"Slot1.usa", "alpha");

    Start();
    std::vector<std::wstring> backups = RootFolders();
    ASSERT_EQ(backups.size(), 10u);
    EXPECT_EQ(backups[0], L"2020-01-01 00.00.01") << "the oldest backup went";
    EXPECT_EQ(ReadRootFile(backups[0] + L"\\marker.txt"), "old 1");
    EXPECT_EQ(ReadRootFile(backups[9] + L"\\Slot1.usa"), "alpha");
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(ReadRootFile(L"zz mine " + std::to_wstring(i) + L"\\marker.txt"), "mine " + std::to_string(i));
    EXPECT_EQ(ReadRootFile(L"2019-12-31 23.59.59 before reinstall\\marker.txt"), "mine");
    EXPECT_EQ(ReadRootFile(L"0000 first\\marker.txt"), "mine");
    EXPECT_EQ(ReadRootFile(L"notes.txt"), "my notes");
    EXPECT_EQ(ReadRootFile(L"2019-01-01 00.00.00"), "a file with a backup name");
}

// Wine shows a Unix symbolic link as a folder link (a reparse point), but cannot make or remove one itself:
// the test does both with the system's own tools, which a Wine process can start.
std::string UnixPath(const std::wstring& path) {
    using ToUnix = char*(__cdecl*)(const wchar_t*);
    // Only Wine's kernel32 exports this function. Elsewhere the result is empty, which makes
    // RemoveLinksIn do nothing and MakeUnixLink report false, so the link test is skipped.
    auto toUnix = reinterpret_cast<ToUnix>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!toUnix) return {};
    char* unix = toUnix(path.c_str());
    if (!unix) return {};
    std::string result = unix;
    // Wine allocates the string on the process heap, so it is released there, after the copy has
    // been taken.
    HeapFree(GetProcessHeap(), 0, unix);
    return result;
}

// True means only that the process was started; neither the wait result nor the exit code is read.
// MakeUnixLink therefore checks for the link itself.
bool RunUnixTool(const wchar_t* tool, const std::wstring& arguments) {
    std::wstring command = std::wstring(tool) + L" " + arguments;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(tool, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return true;
}

// A link named `name` in `folder` to `target`; false when none could be made.
bool MakeUnixLink(const std::wstring& target, const std::wstring& folder, const std::wstring& name) {
    std::string unixTarget = UnixPath(target);
    std::string unixFolder = UnixPath(folder);
    if (unixTarget.empty() || unixFolder.empty()) return false;
    if (!RunUnixTool(L"Z:\\bin\\ln", L"-s \"" + Widen(unixTarget) + L"\" \"" + Widen(unixFolder) + L"/" + name + L"\""))
        return false;
    std::wstring link = folder + L"\\" + name;
    // Polls for up to 50 times 20 ms, about one second, until the link becomes visible.
    for (int i = 0; i < 50 && GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(20);
    DWORD attributes = GetFileAttributesW(link.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Wine's DeleteTree cannot remove a link (see above), so links in the backup root go first, from the Unix side.
void RemoveLinksIn(const std::wstring& folder) {
    std::string unixFolder = UnixPath(folder);
    if (unixFolder.empty()) return;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        // rm without a recursive option removes the link and leaves its target alone. Only links
        // directly in the folder are handled.
        if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
            RunUnixTool(L"Z:\\bin\\rm", L"-f \"" + Widen(unixFolder) + L"/" + data.cFileName + L"\"");
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

// The link is dated 2000 and so is the first candidate for pruning, which puts the file behind it
// at risk if deletion descends through links.
TEST_F(CoreBackup, ALinkWithABackupNameIsNeverFollowedWhenPruned) {
    MakeRoot();
    ASSERT_TRUE(game_->MakeFolder(L"Elsewhere\\Keep"));
    ASSERT_TRUE(game_->WriteFile(L"Elsewhere\\Keep\\important.sav", "precious"));
    if (!MakeUnixLink(game_->Path() + L"Elsewhere", root_, L"2000-01-01 00.00.00"))
        GTEST_SKIP() << "no folder link could be made here";
    for (int i = 0; i < 10; ++i) MakeRootFolder(L"2020-01-01 00.00.0" + std::to_wstring(i), "old");
    WriteSave(L"Slot1.usa", "alpha");

    Start();
    // The link was the oldest "backup": at most the link itself may go, never what it points to.
    EXPECT_EQ(game_->ReadFile(L"Elsewhere\\Keep\\important.sav"), "precious");
    std::vector<std::wstring> backups = RootFolders();
    // The link, ten old folders and the new backup make twelve names, so keeping ten drops the
    // link's place and the oldest 2020 folder.
    EXPECT_EQ(std::count(backups.begin(), backups.end(), L"2020-01-01 00.00.00"), 0);
    EXPECT_EQ(ReadRootFile(backups.back() + L"\\Slot1.usa"), "alpha");
}

TEST_F(CoreBackup, ACopyThatFailsHalfWayKeepsThePreviousBackupsAndTriesAgainNextStart) {
    MakeRoot();
    for (int i = 0; i < 10; ++i) MakeRootFolder(L"2020-01-01 00.00.0" + std::to_wstring(i), "old");
    // A planted fingerprint lets the test see that a failed copy leaves the stored value alone;
    // had it been updated, the next start would find nothing to do.
    WriteRootFile(L"last.fingerprint", std::string("\x11\x22\x33\x44\x55\x66\x77\x88", 8));
    WriteSave(L"A.usa", "first");
    WriteSave(L"B.usa", "locked by the game");
    WriteSave(L"C.usa", "third");
    // Takes folders of any name, so a partial copy under a temporary name would be noticed too.
    std::vector<std::wstring> before = RootFolders(false);

    // The host opens this path relative to its current folder and ignores a failed open; the
    // failure message expected below shows that the lock really held.
    std::vector<std::string> log = Start(L"--hold Save\\B.usa");
    EXPECT_EQ(CountContaining(log, "Save backup failed: "), 1);
    EXPECT_EQ(CountContaining(log, "Save games backed up"), 0);
    EXPECT_EQ(RootFolders(false), before) << "no new or partial folder, nothing pruned";
    EXPECT_EQ(ReadRootFile(L"last.fingerprint"), std::string("\x11\x22\x33\x44\x55\x66\x77\x88", 8));

    log = Start();
    EXPECT_EQ(CountContaining(log, "Save games backed up to "), 1);
    std::vector<std::wstring> backups = RootFolders();
    ASSERT_EQ(backups.size(), 10u);
    EXPECT_EQ(backups[0], L"2020-01-01 00.00.01");
    EXPECT_EQ(ReadRootFile(backups[9] + L"\\B.usa"), "locked by the game");
}

TEST_F(CoreBackup, NoSaveFolderMakesNothingAndSaysWhy) {
    std::vector<std::string> log = Start();
    EXPECT_EQ(CountContaining(log, "Save backup skipped: no save folder at " + Narrow(Save())), 1);
    EXPECT_TRUE(RootFolders(false).empty());
    EXPECT_EQ(ReadRootFile(L"last.fingerprint"), "");
}

// An existing folder without entries gets its own message, distinct from that for a missing
// folder.
TEST_F(CoreBackup, AnEmptySaveFolderMakesNothingAndSaysWhy) {
    ASSERT_TRUE(game_->MakeFolder(L"Save"));
    std::vector<std::string> log = Start();
    EXPECT_EQ(CountContaining(log, "Save backup skipped: the save folder " + Narrow(Save()) + " is empty"), 1);
    EXPECT_TRUE(RootFolders(false).empty());
}

}  // namespace
