#include "kvxComponentDisplayOwner.h"
#include "kvxComponentDisplayWithMultipleComputer.h"
#include "kvxGDILocalComponentDisplay.h"
#include "kvxMemoryDisplay.h"
#include "kvxNetworkComponentDisplay.h"
#include "kvxRecordingConnector.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

using namespace kvx;

#include <clocale>
#include <locale.h>
#include <vector>

using kvx::SmartPointer;
using kvx::testing::MemoryDisplay;
using kvx::testing::RecordingConnector;

namespace
{
// An owner with a memory display as its local display and a recording
// connector as its working connector.
class OwnerDisplay : public MemoryDisplay, public kvx::ComponentDisplayOwner
{
public:
  kvxTypeMacro(OwnerDisplay, MemoryDisplay);
  kvxNewMacro(OwnerDisplay);

  kvx::Display *GetComponentLocalDisplay() const override { return Local; }
  kvx::RemoteDisplayInterface *GetComponentConnector() const override { return Connector; }

  SmartPointer<MemoryDisplay> Local = SmartPointer<MemoryDisplay>::Take(MemoryDisplay::New());
  SmartPointer<RecordingConnector> Connector =
      SmartPointer<RecordingConnector>::Take(RecordingConnector::New());

protected:
  OwnerDisplay() = default;
  ~OwnerDisplay() override = default;
};

// The calling thread's text conversions follow `name` for the scope.
class ScopedThreadLocale
{
public:
  explicit ScopedThreadLocale(char const *name)
      : m_Locale(newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(nullptr)))
  {
    m_Previous = m_Locale ? uselocale(m_Locale) : static_cast<locale_t>(nullptr);
  }
  ~ScopedThreadLocale()
  {
    if (m_Locale)
    {
      uselocale(m_Previous);
      freelocale(m_Locale);
    }
  }
  bool Valid() const { return m_Locale != static_cast<locale_t>(nullptr); }
  ScopedThreadLocale(ScopedThreadLocale const &) = delete;
  ScopedThreadLocale &operator=(ScopedThreadLocale const &) = delete;

private:
  locale_t m_Locale;
  locale_t m_Previous = static_cast<locale_t>(nullptr);
};

template <class T> SmartPointer<T> Make(kvx::Display *owner, int x, int y)
{
  auto component = SmartPointer<T>::Take(T::New());
  component->SetDisplay(owner);
  component->SetBitmapOffsets(x, y);
  return component;
}

std::vector<unsigned char> Picture(int w, int h)
{
  std::vector<unsigned char> p(static_cast<size_t>(w) * h * 3);
  for (size_t i = 0; i < p.size(); ++i)
  {
    p[i] = static_cast<unsigned char>(i / 3 % 251);
  }
  return p;
}
} // namespace

TEST(ComponentDisplays, FreshComponentsHaveNoOffsetsAndHoldTheirOwner)
{
  auto owner = SmartPointer<OwnerDisplay>::Take(OwnerDisplay::New());
  auto component =
      SmartPointer<kvx::NetworkComponentDisplay>::Take(kvx::NetworkComponentDisplay::New());
  EXPECT_EQ(component->GetBitmapXOffset(), -1);
  EXPECT_EQ(component->GetBitmapYOffset(), -1);
  EXPECT_FALSE(component->IsLocalDisplay());
  component->SetDisplay(owner);
  component->SetDisplay(owner);
  EXPECT_EQ(owner->GetReferenceCount(), 2);
  component = SmartPointer<kvx::NetworkComponentDisplay>();
  EXPECT_EQ(owner->GetReferenceCount(), 1);
}

TEST(ComponentDisplays, LocalComponentMovesByItsOffsets)
{
  auto owner = SmartPointer<OwnerDisplay>::Take(OwnerDisplay::New());
  auto local = Make<kvx::GDILocalComponentDisplay>(owner, 1024, 0);
  EXPECT_TRUE(local->IsLocalDisplay());
  auto picture = Picture(1024, 768);
  ASSERT_EQ(local->PushBytes(0, 0, 1024, 768, picture.data()), 0);
  EXPECT_EQ(owner->Local->PushX, 1024u);
  EXPECT_EQ(owner->Local->PushY, 0u);
  EXPECT_EQ(owner->Local->PushWidth, 1024u);
  EXPECT_EQ(owner->Local->PushHeight, 768u);
  EXPECT_EQ(owner->Local->Pixels, picture);

  unsigned char const red[] = {255, 0, 0};
  local->DrawLine(0, 1, 2, 3, red);
  ASSERT_EQ(owner->Local->Lines.size(), 1u);
  EXPECT_EQ(owner->Local->Lines[0].X0, 1024);
  EXPECT_EQ(owner->Local->Lines[0].X1, 1026);
  EXPECT_EQ(local->Clear(), 0);
  EXPECT_EQ(owner->Local->Clears, 1);
  EXPECT_TRUE(owner->Connector->Calls.empty());
}

