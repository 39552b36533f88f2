#pragma once
// The x87 floating-point control word around the renderer's own work. A game may run with x87 exceptions
// unmasked (it asked Direct3D 8 to keep its control word); Direct3D 9, Direct3D 11, DXGI and the presenter
// must not raise them in the game's thread.
#include <cstdint>

namespace kelvane::d3d8 {

// Direct3D 8's control word for a device created without D3DCREATE_FPU_PRESERVE: single precision, round to
// nearest, every exception masked.
constexpr uint16_t kDirect3D8ControlWord = 0x007F;

inline void SetFpuControlWord(uint16_t word) { __asm__ volatile("fldcw %0" : : "m"(word)); }

inline uint16_t FpuControlWord() {
    uint16_t word = 0;
    __asm__ volatile("fnstcw %0" : "=m"(word));
    return word;
}

// For its lifetime every x87 exception is masked (storing the environment masks them); at its end the game's
// whole x87 environment comes back as it was: control word, and status flags without any our work raised.
class SafeFpuScope {
public:
    SafeFpuScope() { __asm__ volatile("fnstenv %0" : "=m"(environment_)); }
    ~SafeFpuScope() { __asm__ volatile("fldenv %0" : : "m"(environment_)); }
    SafeFpuScope(const SafeFpuScope&) = delete;
    SafeFpuScope& operator=(const SafeFpuScope&) = delete;

private:
    struct {
        uint8_t bytes[28];
    } environment_;
};

}  // namespace kelvane::d3d8
