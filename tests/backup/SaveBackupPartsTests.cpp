// The parts of the save-game backup that need no game: fingerprint, names, pruning choice, the save folder
// rule, and whole attempts on explicit folders with a clock and a file copy of the test's choosing.
#include <gtest/gtest.h>

#include <algorithm>

#include "TestSupport.h"
#include "core/SaveBackup.h"

using namespace kelvane;
using namespace kelvane::test;

namespace {

// Checks the save-game backup on two levels. The first tests pass literal input to the functions
// for fingerprints, names, pruning and the save path, and touch no disk. The BackupJobTest tests
// build a real save folder and backup root and run whole attempts through RunSaveBackup. Their job
// takes its clock, its sleep and in one test its file copy from the fixture, and the sleep
// callback returns at once after moving the clock. Several runs inside one test share folders,
// clock and sleep record, so a later run sees the backups and the stored fingerprint that an
// earlier one left.
TEST(SaveFingerprint, KnownValues) {
    EXPECT_EQ(FingerprintRecords({}), 0x14650FB0739D0383ull);
    EXPECT_EQ(FingerprintRecords({{L"a\\z", 5, 0x01DA000000000000ull}}), 0x4cbc84ca47504ac8ull);
    EXPECT_EQ(FingerprintRecords({{L"a\\z", 5, 0x01DA000000000000ull}, {L"a-b\\c", 0, 0x01DA000000000001ull}}),
              0xadeada5dfbaa76f5ull);
    // Even an empty path with the two unreadable markers has one fixed fingerprint, so such a
    // record is hashed like any other and is not skipped.
    EXPECT_EQ(FingerprintRecords({{L"", kUnreadableFileSize, kUnreadableWriteTime}}), 0x25c7446df097643bull);
    // Path characters outside ASCII and a size that needs more than 32 bits (123456789012 is above
    // 4294967295) would give another value if either were narrowed on the way into the hash.
    EXPECT_EQ(FingerprintRecords({{L"Sav\u00e9\u4e2d.dat", 123456789012ull, 0x01D9ABCDEF012345ull}}),
              0x5850780a10ee84f5ull);
}

// Changes one field at a time against the same reference. A field that dropped out of the hash
// would let a changed save pass as unchanged, and no backup would be made for it.
TEST(SaveFingerprint, EveryPartOfARecordCounts) {
    const SaveFileRecord base = {L"Slot1.usa", 100, 0x01DA000000000000ull};
    uint64_t reference = FingerprintRecords({base});
    SaveFileRecord other = base;
    other.relativePath = L"Slot2.usa";
    EXPECT_NE(FingerprintRecords({other}), reference);
    // Going back to base keeps the cases apart: without it the changed path would still be there
    // and would hide a size that is not hashed.
    other = base;
    other.size = 101;
    EXPECT_NE(FingerprintRecords({other}), reference);
    other = base;
    other.lastWriteTime += 1;  // one tick of 100 ns: changes within the same second count
    EXPECT_NE(FingerprintRecords({other}), reference);
    // The same record twice must differ from the record once, which rules out combining records in
    // a way that merges or cancels equal ones.
    EXPECT_NE(FingerprintRecords({base, base}), reference);
}

// A pair in which first must sort before second.
struct Order {
    const wchar_t* first;
    const wchar_t* second;
};

TEST(ComparePathElements, OrdersElementByElementByCodeUnits) {
    // The pair a\b\c and a\c is decided at the second element, b before c, so the greater depth of
    // the first path plays no part. The timestamp pairs show that name order is also time order,
    // which is what lets pruning find the oldest backups by name.
    const Order ordered[] = {
        {L"a\\z", L"a-b\\c"},  // plain text order would put "a-b" first ('-' < '\')
        {L"a", L"a\\b"},       // a parent before what is inside it
        {L"A", L"a"},          // code units, not letters: upper case first
        {L"Z", L"a"},
        {L"a\\b\\c", L"a\\c"},
        {L"x.dat", L"x\u00e9.dat"},  // '.' (0x2E) before U+00E9
        {L"2024-03-09 21.07.45", L"2024-03-09 21.07.46"},
        {L"2024-03-09 21.07.45", L"2024-03-10 00.00.00"},
    };
    for (const Order& o : ordered) {
        EXPECT_LT(ComparePathElements(o.first, o.second), 0) << Narrow(o.first) << " / " << Narrow(o.second);
        // The swapped call must give the opposite sign. A comparison that is not symmetric would
        // break any sort that uses it.
        EXPECT_GT(ComparePathElements(o.second, o.first), 0) << Narrow(o.second) << " / " << Narrow(o.first);
    }
    EXPECT_EQ(ComparePathElements(L"a\\b", L"a\\b"), 0);
    // Both slash directions separate elements, so these two spellings are the same path.
    EXPECT_EQ(ComparePathElements(L"a/b", L"a\\b"), 0);
}

TEST(BackupName, FormatsTheLocalTimeWithFixedWidths) {
    SYSTEMTIME time = {};
    time.wYear = 2024;
    time.wMonth = 3;
    time.wDay = 9;
    time.wHour = 21;
    time.wMinute = 7;
    time.wSecond = 45;
    // Milliseconds are cut off, not rounded: 45.999 seconds stays 45 in the name.
    time.wMilliseconds = 999;
    EXPECT_EQ(FormatBackupName(time), L"2024-03-09 21.07.45");
    time = {};
    // A year below 1000 is padded to four digits. Without the zero, 987 would sort after 2024 as
    // text and the name would lose its fixed length.
    time.wYear = 987;
    time.wMonth = 12;
    time.wDay = 31;
    EXPECT_EQ(FormatBackupName(time), L"0987-12-31 00.00.00");
}

// A folder name and whether it must be taken for a backup.
struct NameCase {
    const wchar_t* name;
    bool backup;
};

// Names accepted here are the ones that pruning may select for removal, so a loose match could
// cost a folder that is not a backup.
TEST(BackupName, OnlyTheExactTimestampShapeIsABackup) {
    // Some wrong names have the right length of 19 characters on purpose: "2024-3-09 21.07.45 "
    // makes up for its missing digit with a trailing space, and the row of z has its separators in
    // the right places. The last name starts with a full-width digit two, which a digit test for
    // all of Unicode would accept. The others step just outside a range, such as month 13, day 00,
    // hour 24 or minute 60.
    const NameCase cases[] = {
        {L"2024-03-09 21.07.45", true},          {L"1999-12-31 23.59.59", true},
        {L"2024-03-09 21.07.4", false},          {L"2024-03-09 21.07.456", false},
        {L"2024-03-09 21.07.45 ", false},        {L" 2024-03-09 21.07.45", false},
        {L"2024-03-09_21.07.45", false},         {L"2024-03-09 21:07:45", false},
        {L"2024-3-09 21.07.45 ", false},         {L"2024-13-09 21.07.45", false},
        {L"2024-03-00 21.07.45", false},         {L"2024-03-09 24.07.45", false},
        {L"2024-03-09 21.60.45", false},         {L"2024-03-09 21.07.60", false},
        {L"2024-03-09 21.07.45.partial", false}, {L"My saves", false},
        {L"zzzz-zz-zz zz.zz.zz", false},         {L"", false},
        {L"\uff12024-03-09 21.07.45", false},
    };
    for (const NameCase& c : cases) EXPECT_EQ(IsBackupName(c.name), c.backup) << Narrow(c.name);
}

// Returns count backup names one second apart in ascending order, beginning firstSecond seconds
// after midnight. Backups(10, 100) runs from 00.01.40 to 00.01.49. The hour stays 0, so
// firstSecond + count must not go beyond 3600.
std::vector<std::wstring> Backups(int count, int firstSecond = 0) {
    std::vector<std::wstring> names;
    for (int i = 0; i < count; ++i) {
        SYSTEMTIME time = {};
        time.wYear = 2024;
        time.wMonth = 1;
        time.wDay = 1;
        time.wMinute = WORD((firstSecond + i) / 60);
        time.wSecond = WORD((firstSecond + i) % 60);
        names.push_back(FormatBackupName(time));
    }
    return names;
}

TEST(SelectBackupsToPrune, KeepsTheTenNewestBackupsAndNothingElseCounts) {
    std::vector<std::wstring> eleven = Backups(11);
    // The names come in mixed order because the result must depend on their timestamps and not on
    // the order in which a folder listing returns them.
    std::vector<std::wstring> shuffled = {eleven[5], eleven[0], eleven[10], eleven[3], eleven[1], eleven[2],
                                          eleven[4], eleven[6], eleven[9],  eleven[7], eleven[8]};
    EXPECT_EQ(SelectBackupsToPrune(shuffled, eleven[10]), std::vector<std::wstring>{eleven[0]});
    // Exactly ten backups is still within the limit, so the list to remove is empty.
    EXPECT_EQ(SelectBackupsToPrune(Backups(10), Backups(10)[9]), std::vector<std::wstring>{});

    std::vector<std::wstring> thirteen = Backups(13);
    // Thirteen less the ten that stay leaves three, returned oldest first.
    EXPECT_EQ(SelectBackupsToPrune(thirteen, thirteen[12]),
              (std::vector<std::wstring>{thirteen[0], thirteen[1], thirteen[2]}));

    // A player's own folders, even eleven of them sorting after the timestamps, are neither counted nor removed.
    std::vector<std::wstring> mixed = Backups(10);
    for (int i = 0; i < 11; ++i) mixed.push_back(L"zz keep " + std::to_wstring(i));
    // These three look like backups or sort before them: a timestamp with text behind it, a
    // partial copy and a short number. If they counted, they would be the first to go.
    mixed.push_back(L"2023-01-01 00.00.00 before reinstall");
    mixed.push_back(L"2000-01-01 00.00.00.partial");
    mixed.push_back(L"0000");
    EXPECT_EQ(SelectBackupsToPrune(mixed, mixed[9]), std::vector<std::wstring>{});
    // Second 50 is later than the seconds 0 to 9 already in the list. It is the eleventh real
    // backup, so the oldest one, mixed[0], now has to go.
    mixed.push_back(Backups(1, 50)[0]);
    EXPECT_EQ(SelectBackupsToPrune(mixed, mixed.back()), std::vector<std::wstring>{mixed[0]});
}

TEST(SelectBackupsToPrune, NeverTheBackupJustWrittenEvenWhenTheClockWentBack) {
    // The ten old names start at 00.01.40 while the new one is 00.00.00. Removing simply the
    // oldest name would delete the backup that was just made, so the next oldest, names[0], goes
    // in its place.
    std::vector<std::wstring> names = Backups(10, 100);
    std::wstring earlier = Backups(1, 0)[0];  // the clock was set back: the new backup sorts first
    names.push_back(earlier);
    std::vector<std::wstring> removed = SelectBackupsToPrune(names, earlier);
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0], names[0]);
}

