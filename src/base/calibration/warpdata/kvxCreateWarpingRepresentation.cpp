#include "kvxCreateWarpingRepresentation.h"

#include "kvxConnectivityGraphMxN.h"
#include "kvxDisplay.h"
#include "kvxProjectorCalibrationData.h"
#include "kvxScreenRegion.h"
#include "kvxTriangleMesh.h"

#include <new>
#include <string>

namespace kvx
{
namespace
{
template <class T> T **NewEntries(int n)
{
  T **entries = new (std::nothrow) T *[n];
  if (entries)
  {
    for (int i = 0; i < n; ++i)
    {
      entries[i] = nullptr;
    }
  }
  return entries;
}

template <class T> void FreeEntries(T **&entries, int n)
{
  if (!entries)
  {
    return;
  }
  for (int i = 0; i < n; ++i)
  {
    ReleaseCountedObject(entries[i]);
  }
  delete[] entries;
  entries = nullptr;
}

template <class T>
void PrintEntries(std::ostream &os, Indent indent, char const *title, char const *name,
                  T *const *entries, int n)
{
  os << indent << title << "\n";
  for (int i = 0; entries && i < n; ++i)
  {
    std::string const label = std::to_string(i) + name + "[" + std::to_string(i) + "]: ";
    PrintPointerField(os, indent.GetNextIndent(), label.c_str(), entries[i]);
  }
}
} // namespace

CreateWarpingRepresentation::~CreateWarpingRepresentation()
{
  ReleasePerProjectorInputs();
  ReleaseCountedObject(m_TextureMapTriMesh);
  ReleaseCountedObject(m_Display);
  ReleaseCountedObject(m_ScreenRegion);
  ReleaseCountedObject(m_ConnectivityGraph);
}

void CreateWarpingRepresentation::SetTextureMapTriMesh(TriangleMesh *value)
{
  SetCountedObject(m_TextureMapTriMesh, value);
}

void CreateWarpingRepresentation::SetDisplay(Display *value)
{
  SetCountedObject(m_Display, value);
}

void CreateWarpingRepresentation::SetScreenRegion(ScreenRegion *value)
{
  SetCountedObject(m_ScreenRegion, value);
}

void CreateWarpingRepresentation::SetConnectivityGraph(ConnectivityGraphMxN *value)
{
  SetCountedObject(m_ConnectivityGraph, value);
}

void CreateWarpingRepresentation::ReleasePerProjectorInputs()
{
  FreeEntries(m_InputSpaceCorrespondences, m_AllocatedCount);
  FreeEntries(m_TriangleNegator, m_AllocatedCount);
  FreeEntries(m_TriangleMeshAlphas, m_AllocatedCount);
  FreeEntries(m_ProjectorCalibrationData, m_AllocatedCount);
  m_AllocatedCount = 0;
}

void CreateWarpingRepresentation::Allocate()
{
  ReleasePerProjectorInputs();
  int const n = m_NumInputTriangleMesh > 0 ? m_NumInputTriangleMesh : 0;
  m_InputSpaceCorrespondences = NewEntries<DataArray<Vector2>>(n);
  m_TriangleNegator = NewEntries<DataArray<unsigned char>>(n);
  m_TriangleMeshAlphas = NewEntries<DataArray<float>>(n);
  m_ProjectorCalibrationData = NewEntries<ProjectorCalibrationData>(n);
  if (m_InputSpaceCorrespondences && m_TriangleNegator && m_TriangleMeshAlphas &&
      m_ProjectorCalibrationData)
  {
    m_AllocatedCount = n;
  }
  else
  {
    // Out of memory: no entries rather than a partial set.
    delete[] m_InputSpaceCorrespondences;
    delete[] m_TriangleNegator;
    delete[] m_TriangleMeshAlphas;
    delete[] m_ProjectorCalibrationData;
    m_InputSpaceCorrespondences = nullptr;
    m_TriangleNegator = nullptr;
    m_TriangleMeshAlphas = nullptr;
    m_ProjectorCalibrationData = nullptr;
  }
}

void CreateWarpingRepresentation::SetInputSpaceCorrespondences(int const &i,
                                                               DataArray<Vector2> *points)
{
  SetCountedObject(m_InputSpaceCorrespondences[i], points);
}

DataArray<Vector2> *CreateWarpingRepresentation::GetInputSpaceCorrespondences(int const &i) const
{
  return m_InputSpaceCorrespondences[i];
}

void CreateWarpingRepresentation::SetTriangleNegator(int const &i,
                                                     DataArray<unsigned char> *negator)
{
  SetCountedObject(m_TriangleNegator[i], negator);
}

DataArray<unsigned char> *CreateWarpingRepresentation::GetTriangleNegator(int const &i) const
{
  return m_TriangleNegator[i];
}

void CreateWarpingRepresentation::SetTriangleMeshAlphas(int const &i, DataArray<float> *alphas)
{
  SetCountedObject(m_TriangleMeshAlphas[i], alphas);
}

DataArray<float> *CreateWarpingRepresentation::GetTriangleMeshAlphas(int const &i) const
{
  return m_TriangleMeshAlphas[i];
}

void CreateWarpingRepresentation::SetProjectorCalibrationData(int const &i,
                                                              ProjectorCalibrationData *data)
{
  SetCountedObject(m_ProjectorCalibrationData[i], data);
}

ProjectorCalibrationData *
CreateWarpingRepresentation::GetProjectorCalibrationData(int const &i) const
{
  return m_ProjectorCalibrationData[i];
}

void CreateWarpingRepresentation::SetDisplaySignalResolutionAndOverlap(int const &width,
                                                                       int const &height,
                                                                       int const &xOverlap,
                                                                       int const &yOverlap)
{
  m_DisplaySignalWidth = width;
  m_DisplaySignalHeight = height;
  m_DisplaySignalXOverlap = xOverlap;
  m_DisplaySignalYOverlap = yOverlap;
}

void CreateWarpingRepresentation::GetDisplaySignalResolutionAndOverlap(int &width, int &height,
                                                                       int &xOverlap,
                                                                       int &yOverlap) const
{
  width = m_DisplaySignalWidth;
  height = m_DisplaySignalHeight;
  xOverlap = m_DisplaySignalXOverlap;
  yOverlap = m_DisplaySignalYOverlap;
}

void CreateWarpingRepresentation::ResetInputs()
{
  ReleasePerProjectorInputs();
  ReleaseCountedObject(m_TextureMapTriMesh);
  ReleaseCountedObject(m_Display);
  ReleaseCountedObject(m_ScreenRegion);
}

void CreateWarpingRepresentation::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  os << indent << "UseFrustumView: " << m_UseFrustumView << "\n";
  os << indent << "NumInputTriangleMesh: " << m_NumInputTriangleMesh << "\n";
  PrintObjectField(os, indent, "TriMesh: ", m_TextureMapTriMesh);
  PrintObjectField(os, indent, "Display: ", m_Display);
  PrintEntries(os, indent, "TriNegate: ", "TriNegate", m_TriangleNegator, m_AllocatedCount);
  PrintEntries(os, indent, "TriData: ", "TriData", m_InputSpaceCorrespondences, m_AllocatedCount);
  PrintEntries(os, indent, "Alpha:", "Alpha", m_TriangleMeshAlphas, m_AllocatedCount);
  PrintEntries(os, indent, "ProjectorCalibrationData:", "ProjectorCalibrationData",
               m_ProjectorCalibrationData, m_AllocatedCount);
}
} // namespace kvx
