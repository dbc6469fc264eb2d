#include "kvxNetLibProjector.h"

#include <cstdlib>

namespace kvx
{
namespace projsim
{
namespace
{
constexpr char const *Colours[3] = {"Red", "Green", "Blue"};
constexpr char const *Items[3] = {"ColorTemp", "Contrast", "Brightness"};

// A set's value: a decimal 0 to 65535.
bool Value(std::string const &text, int &value)
{
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
  {
    return false;
  }
  long v = std::strtol(text.c_str(), nullptr, 10);
  if (v > 65535)
  {
    return false;
  }
  value = static_cast<int>(v);
  return true;
}

bool Word(std::string const &text)
{
  if (text.empty() || text.size() > 32)
  {
    return false;
  }
  for (char c : text)
  {
    if (c < 0x21 || c > 0x7E)
    {
      return false;
    }
  }
  return true;
}

std::string Ok(int value)
{
  return "OK " + std::to_string(value);
}

char const *const Unknown = "ERR 1 unknown operation";
char const *const BadValue = "ERR 2 bad value";
} // namespace

std::string NetLibProjector::Answer(std::string const &request)
{
  ++Requests;
  std::size_t const space = request.find(' ');
  std::string const name = request.substr(0, space);
  bool const hasArgument = space != std::string::npos;
  std::string const argument = hasArgument ? request.substr(space + 1) : std::string();
  int value = 0;
  if (!hasArgument)
  {
    if (name == "Hello")
    {
      return "OK " + Model;
    }
    if (name == "GetPowerOn")
    {
      return Ok(PowerOn ? 1 : 0);
    }
    if (name == "ShutterOpen" || name == "ShutterClose")
    {
      ShutterOpen = name == "ShutterOpen";
      return "OK";
    }
    if (name == "GetShutter")
    {
      return Ok(ShutterOpen ? 1 : 0);
    }
    if (name == "GetContrastRange")
    {
      return Ok(ContrastRange);
    }
    if (name == "GetWhiteBoost")
    {
      return Ok(WhiteBoost);
    }
    if (name == "GetGamma")
    {
      return "OK " + Gamma;
    }
    if (name == "GetColorTemp")
    {
      return "OK " + ColorTempMode;
    }
  }
  else if (name == "SetPowerOn")
  {
    if (argument != "0" && argument != "1")
    {
      return BadValue;
    }
    PowerOn = argument == "1";
    return "OK";
  }
  else if (name == "SetGamma" || name == "SetColorTemp")
  {
    if (!Word(argument))
    {
      return BadValue;
    }
    (name == "SetGamma" ? Gamma : ColorTempMode) = argument;
    return "OK";
  }
  else if (name == "SetWhiteBoost")
  {
    if (!Value(argument, value))
    {
      return BadValue;
    }
    WhiteBoost = value;
    return "OK";
  }
  // The channel items: Get<Colour><Item> and Set<Colour><Item> <value>.
  for (int c = 0; c < 3; ++c)
  {
    for (int i = 0; i < 3; ++i)
    {
      std::string const item = std::string(Colours[c]) + Items[i];
      if (!hasArgument && name == "Get" + item)
      {
        return Ok(Values[i][c]);
      }
      if (hasArgument && name == "Set" + item)
      {
        if (!Value(argument, value))
        {
          return BadValue;
        }
        Values[i][c] = value;
        return "OK";
      }
    }
  }
  return Unknown;
}
} // namespace projsim
} // namespace kvx
