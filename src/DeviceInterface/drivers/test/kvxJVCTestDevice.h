// A JVC projector for the driver tests: it acknowledges every complete
// command (06 89 01, the two command letters, 0A) and answers the power query
// with the lamp state at byte 11. Replies can be replaced per command, and
// the commands received are named ("Exit", "Left", ...) for comparison.
#ifndef kvxJVCTestDevice_h
#define kvxJVCTestDevice_h

#include "kvxJVCProtocol.h"
#include "kvxScriptedDevicePeer.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kvx
{
namespace testing
{
struct JVCTestDevice
{
  char Lamp = '1';
  // A reply in place of the usual one ("" keeps the usual one).
  std::function<std::string(std::string const &command, int index)> Replace;
  int Count = 0;

  std::string operator()(std::string &pending)
  {
    std::string answer;
    std::string::size_type end;
    while ((end = pending.find('\n')) != std::string::npos)
    {
      std::string const command = pending.substr(0, end + 1);
      pending.erase(0, end + 1);
      std::string reply = Replace ? Replace(command, Count) : std::string();
      ++Count;
      if (reply.empty())
      {
        reply = Ack(command);
        if (command[0] == '?')
        {
          reply += std::string("@\x89\x01PW") + Lamp + "\n";
        }
      }
      answer += reply;
    }
    return answer;
  }

  static std::string Ack(std::string const &command)
  {
    return std::string("\x06\x89\x01", 3) + command.substr(3, 2) + "\n";
  }
};

// The commands in `sent`, named.
inline std::vector<std::string> JVCNames(std::string const &sent)
{
  static std::map<std::string, std::string> const names = {
      {jvc::MessageOn, "On"},
      {jvc::MessageOff, "Off"},
      {jvc::MessageLampStatus, "Lamp?"},
      {jvc::MessageRemoteMenuButton, "Menu"},
      {jvc::MessageRemoteLeftArrow, "Left"},
      {jvc::MessageRemoteRightArrow, "Right"},
      {jvc::MessageRemoteUpArrow, "Up"},
      {jvc::MessageRemoteDownArrow, "Down"},
      {jvc::MessageRemoteEnterButton, "Enter"},
      {jvc::MessageRemoteExitButton, "Exit"},
      {jvc::MessageRemoteInfoButton, "Info"},
      {jvc::MessageRemoteCTempButton, "CTemp"},
      {jvc::MessageRemoteNaturalButton, "Natural"},
      {jvc::MessageRemoteBrightUp, "BrightUp"},
      {jvc::MessageRemoteBrightDown, "BrightDown"},
      {jvc::MessageRemoteContrastUp, "ContrastUp"},
      {jvc::MessageRemoteContrastDown, "ContrastDown"},
  };
  std::vector<std::string> out;
  std::string::size_type start = 0, end;
  while ((end = sent.find('\n', start)) != std::string::npos)
  {
    std::string const command = sent.substr(start, end + 1 - start);
    auto const found = names.find(command);
    out.push_back(found == names.end() ? "?" + command : found->second);
    start = end + 1;
  }
  return out;
}

// "Left x5" style runs of a named sequence: {"Exit", "Left", "Left"} gives
// {"Exit", "Left 2"}.
inline std::vector<std::string> Runs(std::vector<std::string> const &names)
{
  std::vector<std::string> out;
  for (size_t i = 0; i < names.size();)
  {
    size_t j = i;
    while (j < names.size() && names[j] == names[i])
    {
      ++j;
    }
    out.push_back(j - i == 1 ? names[i] : names[i] + " " + std::to_string(j - i));
    i = j;
  }
  return out;
}
} // namespace testing
} // namespace kvx

#endif
