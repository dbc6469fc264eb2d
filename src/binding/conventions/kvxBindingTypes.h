// The opaque Windows types that the generated tables take and give as cells:
// native variables the Java side owns and passes by handle. A window handle
// and a device context are both the window drawn into; the sizes are plain
// unsigned numbers.
//
//   HWND *cell = new HWND(window);   // the Java side holds the cell's handle
#ifndef kvxBindingTypes_h
#define kvxBindingTypes_h

#include "kvxWindowsDisplay.h"

using HWND = kvx::WindowHandle;
using HDC = kvx::WindowHandle;
using DWORD = unsigned long;
using UINT = unsigned int;
// A long result that a table hands back in a new cell.
using KVXLong = long;

#endif
