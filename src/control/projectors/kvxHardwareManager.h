// kvx::HardwareManager<T> keeps one place per device of a kind (projector
// drivers, cameras) and never leaves a place empty: a place without a working
// device holds the kind's shared null object. The managers of projectors and
// cameras derive from it; the first of a kind creates the null object and the
// last one to go releases it.
//
//   CreateArray(3);                        // three places, all the null device
//   SetIthHardwareObject(1, camera);       // camera's hardware id becomes 1
//   GetIthHardwareObject(7);               // the null device beyond the array
#ifndef kvxHardwareManager_h
#define kvxHardwareManager_h

#include "kvxDataArrayOfObjects.h"
#include "kvxErrorCode.h"
#include "kvxObject.h"

#include <mutex>

namespace kvx
{
template <class T> class HardwareManager : public Object
{
public:
  kvxTypeMacro(HardwareManager, Object);
  kvxNewMacro(HardwareManager);

  static constexpr int MaxNumHardware = 80;

  void PrintSelf(std::ostream &os, Indent indent) const override
  {
    Object::PrintSelf(os, indent);
    os << indent << "MaxNumHardware: " << MaxNumHardware << "\n";
    PrintObjectField(os, indent, "HardwareObject", m_HardwareArray);
    PrintObjectField(os, indent, "NullHardware", m_NullHardware);
  }

protected:
  HardwareManager() : m_HardwareArray(DataArrayOfObjects<T>::New())
  {
    if (m_HardwareArray)
    {
      m_HardwareArray->SetNumElements(0);
      m_HardwareArray->Allocate();
    }
    ++m_NumManagers;
  }
  ~HardwareManager() override
  {
    ReleaseCountedObject(m_HardwareArray);
    // Managers of one kind share the null object; it goes with the last
    // of them, and the next manager makes a new one.
    if (--m_NumManagers == 0)
    {
      ReleaseCountedObject(m_NullHardware);
    }
  }

  // The first manager of the kind to find no null object gives it one.
  void UseNullHardware(T *(*create)())
  {
    if (!m_NullHardware)
    {
      m_NullHardware = create();
    }
  }
  T *GetNullHardware() const { return m_NullHardware; }
  bool IsNullHardware(T const *object) const { return !object || object == m_NullHardware; }

  unsigned int GetNumberOfPlaces() const
  {
    return m_HardwareArray ? m_HardwareArray->GetNumElements() : 0u;
  }
  DataArrayOfObjects<T> *GetHardwareArray() const { return m_HardwareArray; }

  // n places, each the null object; what was held is released.
  int CreateArray(int const &n)
  {
    if (!m_HardwareArray)
    {
      return KVX_FAILED_TO_ALLOCATE_MEMORY;
    }
    // The array releases what it holds by its present size, so it is
    // emptied before it takes the new one.
    {
      std::lock_guard<std::mutex> lock(m_PlacesLock);
      for (unsigned int i = 0; i < m_HardwareArray->GetNumElements(); ++i)
      {
        m_HardwareArray->SetElement(i, nullptr);
      }
      m_HardwareArray->Deallocate();
    }
    m_HardwareArray->SetNumElements(n > 0 ? static_cast<unsigned int>(n) : 0u);
    if (int const err = m_HardwareArray->Allocate())
    {
      m_HardwareArray->SetNumElements(0);
      m_HardwareArray->Allocate();
      return err;
    }
    for (unsigned int i = 0; i < m_HardwareArray->GetNumElements(); ++i)
    {
      this->ClearIthHardwareObject(static_cast<int>(i));
    }
    return KVX_SUCCESS;
  }

  // Grows the array to hold place i, the new places holding the null object.
  int ExpandArrayIfNecessary(unsigned int const &i)
  {
    unsigned int const size = this->GetNumberOfPlaces();
    if (i < size)
    {
      return KVX_SUCCESS;
    }
    if (!m_HardwareArray)
    {
      return KVX_FAILED_TO_ALLOCATE_MEMORY;
    }
    if (int const err = m_HardwareArray->Resize(i + 1))
    {
      return err;
    }
    T **places = m_HardwareArray->GetDataPointer();
    for (unsigned int j = size; j <= i; ++j)
    {
      places[j] = nullptr;
      this->ClearIthHardwareObject(static_cast<int>(j));
    }
    return KVX_SUCCESS;
  }

  T *GetIthHardwareObject(unsigned int const &i) const
  {
    return i < this->GetNumberOfPlaces() ? m_HardwareArray->GetElement(i) : m_NullHardware;
  }

  // 55 beyond the array; else the object takes place i and id i.
  int SetIthHardwareObject(unsigned int const &i, T *object)
  {
    if (i >= this->GetNumberOfPlaces())
    {
      return KVX_ID_TOO_BIG;
    }
    std::lock_guard<std::mutex> lock(m_PlacesLock);
    m_HardwareArray->SetElement(i, object);
    if (object)
    {
      object->SetHardwareId(static_cast<int>(i));
    }
    return KVX_SUCCESS;
  }

  // Place i gets the null object back (nothing beyond the array).
  void ClearIthHardwareObject(int const &i)
  {
    if (i < 0 || static_cast<unsigned int>(i) >= this->GetNumberOfPlaces())
    {
      return;
    }
    std::lock_guard<std::mutex> lock(m_PlacesLock);
    m_HardwareArray->SetElement(static_cast<unsigned int>(i), m_NullHardware);
    if (m_NullHardware)
    {
      m_NullHardware->SetHardwareId(i);
    }
  }

  DataArrayOfObjects<T> *m_HardwareArray = nullptr;

  static inline T *m_NullHardware = nullptr;
  static inline int m_NumManagers = 0;

private:
  // Worker threads that set up their own places share the null object,
  // whose reference count is not atomic: storing into places is serialised.
  std::mutex m_PlacesLock;

  kvxNoCopyMacro(HardwareManager);
};
} // namespace kvx

#endif
