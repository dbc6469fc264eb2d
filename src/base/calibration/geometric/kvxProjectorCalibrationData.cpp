#include "kvxProjectorCalibrationData.h"

#include "kvxCountedValues.h"
#include "kvxDisplay.h"
#include "kvxErrorCode.h"
#include "kvxIOBase.h"
#include "kvxMultiValuedLookupTable.h"
#include "kvxRadialLensWarp.h"
#include "kvxRectilinearConnectivityTriangleMesh.h"
#include "kvxSmartPointer.h"
#include "kvxWriteTriangleMesh.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

namespace kvx
{
namespace
{
char const HeaderLines[] = "# Header includes all lines with # at beginning\n"
                           "# ProjectorCalibrationData \n"
                           "# Next line is DisplayOrientation, then InputSpaceRange\n"
                           "# then ProjectorNum then Numx and Numy of the Triangle mesh\n"
                           "# then the CorrespondenceState\n"
                           "# then the number of cameras. \n"
                           "# then binary or not. \n";

char const CorrespondencesName[] = "CameraCorrespondences";
char const MeasuredName[] = "IsCorrespondenceMeasured";
char const LensWarpName[] = "RadialLensWarp";

// The smallest camera section: three flags and a focal length ("0 0 0\n0\n").
constexpr int64_t MinimumCameraSectionBytes = 8;

// The block is read back by other writers and readers: it is always written
// with the default number formatting, whatever the caller's stream was set
// to, and the caller's formatting comes back afterwards.
class DefaultFormatting
{
public:
  explicit DefaultFormatting(std::ostream &os)
      : m_Stream(os), m_Flags(os.flags()), m_Precision(os.precision()), m_Width(os.width())
  {
    os.flags(std::ios::dec | std::ios::skipws);
    os.precision(6);
    os.width(0);
  }
  ~DefaultFormatting()
  {
    m_Stream.flags(m_Flags);
    m_Stream.precision(m_Precision);
    m_Stream.width(m_Width);
  }
  DefaultFormatting(DefaultFormatting const &) = delete;
  DefaultFormatting &operator=(DefaultFormatting const &) = delete;

private:
  std::ostream &m_Stream;
  std::ios::fmtflags m_Flags;
  std::streamsize m_Precision;
  std::streamsize m_Width;
};

// The bytes left after the read position; -1 when the stream cannot tell.
int64_t RemainingBytes(std::istream &stream)
{
  if (stream.eof())
  {
    return 0;
  }
  std::streampos const here = stream.tellg();
  if (here == std::streampos(-1))
  {
    stream.clear(stream.rdstate() & ~std::ios::failbit);
    return -1;
  }
  stream.seekg(0, std::ios::end);
  std::streampos const end = stream.tellg();
  stream.seekg(here);
  if (end == std::streampos(-1) || !stream)
  {
    stream.clear(stream.rdstate() & ~std::ios::failbit);
    stream.seekg(here);
    return -1;
  }
  return static_cast<int64_t>(end - here);
}

// A section's name line and its counted values.
template <class T>
int ReadSection(std::istream *stream, char const *name, int const &binary,
                SmartPointer<DataArray<T>> &values)
{
  char line[IOBase::LineBufferSize];
  if (IOBase::ReadLineIgnoreIrrelevantLines(stream, line) != KVX_SUCCESS)
  {
    kvxErrorMacro(<< "End of input while looking for " << name);
    return KVX_FILE_NOT_FORMATTED_PROPERLY;
  }
  if (!std::strstr(line, name))
  {
    kvxErrorMacro(<< "Expected " << name << " but read: " << line);
    return KVX_FILE_NOT_FORMATTED_PROPERLY;
  }
  values = MakeNew<DataArray<T>>();
  if (!values)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  return ReadCountedValues(stream, binary, values.Get());
}

template <class T>
void WriteSection(std::ostream *stream, char const *name, T const *values, unsigned const &n,
                  int const &binary)
{
  *stream << name << " : " << n << "\n" << n << "\n";
  WriteValues(stream, values, n, binary);
  *stream << "\n";
}
} // namespace

ProjectorCalibrationData::~ProjectorCalibrationData()
{
  Reset();
  ReleaseCountedObject(m_Display);
  ReleaseCountedObject(m_ScreenToInputSpaceCorrespondences);
}

void ProjectorCalibrationData::SetDisplay(Display *display)
{
  SetCountedObject(m_Display, display);
}

void ProjectorCalibrationData::SetInputSpaceMesh(RectilinearConnectivityTriangleMesh *mesh)
{
  SetCountedObject(m_InputSpaceMesh, mesh);
}

void ProjectorCalibrationData::SetScreenToInputSpaceCorrespondences(DataArray<Vector2> *points)
{
  SetCountedObject(m_ScreenToInputSpaceCorrespondences, points);
}

void ProjectorCalibrationData::SetProcessedCorrespondences(DataArray<Vector2> *points)
{
  SetCountedObject(m_ProcessedCorrespondences, points);
}

void ProjectorCalibrationData::SetColorTable(MultiValuedLookupTable *table, int const &channel)
{
  SetCountedObject(m_ColorTable[channel + 1], table);
}

unsigned ProjectorCalibrationData::GetNumCameraSpaceCorrespondences() const
{
  return m_CameraData ? m_CameraData->GetNumElements() : 0;
}

ProjectorCalibrationData::CameraData *
ProjectorCalibrationData::GetCameraRecord(int const &camera) const
{
  return m_CameraData->GetDataPointer() + camera;
}

bool ProjectorCalibrationData::AreCameraCorrespondencesSetForCamera(int const &camera) const
{
  return GetCameraRecord(camera)->CameraCorrespondences != nullptr;
}

void ProjectorCalibrationData::SetCameraSpaceCorrespondences(int const &camera,
                                                             DataArray<Vector2> *points)
{
  SetCountedObject(GetCameraRecord(camera)->CameraCorrespondences, points);
}

DataArray<Vector2> *ProjectorCalibrationData::GetCameraSpaceCorrespondences(int const &camera) const
{
  // A calibration that measured nothing yet has no camera records.
  if (camera < 0 || unsigned(camera) >= GetNumCameraSpaceCorrespondences())
  {
    return nullptr;
  }
  return GetCameraRecord(camera)->CameraCorrespondences;
}

void ProjectorCalibrationData::SetIsCorrespondenceMeasured(int const &camera,
                                                           DataArray<bool> *measured)
{
  SetCountedObject(GetCameraRecord(camera)->IsCorrespondenceMeasured, measured);
}

DataArray<bool> *ProjectorCalibrationData::GetIsCorrespondenceMeasured(int const &camera) const
{
  return GetCameraRecord(camera)->IsCorrespondenceMeasured;
}

void ProjectorCalibrationData::SetRadialLensWarp(int const &camera, RadialLensWarp *warp)
{
  SetCountedObject(GetCameraRecord(camera)->RadialLensWarp, warp);
}

RadialLensWarp *ProjectorCalibrationData::GetRadialLensWarp(int const &camera) const
{
  return GetCameraRecord(camera)->RadialLensWarp;
}

void ProjectorCalibrationData::SetFocalLengthInPixels(int const &camera, float const &f)
{
  GetCameraRecord(camera)->FocalLengthInPixels = f;
}

float const &ProjectorCalibrationData::GetFocalLengthInPixels(int const &camera) const
{
  return GetCameraRecord(camera)->FocalLengthInPixels;
}

DataArray<Vector2> *ProjectorCalibrationData::GetDeprecatedCameraSpaceCorrespondences() const
{
  return m_ProcessedCorrespondences ? m_ProcessedCorrespondences : GetCameraSpaceCorrespondences(0);
}

RadialLensWarp *ProjectorCalibrationData::GetDeprecatedRadialLensWarp() const
{
  return GetRadialLensWarp(0);
}

void ProjectorCalibrationData::ReleaseCameraData()
{
  if (!m_CameraData)
  {
    return;
  }
  // The records may be shared with other calibration objects: the last
  // holder releases what they hold.
  if (m_CameraData->GetReferenceCount() == 1)
  {
    CameraData *records = m_CameraData->GetDataPointer();
    for (unsigned i = 0; records && i < m_CameraData->GetNumElements(); ++i)
    {
      ReleaseCountedObject(records[i].CameraCorrespondences);
      ReleaseCountedObject(records[i].IsCorrespondenceMeasured);
      ReleaseCountedObject(records[i].RadialLensWarp);
    }
  }
  ReleaseCountedObject(m_CameraData);
}

void ProjectorCalibrationData::AllocateCameraSpaceCorrespondences(int const &n)
{
  ReleaseCameraData();
  DataArray<CameraData> *records = DataArray<CameraData>::New();
  if (!records)
  {
    return;
  }
  records->SetNumElements(static_cast<unsigned>(n < 0 ? 0 : n));
  if (records->Allocate() != KVX_SUCCESS)
  {
    records->Release();
    return;
  }
  m_CameraData = records;
}

void ProjectorCalibrationData::Reset()
{
  ReleaseCountedObject(m_InputSpaceMesh);
  ReleaseCameraData();
  for (MultiValuedLookupTable *&table : m_ColorTable)
  {
    ReleaseCountedObject(table);
  }
  ReleaseCountedObject(m_ProcessedCorrespondences);
  m_CorrespondenceState = NothingYet;
}

void ProjectorCalibrationData::ShallowCopyProjectorCalibrationData(ProjectorCalibrationData *source)
{
  if (!source || source == this)
  {
    return;
  }
  m_ProjectorNum = source->m_ProjectorNum;
  m_InputSpaceRange = source->m_InputSpaceRange;
  m_DisplayOrientation = source->m_DisplayOrientation;
  m_CorrespondenceState = source->m_CorrespondenceState;
  SetInputSpaceMesh(source->m_InputSpaceMesh);
  SetProcessedCorrespondences(source->m_ProcessedCorrespondences);
  SetScreenToInputSpaceCorrespondences(source->m_ScreenToInputSpaceCorrespondences);
  SetDisplay(source->m_Display);
  if (m_CameraData != source->m_CameraData)
  {
    ReleaseCameraData();
    SetCountedObject(m_CameraData, source->m_CameraData);
  }
}

void ProjectorCalibrationData::SwitchTriangleAndCorrespondences(DataArray<Vector2> *&points,
                                                                TriangleMesh *&mesh,
                                                                int const &camera) const
{
  points = nullptr;
  mesh = nullptr;
  DataArray<Vector2> *seen = m_CameraData ? GetCameraSpaceCorrespondences(camera) : nullptr;
  if (!m_InputSpaceMesh || !m_Display || !seen ||
      seen->GetNumElements() < static_cast<unsigned>(m_InputSpaceMesh->GetNumPoints()))
  {
    kvxErrorMacro(<< "Projector " << m_ProjectorNum << " has no mesh, display or correspondences "
                  << "of camera " << camera << " to switch");
    return;
  }
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  m_Display->GetGlobalMonitorCoordinates(m_ProjectorNum, left, top, right, bottom);
  int const n = m_InputSpaceMesh->GetNumPoints();
  SmartPointer<DataArray<Vector2>> own = MakeNew<DataArray<Vector2>>();
  SmartPointer<TriangleMesh> copy = MakeNew<TriangleMesh>();
  if (!own || !copy)
  {
    return;
  }
  own->SetNumElements(static_cast<unsigned>(n));
  if (own->Allocate() != KVX_SUCCESS)
  {
    return;
  }
  Vector2 const shift(static_cast<float>(left), static_cast<float>(top));
  for (int i = 0; i < n; ++i)
  {
    (*own)[i] = m_InputSpaceMesh->GetPoint(i) - shift;
  }
  copy->Copy(m_InputSpaceMesh);
  if (copy->GetNumPoints() != n)
  {
    return;
  }
  copy->OverWritePoints(seen->GetDataPointer());
  points = own.Get();
  points->Register();
  mesh = copy.Get();
  mesh->Register();
}

int ProjectorCalibrationData::WriteCameraSpaceData(int const &camera, std::ostream *stream,
                                                   int const &binary) const
{
  if (!stream || !m_CameraData || camera < 0 ||
      static_cast<unsigned>(camera) >= m_CameraData->GetNumElements())
  {
    kvxErrorMacro(<< "No stream or no record of camera " << camera << " to write");
    return KVX_INVALID_PARAMETERS;
  }
  DefaultFormatting format(*stream);
  CameraData const &record = *GetCameraRecord(camera);
  *stream << (record.CameraCorrespondences ? 1 : 0) << " "
          << (record.IsCorrespondenceMeasured ? 1 : 0) << " " << (record.RadialLensWarp ? 1 : 0)
          << "\n";
  *stream << record.FocalLengthInPixels << "\n";
  if (DataArray<Vector2> const *a = record.CameraCorrespondences)
  {
    WriteSection(stream, CorrespondencesName, a->GetDataPointer(), a->GetNumElements(), binary);
  }
  if (DataArray<bool> const *a = record.IsCorrespondenceMeasured)
  {
    WriteSection(stream, MeasuredName, a->GetDataPointer(), a->GetNumElements(), binary);
  }
  if (record.RadialLensWarp)
  {
    double parameters[6];
    record.RadialLensWarp->GetParameters(parameters);
    WriteSection(stream, LensWarpName, parameters, 6u, binary);
  }
  if (!*stream)
  {
    kvxErrorMacro(<< "Unable to write the data of camera " << camera);
    return KVX_UNABLE_TO_WRITE_TO_STREAM;
  }
  return KVX_SUCCESS;
}

int ProjectorCalibrationData::Write(std::ostream *stream) const
{
  if (!stream || !m_InputSpaceMesh || !m_CameraData)
  {
    kvxErrorMacro(<< "Projector " << m_ProjectorNum
                  << " needs a stream, an input-space mesh and camera records to be written");
    return KVX_INVALID_PARAMETERS;
  }
  DefaultFormatting format(*stream);
  *stream << HeaderLines;
  *stream << m_DisplayOrientation << "\n";
  *stream << m_InputSpaceRange << "\n";
  *stream << m_ProjectorNum << "\n";
  *stream << m_InputSpaceMesh->GetNumx() << " " << m_InputSpaceMesh->GetNumy() << "\n";
  *stream << static_cast<int>(m_CorrespondenceState) << "\n";
  *stream << m_CameraData->GetNumElements() << "\n";
  // Always text; the reader still honours a binary flag.
  *stream << 0 << "\n\n";
  SmartPointer<WriteTriangleMesh> writer = MakeNew<WriteTriangleMesh>();
  if (!writer)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  writer->SetIsBinary(0);
  writer->SetTriMesh(m_InputSpaceMesh);
  if (int const err = writer->Write(stream))
  {
    return err;
  }
  for (unsigned c = 0; c < m_CameraData->GetNumElements(); ++c)
  {
    if (int const err = WriteCameraSpaceData(static_cast<int>(c), stream, 0))
    {
      return err;
    }
  }
  // A full disk shows only here.
  stream->flush();
  if (!*stream)
  {
    kvxErrorMacro(<< "Unable to write the calibration data of projector " << m_ProjectorNum);
    return KVX_UNABLE_TO_WRITE_TO_STREAM;
  }
  return KVX_SUCCESS;
}

int ProjectorCalibrationData::Read(std::istream *stream)
{
  if (!stream)
  {
    kvxErrorMacro(<< "No stream to read calibration data from");
    return KVX_INVALID_PARAMETERS;
  }
  char line[IOBase::LineBufferSize];
  if (int const err = IOBase::ReadLineIgnoreIrrelevantLines(stream, line))
  {
    kvxErrorMacro(<< "End of input before the calibration data");
    return err;
  }
  int orientation = 0;
  std::istringstream first(line);
  if (!(first >> orientation))
  {
    kvxErrorMacro(<< "Expected the display orientation but read: " << line);
    return KVX_FILE_NOT_FORMATTED_PROPERLY;
  }
  m_DisplayOrientation = orientation;

  float x0 = 0.0f;
  float y0 = 0.0f;
  float x1 = 0.0f;
  float y1 = 0.0f;
  int projector = 0;
  int numx = 0;
  int numy = 0;
  int state = 0;
  int cameras = 0;
  int binary = 0;
  *stream >> x0 >> y0 >> x1 >> y1 >> projector >> numx >> numy >> state >> cameras >> binary;
  if (!*stream)
  {
    kvxErrorMacro(<< "Unable to read the header values of the calibration data");
    return KVX_UNABLE_TO_READ_NUM_FROM_FILE;
  }
  m_InputSpaceRange = Rectangle(x0, y0, x1, y1);
  m_ProjectorNum = projector;
  m_CorrespondenceState = static_cast<CameraCorrespondencesState>(state);

  int64_t const remaining = RemainingBytes(*stream);
  if (cameras < 0 || (remaining >= 0 && cameras > remaining / MinimumCameraSectionBytes))
  {
    kvxErrorMacro(<< "The calibration data claims " << cameras << " cameras");
    return KVX_FILE_NOT_FORMATTED_PROPERLY;
  }
  AllocateCameraSpaceCorrespondences(cameras);
  if (!m_CameraData)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }

