// Runs one converter on tokens given on the command line, with the renderer's log open, so a test can read
// the log line that a refused input leaves:
//   ConversionLogProbe declaration|count|vertex TOKEN...   (tokens in hex)
// Exit code: 1 when the converter accepted the input, 0 when it refused it, 2 for a bad command line.
#include <windows.h>

#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "renderer/DeclarationConversion.h"
#include "renderer/VertexShaderConversion.h"
#include "shared/Log.h"

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    std::vector<uint32_t> tokens;
    for (int i = 2; i < argc; ++i) tokens.push_back(static_cast<uint32_t>(std::wcstoul(argv[i], nullptr, 16)));

    kelvane::OpenLog(L"renderer");
    using namespace kelvane::d3d8;
    const std::wstring what = argv[1];
    if (what == L"declaration") {
        VertexShaderRecord record;
        return ConvertDeclaration(tokens.data(), tokens.size(), record) ? 1 : 0;
    }
    if (what == L"count") return CountShaderTokens(tokens.data(), tokens.size()) ? 1 : 0;
    if (what == L"vertex") {
        std::vector<uint32_t> output;
        return ConvertVertexShader(tokens.data(), tokens.size(), 0, false, output) ? 1 : 0;
    }
    return 2;
}
