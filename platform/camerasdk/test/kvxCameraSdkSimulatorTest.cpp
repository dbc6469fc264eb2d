#include "kvxCameraSdkSimulator.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
using namespace kvx::camerasdk;
using Call = Simulator::Call;

struct Heard
{
  std::vector<std::pair<uint32_t, uint32_t>> Properties;
  std::vector<Ref> Items;
  std::vector<uint32_t> States;
};

Error OnProperty(uint32_t event, uint32_t property, uint32_t, void *context)
{
  static_cast<Heard *>(context)->Properties.push_back({event, property});
  return 0;
}

Error OnObject(uint32_t, Ref item, void *context)
{
  static_cast<Heard *>(context)->Items.push_back(item);
  return 0;
}

Error OnState(uint32_t event, uint32_t, void *context)
{
  static_cast<Heard *>(context)->States.push_back(event);
  return 0;
}

// A simulator with one camera whose session is open and whose handlers are set.
struct OpenCamera
{
  OpenCamera() : OpenCamera(Simulator::CameraSetup()) {}
  explicit OpenCamera(Simulator::CameraSetup const &setup)
  {
    index = sim.AddCamera(setup);
    EXPECT_EQ(sim.InitializeSdk(), ErrOk);
    EXPECT_EQ(sim.GetCameraList(&list), ErrOk);
    EXPECT_EQ(sim.GetChildAtIndex(list, index, &camera), ErrOk);
    EXPECT_EQ(sim.SetPropertyEventHandler(camera, PropertyEventAll, OnProperty, &heard), ErrOk);
    EXPECT_EQ(sim.SetObjectEventHandler(camera, ObjectEventAll, OnObject, &heard), ErrOk);
    EXPECT_EQ(sim.SetCameraStateEventHandler(camera, StateEventAll, OnState, &heard), ErrOk);
    EXPECT_EQ(sim.OpenSession(camera), ErrOk);
  }
  ~OpenCamera()
  {
    sim.Release(camera);
    sim.Release(list);
  }
  Simulator sim;
  int index = -1;
  Ref list = nullptr;
  Ref camera = nullptr;
  Heard heard;
};

TEST(CameraSdkSimulator, ListsCamerasWithTheirDeviceInformation)
{
  Simulator sim;
  Simulator::CameraSetup older;
  older.DeviceSubType = 0;
  older.Description = "Canon EOS 350D";
  sim.AddCamera();
  sim.AddCamera(older);

  Ref list = nullptr;
  EXPECT_EQ(sim.GetCameraList(&list), ErrNotInitialized);
  ASSERT_EQ(sim.InitializeSdk(), ErrOk);
  ASSERT_EQ(sim.GetCameraList(&list), ErrOk);
  uint32_t count = 0;
  ASSERT_EQ(sim.GetChildCount(list, &count), ErrOk);
  EXPECT_EQ(count, 2u);

  Ref second = nullptr;
  ASSERT_EQ(sim.GetChildAtIndex(list, 1, &second), ErrOk);
  DeviceInfo info;
  info.DeviceSubType = 99;
  ASSERT_EQ(sim.GetDeviceInfo(second, &info), ErrOk);
  EXPECT_STREQ(info.Description, "Canon EOS 350D");
  EXPECT_EQ(info.DeviceSubType, 0u);
  Ref none = nullptr;
  EXPECT_NE(sim.GetChildAtIndex(list, 2, &none), ErrOk);
  EXPECT_EQ(none, nullptr);

  EXPECT_EQ(sim.GetLiveReferences(), 2);
  EXPECT_EQ(sim.Release(second), ErrOk);
  EXPECT_EQ(sim.Release(list), ErrOk);
  EXPECT_EQ(sim.GetLiveReferences(), 0);
  EXPECT_EQ(sim.Release(list), ErrInvalidHandle);
}