TEST(ComponentDisplays, NetworkComponentSendsToItsAddressAndReturnsTheConnectorsCode)
{
  auto owner = SmartPointer<OwnerDisplay>::Take(OwnerDisplay::New());
  auto remote = Make<kvx::NetworkComponentDisplay>(owner, 0, 0);
  remote->SetDNSAddress("10.0.0.5");
  auto picture = Picture(300, 200);
  EXPECT_EQ(remote->PushBytes(5, 5, 305, 205, picture.data()), 0);
  owner->Connector->SetResult("Send", "10.0.0.5", 105);
  EXPECT_EQ(remote->PushBytes(0, 0, 300, 200, picture.data()), 105);
  ASSERT_EQ(owner->Connector->Calls.size(), 2u);
  EXPECT_EQ(owner->Connector->Calls[0], "Send 10.0.0.5 300x200 0,0,300,200");
  EXPECT_EQ(owner->Connector->Pictures[0], picture);

  remote->SetBitmapOffsets(10, 20);
  ScopedThreadLocale plain("C");
  wchar_t text[] = L"Hi\x263A";
  unsigned char colour[] = {1, 2, 3};
  EXPECT_EQ(remote->DrawText(text, 1, 2, colour, 24), 0);
  EXPECT_EQ(remote->DrawText(nullptr, 1, 2, colour, 24), 0);
  remote->DrawLine(0, 0, 5, 5, colour);
  EXPECT_EQ(remote->Clear(), 0);
  std::vector<unsigned char> back(1024 * 768 * 3);
  EXPECT_EQ(remote->PullBytes(0, 0, 1024, 768, back.data()), 0);
  std::vector<std::string> const expected = {
      "Text 10.0.0.5 11,22 Hi? 24", "Text 10.0.0.5 11,22 (null) 24", "Line 10.0.0.5 10,20,15,25",
      "Clear 10.0.0.5", "Grab 10.0.0.5 1024x768"};
  EXPECT_EQ(
      std::vector<std::string>(owner->Connector->Calls.begin() + 2, owner->Connector->Calls.end()),
      expected);
}

TEST(ComponentDisplays, TextIsConvertedWithTheLocale)
{
  ScopedThreadLocale utf8("C.UTF-8");
  ASSERT_TRUE(utf8.Valid());
  auto owner = SmartPointer<OwnerDisplay>::Take(OwnerDisplay::New());
  auto remote = Make<kvx::NetworkComponentDisplay>(owner, 0, 0);
  remote->SetDNSAddress("a");
  wchar_t text[] = L"caf\xE9 \x263A";
  unsigned char colour[] = {1, 2, 3};
  EXPECT_EQ(remote->DrawText(text, 0, 0, colour, 10), 0);
  ASSERT_EQ(owner->Connector->Calls.size(), 1u);
  EXPECT_EQ(owner->Connector->Calls[0], "Text a 0,0 caf\xC3\xA9 \xE2\x98\xBA 10");
}

TEST(ComponentDisplays, MultipleComputersEachGetTheirShare)
{
  auto owner = SmartPointer<OwnerDisplay>::Take(OwnerDisplay::New());
  auto wall = Make<kvx::ComponentDisplayWithMultipleComputer>(owner, 0, 0);
  EXPECT_EQ(wall->GetNumComputer(), -1);
  EXPECT_EQ(wall->Clear(), 0); // no computers yet
  wall->SetNumComputer(2);
  wall->SetDNSAddress(0, "a");
  wall->SetDNSAddress(1, "b");
  wall->SetComputerShare(0, 0, 0, 1024, 768);
  wall->SetComputerShare(1, 1024, 0, 1024, 768);
  wall->SetBitmapOffsets(5, 7);

  auto picture = Picture(2048, 768);
  ASSERT_EQ(wall->PushBytes(0, 0, 2048, 768, picture.data()), 0);
  ASSERT_EQ(owner->Connector->Calls.size(), 2u);
  EXPECT_EQ(owner->Connector->Calls[0], "Send a 1024x768 5,7,1029,775");
  EXPECT_EQ(owner->Connector->Calls[1], "Send b 1024x768 1029,7,2053,775");
  // The second share starts at pixel 1024 of the first row.
  EXPECT_EQ(owner->Connector->Pictures[1][0], picture[1024 * 3]);
  EXPECT_EQ(owner->Connector->Pictures[1][1023 * 3 + 3 * 1024 * 767],
            picture[(767 * 2048 + 2047) * 3]);

  owner->Connector->Calls.clear();
  EXPECT_EQ(wall->Clear(), 0);
  EXPECT_EQ(owner->Connector->Calls, std::vector<std::string>{"Clear a"});

  std::vector<unsigned char> back(16, 42);
  EXPECT_EQ(wall->PullBytes(0, 0, 2, 2, back.data()), KVX_NOT_IMPLEMENTED);
  EXPECT_EQ(back, std::vector<unsigned char>(16, 42));

  owner->Connector->Calls.clear();
  owner->Connector->SetResult("Text", "a", 106);
  unsigned char colour[] = {1, 2, 3};
  wchar_t text[] = L"x";
  EXPECT_EQ(wall->DrawText(text, 0, 0, colour, 12), 106);
  EXPECT_EQ(owner->Connector->Calls.size(), 1u);
  owner->Connector->SetResult("Send", "a", 104);
  EXPECT_EQ(wall->PushBytes(0, 0, 2048, 768, picture.data()), 104);
}

TEST(ComponentDisplays, AComponentWithoutOwnerFailsCleanly)
{
  kvx::testing::LogCapture log;
  auto remote =
      SmartPointer<kvx::NetworkComponentDisplay>::Take(kvx::NetworkComponentDisplay::New());
  auto picture = Picture(4, 4);
  EXPECT_EQ(remote->PushBytes(0, 0, 4, 4, picture.data()),
            KVX_SPECIFY_METHOD_FOR_REMOTE_DISPLAY_COMMUNICATION);
  auto local =
      SmartPointer<kvx::GDILocalComponentDisplay>::Take(kvx::GDILocalComponentDisplay::New());
  EXPECT_EQ(local->PushBytes(0, 0, 4, 4, picture.data()), KVX_FAILURE);
  EXPECT_EQ(log.CountContaining("ERROR:"), 2);
}
