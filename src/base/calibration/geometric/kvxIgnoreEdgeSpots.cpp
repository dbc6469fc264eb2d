#include "kvxIgnoreEdgeSpots.h"

#include "kvxErrorCode.h"

#include <vector>

namespace kvx
{
IgnoreEdgeSpots::~IgnoreEdgeSpots()
{
  ReleaseCountedObject(m_BrightImage);
  ReleaseCountedObject(m_LabelImage);
  delete m_OutputRegions;
}

int IgnoreEdgeSpots::Update()
{
  if (!m_LabelImage || !m_InputRegions)
  {
    kvxErrorMacro(<< "Label image and regions are both needed");
    return KVX_INVALID_PARAMETERS;
  }
  int const width = m_LabelImage->GetWidth();
  int const height = m_LabelImage->GetHeight();
  int64_t const n = int64_t(width) * height;
  unsigned short const *l = m_LabelImage->GetDataPointer();
  // Without a bright image only the picture border counts.
  unsigned char const *m = m_BrightImage ? m_BrightImage->GetDataPointer() : nullptr;
  if ((m_BrightImage && (m_BrightImage->GetWidth() != width ||
                         m_BrightImage->GetHeight() != height || (n > 0 && !m))) ||
      (n > 0 && !l))
  {
    kvxErrorMacro(<< "Bright image does not match the labels of " << width << " x " << height);
    return KVX_INVALID_PARAMETERS;
  }
  int const count = m_InputRegions->GetNumElements();
  // Labels are 1 .. count; a flag per label is the set.
  std::vector<unsigned char> drop(size_t(count) + 1, 0);
  auto outside = [&](int x, int y)
  { return x >= 0 && y >= 0 && x < width && y < height && m[int64_t(y) * width + x] == 0; };
  for (int y = 0; y < height; ++y)
  {
    int64_t const row = int64_t(y) * width;
    bool const edgeRow = y == 0 || y == height - 1;
    for (int x = 0; x < width; ++x)
    {
      unsigned const label = l[row + x];
      if (label == 0 || label > unsigned(count) || drop[label])
      {
        continue;
      }
      bool border = edgeRow || x == 0 || x == width - 1;
      if (!border && m && m[row + x] != 0)
      {
        for (int dy = -1; dy <= 1 && !border; ++dy)
        {
          for (int dx = -1; dx <= 1; ++dx)
          {
            if ((dx || dy) && outside(x + dx, y + dy))
            {
              border = true;
              break;
            }
          }
        }
      }
      if (border)
      {
        drop[label] = 1;
      }
    }
  }
  delete m_OutputRegions;
  m_OutputRegions = new Stack<ConnectedRegion>(count > 0 ? count : 1);
  for (int i = 0; i < count; ++i)
  {
    ConnectedRegion const &r = (*m_InputRegions)[i];
    if (r.Label > count || !drop[r.Label])
    {
      m_OutputRegions->Push(r);
    }
  }
  return 0;
}

void IgnoreEdgeSpots::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  PrintPointerField(os, indent, "LabelImage", m_LabelImage);
  PrintPointerField(os, indent, "BrightImage", m_BrightImage);
  PrintPointerField(os, indent, "InputRegions: ", m_InputRegions);
  if (m_InputRegions)
  {
    os << indent << "Number of Regions: " << m_InputRegions->GetNumElements() << "\n";
  }
  PrintPointerField(os, indent, "OutputRegions: ", m_OutputRegions);
  if (m_OutputRegions)
  {
    os << indent << "Number of Regions: " << m_OutputRegions->GetNumElements() << "\n";
  }
}
} // namespace kvx
