#include "kvxSimulatorCameraGroup.h"
#include "kvxSimulatorDisplay.h"

#include "kvxDataArrayOfObjects.h"
#include "kvxErrorCode.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using kvx::MakeNew;
using kvx::SimulatorCameraGroup;
using kvx::SimulatorDisplay;
using kvx::SmartPointer;
using Picture = kvx::Data2D<unsigned char, 3>;

namespace
{
SmartPointer<SimulatorDisplay> MakeDisplay()
{
  auto d = MakeNew<SimulatorDisplay>();
  EXPECT_EQ(d->Initialize(nullptr), kvx::KVX_SUCCESS);
  return d;
}

kvx::SimulatorOpticalObject *Object(SimulatorDisplay *d, int i)
{
  return d->GetComponentDisplay(i)->GetOpticalObject();
}

// A group of n simulated cameras, as the camera manager makes it.
SmartPointer<SimulatorCameraGroup> MakeGroup(int n)
{
  auto list = MakeNew<kvx::DataArrayOfObjects<kvx::Camera>>();
  list->SetNumElements(unsigned(n));
  list->Allocate();
  auto group = MakeNew<SimulatorCameraGroup>();
  group->SetCameras(list.Get());
  EXPECT_EQ(group->Initialize(), kvx::KVX_SUCCESS);
  return group;
}

// Unbinds whatever a test bound, so that later tests start without a simulator.
struct UnbindAtEnd
{
  ~UnbindAtEnd() { SimulatorCameraGroup::SetUpdateFunction(nullptr, nullptr); }
};

int g_Calls = 0;

// Gives every camera but the last a picture of its own shade.
int FillAllButLast(kvx::Object *, SimulatorCameraGroup *group)
{
  ++g_Calls;
  for (int i = 0; i + 1 < int(group->GetNumCameras()); ++i)
  {
    auto p = MakeNew<Picture>();
    p->SetWidth(4);
    p->SetHeight(3);
    p->Allocate();
    std::fill_n(p->GetDataPointer(), 36, static_cast<unsigned char>(10 + i));
    group->GetSimulatorCamera(i)->GetOpticalObject()->SetPicture(p.Get());
  }
  return 0;
}

int Fail(kvx::Object *, SimulatorCameraGroup *)
{
  return kvx::KVX_INVALID_PARAMETERS;
}
} // namespace

TEST(SimulatorDisplay, MakesOneSimulatedMonitorPerUsedMonitor)
{
  struct Case
  {
    char const *settings;
    unsigned width, height;
    std::vector<std::pair<int, int>> sizes;
  };
  for (Case const &c : {Case{"", 2048, 768, {{1024, 768}, {1024, 768}}},
                        Case{"FakeDisplayNumComponentDisplay = 3\nFakeDisplayComponentWidth = 640\n"
                             "FakeDisplayComponentHeight = 480\nNumMonitorPerRow = 3\n",
                             1920,
                             480,
                             {{640, 480}, {640, 480}, {640, 480}}}})
  {
    SCOPED_TRACE(c.settings);
    kvx::testing::ScopedSettings settings(c.settings);
    auto d = MakeDisplay();
    EXPECT_STREQ(d->GetClassName(), "SimulatorDisplay");
    EXPECT_EQ(d->GetWidth(), c.width);
    EXPECT_EQ(d->GetHeight(), c.height);
    ASSERT_EQ(d->GetNumComponentDisplays(), int(c.sizes.size()));
    for (int i = 0; i < d->GetNumComponentDisplays(); ++i)
    {
      EXPECT_STREQ(d->GetComponentDisplay(i)->GetClassName(), "SimulatorComponentDisplay");
      EXPECT_EQ(Object(d, i)->m_Width, c.sizes[size_t(i)].first);
      EXPECT_EQ(Object(d, i)->m_Height, c.sizes[size_t(i)].second);
      EXPECT_EQ(Object(d, i)->m_Picture, nullptr);
    }
    kvx::testing::LogCapture log;
    EXPECT_EQ(d->GetComponentDisplay(int(c.sizes.size())), nullptr);
    EXPECT_EQ(d->GetComponentDisplay(-1), nullptr);
    EXPECT_TRUE(log.Contains("No simulated monitor"));
  }
}