  SmartPointer<WriteTriangleMesh> reader = MakeNew<WriteTriangleMesh>();
  if (!reader)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  reader->SetIsBinary(binary);
  if (int const err = reader->Read(stream))
  {
    return err;
  }
  TriangleMesh const *read = reader->GetTriMesh();
  // The triangles are rebuilt from the grid, so the grid must fit the mesh.
  int64_t const cells = numx >= 2 && numy >= 2 ? int64_t(numx - 1) * (numy - 1) : 0;
  if (!read || numx < 0 || numy < 0 || int64_t(numx) * numy != read->GetNumPoints() ||
      2 * cells != read->GetNumTriangles())
  {
    kvxErrorMacro(<< "A mesh of " << (read ? read->GetNumPoints() : 0) << " points and "
                  << (read ? read->GetNumTriangles() : 0) << " triangles does not fit a grid of "
                  << numx << " x " << numy);
    return KVX_FILE_NOT_FORMATTED_PROPERLY;
  }
  SmartPointer<RectilinearConnectivityTriangleMesh> mesh =
      SmartPointer<RectilinearConnectivityTriangleMesh>::Take(
          RectilinearConnectivityTriangleMesh::New());
  if (!mesh)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  mesh->SetNumx(numx);
  mesh->SetNumy(numy);
  mesh->SetNumPoints(read->GetNumPoints());
  mesh->SetNumTriangles(read->GetNumTriangles());
  if (int const err = mesh->Allocate())
  {
    return err;
  }
  mesh->OverWritePoints(read->GetPoints());
  mesh->FillInTriangles();
  SetInputSpaceMesh(mesh.Get());

