// The advanced options the operator edits, and their variables.
%{
#include "kvxAdvancedOptions.h"
%}

%feature("naturalvar", "0") kvx::AdvancedVariable::m_DefaultValueString;
%feature("naturalvar", "0") kvx::AdvancedVariable::m_FriendlyName;
%feature("naturalvar", "0") kvx::AdvancedVariable::m_Description;

namespace kvx
{
class AdvancedVariable : public DataFileEntry
{
public:
  AdvancedVariable();
  virtual ~AdvancedVariable();
  void SetFriendlyName(std::string const &name);
  std::string GetFriendlyName() const;
  void SetDescription(std::string const &text);
  std::string GetDescription() const;
  void SetDefaultValueString(std::string const &text);
  std::string GetDefaultValueString() const;
  void SetMin(double const &v);
  void SetMax(double const &v);
  void SetNoUseRange();
  bool GetNoUseRange() const;
  bool IsInRange(double const &v) const;
  void SetVisibility(int const &v);
  int GetVisibility() const;
  int ResetToDefaultValue();
  std::string m_DefaultValueString;
  double m_Min;
  double m_Max;
  std::string m_FriendlyName;
  std::string m_Description;
  bool m_GenerateOutputLineIfDefault;
  int m_Visibility;
};

class AdvancedOptions : public DataFile
{
public:
  static AdvancedOptions *New();
  virtual int Read();
  virtual int Write();
  %extend {
    // The variable inside the file, as an advanced variable.
    AdvancedVariable *GetNthVariable(int const &n)
    {
      return dynamic_cast<kvx::AdvancedVariable *>(&$self->GetNthVariable(n));
    }
  }
  void OverwriteStandardOutputFile(std::string const &name);
  static void SetVisibilityThreshold(int const &threshold);
  static int GetVisibilityThreshold();
  char const *GetClassName() const;
};
} // namespace kvx
