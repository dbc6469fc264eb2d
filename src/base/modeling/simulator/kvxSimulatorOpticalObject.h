// kvx::SimulatorOpticalObject is a simulated camera or projector: a modelled
// optical object with a picture, the one a camera took (rendered by
// kvx::SimulatorEngine::TakePicture) or the one a projector shows.
//
//   auto *p = kvx::SimulatorOpticalObject::New();
//   p->m_Width = 1024; p->m_Height = 768;
//   p->m_Picture = kvx::Data2D<unsigned char, 3>::New();   // owned
//   p->m_Light[0] = 1.05f;                                  // a redder projector
#ifndef kvxSimulatorOpticalObject_h
#define kvxSimulatorOpticalObject_h

#include "kvxData2D.h"
#include "kvxModeledOpticalObject.h"

namespace kvx
{
class SimulatorOpticalObject : public ModeledOpticalObject
{
public:
  kvxTypeMacro(SimulatorOpticalObject, ModeledOpticalObject);
  kvxNewMacro(SimulatorOpticalObject);

  // Replaces the picture (counted).
  void SetPicture(Data2D<unsigned char, 3> *picture) { SetCountedObject(m_Picture, picture); }
  Data2D<unsigned char, 3> *GetPicture() const { return m_Picture; }

  // Set by the users when they replace or draw into the picture.
  int m_PictureChanged = 1;
  Data2D<unsigned char, 3> *m_Picture = nullptr;
  // A projector's light per picture sample (blue, green, red, as the
  // pictures hold them), or a camera's sensitivity in every channel: the
  // light it sees is multiplied by it before the sensor clips at its top
  // value.
  float m_Light[3] = {1.0f, 1.0f, 1.0f};
  // A projector's gains per picture sample as its connection last set them
  // (its contrasts against their middle); they multiply its signal's light,
  // which stays at most the light of full white.
  float m_Gain[3] = {1.0f, 1.0f, 1.0f};

protected:
  SimulatorOpticalObject() = default;
  ~SimulatorOpticalObject() override { ReleaseCountedObject(m_Picture); }

private:
  kvxNoCopyMacro(SimulatorOpticalObject);
};
} // namespace kvx

#endif
