#include "kvxSpatialConnectivity.h"

#include "kvxDataArray.h"
#include "kvxErrorHelper.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <new>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace kvx
{
namespace
{
typedef DataArray<SpatialNeighbor> NeighborList;
typedef DataArray<NeighborList *> NeighborLists;

char const Version[] = "1.0";
// The slots of a local rectilinear list.
constexpr unsigned NumLocalSlots = 8;

// Keeps the first of several errors with its text, so that the custom
// message returned at the end is that of the code returned.
class FirstError
{
public:
  void Note(int code, std::string const &text)
  {
    if (code == KVX_SUCCESS)
    {
      return;
    }
    kvxErrorMacro(<< text);
    if (m_Code == KVX_SUCCESS)
    {
      m_Code = code;
      m_Text = text;
    }
  }
  int Result() const
  {
    if (m_Code == KVX_SUCCESS)
    {
      return KVX_SUCCESS;
    }
    return ErrorHelper::ErrorWithCustomMessage(m_Code, m_Text.c_str());
  }
  bool Failed() const { return m_Code != KVX_SUCCESS; }

private:
  int m_Code = KVX_SUCCESS;
  std::string m_Text;
};

// The text of a failed code for a message of our own ("..., error: text").
std::string ErrorText(int code)
{
  return ErrorHelper::GetErrorMessage(code);
}

template <class T> std::string Str(T const &v)
{
  std::ostringstream os;
  os << v;
  return os.str();
}

// A new array of n elements, each `value`; null when memory fails.
template <class T> DataArray<T> *NewFilled(unsigned n, T const &value)
{
  DataArray<T> *a = DataArray<T>::New();
  if (!a)
  {
    return nullptr;
  }
  a->SetNumElements(n);
  if (a->Allocate() != KVX_SUCCESS)
  {
    a->Release();
    return nullptr;
  }
  a->Fill(value);
  return a;
}

// Elements of nested arrays are owned by their parent array.
template <class T> void FreeArray(DataArray<T> *&a)
{
  if (!a)
  {
    return;
  }
  if constexpr (std::is_pointer_v<T>)
  {
    T *p = a->GetDataPointer();
    for (unsigned i = 0; p && i < a->GetNumElements(); ++i)
    {
      FreeArray(p[i]);
    }
  }
  a->Release();
  a = nullptr;
}

// Element i of an array, or null when the array or the element is missing.
template <class T> T *Element(DataArray<T> *a, int const &i)
{
  if (!a || !a->GetDataPointer() || i < 0 || static_cast<unsigned>(i) >= a->GetNumElements())
  {
    return nullptr;
  }
  return a->GetDataPointer() + i;
}

// A copy of a list's records (none for a missing list).
std::vector<SpatialNeighbor> Records(NeighborList const *list)
{
  std::vector<SpatialNeighbor> r;
  if (list && list->GetDataPointer())
  {
    r.assign(list->GetDataPointer(), list->GetDataPointer() + list->GetNumElements());
  }
  return r;
}

// ---- the text object -------------------------------------------------------

template <class T>
void WriteArray(std::ostream &os, DataArray<T> const *a, std::string const &s, FirstError &first);

void WriteElement(std::ostream &os, int const &v, std::string const &s, FirstError &)
{
  os << s << "  " << v << " "
     << "\n";
}

void WriteElement(std::ostream &os, bool const &v, std::string const &s, FirstError &)
{
  os << s << "  " << (v ? 1 : 0) << " "
     << "\n";
}

void WriteElement(std::ostream &os, SpatialNeighbor const &v, std::string const &s, FirstError &)
{
  os << s << "  " << v << " "
     << "\n";
}

// A nested array is an array object two blanks further in.
template <class T>
void WriteElement(std::ostream &os, DataArray<T> *const &v, std::string const &s, FirstError &first)
{
  WriteArray(os, v, s + "  ", first);
}

// An array object at indentation s; a missing array is written as an empty
// object and noted as an error.
template <class T>
void WriteArray(std::ostream &os, DataArray<T> const *a, std::string const &s, FirstError &first)
{
  os << s << "{ DataArray " << Version << " "
     << "\n";
  if (!a)
  {
    os << s << "} "
       << "\n";
    first.Note(KVX_UNABLE_TO_WRITE_CONNECTIVITY, "Failed to write NULL DataArray");
    return;
  }
  T const *p = a->GetDataPointer();
  unsigned const n = p ? a->GetNumElements() : 0;
  os << s << n << " "
     << "\n";
  for (unsigned i = 0; i < n; ++i)
  {
    WriteElement(os, p[i], s, first);
  }
  os << s << "} "
     << "\n";
  os.flush();
  if (!os)
  {
    first.Note(KVX_UNABLE_TO_WRITE_CONNECTIVITY,
               "Failed to write connectivity object, stream has failed.");
  }
}

// Reads the text object back. Every routine notes its own errors in the
// shared FirstError and answers whether the caller can go on.
class Reader
{
public:
  Reader(std::istream &is, FirstError &first) : m_Is(is), m_First(first) {}

  // Reads up to and including the next '}' (braces are not counted).
  bool SkipToEndOfObject()
  {
    if (!m_Is)
    {
      m_First.Note(KVX_UNABLE_TO_READ_FROM_STREAM,
                   "Failed to read until end of object, stream handed was bad");
      return false;
    }
    int c = 0;
    while ((c = m_Is.get()) != std::char_traits<char>::eof())
    {
      if (c == '}')
      {
        return true;
      }
    }
    m_First.Note(KVX_UNABLE_TO_READ_FROM_STREAM, "Failed to read to end of object.");
    return false;
  }

  // "{" and one blank. false on an error; empty is set for "{}".
  bool ReadObjectHeader(bool topLevel, bool &empty)
  {
    empty = false;
    if (!m_Is)
    {
      m_First.Note(KVX_UNABLE_TO_READ_CONNECTIVITY,
                   "Failed to read in SpatialConnectivity, the handed input stream was bad");
      return false;
    }
    SkipBlanks();
    int const c = m_Is.peek();
    if (c != '{')
    {
      std::string shown = c == std::char_traits<char>::eof() ? "" : std::string(1, char(c));
      m_First.Note(KVX_UNABLE_TO_READ_FROM_STREAM,
                   "Fialed to read SpatialConnectivity, stream was not at start of object,"
                   " first character peek was '" +
                       shown + "'");
      return false;
    }
    m_Is.get();
    int const next = m_Is.peek();
    if (next == '}')
    {
      m_Is.get();
      empty = true;
      if (topLevel)
      {
        m_First.Note(KVX_UNABLE_TO_READ_CONNECTIVITY,
                     "Failed to read SpatialConnectivity, empty object found.");
        return false;
      }
      return true;
    }
    if (next == ' ')
    {
      m_Is.get();
      if (!m_Is)
      {
        m_First.Note(KVX_UNABLE_TO_READ_FROM_STREAM,
                     "Failed to read object header, parsing error, bad stream.");
        return false;
      }
      return true;
    }
    SkipToEndOfObject();
    m_First.Note(
        KVX_UNABLE_TO_READ_CONNECTIVITY,
        "Failed to read SpatialConnectivity, parsing error, found incorrect object header");
    return false;
  }

  // One array object into out (null for an empty object or one without
  // elements). A failed element keeps the elements read before it.
  template <class T> bool ReadArray(DataArray<T> *&out)
  {
    out = nullptr;
    bool empty = false;
    if (!ReadObjectHeader(false, empty))
    {
      return false;
    }
    if (empty)
    {
      return true;
    }
    std::string word;
    m_Is >> word;
    if (word != "DataArray")
    {
      SkipToEndOfObject();
      m_First.Note(KVX_UNABLE_TO_READ_FROM_STREAM,
                   "Failed to read DataArray from stream, incorrect object type '" + word +
                       "' found.");
      return false;
    }
    std::string version;
    m_Is >> version;
    if (version != Version)
    {
      SkipToEndOfObject();
      m_First.Note(KVX_UNABLE_TO_READ_FROM_STREAM,
                   "Failed to read DataArray from stream, incorrect object version '" + version +
                       "' found.");
      return false;
    }
    SkipBlanks();
    bool ok = true;
    if (m_Is.peek() != '}')
    {
      ok = ReadElements(out);
    }
    bool const closed = SkipToEndOfObject();
    return ok && closed;
  }

private:
  void SkipBlanks()
  {
    while (std::isspace(m_Is.peek()))
    {
      m_Is.get();
    }
  }

  bool ReadWord(char const *expected)
  {
    std::string w;
    m_Is >> w;
    return m_Is && w == expected;
  }

  bool ReadElement(int &v) { return static_cast<bool>(m_Is >> v); }
  bool ReadElement(bool &v)
  {
    int i = 0;
    if (!(m_Is >> i))
    {
      return false;
    }
    v = i != 0;
    return true;
  }
  bool ReadElement(SpatialNeighbor &v)
  {
    int projector = 0;
    int neighbor = 0;
    int overlapping = 0;
    int direction = 0;
    if (!ReadWord("{") || !(m_Is >> projector) || !ReadWord("->") || !(m_Is >> neighbor) ||
        !ReadWord(",") || !(m_Is >> overlapping) || !(m_Is >> direction) || !ReadWord("}"))
    {
      return false;
    }
    v = SpatialNeighbor(neighbor, projector, overlapping != 0,
                        static_cast<SpatialDirection>(direction));
    return true;
  }
  template <class T> bool ReadElement(DataArray<T> *&v) { return ReadArray(v); }

  // The count and that many elements. The count only bounds the loop: memory
  // grows with the elements actually read, so a wrong count cannot ask for
  // more than the stream holds.
  template <class T> bool ReadElements(DataArray<T> *&out)
  {
    long long count = -1;
    if (!(m_Is >> count) || count < 0 || count > std::numeric_limits<int32_t>::max())
    {
      m_First.Note(KVX_UNABLE_TO_READ_FROM_STREAM,
                   "Failed to read DataArray from stream, bad element count.");
      return false;
    }
    std::vector<T> values;
    bool ok = true;
    for (long long i = 0; i < count; ++i)
    {
      T v{};
      bool const read = ReadElement(v);
      if constexpr (std::is_pointer_v<T>)
      {
        // A nested array read part-way is kept with what it holds.
        if (v || read)
        {
          values.push_back(v);
        }
      }
      else if (read)
      {
        values.push_back(v);
      }
      if (!read)
      {
        m_First.Note(KVX_UNABLE_TO_READ_FROM_STREAM,
                     "Failed to read DataArray from stream, element " + Str(i) + " of " +
                         Str(count) + " could not be read.");
        ok = false;
        break;
      }
    }
    out = DataArray<T>::New();
    if (out)
    {
      out->SetNumElements(static_cast<unsigned>(values.size()));
      if (out->Allocate() == KVX_SUCCESS)
      {
        std::copy(values.begin(), values.end(), out->GetDataPointer());
        return ok;
      }
      out->Release();
      out = nullptr;
    }
    if constexpr (std::is_pointer_v<T>)
    {
      for (T &v : values)
      {
        FreeArray(v);
      }
    }
    m_First.Note(KVX_FAILED_TO_ALLOCATE_MEMORY,
                 "Failed to read DataArray from stream, unable to allocate " + Str(values.size()) +
                     " elements.");
    return false;
  }

  std::istream &m_Is;
  FirstError &m_First;
};

// True when an array exists with n elements and (for nested arrays) every
// element exists with m elements.
template <class T> bool HasShape(DataArray<T> const *a, int n)
{
  return a && a->GetDataPointer() && n >= 0 && a->GetNumElements() == static_cast<unsigned>(n);
}
template <class T> bool HasNestedShape(DataArray<DataArray<T> *> const *a, int n, int m)
{
  if (!HasShape(a, n))
  {
    return false;
  }
  for (int i = 0; i < n; ++i)
  {
    if (!HasShape(a->GetDataPointer()[i], m))
    {
      return false;
    }
  }
  return true;
}
} // namespace

// ---- object ----------------------------------------------------------------

SpatialConnectivity *SpatialConnectivity::New()
{
  return new (std::nothrow) SpatialConnectivity;
}

SpatialConnectivity::~SpatialConnectivity()
{
  DeAllocate();
  FreeArray(m_FallbackNeighbors);
}

void SpatialConnectivity::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
}

