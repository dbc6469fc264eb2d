#include "kvxFitShapeToOverlapRegion.h"

namespace kvx
{
FitShapeToOverlapRegion::FitShapeToOverlapRegion()
    : m_OverlapImage(MonochromeImage<unsigned char>::New())
{
}

FitShapeToOverlapRegion::~FitShapeToOverlapRegion()
{
  ReleaseCountedObject(m_OverlapImage);
  for (TriangleMesh *&mesh : m_TriangleMesh)
  {
    ReleaseCountedObject(mesh);
  }
}

void FitShapeToOverlapRegion::Allocate()
{
  for (TriangleMesh *&mesh : m_TriangleMesh)
  {
    ReleaseCountedObject(mesh);
  }
  m_TriangleMesh.assign(size_t(std::max(m_NumMesh, 0)), nullptr);
  m_Allocated = true;
}

void FitShapeToOverlapRegion::SetTriangleMesh(int const &index, TriangleMesh *mesh)
{
  if (index < 0 || size_t(index) >= m_TriangleMesh.size())
  {
    kvxErrorMacro(<< "Mesh index " << index << " is outside the " << m_TriangleMesh.size()
                  << " slots");
    return;
  }
  SetCountedObject(m_TriangleMesh[size_t(index)], mesh);
}

TriangleMesh *FitShapeToOverlapRegion::GetTriangleMesh(int const &index) const
{
  if (index < 0 || size_t(index) >= m_TriangleMesh.size())
  {
    return nullptr;
  }
  return m_TriangleMesh[size_t(index)];
}

void FitShapeToOverlapRegion::PrintSelf(std::ostream &os, Indent indent) const
{
  Object::PrintSelf(os, indent);
  os << indent << "NumMesh: " << m_NumMesh << "\n";
  PrintObjectField(os, indent, "OverlapImage: ", m_OverlapImage);
  os << indent << "TriMesh:" << (m_Allocated ? " Not Null" : " NULL") << "\n";
  if (m_Allocated)
  {
    for (size_t i = 0; i < m_TriangleMesh.size(); ++i)
    {
      os << indent << i << "ArrayName[" << i << "]: " << (m_TriangleMesh[i] ? " Not Null" : " NULL")
         << "\n";
      if (m_TriangleMesh[i])
      {
        m_TriangleMesh[i]->PrintSelf(os, indent.GetNextIndent());
      }
    }
  }
}
} // namespace kvx
