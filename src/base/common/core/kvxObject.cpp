#include "kvxObject.h"

#include <new>

namespace kvx
{
Object *Object::New()
{
  return new (std::nothrow) Object;
}

Object::~Object()
{
  // Only a direct delete reaches here with references left.
  if (m_ReferenceCount > 0)
  {
    kvxErrorMacro(<< "Trying to delete an object with positive reference count.");
  }
}

void Object::Release()
{
  this->UnRegister();
}

void Object::Register() const
{
  ++m_ReferenceCount;
}

void Object::UnRegister() const
{
  int32_t const old = m_ReferenceCount;
  m_ReferenceCount = old - 1;
  if (old == 1)
  {
    delete this;
  }
}

void Object::PrintSelf(std::ostream &os, Indent indent) const
{
  os << indent << "Reference Count: " << m_ReferenceCount << "\n";
}

void Object::PrintHeader(std::ostream &os, Indent indent) const
{
  os << indent << this->GetClassName() << " Not Null\n";
}

void Object::PrintTrailer(std::ostream &os, Indent indent) const
{
  os << indent << "\n";
}

void Object::Print(std::ostream &os) const
{
  Indent indent;
  this->PrintHeader(os, indent);
  this->PrintSelf(os, indent.GetNextIndent());
  this->PrintTrailer(os, indent);
}

std::ostream &operator<<(std::ostream &os, Object const &o)
{
  o.Print(os);
  return os;
}
} // namespace kvx