void SpatialConnectivity::DeAllocate()
{
  FreeArray(m_ProjectorNeighbors);
  FreeArray(m_ProjectorNeighborCounts);
  FreeArray(m_CameraNeighbors);
  FreeArray(m_CameraNeighborCounts);
  FreeArray(m_CameraSeesProjector);
  FreeArray(m_Layers);
}

bool SpatialConnectivity::IsInitialized() const
{
  return m_ProjectorNeighbors && m_ProjectorNeighborCounts && m_CameraNeighbors &&
         m_CameraNeighborCounts && m_CameraSeesProjector && m_Layers && m_NumCamera > 0 &&
         m_NumProjector > 0 && m_NumLayer > 0;
}

void SpatialConnectivity::SetGlobalMxN(bool const &b)
{
  m_GlobalMxN = b;
  if (b)
  {
    m_LocalConnectivityRectilinear = true;
  }
}

int SpatialConnectivity::MapDirectionToLocalRectilinearNeighborIndex(SpatialDirection const &d)
{
  switch (d)
  {
  case DIRECTION_PLUS_Y:
    return 0;
  case DIRECTION_PLUS_Y_PLUS_X:
    return 1;
  case DIRECTION_PLUS_X:
    return 2;
  case DIRECTION_PLUS_X_MINUS_Y:
    return 3;
  case DIRECTION_MINUS_Y:
    return 4;
  case DIRECTION_MINUS_Y_MINUS_X:
    return 5;
  case DIRECTION_MINUS_X:
    return 6;
  case DIRECTION_MINUS_X_PLUS_Y:
    return 7;
  default:
    return -1;
  }
}

