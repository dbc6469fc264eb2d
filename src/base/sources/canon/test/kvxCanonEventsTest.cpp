#include "kvxCanonEvents.h"
#include "kvxCanonCameraModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace kvx::canon;
using namespace kvx::camerasdk;

struct Named : Observer, ActionListener
{
  Named(std::string n, std::vector<std::string> *log) : name(std::move(n)), heard(log) {}
  void update(Observable *, CameraEvent *event) override
  {
    heard->push_back(name + ":" + event->kind());
  }
  void onAction(ActionEvent const &event) override
  {
    heard->push_back(
        name + ":" + event.commandName() +
        (event.argument() ? "=" + std::to_string(*static_cast<int *>(event.argument())) : ""));
  }
  std::string name;
  std::vector<std::string> *heard;
};

TEST(CanonEvents, ObserversHearABroadcastOnceLastAttachedFirst)
{
  std::vector<std::string> heard;
  Named a("A", &heard), b("B", &heard);
  Observable source;
  source.attach(&a);
  source.attach(&b);
  source.attach(&a);
  EXPECT_EQ(source.getNumberOfObservers(), 2);
  CameraEvent event("DownloadStart", nullptr);
  source.broadcast(&event);
  EXPECT_EQ(heard, (std::vector<std::string>{"B:DownloadStart", "A:DownloadStart"}));
}

TEST(CanonEvents, ListenersHearAnActionInTheOrderAdded)
{
  std::vector<std::string> heard;
  Named a("A", &heard), b("B", &heard);
  ActionSource source;
  source.setCommandName("set_Tv");
  source.addListener(&a);
  source.addListener(&b);
  source.addListener(&a);
  int value = 0x68;
  source.fire(&value);
  sendAction(&b, "closing", nullptr);
  EXPECT_EQ(heard, (std::vector<std::string>{"A:set_Tv=104", "B:set_Tv=104", "B:closing"}));
}

TEST(CanonCameraModel, StoresOnlyTheSettingsItMirrors)
{
  CameraModel model(nullptr);
  EXPECT_FALSE(model.isLegacyModel());
  EXPECT_TRUE(CameraModelLegacy(nullptr).isLegacyModel());

  struct Case
  {
    uint32_t property;
    bool kept;
  };
  Case const cases[] = {{PropImageQuality, true},
                        {PropAEMode, true},
                        {PropISOSpeed, true},
                        {PropMeteringMode, true},
                        {PropAv, true},
                        {PropTv, true},
                        {PropExposureCompensation, true},
                        {PropEvfOutputDevice, true},
                        {PropEvfMode, true},
                        {PropEvfDepthOfFieldPreview, true},
                        {PropDriveMode, false},
                        {PropAFMode, false},
                        {PropFocalLength, false}};
  for (Case const &c : cases)
  {
    model.storeValue(c.property, 77);
    EXPECT_EQ(model.getValue(c.property), c.kept ? 77u : 0u) << std::hex << c.property;
  }

  model.storeText(PropProductName, "Canon EOS 400D DIGITAL");
  model.storeText(PropAEMode, "ignored");
  EXPECT_EQ(model.getName(), "Canon EOS 400D DIGITAL");
  std::string longName(300, 'x');
  model.storeText(PropProductName, longName.c_str());
  EXPECT_EQ(model.getName().size(), 255u);

  PropertyDesc desc{};
  desc.NumElements = 2;
  desc.PropDesc[0] = 0x48;
  desc.PropDesc[1] = 0x50;
  model.storeDescription(PropISOSpeed, desc);
  model.storeDescription(PropEvfMode, desc);
  ASSERT_NE(model.getDescription(PropISOSpeed), nullptr);
  EXPECT_EQ(model.getDescription(PropISOSpeed)->PropDesc[1], 0x50);
  EXPECT_EQ(model.getDescription(PropEvfMode), nullptr);
}

TEST(CanonCameraModel, AMutedModelReachesNobody)
{
  std::vector<std::string> heard;
  Named a("A", &heard);
  CameraModel model(nullptr);
  model.attach(&a);
  CameraEvent event("error", nullptr);
  model.broadcast(&event);
  model.mute();
  model.broadcast(&event);
  EXPECT_EQ(heard.size(), 1u);
}
} // namespace
