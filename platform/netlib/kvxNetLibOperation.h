// kvx::netlib::OperationBase is the operation record of kvxNetLib's projector
// controls, which the projectiondesign F3 and Digital Projection iVision 20
// drivers talk through: a preparing call picks
// one operation (and, for a set, its value); the control sends it and
// answers a get in its result record's m_value.
//
//   control->m_Operation.SetSetRedColorTemp(120);
//   int sent = control->OperationSend();   // 0 when it went through
//   control->m_Operation.Reset();
#ifndef kvxNetLibOperation_h
#define kvxNetLibOperation_h

#include <cstdint>
#include <string>

namespace kvx
{
namespace netlib
{
class OperationBase
{
public:
  // The operation's name without the preparing "Set" ("SetRedColorTemp",
  // "GetPowerOn"); empty when none is prepared.
  std::string m_Name;
  int m_value = 0;
  std::string m_Text;

  void Reset() { *this = OperationBase(); }

  void SetSetPowerOn(bool on) { Prepare("SetPowerOn", on ? 1 : 0); }
  void SetGetPowerOn() { Prepare("GetPowerOn"); }
  void SetSetGamma(std::string const &gamma) { Prepare("SetGamma", 0, gamma); }
  void SetSetColorTemp(std::string const &mode) { Prepare("SetColorTemp", 0, mode); }
  void SetSetWhiteBoost(uint16_t value) { Prepare("SetWhiteBoost", value); }
  void SetGetContrastRange() { Prepare("GetContrastRange"); }
  void SetGetRedColorTemp() { Prepare("GetRedColorTemp"); }
  void SetGetGreenColorTemp() { Prepare("GetGreenColorTemp"); }
  void SetGetBlueColorTemp() { Prepare("GetBlueColorTemp"); }
  void SetSetRedColorTemp(uint16_t value) { Prepare("SetRedColorTemp", value); }
  void SetSetGreenColorTemp(uint16_t value) { Prepare("SetGreenColorTemp", value); }
  void SetSetBlueColorTemp(uint16_t value) { Prepare("SetBlueColorTemp", value); }
  void SetGetRedContrast() { Prepare("GetRedContrast"); }
  void SetGetGreenContrast() { Prepare("GetGreenContrast"); }
  void SetGetBlueContrast() { Prepare("GetBlueContrast"); }
  void SetSetRedContrast(uint16_t value) { Prepare("SetRedContrast", value); }
  void SetSetGreenContrast(uint16_t value) { Prepare("SetGreenContrast", value); }
  void SetSetBlueContrast(uint16_t value) { Prepare("SetBlueContrast", value); }
  void SetGetRedBrightness() { Prepare("GetRedBrightness"); }
  void SetGetGreenBrightness() { Prepare("GetGreenBrightness"); }
  void SetGetBlueBrightness() { Prepare("GetBlueBrightness"); }
  void SetSetRedBrightness(uint16_t value) { Prepare("SetRedBrightness", value); }
  void SetSetGreenBrightness(uint16_t value) { Prepare("SetGreenBrightness", value); }
  void SetSetBlueBrightness(uint16_t value) { Prepare("SetBlueBrightness", value); }

private:
  void Prepare(char const *name, int value = 0, std::string const &text = std::string())
  {
    m_Name = name;
    m_value = value;
    m_Text = text;
  }
};
} // namespace netlib
} // namespace kvx

#endif
