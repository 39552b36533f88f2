/*
 * Holds a set of live block tokens and turns a token into a pointer only after finding it there;
 * the table owns one reference per token until Remove or the destructor gives it back.
 */
#include "StateBlockTable.h"

namespace kelvane::d3d8 {

namespace {
IDirect3DStateBlock9* BlockOf(DWORD token) {
    return reinterpret_cast<IDirect3DStateBlock9*>(static_cast<uintptr_t>(token));
}
}  // namespace

StateBlockTable::~StateBlockTable() {
    // Blocks the game never deleted would otherwise keep the Direct3D 9 device alive.
    for (DWORD token : tokens_) BlockOf(token)->Release();
}

DWORD StateBlockTable::Add(IDirect3DStateBlock9* block) {
    static_assert(sizeof(void*) == sizeof(DWORD), "tokens are addresses of a 32-bit process");
    const DWORD token = static_cast<DWORD>(reinterpret_cast<uintptr_t>(block));
    tokens_.insert(token);
    return token;
}

IDirect3DStateBlock9* StateBlockTable::Find(DWORD token) const {
    if (token == 0 || !tokens_.count(token)) return nullptr;
    return BlockOf(token);
}

bool StateBlockTable::Remove(DWORD token) {
    // Erasing first means a second Remove of the same token returns false instead of releasing the
    // block twice.
    if (token == 0 || tokens_.erase(token) == 0) return false;
    BlockOf(token)->Release();
    return true;
}

}  // namespace kelvane::d3d8
