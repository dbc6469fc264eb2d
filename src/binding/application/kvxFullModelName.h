// FullModelName: the make and model by which the Java side names a projector
// model, two wide strings. A value record created by new_FullModelName.
//
//   FullModelName name(L"Sanyo", L"PLV-HD2000");
//   app->CreateNewProjectorConnection(0, name, L"127.0.0.2", 3);
#ifndef kvxFullModelName_h
#define kvxFullModelName_h

#include <string>

class FullModelName
{
public:
  FullModelName(std::wstring make, std::wstring model)
      : m_Make(std::move(make)), m_Model(std::move(model))
  {
  }
  std::wstring GetMake() const { return m_Make; }
  std::wstring GetModel() const { return m_Model; }

private:
  std::wstring m_Make;
  std::wstring m_Model;
};

#endif
