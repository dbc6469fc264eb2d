#include "kvxFrustumView.h"
#include "kvxSmartPointer.h"

#include <gtest/gtest.h>

#include <sstream>

TEST(FrustumView, NewViewIsUnset)
{
  auto view = kvx::MakeNew<kvx::FrustumView>();
  std::ostringstream os;
  view->PrintSelf(os, kvx::Indent());
  EXPECT_EQ(os.str(), "Reference Count: 1\n"
                      "Theta X: -1111 , -1111\n"
                      "Theta Y: -1111 , -1111\n"
                      "View   : -1111, -1111, -1111\n"
                      "Eye    : -7777 -7777 -7777\n"
                      "Forward: -7777 -7777 -7777\n");
}

TEST(FrustumView, CopyFromCopiesValuesNotTheCount)
{
  auto from = kvx::MakeNew<kvx::FrustumView>();
  from->SetLeftAngle(-30);
  from->SetRightAngle(30.5);
  from->SetBottomAngle(-20);
  from->SetTopAngle(25);
  from->SetViewAngleA(1);
  from->SetViewAngleB(2);
  from->SetViewAngleC(3);
  from->SetEyePoint(kvx::Vector3(0, 1.5, -4));
  from->SetForwardVector(kvx::Vector3(0, 0, 1));
  from->Register();

  auto to = kvx::MakeNew<kvx::FrustumView>();
  to->CopyFrom(from);
  EXPECT_EQ(to->GetReferenceCount(), 1);
  EXPECT_EQ(to->GetRightAngle(), 30.5);
  EXPECT_EQ(to->GetTopAngle(), 25);
  EXPECT_EQ(to->GetViewAngleC(), 3);
  EXPECT_EQ(to->GetEyePointForTesting().Gety(), 1.5);
  EXPECT_EQ(to->GetForwardVector().Getz(), 1);
  std::ostringstream a, b;
  from->UnRegister();
  from->PrintSelf(a, kvx::Indent());
  to->PrintSelf(b, kvx::Indent());
  EXPECT_EQ(a.str(), b.str());
  EXPECT_NE(b.str().find("View   : 1, 2, 3\n"), std::string::npos);
  to->CopyFrom(nullptr);
  EXPECT_EQ(to->GetLeftAngle(), -30);
}
