#include "kvxFindCameraToDomeWarp.h"

#include "kvxCreatePinHoleProjectionFromPosition.h"
#include "kvxDirectoryInitializer.h"
#include "kvxErrorHelper.h"
#include "kvxFindProjectionParameters.h"
#include "kvxImageWriter.h"
#include "kvxMatrix3x3.h"
#include "kvxSmartPointer.h"

#include <cmath>
#include <numbers>
#include <string>

namespace kvx
{
namespace
{
// The focal length of the first guess, in pixels.
constexpr double GuessFocalLength = 1500.0;

// The distance scale: the dome's radius over the ellipse's mean radius, the
// root taken of the single-precision product as the system always did.
double Scale(double const &radius, Vector2 const &radii)
{
  float const product = radii.Getx() * radii.Gety();
  return radius / std::sqrt(product);
}
} // namespace

FindCameraToDomeWarp::~FindCameraToDomeWarp()
{
  ReleaseTables();
}

void FindCameraToDomeWarp::ReleaseTables()
{
  for (Data2D<unsigned char, 1> *&image : m_UnionBrightImages)
  {
    ReleaseCountedObject(image);
  }
  for (CameraToDomeWarp *&warp : m_Warps)
  {
    ReleaseCountedObject(warp);
  }
  m_UnionBrightImages.clear();
  m_Warps.clear();
  m_CameraWidths.clear();
  m_CameraHeights.clear();
}

void FindCameraToDomeWarp::Initialize(int const &numCameras)
{
  ReleaseTables();
  if (numCameras < 0)
  {
    kvxErrorMacro(<< "Cannot fit " << numCameras << " cameras");
    m_NumCameras = -1;
    return;
  }
  m_NumCameras = numCameras;
  size_t const n = static_cast<size_t>(numCameras);
  m_UnionBrightImages.assign(n, nullptr);
  m_Warps.assign(n, nullptr);
  m_CameraWidths.assign(n, -1);
  m_CameraHeights.assign(n, -1);
}

void FindCameraToDomeWarp::SetUnionBrightImage(int const &camera, Data2D<unsigned char, 1> *image)
{
  if (!IsCamera(camera))
  {
    kvxErrorMacro(<< "Camera " << camera << " is not one of the " << m_NumCameras << " cameras");
    return;
  }
  SetCountedObject(m_UnionBrightImages[static_cast<size_t>(camera)], image);
}

void FindCameraToDomeWarp::SetCameraSize(int const &camera, int const &width, int const &height)
{
  if (!IsCamera(camera))
  {
    kvxErrorMacro(<< "Camera " << camera << " is not one of the " << m_NumCameras << " cameras");
    return;
  }
  m_CameraWidths[static_cast<size_t>(camera)] = width;
  m_CameraHeights[static_cast<size_t>(camera)] = height;
}

CameraToDomeWarp *FindCameraToDomeWarp::GetDomeWarp(int const &camera) const
{
  return IsCamera(camera) ? m_Warps[static_cast<size_t>(camera)] : nullptr;
}

int FindCameraToDomeWarp::Update()
{
  int result = KVX_SUCCESS;
  for (int c = 0; c < m_NumCameras; ++c)
  {
    CameraToDomeWarp *&warp = m_Warps[static_cast<size_t>(c)];
    // A caller that keeps an earlier warp holds its own reference.
    ReleaseCountedObject(warp);
    warp = CameraToDomeWarp::New();
    if (!warp)
    {
      kvxErrorMacro(<< "Unable to allocate the warp of camera " << c);
      return KVX_FAILED_TO_ALLOCATE_MEMORY;
    }
    warp->SetRadius(m_Param.GetRadius());
    warp->SetPhiMax(m_Param.GetMaxPhi());
    int const err = FindInitialGuess(c, warp, m_CameraWidths[static_cast<size_t>(c)],
                                     m_CameraHeights[static_cast<size_t>(c)]);
    if (err != KVX_SUCCESS && result == KVX_SUCCESS)
    {
      result = err;
    }
  }
  return result;
}

bool FindCameraToDomeWarp::FindEllipseData(Data2D<unsigned char, 1> *image, double &x, double &y,
                                           Vector2 &radii)
{
  auto finder = MakeNew<FindEllipseInImage>();
  if (!image || !finder)
  {
    kvxErrorMacro(<< "No bright image to find the dome's ellipse in");
    return false;
  }
  finder->SetInput(image);
  finder->Update();
  x = finder->GetCenterX();
  y = finder->GetCenterY();
  radii = finder->GetEllipseRadii();
  // Without an ellipse the scale of the guess is undefined.
  if (!(radii.Getx() > 0.0f && radii.Gety() > 0.0f))
  {
    kvxErrorMacro(<< "No ellipse found in the bright image");
    return false;
  }
  return true;
}

int FindCameraToDomeWarp::FindInitialGuess(int const &camera, CameraToDomeWarp *warp,
                                           int const &width, int const &height)
{
  double ex = 0.0;
  double ey = 0.0;
  Vector2 radii;
  if (!FindEllipseData(m_UnionBrightImages[static_cast<size_t>(camera)], ex, ey, radii))
  {
    return ErrorHelper::ErrorWithCustomMessage(KVX_INVALID_PARAMETERS,
                                               "No dome ellipse in the camera's bright image.");
  }
  auto parameters = MakeNew<FindProjectionParameters>();
  auto intrinsics = MakeNew<Matrix3x3>();
  auto rotation = MakeNew<Matrix3x3>();
  if (!parameters || !intrinsics || !rotation)
  {
    kvxErrorMacro(<< "Unable to allocate the dome guess");
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  double const cx = (width - 1) / 2.0;
  double const cy = (height - 1) / 2.0;
  intrinsics->Identity();
  intrinsics->SetElement(0, 0, GuessFocalLength);
  intrinsics->SetElement(1, 1, GuessFocalLength);
  intrinsics->SetElement(0, 2, cx);
  intrinsics->SetElement(1, 2, cy);
  rotation->Identity();
  parameters->SetIntrinsicMatrix(intrinsics);
  parameters->SetRotationMatrix(rotation);
  double const s = Scale(m_Param.GetRadius(), radii);
  parameters->SetCameraTranslation(
      Vector3(s * (ex - cx), s * (ey - cy), s * GuessFocalLength * 0.6));
  // Builds the projection from intrinsics, rotation and translation.
  parameters->Update();
  warp->SetProjectionWarp(parameters);
  return KVX_SUCCESS;
}

int FindCameraToDomeWarp::FillInCameraToEllipsoidWarp(CameraToEllipsoidWarp *warp,
                                                      DomeParameters const &dome,
                                                      Data2D<unsigned char, 1> *image)
{
  double ex = 0.0;
  double ey = 0.0;
  Vector2 radii;
  if (!warp || !FindEllipseData(image, ex, ey, radii))
  {
    return ErrorHelper::ErrorWithCustomMessage(KVX_INVALID_PARAMETERS,
                                               "No dome ellipse in the camera's bright image.");
  }
  double const s = Scale(dome.GetRadius(), radii);
  double const cx = (image->GetWidth() - 1) / 2.0;
  double const cy = (image->GetHeight() - 1) / 2.0;

  auto builder = MakeNew<CreatePinHoleProjectionFromPosition>();
  if (!builder || !builder->GetProjection())
  {
    kvxErrorMacro(<< "Unable to allocate the dome camera");
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  PinHoleProjection *projection = builder->GetProjection();
  projection->SetFocalLengthInPixels(GuessFocalLength);
  projection->SetCenterX(cx);
  projection->SetCenterY(cy);
  builder->SetPosition(Vector3(-(ex - cx) * s, -(ey - cy) * s, -GuessFocalLength * s));
  builder->SetViewDirection(Vector3(0, 0, 1));
  builder->SetUpDirection(Vector3(0, 1, 0));
  builder->ComputeRotation();
  builder->ComputeTranslation();
  warp->SetPinHoleProjection(projection);

  // A hemisphere of the dome's radius.
  double const halfPi = std::numbers::pi / 2.0;
  EllipsoidAngleBoundingBoxParameters box;
  box.SetXAxisRadius(dome.GetRadius());
  box.SetYAxisRadius(dome.GetRadius());
  box.SetZAxisRadius(dome.GetRadius());
  box.SetMinXAngleInRadians(-halfPi);
  box.SetMaxXAngleInRadians(halfPi);
  box.SetMinYAngleInRadians(-halfPi);
  box.SetMaxYAngleInRadians(halfPi);
  warp->SetScreenParameters(box);
  return KVX_SUCCESS;
}

void FindCameraToDomeWarp::DebugShowEllipseResults(FindEllipseInImage *finder,
                                                   Data2D<unsigned char, 1> *image)
{
  auto picture = MakeNew<Data2D<unsigned char, 1>>();
  if (!finder || !image || !picture || picture->DeepCopy(*image) != KVX_SUCCESS)
  {
    kvxErrorMacro(<< "Nothing to show the ellipse in");
    return;
  }
  picture->ReplaceValue(1, 60);
  finder->VisualizeEllipse(picture);
  finder->VisualizeEllipseCircumference(picture);
  std::string const name =
      std::string(DirectoryInitializer::GetTempDirectoryName()) + "testing_ellipse_fitting.tif";
  ImageWriter::Write(name.c_str(), picture.Get());
}
} // namespace kvx