TEST(SimulatorDisplay, FlagsTellWhetherAnyProjectorPictureChanged)
{
  kvx::testing::ScopedSettings settings("");
  kvx::testing::ScopedTempDirectory temp;
  auto d = MakeDisplay();
  // New optical objects start changed.
  EXPECT_EQ(d->HaveProjectorInputsChanged(), 1);
  // Clearing a monitor without a picture: nothing changed. (The line
  // picture would draw on them.)
  d->SetShowInitialLineImage(false);
  EXPECT_EQ(d->Clear(), kvx::KVX_SUCCESS);
  EXPECT_FALSE(Object(d, 0)->m_PictureChanged);
  EXPECT_FALSE(Object(d, 1)->m_PictureChanged);
  EXPECT_EQ(d->HaveProjectorInputsChanged(), 0);

  std::vector<unsigned char> white(10 * 10 * 3, 255);
  ASSERT_EQ(d->PushBytes(1030, 0, 1040, 10, white.data()), kvx::KVX_SUCCESS);
  EXPECT_EQ(Object(d, 0)->m_Picture, nullptr);
  ASSERT_NE(Object(d, 1)->m_Picture, nullptr);
  EXPECT_EQ(d->HaveProjectorInputsChanged(), 1);

  // Clearing a monitor that had a picture is a change.
  EXPECT_EQ(d->Clear(), kvx::KVX_SUCCESS);
  EXPECT_EQ(Object(d, 1)->m_Picture, nullptr);
  EXPECT_TRUE(Object(d, 1)->m_PictureChanged);
  EXPECT_EQ(d->Clear(), kvx::KVX_SUCCESS);
  EXPECT_EQ(d->HaveProjectorInputsChanged(), 0);

  // "Not changed" sets every flag, so that the simulator renders anew.
  d->SetProjectorInputsNotChanged();
  EXPECT_TRUE(Object(d, 0)->m_PictureChanged);
  EXPECT_TRUE(Object(d, 1)->m_PictureChanged);
  EXPECT_EQ(d->HaveProjectorInputsChanged(), 1);

  auto empty = MakeNew<SimulatorDisplay>();
  EXPECT_EQ(empty->HaveProjectorInputsChanged(), 0);
}

TEST(SimulatorDisplay, EveryPushWritesTheNextNumberedPicture)
{
  kvx::testing::ScopedSettings settings("");
  kvx::testing::ScopedTempDirectory temp;
  auto d = MakeDisplay();
  int const first = kvx::SimulatorComponentDisplay::GetNumPushes();
  std::vector<unsigned char> across(2048 * 4 * 3, 100);
  // One push across both monitors is one push to each.
  ASSERT_EQ(d->PushBytes(0, 0, 2048, 4, across.data()), kvx::KVX_SUCCESS);
  std::vector<unsigned char> small(8 * 2 * 3, 7);
  ASSERT_EQ(d->PushBytes(1, 0, 0, 8, 2, small.data()), kvx::KVX_SUCCESS);
  ASSERT_EQ(d->PushBytes(0, 0, 0, 8, 2, small.data()), kvx::KVX_SUCCESS);
  EXPECT_EQ(kvx::SimulatorComponentDisplay::GetNumPushes(), first + 4);
  for (int n = first; n < first + 4; ++n)
  {
    EXPECT_TRUE(std::filesystem::exists(temp.File("DisplayedImage" + std::to_string(n) + ".tif")))
        << n;
  }
  EXPECT_FALSE(
      std::filesystem::exists(temp.File("DisplayedImage" + std::to_string(first + 4) + ".tif")));
}