  for (int c = 0; c < cameras; ++c)
  {
    if (int const err = ReadCameraSpaceData(c, stream, binary))
    {
      return err;
    }
  }
  return KVX_SUCCESS;
}

int ProjectorCalibrationData::ReadCameraSpaceData(int const &camera, std::istream *stream,
                                                  int const &binary)
{
  if (!stream || !m_CameraData || camera < 0 ||
      static_cast<unsigned>(camera) >= m_CameraData->GetNumElements())
  {
    kvxErrorMacro(<< "No stream or no record of camera " << camera << " to read");
    return KVX_INVALID_PARAMETERS;
  }
  int hasCorrespondences = 0;
  int hasMeasured = 0;
  int hasLensWarp = 0;
  float focal = 0.0f;
  *stream >> hasCorrespondences >> hasMeasured >> hasLensWarp >> focal;
  if (!*stream)
  {
    kvxErrorMacro(<< "Unable to read the flags of camera " << camera);
    return KVX_UNABLE_TO_READ_NUM_FROM_FILE;
  }
  CameraData &record = *GetCameraRecord(camera);
  record.FocalLengthInPixels = focal;
  if (hasCorrespondences)
  {
    SmartPointer<DataArray<Vector2>> points;
    if (int const err = ReadSection(stream, CorrespondencesName, binary, points))
    {
      return err;
    }
    // A binary block may hold any float; the text form, and so what the
    // writer writes back, holds numbers only.
    Vector2 const *q = points->GetDataPointer();
    for (unsigned i = 0; q && i < points->GetNumElements(); ++i)
    {
      if (!std::isfinite(q[i].Getx()) || !std::isfinite(q[i].Gety()))
      {
        kvxErrorMacro(<< "Correspondence " << i << " of camera " << camera << " is (" << q[i].Getx()
                      << ", " << q[i].Gety() << "), not a point");
        return KVX_FILE_NOT_FORMATTED_PROPERLY;
      }
    }
    SetCountedObject(record.CameraCorrespondences, points.Get());
  }
  if (hasMeasured)
  {
    SmartPointer<DataArray<bool>> measured;
    if (int const err = ReadSection(stream, MeasuredName, binary, measured))
    {
      return err;
    }
    SetCountedObject(record.IsCorrespondenceMeasured, measured.Get());
  }
  if (hasLensWarp)
  {
    SmartPointer<DataArray<double>> parameters;
    if (int const err = ReadSection(stream, LensWarpName, binary, parameters))
    {
      return err;
    }
    if (parameters->GetNumElements() != RadialLensWarp::GetNumParameters())
    {
      kvxErrorMacro(<< "A lens warp needs " << RadialLensWarp::GetNumParameters()
                    << " parameters, camera " << camera << " has " << parameters->GetNumElements());
      return KVX_FILE_NOT_FORMATTED_PROPERLY;
    }
    // The picture size comes first and must be a whole number of pixels the
    // warp can hold.
    double const *p = parameters->GetDataPointer();
    if (!std::all_of(p, p + 6, [](double v) { return std::isfinite(v); }) ||
        !(std::abs(p[0]) <= INT_MAX) || !(std::abs(p[1]) <= INT_MAX) ||
        !RadialLensWarp::IsPossible(p))
    {
      kvxErrorMacro(<< "The lens warp of camera " << camera << " is for a picture of " << p[0]
                    << " x " << p[1] << " with the centre " << p[2] << ", " << p[3] << ", k1 "
                    << p[4] << " and k2 " << p[5] << ": no lens warp in float");
      return KVX_FILE_NOT_FORMATTED_PROPERLY;
    }
    SmartPointer<RadialLensWarp> warp = MakeNew<RadialLensWarp>();
    if (!warp)
    {
      return KVX_FAILED_TO_ALLOCATE_MEMORY;
    }
    warp->SetParameters(parameters->GetDataPointer());
    SetCountedObject(record.RadialLensWarp, warp.Get());
  }
  return KVX_SUCCESS;
}

void ProjectorCalibrationData::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  os << indent << "ProjectorNum: " << m_ProjectorNum << "\n";
  os << indent << "DisplayOrientation: " << m_DisplayOrientation << "\n";
  os << indent << "InputSpaceRange: " << m_InputSpaceRange << "\n";
  PrintObjectField(os, indent, "Display: ", m_Display);
  PrintObjectField(os, indent, "InputSpaceCorrespondenceMesh: ", m_InputSpaceMesh);
  for (int channel = -1; channel <= 2; ++channel)
  {
    std::string const label = "Channel " + std::to_string(channel) + " Color Table: ";
    PrintObjectField(os, indent, label.c_str(), m_ColorTable[channel + 1]);
  }
  os << indent << "TableOutputColorOrder: " << m_TableOutputColorOrder << "\n";
  os << indent << "DisplayInputColorOrder: " << m_DisplayInputColorOrder << "\n";
}
} // namespace kvx
