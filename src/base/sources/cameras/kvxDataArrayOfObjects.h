// kvx::DataArrayOfObjects<T> is a kvx::DataArray<T*> in which every non-null
// element holds one reference on its object: SetElement registers the new
// object and releases the old one, and the destructor releases them all.
// Cameras of a group and projector connections are kept in it.
//
//   auto *cams = kvx::DataArrayOfObjects<kvx::Camera>::New();
//   cams->SetNumElements(2); cams->Allocate();
//   cams->SetElement(0, camera);
#ifndef kvxDataArrayOfObjects_h
#define kvxDataArrayOfObjects_h

#include "kvxDataArray.h"

#include <string>

namespace kvx
{
template <class T> class DataArrayOfObjects : public DataArray<T *>
{
public:
  typedef DataArray<T *> Superclass;
  char const *GetClassName() const override { return "DataArrayOfObjects"; }
  static DataArrayOfObjects *New() { return new (std::nothrow) DataArrayOfObjects; }

  // A fresh block of null elements; 0 or 89.
  int Allocate()
  {
    ReleaseAll();
    int const result = Superclass::Allocate();
    if (result == 0 && this->m_DataPointer)
    {
      std::fill_n(this->m_DataPointer, this->m_NumElements, nullptr);
    }
    return result;
  }

  // Counted replacement of element i (which must exist).
  void SetElement(unsigned int i, T *object)
  {
    T *&slot = this->m_DataPointer[i];
    if (slot == object)
    {
      return;
    }
    if (object)
    {
      object->Register();
    }
    T *old = slot;
    slot = object;
    if (old)
    {
      old->UnRegister();
    }
  }
  T *GetElement(unsigned int i) const { return this->m_DataPointer[i]; }

  void PrintSelf(std::ostream &os, Indent indent) const override
  {
    Superclass::PrintSelf(os, indent);
    os << indent << "Objects: " << (this->m_DataPointer ? " Not Null" : " NULL") << "\n";
    if (!this->m_DataPointer)
    {
      return;
    }
    for (unsigned int i = 0; i < this->m_NumElements; ++i)
    {
      T *e = this->m_DataPointer[i];
      os << indent << i << indent << "ArrayName[" << i << "]: " << (e ? " Not Null" : " NULL")
         << "\n";
      if (e)
      {
        e->PrintSelf(os, indent.GetNextIndent());
      }
    }
  }

protected:
  DataArrayOfObjects() = default;
  ~DataArrayOfObjects() override { ReleaseAll(); }

private:
  void ReleaseAll()
  {
    if (!this->m_DataPointer)
    {
      return;
    }
    for (unsigned int i = 0; i < this->m_NumElements; ++i)
    {
      if (T *e = this->m_DataPointer[i])
      {
        this->m_DataPointer[i] = nullptr;
        e->UnRegister();
      }
    }
  }

  kvxNoCopyMacro(DataArrayOfObjects);
};
} // namespace kvx

#endif
