/*
 * Creates a device and its render target before each test and releases them afterwards, so no
 * device state passes from one test to the next. A derived test clears the target, draws through
 * device_, reads single pixels back with Pixel and compares them with NearColour, which allows for
 * rounding. SetUp must have succeeded before the other members are used, since they call the
 * device unchecked.
 */
#pragma once

// A Direct3D 9Ex device on a hidden window, drawing into a 64 x 64 render target that tests read back.

#include <gtest/gtest.h>

#include <windows.h>
#include <d3d9.h>
#include "renderer/ComPtr.h"

#include <cstdint>

namespace shaderconv {

using kelvane::d3d8::ComPtr;

class Device9Fixture : public testing::Test {
protected:
    static constexpr UINT kSize = 64;

    // Each assertion leaves SetUp at the first failure, and GoogleTest then skips the test body
    // but still calls TearDown. A machine without a hardware device fails here.
    void SetUp() override {
        ASSERT_HRESULT_SUCCEEDED(Direct3DCreate9Ex(D3D_SDK_VERSION, d3d_.Put()));
        window_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, kSize, kSize, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
        D3DPRESENT_PARAMETERS parameters{};
        parameters.BackBufferWidth = kSize;
        parameters.BackBufferHeight = kSize;
        parameters.BackBufferFormat = D3DFMT_A8R8G8B8;
        parameters.BackBufferCount = 1;
        parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
        parameters.hDeviceWindow = window_;
        parameters.Windowed = TRUE;
        ASSERT_HRESULT_SUCCEEDED(d3d_->CreateDeviceEx(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window_,
                                                      D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters, nullptr,
                                                      device_.Put()));
        ASSERT_HRESULT_SUCCEEDED(device_->CreateRenderTarget(kSize, kSize, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0,
                                                             FALSE, target_.Put(), nullptr));
        ASSERT_HRESULT_SUCCEEDED(device_->SetRenderTarget(0, target_.Get()));
        // With depth test, culling and lighting off, neither the depth nor the winding of a test's
        // triangles can hide them.
        device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    }

    // Releases in reverse order of creation, with the window last because the device was created
    // on it. The handle is still null if SetUp stopped early.
    void TearDown() override {
        target_.Reset();
        device_.Reset();
        d3d_.Reset();
        if (window_) DestroyWindow(window_);
    }

    void Clear(D3DCOLOR colour) { device_->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0); }

    // The render target's pixel (x, y) as 0xAARRGGBB, or 0xDEADBEEF when it cannot be read.
    uint32_t Pixel(UINT x, UINT y) {
        ComPtr<IDirect3DSurface9> copy;
        // The target was created as not lockable, so its contents go through a system memory
        // surface, which GetRenderTargetData requires to have the same size and format.
        if (FAILED(device_->CreateOffscreenPlainSurface(kSize, kSize, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, copy.Put(),
                                                        nullptr)) ||
            FAILED(device_->GetRenderTargetData(target_.Get(), copy.Get())))
            return 0xDEADBEEF;
        D3DLOCKED_RECT locked;
        if (FAILED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) return 0xDEADBEEF;
        // Pitch is the row length in bytes and may exceed 64 * 4, so rows are stepped by Pitch / 4
        // pixels rather than by kSize.
        const uint32_t value = static_cast<const uint32_t*>(locked.pBits)[y * (locked.Pitch / 4) + x];
        copy->UnlockRect();
        return value;
    }

    ComPtr<IDirect3D9Ex> d3d_;
    ComPtr<IDirect3DDevice9Ex> device_;
    ComPtr<IDirect3DSurface9> target_;
    HWND window_ = nullptr;
};

// Colours equal within a small tolerance per channel (rasterisers round differently).
inline testing::AssertionResult NearColour(uint32_t actual, uint32_t expected, int tolerance = 3) {
    // Shifts 0, 8 and 16 compare blue, green and red; alpha is ignored. At the default tolerance
    // 0x80 matches 0x83 but not 0x84.
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = (actual >> shift) & 0xFF, e = (expected >> shift) & 0xFF;
        if (a - e > tolerance || e - a > tolerance) {
            char text[64];
            std::snprintf(text, sizeof text, "0x%08x is not near 0x%08x", static_cast<unsigned>(actual),
                          static_cast<unsigned>(expected));
            return testing::AssertionFailure() << text;
        }
    }
    return testing::AssertionSuccess();
}

}  // namespace shaderconv
