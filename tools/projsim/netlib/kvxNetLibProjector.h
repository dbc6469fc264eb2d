// kvx::projsim::NetLibProjector is the simulated projector behind the kvxNetLib
// socket controls: it holds power, shutter, gamma, colour-temperature mode,
// white boost and each channel's colour temperature, contrast and
// brightness, and answers one request line with one reply line
// (docs/netlib-protocol.md). Not thread-safe: its server serialises.
//
//   kvx::projsim::NetLibProjector projector("F3");
//   std::string reply = projector.Answer("SetRedColorTemp 120");   // "OK"
#ifndef kvxNetLibProjector_h
#define kvxNetLibProjector_h

#include <string>

namespace kvx
{
namespace projsim
{
class NetLibProjector
{
public:
  explicit NetLibProjector(std::string model = "F3") : Model(std::move(model)) {}

  // The reply to one request line (without its newline).
  std::string Answer(std::string const &request);

  // Channels 0 red, 1 green, 2 blue.
  enum Item
  {
    ColorTemp = 0,
    Contrast = 1,
    Brightness = 2
  };

  std::string Model;
  bool PowerOn = false;
  bool ShutterOpen = false;
  std::string Gamma = "Video";
  std::string ColorTempMode = "6500K";
  int WhiteBoost = 5;
  int Values[3][3] = {{128, 128, 128}, {128, 128, 128}, {128, 128, 128}};
  // What a contrast-range get answers.
  int ContrastRange = 255;
  // How many requests were answered.
  int Requests = 0;
};
} // namespace projsim
} // namespace kvx

#endif
