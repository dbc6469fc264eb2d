#include "kvxSmoothBase.h"

#include <cmath>

namespace kvx
{
SmoothBase::~SmoothBase()
{
  ReleaseCountedObject(m_MeasurementGrid);
  ReleaseCountedObject(m_Correspondences);
  ReleaseCountedObject(m_Weights);
}

void SmoothBase::DepictCorrespondences(DataArray<Vector2> *points, Data2D<unsigned char, 3> *image,
                                       unsigned char const *colour)
{
  if (!points || !image || !colour || !image->GetDataPointer() || !points->GetDataPointer() ||
      image->GetWidth() <= 0 || image->GetHeight() <= 0)
  {
    kvxErrorMacro(<< "Nothing to depict: points, image or colour missing");
    return;
  }
  for (unsigned int k = 0; k < points->GetNumElements(); ++k)
  {
    Vector2 const &p = (*points)[k];
    // Truncation toward zero; points far outside land on the border.
    double const fx = std::trunc(static_cast<double>(p.Getx()));
    double const fy = std::trunc(static_cast<double>(p.Gety()));
    int x = fx < 0.0 ? 0 : (fx >= image->GetWidth() ? image->GetWidth() - 1 : static_cast<int>(fx));
    int y =
        fy < 0.0 ? 0 : (fy >= image->GetHeight() ? image->GetHeight() - 1 : static_cast<int>(fy));
    if (std::isnan(fx))
    {
      x = 0;
    }
    if (std::isnan(fy))
    {
      y = 0;
    }
    unsigned char *pixel =
        image->GetDataPointer() + (static_cast<size_t>(y) * image->GetWidth() + x) * 3;
    pixel[0] = colour[0];
    pixel[1] = colour[1];
    pixel[2] = colour[2];
  }
}

void SmoothBase::DepictOutput(Data2D<unsigned char, 3> *image, unsigned char const *colour) const
{
  DepictCorrespondences(m_Correspondences, image, colour);
}

void SmoothBase::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  PrintObjectField(os, indent, "MeasurementGrid ", m_MeasurementGrid);
  PrintObjectField(os, indent, "Correspondences ", m_Correspondences);
  PrintObjectField(os, indent, "Weights ", m_Weights);
}

bool SmoothBase::CheckInputs(int minimumNodes, bool needWeights) const
{
  if (!m_MeasurementGrid || !m_Correspondences || !m_Correspondences->GetDataPointer() ||
      (needWeights && (!m_Weights || !m_Weights->GetDataPointer())))
  {
    kvxErrorMacro(<< "Measurement grid, correspondences or weights not set");
    return false;
  }
  int const nx = m_MeasurementGrid->GetNumx();
  int const ny = m_MeasurementGrid->GetNumy();
  if (nx < minimumNodes || ny < minimumNodes)
  {
    kvxErrorMacro(<< "Grid of " << nx << " by " << ny << " nodes is too small to smooth");
    return false;
  }
  unsigned long const n = static_cast<unsigned long>(nx) * static_cast<unsigned long>(ny);
  if (m_Correspondences->GetNumElements() < n || (needWeights && m_Weights->GetNumElements() < n))
  {
    kvxErrorMacro(<< "Correspondences or weights shorter than the " << nx << " by " << ny
                  << " grid");
    return false;
  }
  return true;
}
} // namespace kvx