namespace
{
// An empty neighbour list of projector p in the given layout.
NeighborList *NewList(bool localRectilinear, int p)
{
  if (localRectilinear)
  {
    return NewFilled(NumLocalSlots, SpatialNeighbor(-1, p, false, DIRECTION_NONE));
  }
  return NewFilled(0u, SpatialNeighbor());
}

// n empty lists; null when memory fails.
NeighborLists *NewLists(bool localRectilinear, int n)
{
  NeighborLists *lists = NewFilled<NeighborList *>(static_cast<unsigned>(n), nullptr);
  for (int p = 0; lists && p < n; ++p)
  {
    lists->GetDataPointer()[p] = NewList(localRectilinear, p);
    if (!lists->GetDataPointer()[p])
    {
      FreeArray(lists);
    }
  }
  return lists;
}
} // namespace

int SpatialConnectivity::Reset(int const &numCameras, int const &numProjectors,
                               int const &numLayers)
{
  DeAllocate();
  if (numCameras < 0 || numProjectors < 0 || numLayers < 0)
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS, "Unable to reset SpatialConnectivity to " +
                                                           Str(numCameras) + " cameras, " +
                                                           Str(numProjectors) + " projectors and " +
                                                           Str(numLayers) + " layers");
  }
  m_NumCamera = numCameras;
  m_NumProjector = numProjectors;
  m_NumLayer = numLayers;
  unsigned const np = static_cast<unsigned>(numProjectors);
  unsigned const nc = static_cast<unsigned>(numCameras);

  m_ProjectorNeighbors = NewLists(m_LocalConnectivityRectilinear, numProjectors);
  m_ProjectorNeighborCounts = NewFilled(np, 0);
  m_Layers = NewFilled(np, -1);
  m_CameraNeighbors = NewFilled<NeighborLists *>(nc, nullptr);
  m_CameraNeighborCounts = NewFilled<DataArray<int> *>(nc, nullptr);
  m_CameraSeesProjector = NewFilled<DataArray<bool> *>(nc, nullptr);
  bool ok = m_ProjectorNeighbors && m_ProjectorNeighborCounts && m_Layers && m_CameraNeighbors &&
            m_CameraNeighborCounts && m_CameraSeesProjector;
  for (unsigned c = 0; ok && c < nc; ++c)
  {
    NeighborLists *&lists = m_CameraNeighbors->GetDataPointer()[c];
    DataArray<int> *&counts = m_CameraNeighborCounts->GetDataPointer()[c];
    DataArray<bool> *&sees = m_CameraSeesProjector->GetDataPointer()[c];
    lists = NewLists(m_LocalConnectivityRectilinear, numProjectors);
    counts = NewFilled(np, 0);
    sees = NewFilled(np, false);
    ok = lists && counts && sees;
  }
  if (!ok)
  {
    DeAllocate();
    return kvxCustomErrorMacro(KVX_FAILED_TO_ALLOCATE_MEMORY,
                               "Unable to allocate SpatialConnectivity for " + Str(numCameras) +
                                   " cameras and " + Str(numProjectors) + " projectors");
  }
  return KVX_SUCCESS;
}

