#include "kvxControlPoints.h"

#include "kvxErrorCode.h"
#include "kvxErrorHelper.h"
#include "kvxTemporaryFile.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace kvx
{
namespace
{
Vector2 const UndefinedPoint;
} // namespace

ControlPoints::ControlPoints() : m_Points(Data2D<Vector2, 1>::New()) {}

ControlPoints::~ControlPoints()
{
  ReleaseCountedObject(m_Points);
}

void ControlPoints::SetNumx(int const &n)
{
  if (m_Points)
  {
    m_Points->SetWidth(n);
  }
}

void ControlPoints::SetNumy(int const &n)
{
  if (m_Points)
  {
    m_Points->SetHeight(n);
  }
}

int ControlPoints::GetNumx() const
{
  return m_Points ? m_Points->GetWidth() : 0;
}

int ControlPoints::GetNumy() const
{
  return m_Points ? m_Points->GetHeight() : 0;
}

int ControlPoints::GetNumPoints() const
{
  return m_Points && m_Points->GetDataPointer() ? static_cast<int>(m_Points->GetNumElements()) : 0;
}

void ControlPoints::Allocate()
{
  if (!m_Points)
  {
    return;
  }
  m_Points->Deallocate();
  m_Points->Allocate();
}

Vector2 &ControlPoints::PointAt(int k)
{
  if (k < 0 || k >= this->GetNumPoints())
  {
    kvxErrorMacro(<< "Control point " << k << " does not exist; there are "
                  << this->GetNumPoints());
    m_Scratch = Vector2();
    return m_Scratch;
  }
  return m_Points->GetDataPointer()[k];
}

Vector2 const &ControlPoints::GetPoint(int const &k) const
{
  if (k < 0 || k >= this->GetNumPoints())
  {
    kvxErrorMacro(<< "Control point " << k << " does not exist; there are "
                  << this->GetNumPoints());
    return UndefinedPoint;
  }
  return m_Points->GetDataPointer()[k];
}

void ControlPoints::Reset()
{
  int const n = this->GetNumPoints();
  for (int k = 0; k < n; ++k)
  {
    m_Points->GetDataPointer()[k] = Vector2();
  }
}

int ControlPoints::IsInitialized() const
{
  int const n = this->GetNumPoints();
  if (n < 1)
  {
    return 0;
  }
  for (int k = 0; k < n; ++k)
  {
    if (!m_Points->GetDataPointer()[k].IsInitialized())
    {
      return 0;
    }
  }
  return 1;
}

int ControlPoints::WriteToFile(char const *name) const
{
  if (!name)
  {
    kvxErrorMacro(<< "No control point file name");
    return KVX_UNABLE_TO_OPEN_FILE_FOR_WRITING;
  }
  // Written beside the file and renamed into place, so a crash never leaves a
  // half-written file.
  std::string const final(name);
  std::string temporary;
  if (!MakeTemporaryFileBeside(final, temporary))
  {
    kvxErrorMacro(<< "Unable to make a temporary file beside " << final);
    return KVX_UNABLE_TO_OPEN_FILE_FOR_WRITING;
  }
  {
    std::ofstream file(temporary, std::ios::out | std::ios::trunc);
    if (!file)
    {
      kvxErrorMacro(<< "Unable to open " << temporary << " for writing");
      std::remove(temporary.c_str());
      return KVX_UNABLE_TO_OPEN_FILE_FOR_WRITING;
    }
    file << this->GetNumx() << " " << this->GetNumy() << "\n";
    int const n = this->GetNumPoints();
    for (int k = 0; k < n; ++k)
    {
      file << m_Points->GetDataPointer()[k] << "\n";
    }
    file.flush();
    if (!file)
    {
      kvxErrorMacro(<< "Unable to write " << temporary);
      file.close();
      std::remove(temporary.c_str());
      return KVX_UNABLE_TO_OPEN_FILE_FOR_WRITING;
    }
  }
  if (std::rename(temporary.c_str(), final.c_str()) != 0)
  {
    kvxErrorMacro(<< "Unable to replace " << final);
    std::remove(temporary.c_str());
    return KVX_UNABLE_TO_OPEN_FILE_FOR_WRITING;
  }
  return KVX_SUCCESS;
}

int ControlPoints::ReadFromFile(char const *name)
{
  std::ifstream file;
  if (name)
  {
    file.open(name);
  }
  if (!file)
  {
    kvxErrorMacro(<< "Unable to open " << (name ? name : "(null)") << " for reading");
    return KVX_UNABLE_TO_OPEN_FILE_FOR_READING;
  }
  int numx = 0;
  int numy = 0;
  if (!(file >> numx >> numy))
  {
    kvxErrorMacro(<< "Unable to read the point counts of " << name);
    return KVX_UNABLE_TO_READ_NUM_FROM_FILE;
  }
  if (numx < 1 || numy < 1)
  {
    kvxErrorMacro(<< "Control point file " << name << " gives counts " << numx << " and " << numy);
    return ErrorHelper::ErrorWithCustomMessage(KVX_UNABLE_TO_READ_NUM_FROM_FILE,
                                               "Negative numbers unexpected");
  }
  // The counts come from outside: bound them before allocating.
  if (numx > MaxNumPoints / numy)
  {
    kvxErrorMacro(<< "Control point file " << name << " claims " << numx << " x " << numy
                  << " points, more than " << MaxNumPoints);
    return ErrorHelper::ErrorWithCustomMessage(KVX_UNABLE_TO_READ_NUM_FROM_FILE,
                                               "Too many control points");
  }

  Data2D<Vector2, 1> *points = Data2D<Vector2, 1>::New();
  if (!points)
  {
    kvxErrorMacro(<< "Unable to allocate control points");
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  points->SetWidth(numx);
  points->SetHeight(numy);
  int const allocated = points->Allocate();
  if (allocated != 0)
  {
    kvxErrorMacro(<< "Unable to allocate " << numx << " x " << numy << " control points");
    points->Release();
    return allocated;
  }
  this->SetPoints(points);
  points->Release();

  int const n = numx * numy;
  Vector2 *block = m_Points->GetDataPointer();
  for (int k = 0; k < n; ++k)
  {
    float x = 0.0f;
    float y = 0.0f;
    if (!(file >> x >> y))
    {
      kvxErrorMacro(<< "Control point file " << name << " ends after " << k << " of " << n
                    << " points");
      return KVX_UNABLE_TO_READ_NUM_FROM_FILE;
    }
    block[k] = Vector2(x, y);
  }
  return KVX_SUCCESS;
}

int ControlPoints::ReadFromFileWithParametersKnown(char const *name)
{
  if (this->GetNumPoints() < 1)
  {
    return KVX_SUCCESS;
  }
  ControlPoints *probe = ControlPoints::New();
  if (!probe)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  int result = probe->ReadFromFile(name);
  if (result == KVX_SUCCESS)
  {
    if (probe->GetNumx() == this->GetNumx() && probe->GetNumy() == this->GetNumy())
    {
      result = this->ReadFromFile(name);
    }
    else
    {
      kvxErrorMacro(<< "Control point file " << name << " holds " << probe->GetNumx() << " x "
                    << probe->GetNumy() << " points, expected " << this->GetNumx() << " x "
                    << this->GetNumy());
      result = KVX_FAILURE;
    }
  }
  probe->Release();
  return result;
}

void ControlPoints::PrintSelf(std::ostream &os, Indent indent) const
{
  this->Superclass::PrintSelf(os, indent);
  PrintObjectField(os, indent, "Control Points:", m_Points);
}
} // namespace kvx
