#include "kvxFrustumTransform.h"

#include "kvxCreatePinHoleProjectionFromPosition.h"
#include "kvxErrorHelper.h"
#include "kvxMatrix3x3.h"
#include "kvxSmartPointer.h"

#include <cmath>
#include <numbers>

namespace kvx
{
namespace
{
char const *const NotInitializedText =
    "Programmer Error: Frustum must be initialized before this call.";

int NotInitialized(char const *text)
{
  return ErrorHelper::ErrorWithCustomMessage(KVX_FRUSTUM_NOT_INITIALIZED, text);
}
} // namespace

FrustumTransform::~FrustumTransform()
{
  ReleaseCountedObject(m_FrustumView);
  ReleaseCountedObject(m_TextureTo3D);
  ReleaseCountedObject(m_Projection);
}

void FrustumTransform::SetFrustumView(FrustumView *view)
{
  if (view == m_FrustumView)
  {
    return;
  }
  SetCountedObject(m_FrustumView, view);
  PostSetFrustumView();
}

void FrustumTransform::SetTextureTo3D(TextureTo3D *mapper)
{
  if (mapper == m_TextureTo3D)
  {
    return;
  }
  SetCountedObject(m_TextureTo3D, mapper);
  PostSetTextureTo3D();
}

void FrustumTransform::PostSetFrustumView()
{
  if (m_FrustumView && m_TextureTo3D)
  {
    UpdateProjection();
  }
}

void FrustumTransform::CopyFrom(FrustumTransform const *other)
{
  if (!other || other == this)
  {
    return;
  }
  SetFrustumView(other->m_FrustumView);
  SetTextureTo3D(other->m_TextureTo3D);
  SetProjection(other->m_Projection);
}

PinHoleProjection *FrustumTransform::CreateProjection(FrustumView const *view)
{
  if (!view)
  {
    kvxErrorMacro(<< "No frustum view to build the viewer's camera from.");
    return nullptr;
  }
  auto const builder = SmartPointer<CreatePinHoleProjectionFromPosition>::Take(
      CreatePinHoleProjectionFromPosition::New());
  PinHoleProjection *camera = builder->GetProjection();
  camera->SetCenterX(0.0);
  camera->SetCenterY(0.0);
  camera->SetFocalLengthInPixels(1.0);
  builder->SetPosition(Vector3(0, 0, 0));

  // The viewer's up direction is the forward vector turned a quarter down
  // about the yawed x axis. The builder completes the frame with
  // up x forward = -(forward x up), of the normalised directions.
  Vector3 const forward = view->GetForwardVector();
  auto const turn = MakeNew<Matrix3x3>();
  turn->FillRotationAboutAxis(Vector3(0, 1, 0), view->GetViewAngleB());
  Vector3 tilt;
  turn->MultiplyVector3(Vector3(1, 0, 0), tilt);
  turn->FillRotationAboutAxis(tilt, -std::numbers::pi / 2.0);
  Vector3 up;
  turn->MultiplyVector3(forward, up);

  builder->SetViewDirection(forward);
  builder->SetUpDirection(up);
  builder->ComputeRotation();
  builder->ComputeTranslation();
  camera->Register();
  return camera;
}

int FrustumTransform::ProjectOntoUnitFrustumPlane(Vector3 const &point,
                                                  PinHoleProjection const *camera, Vector2 &plane,
                                                  bool &inFront)
{
  if (!camera)
  {
    kvxErrorMacro(<< "No viewer's camera to project with.");
    return NotInitialized(
        "Programmer Error: Frustum Projection must be initialized before this call.");
  }
  double u = 0.0;
  double v = 0.0;
  inFront = camera->GetPixelHelper(point, u, v, camera->GetFocalLengthInPixels(),
                                   camera->GetCenterX(), camera->GetCenterY()) != 0;
  plane.Set2Vec(static_cast<float>(u), static_cast<float>(v));
  return KVX_SUCCESS;
}

int FrustumTransform::TextureToUnitFrustumPlane(Vector2 const &texture, FrustumView const *view,
                                                TextureTo3D const *mapper, Vector2 &plane,
                                                bool &inFront)
{
  if (!view || !mapper)
  {
    kvxErrorMacro(<< "A frustum view and a texture mapper are needed.");
    return NotInitialized(NotInitializedText);
  }
  Vector3 point;
  if (int const err = mapper->ForwardTextureTo3D(texture, point))
  {
    return err;
  }
  auto const camera = SmartPointer<PinHoleProjection>::Take(CreateProjection(view));
  return ProjectOntoUnitFrustumPlane(point, camera, plane, inFront);
}

int FrustumTransform::UpdateProjection()
{
  if (!m_FrustumView || !m_TextureTo3D)
  {
    kvxErrorMacro(<< "The viewer's camera needs a frustum view and a texture mapper.");
    return NotInitialized(
        "Programmer Error: FrustumView and TextureTo3D must be set before this call.");
  }
  auto const camera = SmartPointer<PinHoleProjection>::Take(CreateProjection(m_FrustumView));
  SetProjection(camera);
  return KVX_SUCCESS;
}

int FrustumTransform::UnitFrustumPlaneToFrustumViewPlane(Vector2 const &plane,
                                                         Vector2 &viewPlane) const
{
  if (!m_FrustumView || !m_Projection)
  {
    kvxErrorMacro(<< "The frustum has no view or no camera.");
    return NotInitialized(NotInitializedText);
  }
  float const tL = static_cast<float>(std::tan(m_FrustumView->GetLeftAngle()));
  float const tR = static_cast<float>(std::tan(m_FrustumView->GetRightAngle()));
  float const tB = static_cast<float>(std::tan(m_FrustumView->GetBottomAngle()));
  float const tT = static_cast<float>(std::tan(m_FrustumView->GetTopAngle()));
  float const sx = (plane.Getx() - tL) / (tR - tL);
  float const sy = (plane.Gety() - tB) / (tT - tB);
  viewPlane.Set2Vec(2.0f * sx - 1.0f, 2.0f * sy - 1.0f);
  return KVX_SUCCESS;
}

int FrustumTransform::FrustumViewPlaneToUnitFrustumPlane(Vector2 const &viewPlane,
                                                         Vector2 &plane) const
{
  if (!m_FrustumView || !m_Projection)
  {
    kvxErrorMacro(<< "The frustum has no view or no camera.");
    return NotInitialized(NotInitializedText);
  }
  float const tL = static_cast<float>(std::tan(m_FrustumView->GetLeftAngle()));
  float const tR = static_cast<float>(std::tan(m_FrustumView->GetRightAngle()));
  float const tB = static_cast<float>(std::tan(m_FrustumView->GetBottomAngle()));
  float const tT = static_cast<float>(std::tan(m_FrustumView->GetTopAngle()));
  float const sx = viewPlane.Getx() * 0.5f + 0.5f;
  float const sy = viewPlane.Gety() * 0.5f + 0.5f;
  plane.Set2Vec(tL + (tR - tL) * sx, tB + (tT - tB) * sy);
  return KVX_SUCCESS;
}

int FrustumTransform::FrustumViewPlaneToFrustumUnitTexture(Vector2 const &viewPlane,
                                                           Vector2 &unitTexture) const
{
  unitTexture.Set2Vec(viewPlane.Getx() * 0.5f + 0.5f, 1.0f - (viewPlane.Gety() * 0.5f + 0.5f));
  return KVX_SUCCESS;
}

int FrustumTransform::ProjectFromUnitFrustumPlaneToUnitSphere(Vector2 const &plane,
                                                              Vector3 &direction) const
{
  if (!m_Projection || !m_Projection->GetInverseRotationMatrix())
  {
    kvxErrorMacro(<< "The frustum has no camera.");
    return NotInitialized(NotInitializedText);
  }
  Vector3 ray;
  m_Projection->GetOutgoingRay(plane.Getx(), plane.Gety(), ray);
  ray.Normalize();
  direction = ray;
  return KVX_SUCCESS;
}

int FrustumTransform::ProjectOntoFrustumViewPlane(Vector3 const &point, Vector2 &viewPlane,
                                                  bool &inFront) const
{
  Vector2 plane;
  bool front = false;
  if (int const err = ProjectOntoUnitFrustumPlane(point, m_Projection, plane, front))
  {
    return err;
  }
  if (int const err = UnitFrustumPlaneToFrustumViewPlane(plane, viewPlane))
  {
    return err;
  }
  inFront = front;
  return KVX_SUCCESS;
}

int FrustumTransform::ProjectFromFrustumViewPlaneToUnitSphere(Vector2 const &viewPlane,
                                                              Vector3 &direction) const
{
  Vector2 plane;
  if (int const err = FrustumViewPlaneToUnitFrustumPlane(viewPlane, plane))
  {
    return err;
  }
  return ProjectFromUnitFrustumPlaneToUnitSphere(plane, direction);
}

int FrustumTransform::TextureToFrustumViewPlane(Vector2 const &texture, Vector2 &viewPlane,
                                                bool &inFront) const
{
  if (!m_TextureTo3D)
  {
    kvxErrorMacro(<< "The frustum has no texture mapper.");
    return NotInitialized(NotInitializedText);
  }
  Vector3 point;
  if (int const err = m_TextureTo3D->ForwardTextureTo3D(texture, point))
  {
    return err;
  }
  return ProjectOntoFrustumViewPlane(point, viewPlane, inFront);
}

int FrustumTransform::WarpTextureToFrustumView(Vector2 const &texture, Vector2 &unitTexture) const
{
  if (!IsInitialized())
  {
    kvxErrorMacro(<< "The frustum needs a view, a texture mapper and a camera.");
    return NotInitialized(NotInitializedText);
  }
  Vector2 viewPlane;
  bool inFront = false;
  if (int const err = TextureToFrustumViewPlane(texture, viewPlane, inFront))
  {
    return err;
  }
  if (!inFront)
  {
    kvxErrorMacro(<< "Texture point " << texture << " lies behind the viewer.");
    return ErrorHelper::ErrorWithCustomMessage(
        KVX_FRUSTUM_POINT_NOT_IN_FRONT,
        "A point is not in front of the frustum plane. This error indicates a viewpoint that "
        "would require a viewer to see 180 degrees or more of projectors(s) on a single graphics "
        "card. Please make sure the calibration is reasonable by turning off the SDK in the "
        "Hardware Configuration Wizard and then \"Change Fill Region\". If the calibration is "
        "reasonable, turn the SDK back on and try moving the viewpoint away from the screen in "
        "the Advanced Configuration menu in order to decrease the angular extent required.");
  }
  return FrustumViewPlaneToFrustumUnitTexture(viewPlane, unitTexture);
}

void FrustumTransform::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  PrintObjectField(os, indent, "Frustum View: ", m_FrustumView);
  PrintObjectField(os, indent, "Texture To 3D: ", m_TextureTo3D);
  PrintObjectField(os, indent, "Projection: ", m_Projection);
}
} // namespace kvx
