#include "kvxFrustumView.h"

namespace kvx
{
void FrustumView::CopyFrom(FrustumView const *other)
{
  if (!other || other == this)
  {
    return;
  }
  m_LeftAngle = other->m_LeftAngle;
  m_RightAngle = other->m_RightAngle;
  m_BottomAngle = other->m_BottomAngle;
  m_TopAngle = other->m_TopAngle;
  m_ViewAngleA = other->m_ViewAngleA;
  m_ViewAngleB = other->m_ViewAngleB;
  m_ViewAngleC = other->m_ViewAngleC;
  m_EyePoint = other->m_EyePoint;
  m_ForwardVector = other->m_ForwardVector;
}

void FrustumView::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  os << indent << "Theta X: " << m_LeftAngle << " , " << m_RightAngle << "\n";
  os << indent << "Theta Y: " << m_BottomAngle << " , " << m_TopAngle << "\n";
  os << indent << "View   : " << m_ViewAngleA << ", " << m_ViewAngleB << ", " << m_ViewAngleC
     << "\n";
  os << indent << "Eye    : " << m_EyePoint << "\n";
  os << indent << "Forward: " << m_ForwardVector << "\n";
}
} // namespace kvx
