// kvx::ModeledOpticalObject is a modelled camera or projector: a pin-hole
// projection and the size of its picture (camera) or input image
// (projector) in pixels.
//
//   auto *camera = kvx::ModeledOpticalObject::New();
//   camera->m_Width = 3000; camera->m_Height = 2250;
//   camera->m_Projection->SetFocalLengthInPixels(3000.0);
#ifndef kvxModeledOpticalObject_h
#define kvxModeledOpticalObject_h

#include "kvxObject.h"
#include "kvxPinHoleProjection.h"

namespace kvx
{
class ModeledOpticalObject : public Object
{
public:
  kvxTypeMacro(ModeledOpticalObject, Object);
  kvxNewMacro(ModeledOpticalObject);

  // Replaces the projection (counted).
  void SetProjection(PinHoleProjection *projection) { SetCountedObject(m_Projection, projection); }
  PinHoleProjection *GetProjection() const { return m_Projection; }

  void PrintSelf(std::ostream &os, Indent indent) const override
  {
    Superclass::PrintSelf(os, indent);
    PrintObjectField(os, indent, "Projection", m_Projection);
  }

  int m_Width = -1;
  int m_Height = -1;
  PinHoleProjection *m_Projection = nullptr;

protected:
  ModeledOpticalObject() : m_Projection(PinHoleProjection::New()) {}
  ~ModeledOpticalObject() override { ReleaseCountedObject(m_Projection); }

private:
  kvxNoCopyMacro(ModeledOpticalObject);
};
} // namespace kvx

#endif
