#include "kvxFitRectangleToOverlapRegion.h"

#include "kvxCreateIntersectionImage.h"
#include "kvxCreateUnionImage.h"
#include "kvxFindBiggestRectangle.h"
#include "kvxSmartPointer.h"

namespace kvx
{
void FitRectangleToOverlapRegion::Update()
{
  using Mask = MonochromeImage<unsigned char>;
  Mask *image = m_OverlapImage;
  if (!image->GetDataPointer() || image->GetWidth() <= 0 || image->GetHeight() <= 0)
  {
    kvxErrorMacro(<< "The overlap image has no pixels");
    return;
  }
  for (size_t i = 0; i < m_TriangleMesh.size(); ++i)
  {
    if (!m_TriangleMesh[i])
    {
      kvxErrorMacro(<< "No mesh for projector " << i);
      return;
    }
  }
  SmartPointer<CreateImageFromMesh<Mask>> painter;
  if (m_RegionSelection)
  {
    painter = SmartPointer<CreateImageFromMesh<Mask>>::Take(CreateIntersectionImage<Mask>::New());
  }
  else
  {
    painter = SmartPointer<CreateImageFromMesh<Mask>>::Take(CreateUnionImage<Mask>::New());
  }
  painter->SetOutputImage(image);
  painter->SetEpsilon(0.02f);
  painter->SetResetImage(1);
  for (TriangleMesh *mesh : m_TriangleMesh)
  {
    painter->SetTriangleMesh(mesh);
    painter->Update();
    painter->SetResetImage(0);
  }

  auto finder = MakeNew<FindBiggestRectangle>();
  finder->SetInput(image);
  finder->SetRatio(m_Ratio);
  finder->Update();
  m_x0 = finder->Getx0();
  m_y0 = finder->Gety0();
  m_x1 = finder->Getx1();
  m_y1 = finder->Gety1();
}

void FitRectangleToOverlapRegion::PrintSelf(std::ostream &os, Indent indent) const
{
  FitShapeToOverlapRegion::PrintSelf(os, indent);
  os << indent << "(x0,y0), (x1,y1): "
     << "(" << m_x0 << "," << m_y0 << ") , "
     << "(" << m_x1 << "," << m_y1 << ") , "
     << "\n";
  os << indent << "Ratio: " << m_Ratio << "\n";
  os << indent << "RegionSelect: " << m_RegionSelection << "\n";
}
} // namespace kvx
