// kvx::ModeledScene is a modelled installation: one screen, the projectors
// and the cameras, numbered from 0 in the order they were pushed. The scene
// holds one reference to each pushed object, handed over by the pusher.
// Preset subclasses place projectors and cameras in front of their screen.
//
//   auto *camera = kvx::ModeledOpticalObject::New();
//   scene->PlaceCamera(0, camera);
//   scene->m_Cameras.Push(camera);      // the scene now owns it
#ifndef kvxModeledScene_h
#define kvxModeledScene_h

#include "kvxModeledOpticalObject.h"
#include "kvxModeledScreen.h"
#include "kvxObject.h"
#include "kvxStack.h"

namespace kvx
{
class ModeledScene : public Object
{
public:
  kvxTypeMacro(ModeledScene, Object);

  // Puts projector or camera `index` of a preset arrangement in place.
  virtual void PlaceProjector(int const &index, ModeledOpticalObject *projector) = 0;
  virtual void PlaceCamera(int const &index, ModeledOpticalObject *camera) = 0;

  // Replaces the screen (counted).
  void SetScreen(ModeledScreen *screen) { SetCountedObject(m_Screen, screen); }
  ModeledScreen *GetScreen() const { return m_Screen; }
  int GetNumProjectors() const { return m_Projectors.GetNumElements(); }
  int GetNumCameras() const { return m_Cameras.GetNumElements(); }

  ModeledScreen *m_Screen = nullptr;
  Stack<ModeledOpticalObject *> m_Projectors{2};
  Stack<ModeledOpticalObject *> m_Cameras{1};

protected:
  ModeledScene() = default;
  ~ModeledScene() override
  {
    ReleaseCountedObject(m_Screen);
    while (!m_Cameras.IsEmpty())
    {
      m_Cameras.Pop()->UnRegister();
    }
    while (!m_Projectors.IsEmpty())
    {
      m_Projectors.Pop()->UnRegister();
    }
  }

private:
  kvxNoCopyMacro(ModeledScene);
};
} // namespace kvx

#endif