TEST(CameraSdkSimulator, PropertiesNeedASessionAndKeepToTheirAllowedValues)
{
  Simulator sim;
  int cam = sim.AddCamera();
  sim.InitializeSdk();
  Ref list = nullptr, camera = nullptr;
  sim.GetCameraList(&list);
  sim.GetChildAtIndex(list, cam, &camera);

  uint32_t type = 0, size = 0;
  EXPECT_EQ(sim.GetPropertySize(camera, PropTv, 0, &type, &size), ErrSessionNotOpen);
  ASSERT_EQ(sim.OpenSession(camera), ErrOk);
  ASSERT_EQ(sim.GetPropertySize(camera, PropTv, 0, &type, &size), ErrOk);
  EXPECT_EQ(type, DataTypeUInt32);
  EXPECT_EQ(size, 4u);
  ASSERT_EQ(sim.GetPropertySize(camera, PropProductName, 0, &type, &size), ErrOk);
  EXPECT_EQ(type, DataTypeString);
  ASSERT_EQ(sim.GetPropertySize(camera, PropFocalLength, 0, &type, &size), ErrOk);
  EXPECT_EQ(type, DataTypeRationalArray);
  EXPECT_EQ(size, 24u);

  uint32_t tv = 0x70;
  EXPECT_EQ(sim.SetPropertyData(camera, PropTv, 0, 4, &tv), ErrOk);
  EXPECT_EQ(sim.GetPropertyValue(cam, PropTv), 0x70u);
  uint32_t notListed = 0x71;
  EXPECT_EQ(sim.SetPropertyData(camera, PropTv, 0, 4, &notListed), ErrInvalidParameter);
  EXPECT_EQ(sim.SetPropertyData(camera, PropTv, 0, 2, &tv), ErrInvalidParameter);
  EXPECT_EQ(sim.SetPropertyData(camera, 0x7777, 0, 4, &tv), ErrPropertiesUnavailable);
  EXPECT_EQ(sim.GetPropertyValue(cam, PropTv), 0x70u);

  PropertyDesc desc;
  ASSERT_EQ(sim.GetPropertyDesc(camera, PropISOSpeed, &desc), ErrOk);
  ASSERT_EQ(desc.NumElements, 5);
  EXPECT_EQ(desc.PropDesc[0], 0x48);
  EXPECT_EQ(desc.PropDesc[4], 0x68);
  sim.Release(camera);
  sim.Release(list);
}

TEST(CameraSdkSimulator, EventsRunOnTheThreadThatAsksAndWakeTheLoop)
{
  OpenCamera c;
  int wakes = 0;
  c.sim.SetEventWaker([&wakes] { ++wakes; });
  // The session opening announced values and allowed values, in order.
  ASSERT_EQ(c.sim.GetPendingEvents(), 7);
  EXPECT_TRUE(c.heard.Properties.empty());
  c.sim.GetEvent();
  ASSERT_EQ(c.heard.Properties.size(), 7u);
  EXPECT_EQ(c.heard.Properties[0], std::make_pair(PropertyEventPropertyChanged, PropAEMode));
  EXPECT_EQ(c.heard.Properties[6], std::make_pair(PropertyEventPropertyDescChanged, PropISOSpeed));

  uint32_t iso = 0x50;
  ASSERT_EQ(c.sim.SetPropertyData(c.camera, PropISOSpeed, 0, 4, &iso), ErrOk);
  EXPECT_EQ(wakes, 1);
  c.sim.GetEvent();
  EXPECT_EQ(c.heard.Properties.back(), std::make_pair(PropertyEventPropertyChanged, PropISOSpeed));
}

TEST(CameraSdkSimulator, APictureIsAnnouncedDownloadedAndKeepsItsPropertiesWhenMoved)
{
  kvx::testing::ScratchDir dir;
  kvx::testing::WriteFile(dir.File("source.jpg"), "JPEGBYTES");
  OpenCamera c;
  c.sim.SetPictureFile(c.index, dir.File("source.jpg"));
  c.sim.SetFocalLength(c.index, {24, 1}, {24, 1}, {105, 1});
  c.sim.GetEvent();

  ASSERT_EQ(c.sim.SendCommand(c.camera, CommandTakePicture, 0), ErrOk);
  c.sim.GetEvent();
  ASSERT_EQ(c.heard.Items.size(), 1u);
  Ref item = c.heard.Items[0];
  DirectoryItemInfo info;
  ASSERT_EQ(c.sim.GetDirectoryItemInfo(item, &info), ErrOk);
  EXPECT_STREQ(info.FileName, "IMG_0001.JPG");
  EXPECT_EQ(info.Size, 9u);

  struct Progress
  {
    static Error Report(uint32_t percent, void *context, bool *)
    {
      static_cast<std::vector<uint32_t> *>(context)->push_back(percent);
      return 0;
    }
  };
  std::vector<uint32_t> percents;
  Ref stream = nullptr;
  std::string downloaded = dir.File("IMG_0001.JPG");
  ASSERT_EQ(c.sim.CreateFileStream(downloaded.c_str(), FileCreateAlways, AccessReadWrite, &stream),
            ErrOk);
  ASSERT_EQ(c.sim.SetProgressCallback(stream, Progress::Report, ProgressPeriodically, &percents),
            ErrOk);
  ASSERT_EQ(c.sim.Download(item, info.Size, stream), ErrOk);
  ASSERT_EQ(c.sim.DownloadComplete(item), ErrOk);
  EXPECT_EQ(percents.back(), 100u);
  c.sim.Release(item);
  c.sim.Release(stream);
  EXPECT_EQ(kvx::testing::ReadFile(downloaded), "JPEGBYTES");

  // Moved into place, the file still answers the lens of the picture.
  std::string final = dir.File("tmp00.jpg");
  ASSERT_EQ(std::rename(downloaded.c_str(), final.c_str()), 0);
  c.sim.SetFocalLength(c.index, {50, 1}, {24, 1}, {105, 1});
  Ref image = nullptr;
  ASSERT_EQ(c.sim.CreateFileStream(final.c_str(), FileOpenExisting, AccessRead, &stream), ErrOk);
  ASSERT_EQ(c.sim.CreateImageRef(stream, &image), ErrOk);
  Rational focal[3];
  ASSERT_EQ(c.sim.GetPropertyData(image, PropFocalLength, 0, sizeof focal, focal), ErrOk);
  EXPECT_EQ(focal[0].Numerator, 24);
  EXPECT_EQ(focal[2].Numerator, 105);
  uint32_t af = 0;
  ASSERT_EQ(c.sim.GetPropertyData(image, PropAFMode, 0, 4, &af), ErrOk);
  EXPECT_EQ(af, AFModeManual);
  c.sim.Release(image);
  c.sim.Release(stream);

  Ref missing = nullptr;
  EXPECT_EQ(
      c.sim.CreateFileStream(dir.File("none.jpg").c_str(), FileOpenExisting, AccessRead, &missing),
      ErrFileNotFound);
  EXPECT_EQ(c.sim.GetLiveReferences(), 2); // the list and the camera
}