TEST(SimulatorComponentDisplay, KeepsWhatIsDrawnAndCutsBlocksToThePicture)
{
  kvx::testing::ScopedSettings settings("");
  kvx::testing::ScopedTempDirectory temp;
  auto c = MakeNew<kvx::SimulatorComponentDisplay>();
  c->GetOpticalObject()->m_Width = 6;
  c->GetOpticalObject()->m_Height = 4;
  c->GetOpticalObject()->m_PictureChanged = false;

  // A 3 x 2 block at (1, 1), pixel k holding k in all bytes.
  std::vector<unsigned char> block;
  for (int k = 0; k < 6; ++k)
  {
    block.insert(block.end(), 3, static_cast<unsigned char>(k + 1));
  }
  ASSERT_EQ(c->PushBytes(1, 1, 4, 3, block.data()), kvx::KVX_SUCCESS);
  Picture *p = c->GetOpticalObject()->m_Picture;
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(c->GetOpticalObject()->m_PictureChanged);
  ASSERT_EQ(p->GetWidth(), 6);
  ASSERT_EQ(p->GetHeight(), 4);
  EXPECT_EQ(p->GetPixel(0, 0)[0], 0);
  EXPECT_EQ(p->GetPixel(1, 1)[0], 1);
  EXPECT_EQ(p->GetPixel(3, 1)[2], 3);
  EXPECT_EQ(p->GetPixel(1, 2)[0], 4);
  EXPECT_EQ(p->GetPixel(3, 2)[1], 6);
  EXPECT_EQ(p->GetPixel(4, 2)[0], 0);

  // A block reaching past the right and bottom edges is cut, with a warning.
  kvx::testing::LogCapture log;
  ASSERT_EQ(c->PushBytes(4, 2, 7, 4, block.data()), kvx::KVX_SUCCESS);
  EXPECT_TRUE(log.Contains("reaches outside the monitor"));
  EXPECT_EQ(p->GetPixel(4, 2)[0], 1);
  EXPECT_EQ(p->GetPixel(5, 2)[0], 2);
  EXPECT_EQ(p->GetPixel(4, 3)[0], 4);
  EXPECT_EQ(p->GetPixel(5, 3)[0], 5);
  // Wholly outside: nothing lands, nothing breaks.
  ASSERT_EQ(c->PushBytes(100, 100, 103, 102, block.data()), kvx::KVX_SUCCESS);

  unsigned char const red[3] = {0, 0, 255};
  c->DrawLine(0, 3, 5, 3, red);
  EXPECT_EQ(p->GetPixel(2, 3)[2], 255);
  EXPECT_EQ(c->PullBytes(0, 0, 6, 4, block.data()), 1);
  wchar_t text[] = L"Spot grid 3";
  EXPECT_EQ(c->DrawText(text, 0, 0, nullptr, 12), kvx::KVX_SUCCESS);
  EXPECT_TRUE(log.Contains("Spot grid 3"));

  // A line on a monitor without a picture makes one.
  auto fresh = MakeNew<kvx::SimulatorComponentDisplay>();
  fresh->GetOpticalObject()->m_Width = 5;
  fresh->GetOpticalObject()->m_Height = 5;
  fresh->GetOpticalObject()->m_PictureChanged = false;
  fresh->DrawLine(0, 0, 4, 4, red);
  ASSERT_NE(fresh->GetOpticalObject()->m_Picture, nullptr);
  EXPECT_TRUE(fresh->GetOpticalObject()->m_PictureChanged);
  EXPECT_EQ(fresh->GetOpticalObject()->m_Picture->GetPixel(2, 2)[2], 255);
  EXPECT_EQ(fresh->GetOpticalObject()->m_Picture->GetPixel(2, 1)[2], 0);
}

TEST(SimulatorCameraGroup, WithoutAnUpdateFunctionGives88)
{
  UnbindAtEnd unbind;
  SimulatorCameraGroup::SetUpdateFunction(nullptr, nullptr);
  auto group = MakeGroup(2);
  EXPECT_EQ(group->Update(), kvx::KVX_UPDATE_FUNCTION_NOT_SET_FOR_SIMULATOR);
  EXPECT_EQ(group->Update(1), kvx::KVX_UPDATE_FUNCTION_NOT_SET_FOR_SIMULATOR);
  EXPECT_EQ(group->GetCamera(0)->Update(), kvx::KVX_UPDATE_FUNCTION_NOT_SET_FOR_SIMULATOR);
  // A function without its simulator is no better.
  SimulatorCameraGroup::SetUpdateFunction(FillAllButLast, nullptr);
  EXPECT_EQ(group->Update(), kvx::KVX_UPDATE_FUNCTION_NOT_SET_FOR_SIMULATOR);
}

