// Shared by the tests of the projector control library: a fixture that
// resets the library to its freshly loaded state over the in-process fake
// communication library (answered by a simulated projector) or over the
// real one, and small frame helpers.
#ifndef kvxHelmlinkTesting_h
#define kvxHelmlinkTesting_h

#include "kvxFakeHelmwire.h"
#include "kvxHelmlink.h"
#include "kvxHelmlinkProcess.h"
#include "kvxSimulatedProjector.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kvx
{
namespace testing
{
using Bytes = std::vector<std::uint8_t>;

inline Bytes Hex(std::string const &text)
{
  Bytes bytes;
  std::string digits;
  for (char c : text)
  {
    if (c != ' ')
    {
      digits += c;
    }
  }
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
  {
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

// The frame with its checksum appended.
inline Bytes WithChecksum(Bytes frame)
{
  frame.push_back(projsim::SimulatedProjector::Checksum(frame.data(), frame.size()));
  return frame;
}

class HelmlinkFixture : public ::testing::Test
{
protected:
  void TearDown() override { helmlink::HelmlinkProcess::Reset(); }

  // The fake wire, each handle answered by the simulated projector.
  void UseFake(bool fakeClock = true)
  {
    auto fake = std::make_unique<helmwire::FakeHelmwire>();
    Fake = fake.get();
    Fake->Peer = [this](int, Bytes const &frame)
    {
      Bytes reply = Projector.Handle(frame);
      return reply.empty() ? helmwire::FakeHelmwire::Frames{}
                           : helmwire::FakeHelmwire::Frames{reply};
    };
    helmlink::HelmlinkProcess::Reset(std::move(fake), fakeClock ? &Clock : nullptr);
  }
  void UseReal(bool fakeClock = false)
  {
    Fake = nullptr;
    helmlink::HelmlinkProcess::Reset(nullptr, fakeClock ? &Clock : nullptr);
  }
  // A connection of the fake of the given type.
  int OpenFake(int type = 1)
  {
    return PJCommDevOpen(type, type == 1 ? "127.0.0.2" : "port", "7142", 1);
  }
  // The frames sent on a handle of the fake.
  std::vector<Bytes> const &Sent(int handle) { return Fake->Channels[handle].Sent; }

  helmwire::FakeHelmwire *Fake = nullptr;
  helmlink::HelmlinkFakeClock Clock;
  projsim::SimulatedProjector Projector;
};
} // namespace testing
} // namespace kvx

#endif
