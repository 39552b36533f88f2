/* Force-included into every Wine conformance test source: the few macros Wine's own headers provide that
   MinGW's do not, and the marker that lets the runner give each failure to the test function it came from. */
#ifndef KELVANE_WINE_TEST_SHIM_H
#define KELVANE_WINE_TEST_SHIM_H

#ifndef DECLSPEC_EXPORT
#define DECLSPEC_EXPORT __declspec(dllexport)
#endif
#ifndef __WINE_ALLOC_SIZE
#define __WINE_ALLOC_SIZE(...)
#endif
#ifndef __WINE_MALLOC
#define __WINE_MALLOC
#endif
#ifndef __WINE_DEALLOC
#define __WINE_DEALLOC(...)
#endif
/* Wine's dinput.h, built as Wine builds its own sources (no A/W alias types). */
#ifndef DECL_WINELIB_TYPE_AW
#define DECL_WINELIB_TYPE_AW(type)
#endif

/* Used in place of each call in a test file's START_TEST (the call text itself stays on the same line, so line
   numbers in failure messages are those of the original file). The runner reads these lines back. */
void kelvane_begin(const char* name);
#define KELVANE_BEGIN(name) kelvane_begin(name)
#define KELVANE_SKIPPED(name) printf("kelvane-conformance: not run %s\n", name)

#endif
