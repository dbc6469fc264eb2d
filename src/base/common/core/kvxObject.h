// kvx::Object is the reference-counted base of nearly every calibration class.
// An object is made by its class's static New() with a count of one, shared
// with Register(), and given up with Release(); it is never deleted directly.
// Print() dumps it: PrintHeader, PrintSelf (each class adds its fields after
// its base's), PrintTrailer.
#ifndef kvxObject_h
#define kvxObject_h

#include "kvxIndent.h"
#include "kvxSetGet.h"

#include <cstdint>
#include <ostream>

namespace kvx
{
class Object
{
public:
  static Object *New();

  virtual char const *GetClassName() const { return "Object"; }
  virtual void Release();
  virtual void Register() const;
  virtual void UnRegister() const;
  virtual int GetReferenceCount() const { return m_ReferenceCount; }
  virtual void PrintSelf(std::ostream &os, Indent indent) const;

  void Print(std::ostream &os) const;

protected:
  Object() = default;
  virtual ~Object();
  virtual void PrintHeader(std::ostream &os, Indent indent) const;
  virtual void PrintTrailer(std::ostream &os, Indent indent) const;

private:
  Object(Object const &) = delete;
  void operator=(Object const &) = delete;

  mutable int32_t m_ReferenceCount = 1;
};

std::ostream &operator<<(std::ostream &os, Object const &o);
} // namespace kvx

#endif
