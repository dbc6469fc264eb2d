/* The handle's layout as a C compiler sees it, for comparison with C++. */
#include "kvxSoftmergeSDK.h"

#include <stddef.h>

size_t kvxSoftmergeHandleLayoutFromC(int i)
{
  size_t const layout[] = {sizeof(SoftmergeSDK_RuntimeHandle),
                           offsetof(SoftmergeSDK_RuntimeHandle, m_Frustum),
                           offsetof(SoftmergeSDK_RuntimeHandle, m_Anisotropy),
                           offsetof(SoftmergeSDK_RuntimeHandle, m_Version),
                           offsetof(SoftmergeSDK_RuntimeHandle, m_NativeYResolution2),
                           offsetof(SoftmergeSDK_RuntimeHandle, m_RuntimeState),
                           sizeof(SoftmergeSDK_Frustum)};
  return i >= 0 && i < (int)(sizeof(layout) / sizeof(layout[0])) ? layout[i] : 0;
}
