#pragma once
// A screenshot of the virtual display for host programs, through the X tools of the machine Wine runs on (the
// system's own screen functions do not see what the swap chains present).
#include <vector>

namespace kelvane::test {

// Rows of RGB bytes of the whole screen; false when the tools failed.
bool Screenshot(std::vector<unsigned char>& rgb, int& width, int& height);

}  // namespace kelvane::test
