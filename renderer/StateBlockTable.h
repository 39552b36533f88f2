#pragma once
// The state blocks the game made. The game names a block by a 32-bit token (the block's address); a token is
// used only when it names a block of this table, so a deleted or made-up token is refused instead of being
// taken for a pointer.
#include <unordered_set>

#include "D3D8Interfaces.h"

namespace kelvane::d3d8 {

class StateBlockTable {
public:
    StateBlockTable() = default;
    ~StateBlockTable();
    StateBlockTable(const StateBlockTable&) = delete;
    StateBlockTable& operator=(const StateBlockTable&) = delete;

    // Takes over the reference on the block and returns its token.
    DWORD Add(IDirect3DStateBlock9* block);
    // The block of a token of this table, or null.
    IDirect3DStateBlock9* Find(DWORD token) const;
    // Releases the block; false when the token names none.
    bool Remove(DWORD token);

private:
    std::unordered_set<DWORD> tokens_;
};

}  // namespace kelvane::d3d8