// An executable folder and the save folder expected for it, where an empty text means that there
// is none.
struct SaveFolderCase {
    const wchar_t* base;
    const wchar_t* save;
};

TEST(SaveFolderFor, TwoParentStepsFromAnAbsoluteExecutableFolder) {
    const SaveFolderCase cases[] = {
        {L"D:\\Game\\System\\", L"D:\\Game\\Save"},
        {L"C:\\Games\\Varn\\System\\", L"C:\\Games\\Varn\\Save"},
        {L"D:\\Game\\System", L"D:\\Game\\Save"},
        {L"D:/Game/System/", L"D:/Game\\Save"},
        {L"D:\\System\\", L"D:\\Save"},
        {L"\\\\server\\share\\Game\\System\\", L"\\\\server\\share\\Game\\Save"},
        {L"\\\\server\\share\\System\\", L"\\\\server\\share\\Save"},
        {L"\\\\?\\D:\\Game\\System\\", L"\\\\?\\D:\\Game\\Save"},
        {L"\\\\?\\UNC\\server\\share\\Game\\System\\", L"\\\\?\\UNC\\server\\share\\Game\\Save"},
        // No parent to step to, or not absolute: no save folder at all.
        {L"D:\\", L""},
        {L"D:", L""},
        {L"D:System\\", L""},
        {L"System\\", L""},
        {L"\\System\\", L""},
        {L"", L""},
        {L"\\\\server\\share\\", L""},
        {L"\\\\server\\", L""},
        {L"D:\\Game\\..\\System\\", L""},
        {L"D:\\Game\\.\\", L""},
    };
    for (const SaveFolderCase& c : cases) EXPECT_EQ(SaveFolderFor(c.base), c.save) << Narrow(c.base);
}