// ---- queries ---------------------------------------------------------------

DataArray<SpatialNeighbor> *SpatialConnectivity::Fallback(int const &projector) const
{
  if (!m_FallbackNeighbors)
  {
    m_FallbackNeighbors = NewList(true, projector);
  }
  if (m_FallbackNeighbors)
  {
    m_FallbackNeighbors->Fill(SpatialNeighbor(-1, projector, false, DIRECTION_NONE));
  }
  return m_FallbackNeighbors;
}

namespace
{
void LogUninitializedQuery()
{
  kvxErrorMacro(<< "Tried to query uninitialized SpatialConnectivity!");
}

void LogOutOfRange(char const *what, int index)
{
  kvxErrorMacro(<< "SpatialConnectivity has no " << what << " " << index);
}
} // namespace

int SpatialConnectivity::GetNumProjectorInputSpaceNeighbors(int const &projector) const
{
  if (!IsInitialized())
  {
    LogUninitializedQuery();
    return 0;
  }
  int const *n = Element(m_ProjectorNeighborCounts, projector);
  if (!n)
  {
    LogOutOfRange("projector", projector);
    return 0;
  }
  return *n;
}

int SpatialConnectivity::GetNumCameraSpaceNeighbors(int const &projector, int const &camera) const
{
  if (!IsInitialized())
  {
    LogUninitializedQuery();
    return 0;
  }
  DataArray<int> **counts = Element(m_CameraNeighborCounts, camera);
  if (!counts || !*counts)
  {
    kvxErrorMacro(<< "Could not find projector->neighNum mapping for camera " << camera
                  << ", but structure initialized.");
    return 0;
  }
  int const *n = Element(*counts, projector);
  if (!n)
  {
    LogOutOfRange("projector", projector);
    return 0;
  }
  return *n;
}

DataArray<SpatialNeighbor> *
SpatialConnectivity::GetProjectorInputSpaceNeighbors(int const &projector) const
{
  if (!IsInitialized())
  {
    LogUninitializedQuery();
    return Fallback(projector);
  }
  NeighborList **list = Element(m_ProjectorNeighbors, projector);
  if (!list || !*list)
  {
    LogOutOfRange("projector", projector);
    return Fallback(projector);
  }
  return *list;
}

DataArray<SpatialNeighbor> *SpatialConnectivity::GetCameraSpaceNeighbors(int const &projector,
                                                                         int const &camera) const
{
  if (!IsInitialized())
  {
    LogUninitializedQuery();
    return Fallback(projector);
  }
  NeighborLists **lists = Element(m_CameraNeighbors, camera);
  if (!lists || !*lists)
  {
    kvxErrorMacro(<< "Could not find projector->neigh mapping for camera " << camera
                  << ", but structure initialized.");
    return Fallback(projector);
  }
  NeighborList **list = Element(*lists, projector);
  if (!list || !*list)
  {
    LogOutOfRange("projector", projector);
    return Fallback(projector);
  }
  return *list;
}

int SpatialConnectivity::GetLayerForProjector(int const &projector, int const &defaultLayer) const
{
  if (!IsInitialized())
  {
    LogUninitializedQuery();
    return 0;
  }
  int const *layer = Element(m_Layers, projector);
  if (!layer)
  {
    LogOutOfRange("projector", projector);
    return defaultLayer;
  }
  return *layer < 0 ? defaultLayer : *layer;
}

bool SpatialConnectivity::DoesCameraSeeProjector(int const &camera, int const &projector) const
{
  if (!IsInitialized())
  {
    LogUninitializedQuery();
    return false;
  }
  DataArray<bool> **sees = Element(m_CameraSeesProjector, camera);
  if (!sees || !*sees)
  {
    kvxErrorMacro(<< "Could not find camera--[sees]->projector mapping for camera " << camera
                  << ", but structure initialized.");
    return false;
  }
  bool const *flag = Element(*sees, projector);
  if (!flag)
  {
    LogOutOfRange("projector", projector);
    return false;
  }
  return *flag;
}

bool SpatialConnectivity::DoesCameraSeeProjectorFast(int const &camera, int const &projector) const
{
  return m_CameraSeesProjector->GetDataPointer()[camera]->GetDataPointer()[projector];
}

