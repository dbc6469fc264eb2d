#include "kvxKeystoneCorrection.h"

#include "kvxErrorCode.h"
#include "kvxFindKeystoneParameters.h"
#include "kvxSmartPointer.h"

namespace kvx
{
namespace
{
bool IsUnmeasured(Vector2 const &p)
{
  return p.Getx() == -5.0f && p.Gety() == -5.0f;
}

template <class T>
void PrintArray(std::ostream &os, Indent indent, char const *label, T *const *items, int n)
{
  os << indent << label << (items ? " Not Null" : " NULL") << "\n";
  for (int i = 0; items && i < n; ++i)
  {
    os << indent << i << "ArrayName[i]: " << (items[i] ? " Not Null" : " NULL") << "\n";
    if (items[i])
    {
      items[i]->PrintSelf(os, indent.GetNextIndent());
    }
  }
}
} // namespace

KeystoneCorrection::~KeystoneCorrection()
{
  ReleaseProjectors();
  ReleaseCountedObject(m_Warp);
}

void KeystoneCorrection::ReleaseProjectors()
{
  ReleaseCountedArray(m_ProjectorCalibration, m_NumProjectors);
  ReleaseCountedArray(m_BrightImages, m_NumProjectors);
  m_NumProjectors = -1;
}

void KeystoneCorrection::SetAllProjectorCalibration(int const &count,
                                                    ProjectorCalibrationData **data)
{
  ReleaseProjectors();
  if (count < 0)
  {
    kvxErrorMacro(<< "Negative projector count " << count);
    return;
  }
  m_NumProjectors = count;
  m_ProjectorCalibration = new ProjectorCalibrationData *[size_t(count) + 1]();
  for (int i = 0; data && i < count; ++i)
  {
    m_ProjectorCalibration[i] = data[i];
    if (data[i])
    {
      data[i]->Register();
    }
  }
}

void KeystoneCorrection::SetAllProjectorCalibration(int const &count,
                                                    ProjectorCalibrationBase **calibrations)
{
  ReleaseProjectors();
  if (count < 0)
  {
    kvxErrorMacro(<< "Negative projector count " << count);
    return;
  }
  m_NumProjectors = count;
  m_ProjectorCalibration = new ProjectorCalibrationData *[size_t(count) + 1]();
  m_BrightImages = new RunLengthEncodedImage<unsigned char> *[size_t(count) + 1]();
  for (int i = 0; calibrations && i < count; ++i)
  {
    ProjectorCalibrationBase *c = calibrations[i];
    if (!c)
    {
      continue;
    }
    m_ProjectorCalibration[i] = c;
    c->Register();
    m_BrightImages[i] = c->GetDeprecatedBrightImage();
    if (m_BrightImages[i])
    {
      m_BrightImages[i]->Register();
    }
  }
}

int KeystoneCorrection::Update()
{
  if (!m_CameraSpaceCorners.IsInitialized())
  {
    kvxErrorAtLineMacro(102, << "Camera Space Corners not initialized");
    return KVX_KEYSTONE_CORNERS_NOT_INITIALIZED;
  }
  {
    auto finder = MakeNew<FindKeystoneParameters>();
    finder->SetRatio(m_Ratio);
    if (FourPointKeystoneWarp *w = finder->GetWarp())
    {
      w->SetCenterX((m_CameraNumx - 1) * 0.5);
      w->SetCenterY((m_CameraNumy - 1) * 0.5);
    }
    finder->SetProjectedCameraCorner(m_CameraSpaceCorners);
    // A fit that fails leaves its warp unfitted; the correction goes on.
    finder->Update();
    SetWarp(finder->GetWarp());
  }
  if (!m_Warp)
  {
    kvxErrorAtLineMacro(131, << "No Warp Found From Param!");
    return KVX_KEYSTONE_NO_WARP_FOUND_FROM_PARAM;
  }
  if (m_Ratio < 0.0f)
  {
    m_Ratio = m_Warp->GetRatio();
  }
  CorrectCorrespondences(*m_Warp);
  double c[4][2] = {};
  for (int n = 3; n >= 0; --n)
  {
    Vector2 const &p = m_CameraSpaceCorners.GetPoint(n);
    m_Warp->Invert(double(p.Getx()), double(p.Gety()), c[n][0], c[n][1]);
    kvxMessageAtLineMacro(153, << "corner: " << n << " " << c[n][0] << " " << c[n][1]);
  }
  m_AfterCameraSpaceRec = Rectangle(float((c[0][0] + c[2][0]) / 2), float((c[0][1] + c[1][1]) / 2),
                                    float((c[1][0] + c[3][0]) / 2), float((c[2][1] + c[3][1]) / 2));
  return 0;
}

void KeystoneCorrection::CorrectCorrespondences(KeystoneWarp const &warp,
                                                ProjectorCalibrationData &data)
{
  DataArray<Vector2> *points = data.GetDeprecatedCameraSpaceCorrespondences();
  Vector2 *p = points ? points->GetDataPointer() : nullptr;
  for (int i = p ? int(points->GetNumElements()) - 1 : -1; i >= 0; --i)
  {
    if (IsUnmeasured(p[i]))
    {
      continue;
    }
    double x = p[i].Getx();
    double y = p[i].Gety();
    warp.Invert(double(p[i].Getx()), double(p[i].Gety()), x, y);
    p[i] = Vector2(float(x), float(y));
  }
}

void KeystoneCorrection::CorrectCorrespondences(KeystoneWarp const &warp)
{
  for (int i = 0; m_ProjectorCalibration && i < m_NumProjectors; ++i)
  {
    if (m_ProjectorCalibration[i])
    {
      CorrectCorrespondences(warp, *m_ProjectorCalibration[i]);
    }
  }
}

int KeystoneCorrection::ScaleCorrespondencesToCameraImage()
{
  Rectangle const &r = m_AfterCameraSpaceRec;
  bool const unset = r.GetMinX() == Rectangle::Undefined || r.GetMinY() == Rectangle::Undefined ||
                     r.GetMaxX() == Rectangle::Undefined || r.GetMaxY() == Rectangle::Undefined;
  if (unset || !(r.GetMaxX() != r.GetMinX()) || !(r.GetMaxY() != r.GetMinY()) ||
      m_CameraNumx <= 0 || m_CameraNumy <= 0)
  {
    kvxErrorMacro(<< "No corrected camera rectangle to scale from");
    return KVX_INVALID_PARAMETERS;
  }
  for (int i = 0; m_ProjectorCalibration && i < m_NumProjectors; ++i)
  {
    if (m_ProjectorCalibration[i])
    {
      ScaleCorrespondencesToCameraImage(*m_ProjectorCalibration[i]);
    }
  }
  return 0;
}

void KeystoneCorrection::ScaleCorrespondencesToCameraImage(ProjectorCalibrationData &data)
{
  Rectangle const &r = m_AfterCameraSpaceRec;
  float const sx = float(m_CameraNumx) / (r.GetMaxX() - r.GetMinX());
  float const sy = float(m_CameraNumy) / (r.GetMaxY() - r.GetMinY());
  DataArray<Vector2> *points = data.GetDeprecatedCameraSpaceCorrespondences();
  Vector2 *p = points ? points->GetDataPointer() : nullptr;
  for (int i = p ? int(points->GetNumElements()) - 1 : -1; i >= 0; --i)
  {
    if (!IsUnmeasured(p[i]))
    {
      p[i] = Vector2((p[i].Getx() - r.GetMinX()) * sx, (p[i].Gety() - r.GetMinY()) * sy);
    }
  }
}

void KeystoneCorrection::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  Rectangle const &r = m_AfterCameraSpaceRec;
  os << indent << "Camera Rec: " << r.GetMinX() << " " << r.GetMinY() << " " << r.GetMaxX() << " "
     << r.GetMaxY() << "\n";
  os << indent << "CameraWidth:   " << m_CameraNumx << "\n";
  os << indent << "CameraHeight:   " << m_CameraNumy << "\n";
  os << indent << "NumProjector:  " << m_NumProjectors << "\n";
  PrintArray(os, indent, "ProjectorCalibration: ", m_ProjectorCalibration, m_NumProjectors);
  PrintArray(os, indent, "BrightImages: ", m_BrightImages, m_NumProjectors);
}
} // namespace kvx
