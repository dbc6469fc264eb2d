#include "kvxUndoCameraWarping.h"

#include "kvxErrorCode.h"

namespace kvx
{
namespace
{
// Applies `move` to every set point of the array.
template <class Move> void MoveSetPoints(DataArray<Vector2> *points, Move move)
{
  if (!points || !points->GetDataPointer())
  {
    return;
  }
  for (unsigned i = 0; i < points->GetNumElements(); ++i)
  {
    Vector2 &p = (*points)[i];
    if (p.IsInitialized())
    {
      move(p);
    }
  }
}
} // namespace

UndoCameraWarping::~UndoCameraWarping()
{
  ReleaseCountedObject(m_RadialWarp);
  ReleaseCountedObject(m_KeystoneWarp);
  ReleaseCountedObject(m_Points);
}

int UndoCameraWarping::Update()
{
  return m_UndoCameraWarping ? this->Undo() : this->Redo();
}

int UndoCameraWarping::Undo()
{
  if (m_RadialWarp && m_RadialWarp->IsInitialized())
  {
    MoveSetPoints(m_Points, [this](Vector2 &p) { m_RadialWarp->Invert(Vector2(p), p); });
  }
  if (m_KeystoneWarp)
  {
    // A point whose ray never meets the plane keeps its value.
    MoveSetPoints(m_Points,
                  [this](Vector2 &p)
                  {
                    double x = 0.0;
                    double y = 0.0;
                    if (m_KeystoneWarp->Invert(static_cast<double>(p.Getx()),
                                               static_cast<double>(p.Gety()), x, y) == KVX_SUCCESS)
                    {
                      p = Vector2(static_cast<float>(x), static_cast<float>(y));
                    }
                  });
  }
  return KVX_SUCCESS;
}

int UndoCameraWarping::Redo()
{
  if (m_KeystoneWarp)
  {
    MoveSetPoints(m_Points, [this](Vector2 &p) { m_KeystoneWarp->Forward(Vector2(p), p); });
  }
  if (m_RadialWarp && m_RadialWarp->IsInitialized())
  {
    MoveSetPoints(m_Points, [this](Vector2 &p) { m_RadialWarp->Forward(Vector2(p), p); });
  }
  return KVX_SUCCESS;
}

void UndoCameraWarping::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  PrintObjectField(os, indent, "Points: ", m_Points);
  PrintObjectField(os, indent, "RadialLensWarp: ", m_RadialWarp);
  PrintObjectField(os, indent, "KeystoneWarp: ", m_KeystoneWarp);
  os << indent << "UndoCameraWarping " << m_UndoCameraWarping << "\n";
}
} // namespace kvx