int SpatialConnectivity::MarkCameraSeesProjector(int const &camera, int const &projector)
{
  DataArray<bool> **sees = IsInitialized() ? Element(m_CameraSeesProjector, camera) : nullptr;
  bool *flag = sees && *sees ? Element(*sees, projector) : nullptr;
  if (!flag)
  {
    return kvxCustomErrorMacro(KVX_UNABLE_TO_ADD_NEIGHBOR,
                               "Unable to mark camera " + Str(camera) + " as seeing projector " +
                                   Str(projector) + ", no such camera or projector.");
  }
  *flag = true;
  return KVX_SUCCESS;
}

// ---- adding ----------------------------------------------------------------

namespace
{
// Adds a record to one list in the layout given. `who` names the adder in
// messages: "neighbor " or "camera c neighbor ".
int AddRecord(bool localRectilinear, NeighborList *list, int &count, SpatialNeighbor const &record,
              int &sameDirectionCount, std::string const &who)
{
  if (!localRectilinear)
  {
    unsigned const n = list->GetDataPointer() ? list->GetNumElements() : 0;
    int same = 0;
    for (unsigned i = 0; i < n; ++i)
    {
      if (list->GetDataPointer()[i].Direction == record.Direction)
      {
        ++same;
      }
    }
    if (int const err = list->Resize(n + 1))
    {
      return kvxCustomErrorMacro(err, "Unable to add " + who + Str(record) + ", out of memory.");
    }
    list->GetDataPointer()[n] = record;
    sameDirectionCount = same;
    ++count;
    return KVX_SUCCESS;
  }

  int const slot =
      SpatialConnectivity::MapDirectionToLocalRectilinearNeighborIndex(record.Direction);
  if (slot < 0)
  {
    return kvxCustomErrorMacro(KVX_UNABLE_TO_ADD_NEIGHBOR,
                               "Unable to add " + who + Str(record) +
                                   ", invalid rectilinear neighbor index.");
  }
  SpatialNeighbor *existing = Element(list, slot);
  if (!existing)
  {
    // A list read from a file may lack the eight slots.
    return kvxCustomErrorMacro(KVX_UNABLE_TO_ADD_NEIGHBOR, "Unable to add " + who + Str(record) +
                                                               ", the neighbor list has no slot " +
                                                               Str(slot) + ".");
  }
  if (existing->Neighbor >= 0)
  {
    return kvxCustomErrorMacro(KVX_UNABLE_TO_ADD_NEIGHBOR,
                               "Unable to add " + who + Str(record) +
                                   ", valid neighbor already in that direction: " + Str(*existing) +
                                   " and using local rectilinear connectivity");
  }
  *existing = record;
  sameDirectionCount = 0;
  if (record.Neighbor >= 0)
  {
    ++count;
  }
  return KVX_SUCCESS;
}
} // namespace

int SpatialConnectivity::AddProjectorInputSpaceNeighbor(int const &layer, int const &projector,
                                                        int const &neighbor,
                                                        bool const &overlapping,
                                                        SpatialDirection const &direction,
                                                        int &sameDirectionCount)
{
  if (!IsInitialized())
  {
    return kvxCustomErrorMacro(KVX_UNABLE_TO_ADD_NEIGHBOR,
                               "Faield to add neighbor, SpatialConnectivity is not initialized");
  }
  SpatialNeighbor const record(neighbor, projector, overlapping, direction);
  NeighborList **list = Element(m_ProjectorNeighbors, projector);
  int *count = Element(m_ProjectorNeighborCounts, projector);
  int *projectorLayer = Element(m_Layers, projector);
  int *neighborLayer = neighbor >= 0 ? Element(m_Layers, neighbor) : nullptr;
  if (!list || !*list || !count || !projectorLayer || (neighbor >= 0 && !neighborLayer))
  {
    return kvxCustomErrorMacro(KVX_UNABLE_TO_ADD_NEIGHBOR, "Unable to add neighbor " + Str(record) +
                                                               ", projector index out of range.");
  }
  if (int const err = AddRecord(m_LocalConnectivityRectilinear, *list, *count, record,
                                sameDirectionCount, "neighbor "))
  {
    return err;
  }
  if (neighbor < 0)
  {
    return KVX_SUCCESS;
  }
  // Neighbours share a layer.
  std::string const start = "Unable to infer projector layer from neighbor " + Str(record) + ",";
  if (*projectorLayer >= 0 && *projectorLayer != layer)
  {
    return kvxCustomErrorMacro(KVX_INCONSISTENT_CONNECTIVITY_INFERRED,
                               start + "source projector already had layer " +
                                   Str(*projectorLayer));
  }
  if (*neighborLayer >= 0 && *neighborLayer != layer)
  {
    return kvxCustomErrorMacro(KVX_INCONSISTENT_CONNECTIVITY_INFERRED,
                               start + "neighbor projector already had layer " +
                                   Str(*neighborLayer));
  }
  *projectorLayer = layer;
  *neighborLayer = layer;
  return KVX_SUCCESS;
}

