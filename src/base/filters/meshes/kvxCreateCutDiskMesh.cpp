#include "kvxCreateCutDiskMesh.h"

#include "kvxCreateDiskMesh.h"
#include "kvxErrorCode.h"
#include "kvxMultiResMesh.h"

#include <algorithm>
#include <vector>

namespace kvx
{
CreateCutDiskMesh::~CreateCutDiskMesh()
{
  ReleaseCountedObject(m_Output);
  ReleaseCountedObject(m_DiskMesh);
  ReleaseCountedObject(m_Correspondences);
}

void CreateCutDiskMesh::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  PrintObjectField(os, indent, "Output ", m_Output);
}

int CreateCutDiskMesh::UpdatePass1()
{
  CreateDiskMesh *disk = CreateDiskMesh::New();
  if (!disk)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  disk->SetNumSubdivisions(m_NumSubdivisions);
  int err = disk->Update();
  if (err == KVX_SUCCESS)
  {
    SetDiskMesh(disk->GetOutput());
    CreateDiskMesh::Stretch(m_DiskMesh, m_XAxisRadius, m_YAxisRadius, 0.0f, 0.0f);
  }
  disk->Release();
  if (err != KVX_SUCCESS)
  {
    return err;
  }
  DataArray<Vector2> *points = DataArray<Vector2>::New();
  if (!points)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  points->SetNumElements(static_cast<unsigned>(m_DiskMesh->GetNumPoints()));
  err = points->Allocate();
  if (err == KVX_SUCCESS)
  {
    std::copy_n(m_DiskMesh->GetPoints(), m_DiskMesh->GetNumPoints(), points->GetDataPointer());
    SetCorrespondences(points);
  }
  points->Release();
  return err;
}

int CreateCutDiskMesh::UpdatePass2()
{
  if (!m_DiskMesh || !m_Correspondences)
  {
    kvxErrorMacro(<< "UpdatePass1 must run before UpdatePass2");
    return KVX_INVALID_PARAMETERS;
  }
  int const err = CutTheMeshAndSetOutput(m_DiskMesh, m_Correspondences);
  SetDiskMesh(nullptr);
  SetCorrespondences(nullptr);
  return err;
}

int CreateCutDiskMesh::CutTheMeshAndSetOutput(TriangleMesh *mesh,
                                              DataArray<Vector2> *correspondences)
{
  MultiResMesh *mesher = MultiResMesh::New();
  if (!mesher)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  mesher->SetNumMesh(1);
  mesher->Allocate();
  mesher->SetInput(mesh);
  mesher->SetCorrespondences(0, correspondences);
  mesher->SetCorrespondenceRange(0, m_AngleBBox);
  mesher->SetRegionSelection(1);
  mesher->SetOverlapSubdivideIncrease(1);
  mesher->SetDebugCheckIfEveryTriangleIsUsed(0);
  int err = mesher->Update();
  if (err == KVX_SUCCESS)
  {
    TriangleMesh *pruned =
        PruneTriangleMesh(mesher->GetOutputTriangleMesh(), mesher->GetTriangleNegator(0));
    if (pruned)
    {
      SetOutput(pruned);
      pruned->Release();
    }
    else
    {
      err = KVX_FAILED_TO_ALLOCATE_MEMORY;
    }
  }
  mesher->Release();
  return err;
}

TriangleMesh *CreateCutDiskMesh::PruneTriangleMesh(TriangleMesh const *mesh,
                                                   DataArray<unsigned char> const *negator)
{
  if (!mesh || !negator || !negator->GetDataPointer() ||
      static_cast<int64_t>(negator->GetNumElements()) < mesh->GetNumTriangles())
  {
    kvxErrorMacro(<< "A mesh and one negator byte per triangle are needed to prune");
    return nullptr;
  }
  std::vector<int> renumber(static_cast<size_t>(mesh->GetNumPoints()), -1);
  std::vector<int> kept;
  for (int t = 0; t < mesh->GetNumTriangles(); ++t)
  {
    if ((*negator)[t] != 0)
    {
      continue;
    }
    kept.push_back(t);
    int v[3];
    mesh->GetTriangleVerticiesInArray(t, v);
    for (int k : v)
    {
      renumber[k] = 0;
    }
  }
  int numPoints = 0;
  for (int &r : renumber)
  {
    if (r == 0)
    {
      r = numPoints++;
    }
  }
  TriangleMesh *out = TriangleMesh::New();
  if (!out)
  {
    return nullptr;
  }
  out->SetNumPoints(numPoints);
  out->SetNumTriangles(static_cast<int>(kept.size()));
  if (out->Allocate() != KVX_SUCCESS)
  {
    out->Release();
    return nullptr;
  }
  for (int i = 0; i < mesh->GetNumPoints(); ++i)
  {
    if (renumber[i] >= 0)
    {
      out->SetPoint(renumber[i]) = mesh->GetPoint(i);
    }
  }
  for (size_t k = 0; k < kept.size(); ++k)
  {
    int v[3];
    mesh->GetTriangleVerticiesInArray(kept[k], v);
    out->AddTriangle(static_cast<int>(k), renumber[v[0]], renumber[v[1]], renumber[v[2]]);
  }
  return out;
}
} // namespace kvx