TEST(CameraSdkSimulator, ScriptedAnswersBusyStatesAndUnplugging)
{
  OpenCamera c;
  c.sim.ScriptResults(c.index, Call::SendCommand, {ErrDeviceBusy, ErrOk, 0x8D04});
  EXPECT_EQ(c.sim.SendCommand(c.camera, CommandTakePicture, 0), ErrDeviceBusy);
  EXPECT_EQ(c.sim.SendCommand(c.camera, CommandTakePicture, 0), ErrOk);
  EXPECT_EQ(c.sim.SendCommand(c.camera, CommandTakePicture, 0), 0x8D04u);
  EXPECT_EQ(c.sim.GetPicturesTaken(c.index), 1);

  c.sim.SetBusy(c.index, true);
  uint32_t type, size;
  EXPECT_EQ(c.sim.GetPropertySize(c.camera, PropAv, 0, &type, &size), ErrDeviceBusy);
  c.sim.SetBusy(c.index, false);
  EXPECT_EQ(c.sim.GetPropertySize(c.camera, PropAv, 0, &type, &size), ErrOk);

  c.sim.SetDeliverPictures(c.index, false);
  c.sim.GetEvent();
  size_t before = c.heard.Items.size();
  EXPECT_EQ(c.sim.SendCommand(c.camera, CommandTakePicture, 0), ErrOk);
  c.sim.GetEvent();
  EXPECT_EQ(c.heard.Items.size(), before);

  c.sim.Unplug(c.index);
  c.sim.GetEvent();
  ASSERT_EQ(c.heard.States.size(), 1u);
  EXPECT_EQ(c.heard.States[0], StateEventShutDown);
  EXPECT_EQ(c.sim.SendCommand(c.camera, CommandTakePicture, 0), ErrDeviceNotFound);
  EXPECT_EQ(c.sim.GetNumberOfCameras(), 0);

  // The log shows each call with its camera and answer.
  auto calls = c.sim.GetCalls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().Which, Call::SendCommand);
  EXPECT_EQ(calls.back().Result, ErrDeviceNotFound);
  for (auto &item : c.heard.Items)
  {
    c.sim.Release(item);
  }
}

TEST(CameraSdkSimulator, LiveViewNeedsTheComputerAsOutput)
{
  OpenCamera c;
  Ref stream = nullptr, evf = nullptr;
  ASSERT_EQ(c.sim.CreateMemoryStream(2097152, &stream), ErrOk);
  ASSERT_EQ(c.sim.CreateEvfImageRef(stream, &evf), ErrOk);
  EXPECT_EQ(c.sim.DownloadEvfImage(c.camera, evf), ErrEvfImageNotReady);
  uint32_t device = 1 | EvfOutputDevicePC;
  ASSERT_EQ(c.sim.SetPropertyData(c.camera, PropEvfOutputDevice, 0, 4, &device), ErrOk);
  ASSERT_EQ(c.sim.DownloadEvfImage(c.camera, evf), ErrOk);
  uint32_t histogram[1024];
  EXPECT_EQ(c.sim.GetPropertyData(evf, PropEvfHistogram, 0, sizeof histogram, histogram), ErrOk);
  Point position{-1, -1};
  EXPECT_EQ(c.sim.GetPropertyData(evf, PropEvfZoomPosition, 0, sizeof position, &position), ErrOk);
  EXPECT_EQ(position.x, 0);
  c.sim.Release(stream);
  c.sim.Release(evf); // the stream goes with the last reference
  EXPECT_EQ(c.sim.GetLiveReferences(), 2);
}

TEST(CameraSdkSimulator, TheProcessUsesTheInstalledSdk)
{
  // The default (chosen by the settings) is not touched here: it may probe
  // real cameras.
  Simulator first, second;
  SetCameraSdk(&first);
  EXPECT_EQ(&GetCameraSdk(), &first);
  SetCameraSdk(&second);
  EXPECT_EQ(&GetCameraSdk(), &second);
  SetCameraSdk(nullptr);
}
} // namespace
