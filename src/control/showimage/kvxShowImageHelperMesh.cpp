#include "kvxShowImageHelperMesh.h"

#include "kvxCreateMeshWarpingRepresentation.h"
#include "kvxEmulateCameraProjectorSystemFromData.h"
#include "kvxErrorCode.h"
#include "kvxInterpolateTriLinear.h"
#include "kvxMeshInterpolateImage.h"
#include "kvxSmartPointer.h"
#include "kvxTriangleMesh.h"

#include <cmath>

namespace kvx
{
namespace
{
typedef ShowImageHelper::Picture Picture;
typedef MeshInterpolateImage<Picture, Picture, InterpolateTriLinear<Picture>> WarpFilter;

bool HaveCalibrationMesh()
{
  return CreateMeshWarpingRepresentation::m_CalibrationMesh &&
         CreateMeshWarpingRepresentation::m_Tuv && CreateMeshWarpingRepresentation::m_Alpha;
}
} // namespace

ShowImageHelperMesh::~ShowImageHelperMesh()
{
  ReleaseCountedObject(m_ScaledTuv);
}

int ShowImageHelperMesh::BeginShow()
{
  int const err = Superclass::BeginShow();
  ReleaseCountedObject(m_ScaledTuv);
  return err;
}

DataArray<Vector2> *ShowImageHelperMesh::ScaledTextureCoordinates(Picture const *picture)
{
  if (m_ScaledTuv)
  {
    return m_ScaledTuv;
  }
  DataArray<Vector2> const *tuv = CreateMeshWarpingRepresentation::m_Tuv;
  auto scaled = MakeNew<DataArray<Vector2>>();
  if (!scaled)
  {
    return nullptr;
  }
  scaled->SetNumElements(tuv->GetNumElements());
  if (scaled->Allocate() != KVX_SUCCESS)
  {
    return nullptr;
  }
  float const width = static_cast<float>(picture->GetWidth());
  float const height = static_cast<float>(picture->GetHeight());
  for (unsigned i = 0; i < tuv->GetNumElements(); ++i)
  {
    Vector2 const &uv = (*tuv)[i];
    (*scaled)[i] = Vector2(uv.Getx() * width, uv.Gety() * height);
  }
  SetCountedObject(m_ScaledTuv, scaled.Get());
  return m_ScaledTuv;
}

void ShowImageHelperMesh::DrawWireFrame(Picture *output)
{
  TriangleMesh const *mesh = CreateMeshWarpingRepresentation::m_CalibrationMesh;
  unsigned char const colour[3] = {50, 250, 50};
  auto round = [](float v) { return static_cast<int>(std::floor(v + 0.5f)); };
  for (int t = 0; t < mesh->GetNumTriangles(); ++t)
  {
    Triangle const &triangle = mesh->GetTriangle(t);
    if (!triangle.IsInitialized())
    {
      continue;
    }
    for (int e = 0; e < 3; ++e)
    {
      Vector2 const &a = *triangle.GetCorner(e);
      Vector2 const &b = *triangle.GetCorner((e + 1) % 3);
      output->DrawLine(colour, round(a.Getx()), round(a.Gety()), round(b.Getx()), round(b.Gety()));
    }
  }
}

int ShowImageHelperMesh::Warp(Picture *picture, int const &left, int const &top, int const &width,
                              int const &height, Picture *&output)
{
  output = nullptr;
  if (!HaveCalibrationMesh() || !picture)
  {
    kvxErrorMacro(<< "No calibration mesh to warp the picture through.");
    return KVX_FAILURE;
  }
  DataArray<Vector2> *scaled = ScaledTextureCoordinates(picture);
  auto filter = MakeNew<WarpFilter>();
  if (!scaled || !filter)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  filter->SetInput(picture);
  filter->SetTriMesh(CreateMeshWarpingRepresentation::m_CalibrationMesh);
  filter->SetCorrespondences(scaled);
  filter->SetAlpha(CreateMeshWarpingRepresentation::m_Alpha);
  filter->SetOutputOriginX(left);
  filter->SetOutputOriginY(top);
  if (int const err = filter->SetOutputImageSize(width, height))
  {
    return err;
  }
  filter->Update();
  output = filter->GetOutput();
  output->Register();
  return KVX_SUCCESS;
}

int ShowImageHelperMesh::ShowImageOnMonitor(int const &k, Picture *picture)
{
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  if (m_Display)
  {
    m_Display->GetGlobalMonitorCoordinates(k, left, top, right, bottom);
  }
  Picture *output = nullptr;
  if (int const err = Warp(picture, left, top, right - left, bottom - top, output))
  {
    return err;
  }
  auto held = SmartPointer<Picture>::Take(output);
  if (m_WireFrameMode)
  {
    kvxErrorMacro(<< "Hack -- did not account for offsets here!");
    DrawWireFrame(output);
  }
  if (m_Display)
  {
    m_Display->PushBytes(k, left, top, right, bottom, output->GetDataPointer());
  }
  if (m_EmulateResults)
  {
    EmulateCameraProjectorSystemFromData::EmulateResultsPushBytes(k, output);
  }
  return KVX_SUCCESS;
}

void ShowImageHelperMesh::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  PrintPointerField(os, indent, "ScaledTextureCoordinates:", m_ScaledTuv);
}
} // namespace kvx
