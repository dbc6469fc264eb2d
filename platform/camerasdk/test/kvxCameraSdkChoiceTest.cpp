#include "kvxCameraSdkChoice.h"

#include <gtest/gtest.h>

using namespace kvx::camerasdk;

TEST(CameraSdkChoice, SettingDecides)
{
  int asked = 0;
  auto two = [&asked]
  {
    ++asked;
    return 2;
  };
  auto none = [&asked]
  {
    ++asked;
    return 0;
  };
  std::string why;
  EXPECT_EQ(ChooseCameraSdkKind("gphoto2", none, why), CameraSdkKind::Gphoto2);
  EXPECT_EQ(why, "setting CameraSdk = gphoto2");
  EXPECT_EQ(ChooseCameraSdkKind("Simulator", two, why), CameraSdkKind::Simulator);
  EXPECT_EQ(asked, 0); // an explicit choice looks at no camera
  EXPECT_EQ(ChooseCameraSdkKind("auto", two, why), CameraSdkKind::Gphoto2);
  EXPECT_EQ(why, "2 camera(s) connected");
  EXPECT_EQ(ChooseCameraSdkKind("", none, why), CameraSdkKind::Simulator);
  EXPECT_EQ(why, "no camera connected");
  EXPECT_EQ(ChooseCameraSdkKind("canon", two, why), CameraSdkKind::Gphoto2);
  EXPECT_EQ(why, "unknown CameraSdk value \"canon\", 2 camera(s) connected");
  EXPECT_EQ(asked, 3);
}
