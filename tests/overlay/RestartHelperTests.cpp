// The restart helper's command line, read back by an independent reader of PowerShell's single-quoted strings.
#include <gtest/gtest.h>

#include "PowerShellLiteral.h"
#include "renderer/RestartHelper.h"

using namespace kelvane::d3d8;
using namespace kelvane::test;

namespace {

// A quote is doubled as itself, so U+2018 becomes two U+2018 and not a plain pair. Counting the
// outer pair, a lone quote gives four in a row and a''b holds four between its letters. Other
// characters pass unchanged, since PowerShell expands nothing inside single quotes.
TEST(QuotePowerShellLiteral, DoublesEveryKindOfSingleQuote) {
    struct Case {
        const wchar_t* text;
        const wchar_t* quoted;
    };
    const Case cases[] = {
        {L"", L"''"},
        {L"C:\\Games\\Varn\\Varn.exe", L"'C:\\Games\\Varn\\Varn.exe'"},
        {L"C:\\Game's Files\\x.exe", L"'C:\\Game''s Files\\x.exe'"},
        {L"a''b", L"'a''''b'"},
        {L"'", L"''''"},
        {L"\u2018left\u2019right\u201Alow\u201Breversed",
         L"'\u2018\u2018left\u2019\u2019right\u201A\u201Alow\u201B\u201Breversed'"},
        {L"$env:x; [y] \"z\"", L"'$env:x; [y] \"z\"'"},
    };
    for (const Case& c : cases) EXPECT_EQ(QuotePowerShellLiteral(c.text), c.quoted);
}

TEST(RestartCommandLine, PathsReachStartProcessLiterallyThroughQuotingAndWildcards) {
    const std::wstring shell = L"C:\\windows\\system32\\WindowsPowerShell\\v1.0\\powershell.exe";
    // The reader takes the first "-FilePath " or "-WorkingDirectory " it finds, so a folder added
    // here must not contain either text.
    const std::wstring folders[] = {
        L"C:\\Games\\Varn",
        L"C:\\Game's Files",
        L"C:\\Games\\Varn [1.1]",
        L"C:\\Games\\Varn ]1.1[",
        L"D:\\Spiele\\Varn*Gold?",
        L"D:\\Back`tick\\``[`]",
        L"D:\\Spiele\\Varn \u2019Gold\u2019 [1.1] $x; Start-Process calc",
        L"E:\\\u2018\u201A\u201B''\u2019 $env:TEMP $(calc) [a-z]*?",
        L"C:\\Gr\u00FC\u00DFe\\\u65E5\u672C",
    };
    for (const std::wstring& folder : folders) {
        const std::wstring exe = folder + L"\\Varn.exe";
        const std::wstring line = BuildRestartCommandLine(shell, 4660, exe, folder);
        // rfind with position 0 can match only at the start, so a result of 0 means the line
        // begins with this text.
        ASSERT_EQ(line.rfind(L"\"" + shell + L"\" -NoProfile -NonInteractive -WindowStyle Hidden -Command \"", 0), 0u)
            << line.c_str();
        const std::optional<std::wstring> command = CommandArgument(line);
        ASSERT_TRUE(command.has_value());
        // The wait gives up after 30 seconds and its errors are silenced, so the start still
        // follows when process 4660 is already gone or does not exit in time.
        EXPECT_EQ(command->rfind(L"Wait-Process -Id 4660 -Timeout 30 -ErrorAction SilentlyContinue; "
                                 L"Start-Process -FilePath ",
                                 0),
                  0u);
        // Reading undoes the quoting first and the wildcard escapes second. For Varn [1.1] the
        // literal holds Varn `[1.1`], and the matcher drops the backticks.
        EXPECT_EQ(StartProcessPath(*command, L"-FilePath"), exe) << line.c_str();
        EXPECT_EQ(StartProcessPath(*command, L"-WorkingDirectory"), folder) << line.c_str();
        // Both statements and nothing after the working directory's literal.
        const std::wstring tail = QuotePowerShellLiteral(EscapePowerShellWildcards(folder));
        // This expectation uses the helper's own functions, so it shows only where the command
        // ends; the two checks above test the escaping independently.
        EXPECT_EQ(command->substr(command->size() - tail.size()), tail);
    }
}

// Without this, the round trip above could pass even if the helper left wildcards unescaped.
TEST(RestartCommandLine, TheWildcardReaderRejectsAPatternThatIsNotEscaped) {
    // Unescaped, each of these would be matched as a pattern rather than named.
    for (const wchar_t* pattern : {L"C:\\Varn [1.1]", L"C:\\Varn*", L"C:\\Varn?", L"C:\\Varn]", L"C:\\Varn`"})
        EXPECT_EQ(LiteralWildcardPath(pattern), std::nullopt) << pattern;
    EXPECT_EQ(LiteralWildcardPath(L"C:\\Varn `[1.1`] ``"), std::optional<std::wstring>(L"C:\\Varn [1.1] `"));
}

TEST(RestartCommandLine, TheReaderRejectsAQuoteThatIsNotDoubled) {
    // The reader must see a literal cut short when only the plain quote is doubled.
    const std::wstring wrong = L"-FilePath 'D:\\Varn \u2019Gold\\Varn.exe' -WorkingDirectory 'D:\\x'";
    // The literal closes at U+2019 because G follows it, and G is not a blank, so no value is
    // returned.
    EXPECT_NE(ParameterLiteral(wrong, L"-FilePath"), std::optional<std::wstring>(L"D:\\Varn \u2019Gold\\Varn.exe"));
}

TEST(RestartCommandLine, PowerShellIsTheSystemsOwnByAbsolutePath) {
    const std::wstring path = SystemPowerShellPath();
    wchar_t system[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    ASSERT_GT(length, 0u);
    // The returned length excludes the terminating null.
    EXPECT_EQ(path, std::wstring(system, length) + L"\\WindowsPowerShell\\v1.0\\powershell.exe");
    ASSERT_GE(path.size(), 3u);
    EXPECT_EQ(path.substr(1, 2), L":\\");
}

}  // namespace
