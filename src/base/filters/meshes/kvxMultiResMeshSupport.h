// What the sources of kvx::MultiResMesh share: the unknown point, a
// per-point array made at its size and the log lines, which name
// .\kvxMultiResMesh whichever source of the class writes them. Internal to the
// multi-resolution mesh.
//
//   DataArray<Vector2> *points = multires::NewArray<Vector2>(n); // null when out of memory
//   kvxMultiResMeshErrorMacro(__LINE__, << "No input mesh is set");
#ifndef kvxMultiResMeshSupport_h
#define kvxMultiResMeshSupport_h

#include "kvxDataArray.h"
#include "kvxErrorCode.h"
#include "kvxLog.h"
#include "kvxSetGet.h"
#include "kvxVector2.h"

namespace kvx
{
namespace multires
{
inline Vector2 const Unknown;

template <class T> DataArray<T> *NewArray(unsigned n)
{
  DataArray<T> *a = DataArray<T>::New();
  if (!a)
  {
    return nullptr;
  }
  a->SetNumElements(n);
  if (a->Allocate() != KVX_SUCCESS)
  {
    a->Release();
    return nullptr;
  }
  return a;
}
} // namespace multires
} // namespace kvx

// Log lines of the class's sources, at `line` (__LINE__, or the number by
// which a line is known).
#define kvxMultiResMeshErrorMacro(line, x)                                                         \
  kvxLogLineAtMacro("ERROR:", ::kvx::OutputWindowError, "kvxMultiResMesh", line, x)
#define kvxMultiResMeshMessageMacro(line, x)                                                       \
  kvxLogLineAtMacro("Message:", ::kvx::OutputWindowReportMessage, "kvxMultiResMesh", line, x)

#endif