int SpatialConnectivity::AddCameraSpaceNeighbor(int const &camera, int const & /*layer*/,
                                                int const &projector, int const &neighbor,
                                                bool const &overlapping,
                                                SpatialDirection const &direction,
                                                int &sameDirectionCount)
{
  if (!IsInitialized())
  {
    return kvxCustomErrorMacro(KVX_UNABLE_TO_ADD_NEIGHBOR,
                               "Faield to add neighbor, SpatialConnectivity is not initialized");
  }
  SpatialNeighbor const record(neighbor, projector, overlapping, direction);
  std::string const who = "camera " + Str(camera) + " neighbor ";
  NeighborLists **lists = Element(m_CameraNeighbors, camera);
  DataArray<int> **counts = Element(m_CameraNeighborCounts, camera);
  DataArray<bool> **sees = Element(m_CameraSeesProjector, camera);
  if (!lists || !*lists || !counts || !*counts || !sees || !*sees)
  {
    return kvxCustomErrorMacro(KVX_UNABLE_TO_ADD_NEIGHBOR, "Unable to add " + who + Str(record) +
                                                               ", no tables for that camera.");
  }
  NeighborList **list = Element(*lists, projector);
  int *count = Element(*counts, projector);
  bool *seesProjector = Element(*sees, projector);
  bool *seesNeighbor = neighbor >= 0 ? Element(*sees, neighbor) : nullptr;
  if (!list || !*list || !count || !seesProjector || (neighbor >= 0 && !seesNeighbor))
  {
    return kvxCustomErrorMacro(KVX_UNABLE_TO_ADD_NEIGHBOR, "Unable to add " + who + Str(record) +
                                                               ", projector index out of range.");
  }
  if (int const err =
          AddRecord(m_LocalConnectivityRectilinear, *list, *count, record, sameDirectionCount, who))
  {
    return err;
  }
  if (neighbor >= 0)
  {
    *seesProjector = true;
    *seesNeighbor = true;
  }
  return KVX_SUCCESS;
}

// ---- layout changes --------------------------------------------------------

int SpatialConnectivity::ReAddNeighborData()
{
  int const np = m_NumProjector;
  int const nc = m_NumCamera;
  std::vector<std::vector<SpatialNeighbor>> projectorLists(static_cast<size_t>(std::max(np, 0)));
  std::vector<int> layers(projectorLists.size(), -1);
  for (int p = 0; p < np; ++p)
  {
    NeighborList **list = Element(m_ProjectorNeighbors, p);
    projectorLists[p] = Records(list ? *list : nullptr);
    int const *layer = Element(m_Layers, p);
    layers[p] = layer ? *layer : -1;
  }
  std::vector<std::vector<std::vector<SpatialNeighbor>>> cameraLists(
      static_cast<size_t>(std::max(nc, 0)));
  for (int c = 0; c < nc; ++c)
  {
    cameraLists[c].resize(projectorLists.size());
    NeighborLists **lists = Element(m_CameraNeighbors, c);
    for (int p = 0; lists && *lists && p < np; ++p)
    {
      NeighborList **list = Element(*lists, p);
      cameraLists[c][p] = Records(list ? *list : nullptr);
    }
  }

  if (int const err = Reset(nc, np, m_NumLayer))
  {
    return err;
  }
  int same = 0;
  for (int p = 0; p < np; ++p)
  {
    for (SpatialNeighbor const &r : projectorLists[p])
    {
      if (r.Neighbor < 0)
      {
        continue;
      }
      int const err = AddProjectorInputSpaceNeighbor(layers[p], p, r.Neighbor, r.Overlapping,
                                                     r.Direction, same);
      if (err)
      {
        std::string const text = ErrorText(err);
        return kvxCustomErrorMacro(KVX_UNABLE_TO_RE_ADD_NEIGHBOR,
                                   "Failed to re-add projector input "
                                   "space neighbor " +
                                       Str(r.Neighbor) + "->" + Str(p) + ", error: " + text);
      }
    }
  }
  for (int c = 0; c < nc; ++c)
  {
    for (int p = 0; p < np; ++p)
    {
      for (SpatialNeighbor const &r : cameraLists[c][p])
      {
        if (r.Neighbor < 0)
        {
          continue;
        }
        int const err =
            AddCameraSpaceNeighbor(c, layers[p], p, r.Neighbor, r.Overlapping, r.Direction, same);
        if (err)
        {
          std::string const text = ErrorText(err);
          return kvxCustomErrorMacro(KVX_UNABLE_TO_RE_ADD_NEIGHBOR,
                                     "Failed to re-add camera "
                                     "space neighbor " +
                                         Str(r.Neighbor) + "->" + Str(p) + "for camera " + Str(c) +
                                         ", error: " + text);
        }
      }
    }
  }
  return KVX_SUCCESS;
}

namespace
{
// True when no list holds a record: nothing needs re-adding.
bool TablesEmpty(DataArray<int> const *projectorCounts,
                 DataArray<DataArray<int> *> const *cameraCounts)
{
  auto empty = [](DataArray<int> const *counts)
  {
    if (!counts || !counts->GetDataPointer())
    {
      return true;
    }
    int const *p = counts->GetDataPointer();
    return std::all_of(p, p + counts->GetNumElements(), [](int n) { return n == 0; });
  };
  if (!empty(projectorCounts))
  {
    return false;
  }
  if (cameraCounts && cameraCounts->GetDataPointer())
  {
    DataArray<int> *const *c = cameraCounts->GetDataPointer();
    return std::all_of(c, c + cameraCounts->GetNumElements(), empty);
  }
  return true;
}
} // namespace