TEST(SimulatorCameraGroup, OneCameraFillsThePicturesOfTheWholeGroup)
{
  UnbindAtEnd unbind;
  auto simulator = SmartPointer<kvx::Object>::Take(kvx::Object::New());
  SimulatorCameraGroup::SetUpdateFunction(FillAllButLast, simulator.Get());
  EXPECT_EQ(simulator->GetReferenceCount(), 2);
  auto group = MakeGroup(3);
  group->GetSimulatorCamera(0)->GetOpticalObject()->m_Projection->SetFocalLengthInPixels(1500.0);
  g_Calls = 0;
  ASSERT_EQ(group->GetCamera(2)->Update(), kvx::KVX_SUCCESS);
  EXPECT_EQ(g_Calls, 1);
  // A camera of unknown lens reports its model's; the model keeps it.
  EXPECT_FLOAT_EQ(group->GetCamera(0)->GetFocalLengthInPixels(), 1500.0f);
  EXPECT_DOUBLE_EQ(
      group->GetSimulatorCamera(0)->GetOpticalObject()->m_Projection->GetFocalLengthInPixels(),
      1500.0);
  for (int i = 0; i < 2; ++i)
  {
    kvx::ImageContainer *out = group->GetCamera(i)->GetOutputImageContainer();
    ASSERT_NE(out->GetImageData(), nullptr) << i;
    EXPECT_EQ(out->GetImageData(), group->GetSimulatorCamera(i)->GetOpticalObject()->m_Picture);
  }
  // The camera the function left without a picture hands on null.
  EXPECT_EQ(group->GetCamera(2)->GetOutputImageContainer()->GetImageData(), nullptr);

  // The function's failure is the group's.
  SimulatorCameraGroup::SetUpdateFunction(Fail, simulator.Get());
  EXPECT_EQ(group->Update(), kvx::KVX_INVALID_PARAMETERS);
  EXPECT_EQ(simulator->GetReferenceCount(), 2);

  // A destroyed group lets the simulator go.
  group = SmartPointer<SimulatorCameraGroup>();
  EXPECT_EQ(simulator->GetReferenceCount(), 1);
  EXPECT_EQ(SimulatorCameraGroup::GetSimulator(), nullptr);
  auto next = MakeGroup(1);
  EXPECT_EQ(next->Update(), kvx::KVX_UPDATE_FUNCTION_NOT_SET_FOR_SIMULATOR);
}

TEST(SimulatorCamera, HasNoExposureControlsAndOutlivesItsGroupSafely)
{
  UnbindAtEnd unbind;
  auto group = MakeGroup(1);
  auto camera = SmartPointer<kvx::Camera>(group->GetCamera(0));
  ASSERT_TRUE(camera);
  EXPECT_STREQ(camera->GetClassName(), "SimulatorCamera");
  EXPECT_EQ(camera->GetActualCameraName(), L"SimulatorCamera");
  EXPECT_EQ(camera->Initialize(), 0);
  EXPECT_EQ(camera->IncreaseGain(), kvx::KVX_NOT_IMPLEMENTED);
  EXPECT_EQ(camera->DecreaseGain(), kvx::KVX_NOT_IMPLEMENTED);
  EXPECT_EQ(camera->GetISOSpeed(), -1);
  EXPECT_EQ(camera->SetISOSpeed(400), kvx::KVX_NOT_IMPLEMENTED);
  EXPECT_EQ(camera->IncreaseISOSpeed(), kvx::KVX_NOT_IMPLEMENTED);
  EXPECT_EQ(camera->DecreaseISOSpeed(), kvx::KVX_NOT_IMPLEMENTED);
  EXPECT_EQ(camera->GetColorOrder(), 2);
  camera->SetDesiredCameraName("Canon");
  EXPECT_EQ(camera->GetActualCameraName(), L"SimulatorCamera");

  // The camera does not keep its group alive; afterwards it answers 88.
  group = SmartPointer<SimulatorCameraGroup>();
  kvx::testing::LogCapture log;
  EXPECT_EQ(camera->Update(), kvx::KVX_UPDATE_FUNCTION_NOT_SET_FOR_SIMULATOR);
}

TEST(SimulatorCamera, SavesItsPicturesAsTif)
{
  UnbindAtEnd unbind;
  kvx::testing::ScopedTempDirectory temp;
  auto simulator = SmartPointer<kvx::Object>::Take(kvx::Object::New());
  SimulatorCameraGroup::SetUpdateFunction(FillAllButLast, simulator.Get());
  auto group = MakeGroup(2);
  // The camera manager numbers the cameras.
  group->GetCamera(0)->SetHardwareId(0);
  group->GetCamera(0)->SetSaveCameraImages(1);
  kvx::testing::LogCapture log;
  ASSERT_EQ(group->Update(), kvx::KVX_SUCCESS);
  EXPECT_TRUE(std::filesystem::exists(temp.File("tmp0.tif"))) << log.Text();
}