// A save folder and a backup root inside a test folder of its own.
class BackupJobTest : public testing::Test {
protected:
    // Takes the folder name from the running test, so the tests do not see each other's backups.
    // Only paths are set for save_ and root_; neither folder is made here, and the tests about
    // missing folders rely on that.
    void SetUp() override {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        folder_ = std::make_unique<GameFolder>(std::string("SaveBackupParts/") + info->name());
        save_ = folder_->Path() + L"Save";
        root_ = folder_->Path() + L"Saved Games\\Quellor\\Backups";
    }

    // Makes the parent folder first, then the file. The Save prefix guarantees that a backslash is
    // found even for a bare file name. Separators in relative must be backslashes, and a failed
    // assertion here ends this helper but not the test that called it.
    void WriteSave(const std::wstring& relative, const std::string& bytes) {
        std::wstring full = L"Save\\" + relative;
        size_t cut = full.find_last_of(L'\\');
        folder_->MakeFolder(full.substr(0, cut));
        ASSERT_TRUE(folder_->WriteFile(full, bytes));
    }

    // Builds a new job on the same folders at each call. The callbacks hold a pointer to the
    // fixture and read root_ and clock_ when they are called, so changes made after Job() still
    // take effect, and the job must not outlive the test.
    SaveBackupJob Job() {
        SaveBackupJob job;
        job.saveFolder = save_;
        job.backupRoot = [this] { return root_; };
        job.localTime = [this] { return clock_; };
        job.sleep = [this](DWORD ms) {
            sleeps_.push_back(ms);
            // One sleep is one second on the test clock, whatever length was asked for. There is
            // no carry into the minutes, so a test must stay below second 60.
            if (clockMoves_) ++clock_.wSecond;
        };
        return job;
    }