int SpatialConnectivity::ForceLayout(bool global)
{
  char const *const name = global ? "global MxN" : "local rectilinear";
  if (!IsInitialized())
  {
    return kvxCustomErrorMacro(KVX_UNABLE_TO_FORCE_CONNECTIVITY,
                               std::string("Failed to force ") + name +
                                   " connectivity, SpatialConnectivity is not initialized.");
  }
  if (global ? m_GlobalMxN : m_LocalConnectivityRectilinear)
  {
    return KVX_SUCCESS;
  }
  if (global)
  {
    SetGlobalMxN(true);
  }
  else
  {
    SetLocalRectilinearConnectivity(true);
  }
  if (TablesEmpty(m_ProjectorNeighborCounts, m_CameraNeighborCounts))
  {
    // Nothing to re-add, but the lists still take the new layout (eight
    // slots each), keeping layers and see-flags.
    std::vector<int> layers = std::vector<int>(
        m_Layers->GetDataPointer(), m_Layers->GetDataPointer() + m_Layers->GetNumElements());
    std::vector<std::vector<bool>> sees;
    for (unsigned c = 0; c < m_CameraSeesProjector->GetNumElements(); ++c)
    {
      DataArray<bool> const *s = m_CameraSeesProjector->GetDataPointer()[c];
      sees.emplace_back(
          s && s->GetDataPointer()
              ? std::vector<bool>(s->GetDataPointer(), s->GetDataPointer() + s->GetNumElements())
              : std::vector<bool>());
    }
    if (int const err = Reset(m_NumCamera, m_NumProjector, m_NumLayer))
    {
      return err;
    }
    std::copy_n(layers.begin(), std::min<size_t>(layers.size(), m_Layers->GetNumElements()),
                m_Layers->GetDataPointer());
    for (size_t c = 0; c < sees.size() && c < m_CameraSeesProjector->GetNumElements(); ++c)
    {
      DataArray<bool> *s = m_CameraSeesProjector->GetDataPointer()[c];
      std::copy_n(sees[c].begin(), std::min<size_t>(sees[c].size(), s->GetNumElements()),
                  s->GetDataPointer());
    }
    return KVX_SUCCESS;
  }
  if (global)
  {
    kvxWarningMacro(<< "You have FORCED the SpatialConnectivity to be GloablMxN, "
                       "but it already had neighbor information, so we will try to "
                       "re-add teh data as MxN. This is VERY dangerous and is likely "
                       "to fail and return an error.");
  }
  else
  {
    kvxWarningMacro(<< "You have FORCED the SpatialConnectivity to have Local Rectilinear "
                       "Connectivity, "
                       "but it already had neighbor information, so we will try to "
                       "re-add the data. This is VERY dangerous and is likely "
                       "to fail and return an error.");
  }
  if (int const err = ReAddNeighborData())
  {
    std::string const text = ErrorText(err);
    return kvxCustomErrorMacro(
        KVX_UNABLE_TO_FORCE_CONNECTIVITY,
        std::string(global ? "Failed to force GlobalMxN SpatialConnectivity, unable to re-add data"
                           : "Failed to force Local Rectilinear Connectivity for the "
                             "SpatialConnectivity, unable to re-add data") +
            ", error: " + text);
  }
  return KVX_SUCCESS;
}

int SpatialConnectivity::ForceGlobalMxN()
{
  return ForceLayout(true);
}

int SpatialConnectivity::ForceLocalRectilinearConnectivity()
{
  return ForceLayout(false);
}

// ---- text form -------------------------------------------------------------

int SpatialConnectivity::WriteToStream(std::ostream &os) const
{
  if (!IsInitialized())
  {
    return kvxCustomErrorMacro(KVX_UNABLE_TO_WRITE_CONNECTIVITY,
                               "Unable to write out un-initializes SpatialConnectivity");
  }
  if (!os)
  {
    return kvxCustomErrorMacro(
        KVX_UNABLE_TO_WRITE_CONNECTIVITY,
        "Unable to write SpatialConnectivity object to stream, stream was in a bad state.");
  }
  os << "{ SpatialConnectivity " << Version << " " << (m_GlobalMxN ? 1 : 0) << " "
     << (m_LocalConnectivityRectilinear ? 1 : 0) << " " << m_NumMonitorPerRow << " "
     << m_NumMonitorPerColumn << " " << m_MxNGridOrdering << " " << m_NumLayer << " " << m_NumCamera
     << " " << m_NumProjector << " "
     << "\n";
  FirstError first;
  std::string const s = "  ";
  WriteArray(os, m_ProjectorNeighborCounts, s, first);
  os << "\n";
  WriteArray(os, m_ProjectorNeighbors, s, first);
  WriteArray(os, m_CameraNeighborCounts, s, first);
  WriteArray(os, m_CameraNeighbors, s, first);
  WriteArray(os, m_CameraSeesProjector, s, first);
  os << "\n";
  WriteArray(os, m_Layers, s, first);
  os << "\n";
  os << "} ";
  os.flush();
  if (!os)
  {
    first.Note(KVX_UNABLE_TO_WRITE_CONNECTIVITY,
               "Failed to write connectivity object, stream has failed.");
  }
  return first.Result();
}

