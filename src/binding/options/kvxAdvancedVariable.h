// kvx::AdvancedVariable is one engine setting the operator may change from
// the front end: a typed variable with its default, its allowed range, a
// label, a description, whether the generated settings file carries it at
// its default, and how far down the operator's list it is shown.
//
//   kvx::AdvancedVariable v;
//   v.SetName("SpotSize"); v.SetInt(5); v.SetDefaultValueString("5");
//   v.SetMin(1); v.SetMax(50);
#ifndef kvxAdvancedVariable_h
#define kvxAdvancedVariable_h

#include "kvxDataFileEntry.h"

#include <string>

namespace kvx
{
class AdvancedVariable : public DataFileEntry
{
public:
  AdvancedVariable() = default;
  AdvancedVariable(AdvancedVariable const &) = default;
  AdvancedVariable &operator=(AdvancedVariable const &) = default;
  ~AdvancedVariable() override = default;

  void SetDefaultValueString(std::string const &text) { m_DefaultValueString = text; }
  std::string GetDefaultValueString() const { return m_DefaultValueString; }
  void SetFriendlyName(std::string const &name) { m_FriendlyName = name; }
  std::string GetFriendlyName() const { return m_FriendlyName; }
  void SetDescription(std::string const &text) { m_Description = text; }
  std::string GetDescription() const { return m_Description; }
  void SetMin(double const &v) { m_Min = v; }
  void SetMax(double const &v) { m_Max = v; }
  // Equal bounds mean no range; both -1 mark it.
  void SetNoUseRange() { m_Min = m_Max = -1.0; }
  bool GetNoUseRange() const { return m_Max == m_Min; }
  // Whatever the no-range marker says.
  bool IsInRange(double const &v) const { return m_Min <= v && v <= m_Max; }
  void SetVisibility(int const &v) { m_Visibility = v; }
  int GetVisibility() const { return m_Visibility; }
  int ResetToDefaultValue() { return SetDataFromString(m_DefaultValueString); }

  std::string m_DefaultValueString;
  double m_Min = -1.0;
  double m_Max = -1.0;
  std::string m_FriendlyName;
  std::string m_Description;
  bool m_GenerateOutputLineIfDefault = true;
  int m_Visibility = 10;
};
} // namespace kvx

#endif