    // Folder names in the backup root, sorted.
    std::vector<std::wstring> RootFolders() {
        // A root that does not exist gives an empty list. Plain files such as last.fingerprint are
        // left out, and the names are sorted because the search promises no order.
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW((root_ + L"\\*").c_str(), &data);
        if (find == INVALID_HANDLE_VALUE) return names;
        do {
            std::wstring name = data.cFileName;
            if (name != L"." && name != L".." && (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                names.push_back(name);
        } while (FindNextFileW(find, &data));
        FindClose(find);
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string Stored() { return folder_->ReadFile(L"Saved Games\\Quellor\\Backups\\last.fingerprint"); }

    // A fixed minute in which just the second varies. The 400 milliseconds must not show up in a
    // backup name.
    static SYSTEMTIME Time(int second) {
        SYSTEMTIME time = {};
        time.wYear = 2025;
        time.wMonth = 6;
        time.wDay = 1;
        time.wHour = 12;
        time.wSecond = WORD(second);
        time.wMilliseconds = 400;
        return time;
    }

    std::unique_ptr<GameFolder> folder_;
    std::wstring save_;
    std::wstring root_;
    // Second 10 is why the first backup of a test is called 2025-06-01 12.00.10.
    SYSTEMTIME clock_ = Time(10);
    bool clockMoves_ = true;
    std::vector<DWORD> sleeps_;
};

TEST_F(BackupJobTest, SubFoldersWithoutFilesHaveTheBasisAsFingerprint) {
    ASSERT_TRUE(folder_->MakeFolder(L"Save\\a\\b"));
    ASSERT_TRUE(folder_->MakeFolder(L"Save\\c"));
    // Empty folders add no records, so making or removing one does not count as a change to the
    // save.
    EXPECT_EQ(ComputeSaveFingerprint(save_), kSaveFingerprintBasis);
}

TEST_F(BackupJobTest, FilesAreListedElementByElementWithTheirSizeAndTime) {
    WriteSave(L"a-b\\c", "123");
    WriteSave(L"a\\z", "12345");
    WriteSave(L"Top.usa", "");
    std::vector<SaveFileRecord> records;
    ASSERT_TRUE(ListSaveFiles(save_, records));
    ASSERT_EQ(records.size(), 3u);
    // The files were written in another order. Top.usa comes first because T has a lower code unit
    // than a, and a\z comes before a-b\c because the element a is a prefix of a-b.
    EXPECT_EQ(records[0].relativePath, L"Top.usa");
    EXPECT_EQ(records[1].relativePath, L"a\\z");
    EXPECT_EQ(records[2].relativePath, L"a-b\\c");
    EXPECT_EQ(records[1].size, 5u);
    EXPECT_EQ(records[2].size, 3u);
    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesExW((save_ + L"\\a\\z").c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(records[1].lastWriteTime,
              (uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime);
    // Ties the two ways together: the fingerprint of a folder is the fingerprint of its listed
    // records in listed order.
    EXPECT_EQ(ComputeSaveFingerprint(save_), FingerprintRecords(records));
}

TEST_F(BackupJobTest, AChangeWithinTheSameSecondStillMakesANewBackup) {
    WriteSave(L"Slot1.usa", "first");
    std::wstring first;
    ASSERT_EQ(RunSaveBackup(Job(), &first), SaveBackupOutcome::BackedUp);
    EXPECT_EQ(first, root_ + L"\\2025-06-01 12.00.10");

    // Same content, a write time 0.3 s later, and the clock still in the same second as the first backup.
    HANDLE file =
        CreateFileW((save_ + L"\\Slot1.usa").c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    FILETIME written;
    ASSERT_TRUE(GetFileTime(file, nullptr, nullptr, &written));
    // The time is joined into one 64-bit number so that the addition carries from the low half
    // into the high half.
    ULARGE_INTEGER ticks = {{written.dwLowDateTime, written.dwHighDateTime}};
    ticks.QuadPart += 3000000;
    written = {ticks.LowPart, ticks.HighPart};
    ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &written));
    CloseHandle(file);

    std::wstring second;
    ASSERT_EQ(RunSaveBackup(Job(), &second), SaveBackupOutcome::BackedUp);
    // The name for second 10 is taken by the first backup, so the job sleeps once, the clock moves
    // to 11 and that name is free.
    EXPECT_EQ(second, root_ + L"\\2025-06-01 12.00.11") << "waited for the next second";
    EXPECT_EQ(sleeps_.size(), 1u);
    EXPECT_EQ(RootFolders(), (std::vector<std::wstring>{L"2025-06-01 12.00.10", L"2025-06-01 12.00.11"}));
    // With no change since the second backup the stored fingerprint matches, so a third run makes
    // nothing.
    EXPECT_EQ(RunSaveBackup(Job()), SaveBackupOutcome::Unchanged);
}

TEST_F(BackupJobTest, AClockThatNeverMovesOnFailsWithoutTouchingTheOldBackup) {
    WriteSave(L"Slot1.usa", "first");
    ASSERT_EQ(RunSaveBackup(Job()), SaveBackupOutcome::BackedUp);
    std::string stored = Stored();
    WriteSave(L"Slot1.usa", "second, longer");
    // The name for second 10 stays taken and sleeping no longer helps. The job has to give up
    // after a limited number of waits, or this test would never end.
    clockMoves_ = false;
    EXPECT_EQ(RunSaveBackup(Job()), SaveBackupOutcome::CopyFailed);
    EXPECT_EQ(RootFolders(), std::vector<std::wstring>{L"2025-06-01 12.00.10"});
    EXPECT_EQ(folder_->ReadFile(L"Saved Games\\Quellor\\Backups\\2025-06-01 12.00.10\\Slot1.usa"), "first");
    // The old fingerprint must stay. Storing the new one without a backup would make the next run
    // report the changed save as unchanged.
    EXPECT_EQ(Stored(), stored);
}

TEST_F(BackupJobTest, ACopyThatFailsHalfWayLeavesNoPartialBackupAndKeepsTheOldOnes) {
    // Ten old backups fill the limit, so pruning too early would show as a missing folder.
    for (const std::wstring& name : Backups(10)) {
        ASSERT_TRUE(folder_->MakeFolder(L"Saved Games\\Quellor\\Backups\\" + name));
        ASSERT_TRUE(folder_->WriteFile(L"Saved Games\\Quellor\\Backups\\" + name + L"\\Slot1.usa", "old"));
    }
    std::vector<std::wstring> before = RootFolders();
    WriteSave(L"Slot1.usa", "one");
    WriteSave(L"Slot2.usa", "two");
    WriteSave(L"Sub\\Slot3.usa", "three");
    WriteSave(L"Sub\\Slot4.usa", "four");

    SaveBackupJob job = Job();
    int copies = 0;
    // Copies two files for real and then fails the way a full disk does. The TRUE makes CopyFileW
    // refuse to overwrite an existing target.
    job.copyFile = [&copies](const std::wstring& from, const std::wstring& to) {
        if (++copies > 2) {
            SetLastError(ERROR_DISK_FULL);
            return false;
        }
        return CopyFileW(from.c_str(), to.c_str(), TRUE) != 0;
    };
    EXPECT_EQ(RunSaveBackup(job), SaveBackupOutcome::CopyFailed);
    // Three calls for four files: the attempt stops at the first failure and does not go on to the
    // last file.
    EXPECT_EQ(copies, 3);
    EXPECT_EQ(RootFolders(), before) << "no partial folder, nothing pruned";
    EXPECT_EQ(Stored(), "") << "no fingerprint for a backup that was not made";

    // The next start tries again and succeeds; only then the oldest backup gives way.
    std::wstring made;
    ASSERT_EQ(RunSaveBackup(Job(), &made), SaveBackupOutcome::BackedUp);
    std::vector<std::wstring> after = RootFolders();
    ASSERT_EQ(after.size(), 10u);
    // Ten old backups and the new one make eleven, so before[0] is gone and before[1] is now the
    // oldest. The new name is from 2025 and sorts after the old ones from 2024.
    EXPECT_EQ(after.front(), before[1]);
    EXPECT_EQ(root_ + L"\\" + after.back(), made);
    EXPECT_EQ(folder_->ReadFile(L"Saved Games\\Quellor\\Backups\\" + after.back() + L"\\Sub\\Slot4.usa"), "four");
    EXPECT_EQ(Stored().size(), 8u);
}

TEST_F(BackupJobTest, ALeftOverOfAKilledCopyIsClearedAndNeverCounted) {
    ASSERT_TRUE(folder_->MakeFolder(L"Saved Games\\Quellor\\Backups\\2020-01-01 00.00.00.partial\\Sub"));
    ASSERT_TRUE(folder_->WriteFile(L"Saved Games\\Quellor\\Backups\\2020-01-01 00.00.00.partial\\Sub\\x", "x"));
    ASSERT_TRUE(folder_->MakeFolder(L"Saved Games\\Quellor\\Backups\\notes.partial"));
    WriteSave(L"Slot1.usa", "one");
    ASSERT_EQ(RunSaveBackup(Job()), SaveBackupOutcome::BackedUp);
    // Clearing left-overs needs a timestamp before .partial: the 2020 folder goes with all its
    // contents, while notes.partial may belong to the player and stays.
    EXPECT_EQ(RootFolders(), (std::vector<std::wstring>{L"2025-06-01 12.00.10", L"notes.partial"}));
}

TEST_F(BackupJobTest, NoOrEmptySaveFolderMakesNothing) {
    EXPECT_EQ(RunSaveBackup(Job()), SaveBackupOutcome::NoSaveFolder);
    ASSERT_TRUE(folder_->MakeFolder(L"Save"));
    EXPECT_EQ(RunSaveBackup(Job()), SaveBackupOutcome::EmptySaveFolder);
    EXPECT_FALSE(folder_->Exists(L"Saved Games")) << "the backup root is not even made";

    DeleteTree(save_);
    ASSERT_TRUE(folder_->WriteFile(L"Save", ""));
    EXPECT_EQ(RunSaveBackup(Job()), SaveBackupOutcome::EmptySaveFolder);
    ASSERT_TRUE(folder_->WriteFile(L"Save", "not a folder"));
    EXPECT_EQ(RunSaveBackup(Job()), SaveBackupOutcome::NoSaveFolder);
    EXPECT_FALSE(folder_->Exists(L"Saved Games"));
}

TEST_F(BackupJobTest, NoSavedGamesFolderMakesNothing) {
    WriteSave(L"Slot1.usa", "one");
    SaveBackupJob job = Job();
    // An empty path from the callback stands for a backup root that could not be found. The save
    // itself is fine here, so the outcome can come only from the root.
    job.backupRoot = [] { return std::wstring(); };
    EXPECT_EQ(RunSaveBackup(job), SaveBackupOutcome::NoBackupRoot);
}

TEST_F(BackupJobTest, AnUnreadableStoredFingerprintCountsAsNone) {
    WriteSave(L"Slot1.usa", "one");
    ASSERT_TRUE(folder_->MakeFolder(L"Saved Games\\Quellor\\Backups"));
    // Three bytes cannot be a fingerprint of eight. The run must treat this as no fingerprint,
    // make the backup and replace the file.
    ASSERT_TRUE(folder_->WriteFile(L"Saved Games\\Quellor\\Backups\\last.fingerprint", "abc"));
    ASSERT_EQ(RunSaveBackup(Job()), SaveBackupOutcome::BackedUp);
    std::string stored = Stored();
    ASSERT_EQ(stored.size(), 8u);
    uint64_t value = 0;
    // The file holds the lowest byte first, so the loop goes from the last byte to the first. The
    // cast to unsigned char keeps bytes of 0x80 and above from being sign-extended over the
    // others.
    for (int i = 7; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(stored[i]);
    EXPECT_EQ(value, ComputeSaveFingerprint(save_));
}

}  // namespace
