#include "kvxDisplayCalibrationMesh.h"

#include "kvxSmartPointer.h"

#include <mutex>

namespace kvx
{
namespace
{
struct MeshState
{
  std::mutex lock;
  TriangleMesh *mesh = nullptr;
  DataArray<Vector2> *tuv = nullptr;
  DataArray<float> *alpha = nullptr;
};

MeshState &State()
{
  static MeshState state;
  return state;
}
} // namespace

void DisplayCalibrationMesh::Set(TriangleMesh *mesh, DataArray<Vector2> *tuv,
                                 DataArray<float> *alpha)
{
  MeshState &s = State();
  std::lock_guard<std::mutex> hold(s.lock);
  SetCountedObject(s.mesh, mesh);
  SetCountedObject(s.tuv, tuv);
  SetCountedObject(s.alpha, alpha);
}

TriangleMesh *DisplayCalibrationMesh::GetMesh()
{
  std::lock_guard<std::mutex> hold(State().lock);
  return State().mesh;
}

DataArray<Vector2> *DisplayCalibrationMesh::GetTuv()
{
  std::lock_guard<std::mutex> hold(State().lock);
  return State().tuv;
}

DataArray<float> *DisplayCalibrationMesh::GetAlpha()
{
  std::lock_guard<std::mutex> hold(State().lock);
  return State().alpha;
}

void DisplayCalibrationMesh::Release()
{
  MeshState &s = State();
  std::lock_guard<std::mutex> hold(s.lock);
  ReleaseCountedObject(s.mesh);
  ReleaseCountedObject(s.tuv);
  ReleaseCountedObject(s.alpha);
}
} // namespace kvx