int SpatialConnectivity::ReadFromStream(std::istream &is)
{
  DeAllocate();
  FirstError first;
  // A read that fails leaves a new object's state behind, so that no query
  // walks the counts of a file that was refused.
  struct ClearOnFailure
  {
    SpatialConnectivity &Object;
    FirstError const &First;
    ~ClearOnFailure()
    {
      if (First.Failed())
      {
        Object.DeAllocate();
        Object.m_GlobalMxN = false;
        Object.m_LocalConnectivityRectilinear = false;
        Object.m_NumMonitorPerRow = -1;
        Object.m_NumMonitorPerColumn = -1;
        Object.m_MxNGridOrdering = 0;
        Object.m_NumLayer = -1;
        Object.m_NumCamera = -1;
        Object.m_NumProjector = -1;
      }
    }
  } const clear{*this, first};
  Reader reader(is, first);
  bool empty = false;
  if (!reader.ReadObjectHeader(true, empty))
  {
    return first.Result();
  }
  std::string word;
  is >> word;
  if (word != "SpatialConnectivity")
  {
    reader.SkipToEndOfObject();
    first.Note(KVX_UNABLE_TO_READ_CONNECTIVITY,
               "Failed to read SpatialConnectivyt, found '" + word + "' instead.");
    return first.Result();
  }
  std::string version;
  is >> version;
  if (version != Version)
  {
    first.Note(KVX_UNABLE_TO_READ_CONNECTIVITY,
               "Failed to read SpatialConnectivyt, incorrect version '" + version +
                   "' found, expected '1.0'.");
  }

  // The header values, each kept once read.
  int flag = 0;
  if (is >> flag)
  {
    m_GlobalMxN = flag != 0;
  }
  if (is >> flag)
  {
    m_LocalConnectivityRectilinear = flag != 0;
  }
  for (int *field : {&m_NumMonitorPerRow, &m_NumMonitorPerColumn, &m_MxNGridOrdering, &m_NumLayer,
                     &m_NumCamera, &m_NumProjector})
  {
    int v = 0;
    if (is >> v)
    {
      *field = v;
    }
  }

  reader.ReadArray(m_ProjectorNeighborCounts);
  reader.ReadArray(m_ProjectorNeighbors);
  reader.ReadArray(m_CameraNeighborCounts);
  reader.ReadArray(m_CameraNeighbors);
  reader.ReadArray(m_CameraSeesProjector);
  reader.ReadArray(m_Layers);
  reader.SkipToEndOfObject();

  // What reads must be an initialised object, one the writer can write back.
  if (!first.Failed() && (m_NumLayer <= 0 || m_NumCamera <= 0 || m_NumProjector <= 0))
  {
    first.Note(KVX_UNABLE_TO_READ_CONNECTIVITY,
               "Failed to read SpatialConnectivity, it needs a layer, a camera and a projector, "
               "found " +
                   Str(m_NumLayer) + " layers, " + Str(m_NumCamera) + " cameras and " +
                   Str(m_NumProjector) + " projectors.");
  }
  // Every later query indexes these tables by the counts.
  if (!first.Failed())
  {
    int const np = m_NumProjector;
    int const nc = m_NumCamera;
    bool shaped = HasShape(m_ProjectorNeighborCounts, np) && HasShape(m_ProjectorNeighbors, np) &&
                  HasShape(m_Layers, np) && HasNestedShape(m_CameraNeighborCounts, nc, np) &&
                  HasNestedShape(m_CameraNeighbors, nc, np) &&
                  HasNestedShape(m_CameraSeesProjector, nc, np);
    for (int p = 0; shaped && p < np; ++p)
    {
      shaped = m_ProjectorNeighbors->GetDataPointer()[p] != nullptr;
    }
    for (int c = 0; shaped && c < nc; ++c)
    {
      NeighborLists const *lists = m_CameraNeighbors->GetDataPointer()[c];
      for (int p = 0; shaped && p < np; ++p)
      {
        shaped = lists->GetDataPointer()[p] != nullptr;
      }
    }
    if (!shaped)
    {
      first.Note(KVX_UNABLE_TO_READ_CONNECTIVITY,
                 "Failed to read SpatialConnectivity, the arrays do not match " + Str(nc) +
                     " cameras and " + Str(np) + " projectors.");
    }
  }
  // Every record names projectors of this installation (a neighbour of -1
  // is an empty record): the queries follow them as indices.
  if (!first.Failed())
  {
    int const np = m_NumProjector;
    auto const checkList = [&](NeighborList const *list, std::string const &where)
    {
      for (SpatialNeighbor const &r : Records(list))
      {
        if (r.Projector < 0 || r.Projector >= np || r.Neighbor < -1 || r.Neighbor >= np)
        {
          first.Note(KVX_UNABLE_TO_READ_CONNECTIVITY,
                     "Failed to read SpatialConnectivity, record " + Str(r) + where +
                         " names a projector outside 0.." + Str(np - 1) + ".");
          return false;
        }
      }
      return true;
    };
    bool ok = true;
    for (int p = 0; ok && p < np; ++p)
    {
      ok = checkList(m_ProjectorNeighbors->GetDataPointer()[p], "");
    }
    for (int c = 0; ok && c < m_NumCamera; ++c)
    {
      NeighborLists const *lists = m_CameraNeighbors->GetDataPointer()[c];
      for (int p = 0; ok && p < np; ++p)
      {
        ok = checkList(lists->GetDataPointer()[p], " of camera " + Str(c));
      }
    }
  }
  return first.Result();
}

int SpatialConnectivity::CopyFrom(SpatialConnectivity const *other)
{
  if (!other)
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS, "No SpatialConnectivity to copy from");
  }
  std::stringstream text;
  if (int const err = other->WriteToStream(text))
  {
    return err;
  }
  return ReadFromStream(text);
}
} // namespace kvx
